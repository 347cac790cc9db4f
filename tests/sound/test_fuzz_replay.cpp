// Replays every file of the fuzzer's committed corpus through the hostile-file harness: the reader
// and the analysis must pass every check on each of them, in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/support_wav.h"
#include "wav_harness.h"

namespace {

const std::filesystem::path kCorpus = TREVASK_FUZZ_CORPUS;

std::vector<std::string> CorpusFiles() { return CorpusFileNames(kCorpus); }

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) { return TestNameOfFile(info.param); }

class CorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(CorpusReplay, EveryCheckHolds)
{
    const Bytes bytes = ReadWholeFile(kCorpus / GetParam());
    EXPECT_EQ(CheckWaveInput(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusReplay, ::testing::ValuesIn(CorpusFiles()), CaseName);

// An unreadable or emptied corpus folder would leave the table above without cases.
TEST(CorpusFolder, HoldsTheSeedFamilies)
{
    const std::vector<std::string> names = CorpusFiles();
    EXPECT_GE(names.size(), 150u);
    for (const char* family : {"ok_", "trunc_", "wrap_", "odd_", "fmt_len_", "ext_", "many_", "pair_"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return n.rfind(family, 0) == 0; }))
            << family;
}

} // namespace
