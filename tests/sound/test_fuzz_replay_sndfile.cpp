// Replays every file of the libsndfile fuzzer's committed corpus (tiny FLAC, Ogg Vorbis, Opus, MP3,
// AIFF, CAF, W64, RF64 and AU files, whole, cut and damaged) through its harness: every check must
// hold on each of them, in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sndfile_harness.h"
#include "sound/support_wav.h"

namespace {

const std::filesystem::path kCorpus = TREVASK_SNDFILE_CORPUS;

std::vector<std::string> CorpusFiles() { return CorpusFileNames(kCorpus); }

class SndfileCorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(SndfileCorpusReplay, EveryCheckHolds)
{
    const Bytes bytes = ReadWholeFile(kCorpus / GetParam());
    EXPECT_EQ(CheckSndfileInput(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, SndfileCorpusReplay, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return TestNameOfFile(info.param); });

// Every format of the corpus is there, whole and damaged.
TEST(SndfileCorpusFolder, HoldsEveryFormat)
{
    const std::vector<std::string> names = CorpusFiles();
    for (const char* prefix : {"flac_", "vorbis_", "opus_", "mp3_", "aiff_", "caf_", "w64_", "rf64_", "cut_", "bad_"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return n.rfind(prefix, 0) == 0; }))
            << prefix;
}

} // namespace
