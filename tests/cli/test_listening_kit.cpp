// The listening kit's blind order: a permutation drawn from the kit's seed, the same for the same
// seed and another for another seed, and the kit's files and key laid out in that order.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/listening_kit.h"
#include "core/messages.h"
#include "support_wav.h"

namespace {

const uint64_t kSeeds[] = {0, 1, 2, 3, 42, 12345678901234567ull, 0xFFFFFFFFFFFFFFFFull};

TEST(KitOrder, IsAPermutationThatFollowsTheSeed)
{
    for (const size_t n : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{12}, size_t{100}}) {
        std::vector<size_t> identity(n);
        std::iota(identity.begin(), identity.end(), size_t{0});
        for (const uint64_t seed : kSeeds) {
            SCOPED_TRACE(std::to_string(n) + " stimuli, seed " + std::to_string(seed));
            std::vector<size_t> order = KitOrder(n, seed);
            EXPECT_EQ(KitOrder(n, seed), order); // the same seed, the same order
            std::sort(order.begin(), order.end());
            EXPECT_EQ(order, identity);
        }
    }
    // Twelve stimuli have 479001600 orders: every seed here draws its own, none of them the
    // stimuli's own order.
    std::set<std::vector<size_t>> orders;
    std::vector<size_t> identity(12);
    std::iota(identity.begin(), identity.end(), size_t{0});
    for (const uint64_t seed : kSeeds) {
        const std::vector<size_t> order = KitOrder(12, seed);
        EXPECT_NE(order, identity) << "seed " << seed;
        orders.insert(order);
    }
    EXPECT_EQ(orders.size(), std::size(kSeeds));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stimuli, by their index, that the kit in folder holds under "01.wav", "02.wav", ...: read
// from the key, each checked against the blind file's bytes.
std::vector<size_t> BlindOrder(const std::string& folder, const std::vector<std::string>& contents)
{
    std::istringstream key(ReadText(folder + "/key.csv"));
    std::string line;
    std::getline(key, line);
    EXPECT_EQ(line, "blind,stimulus");
    std::vector<size_t> order;
    while (std::getline(key, line)) {
        const size_t comma = line.find(',');
        const std::string blind = line.substr(0, comma);
        const size_t index = std::stoul(line.substr(comma + 1));
        EXPECT_EQ(blind, (order.size() < 9 ? "0" : "") + std::to_string(order.size() + 1) + ".wav");
        EXPECT_LT(index, contents.size());
        if (index < contents.size()) {
            EXPECT_EQ(ReadText(folder + "/kit/" + blind), contents[index]) << blind;
        }
        order.push_back(index);
    }
    return order;
}

TEST(ListeningKit, TheBlindNamesAndTheKeyFollowTheSeed)
{
    TempDir dir;
    std::vector<KitStimulus> stimuli;
    std::vector<std::string> contents;
    for (int i = 0; i < 10; ++i) {
        const std::string path = dir.File("stimulus" + std::to_string(i) + ".wav");
        contents.push_back("the bytes of stimulus " + std::to_string(i));
        std::ofstream(path, std::ios::binary) << contents.back();
        stimuli.push_back({path, std::to_string(i)});
    }
    const auto write = [&](const std::string& folder, uint64_t seed) {
        std::string error;
        EXPECT_TRUE(WriteListeningKit(dir.File(folder), stimuli, "stimulus", seed, Language::English, false, error))
            << error;
        return BlindOrder(dir.File(folder), contents);
    };
    const std::vector<size_t> first = write("first", 7);
    EXPECT_EQ(first, KitOrder(stimuli.size(), 7));
    EXPECT_EQ(write("again", 7), first);
    const std::vector<size_t> other = write("other", 8);
    EXPECT_EQ(other, KitOrder(stimuli.size(), 8));
    EXPECT_NE(other, first);
}

} // namespace
