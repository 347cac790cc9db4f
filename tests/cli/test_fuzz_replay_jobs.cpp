// Replays every file of the jobs fuzzer's committed corpus (fuzz/corpus_jobs) through its harness:
// the jobs-file and recipe readers must pass every check on each of them, in every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs_harness.h"
#include "support_wav.h"

namespace {

const std::filesystem::path kCorpus = TREVASK_JOBS_CORPUS;

std::vector<std::string> CorpusFiles() { return CorpusFileNames(kCorpus); }

class JobsCorpusReplay : public ::testing::TestWithParam<std::string> {};

TEST_P(JobsCorpusReplay, EveryCheckHolds)
{
    const Bytes bytes = ReadWholeFile(kCorpus / GetParam());
    EXPECT_EQ(CheckJobsInput(bytes.data(), bytes.size()), "");
}

INSTANTIATE_TEST_SUITE_P(Corpus, JobsCorpusReplay, ::testing::ValuesIn(CorpusFiles()),
                         [](const auto& info) { return info.param; });

// The three readers each have seeds, the hostile ones among them.
TEST(JobsCorpusFolder, HoldsSeedsForEveryReader)
{
    const std::vector<std::string> names = CorpusFiles();
    for (const char* family : {"csv_", "json_", "recipe_", "json_deep", "json_overflow", "recipe_overflow"})
        EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return n.rfind(family, 0) == 0; }))
            << family;
}

} // namespace
