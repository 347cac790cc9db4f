// Saving over a symbolic link: the file the link points to is replaced atomically, in its own
// folder, and the link stays a link; a dangling link gets the new file where it points.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "sound/synth_writer.h"
#include "support_wav.h"

namespace fs = std::filesystem;

namespace {

std::vector<int16_t> Samples()
{
    std::vector<int16_t> s(64);
    for (int i = 0; i < 64; ++i)
        s[size_t(i)] = static_cast<int16_t>(i * 1021 - 30000);
    return s;
}

struct FaultHookScope {
    explicit FaultHookScope(SynthFaultHook hook) { SetSynthFaultHookForTesting(std::move(hook)); }
    ~FaultHookScope() { SetSynthFaultHookForTesting({}); }
};

// A user's folder with the link "result.wav" and a shared folder with the file it points to.
struct LinkCase {
    const char* name;
    bool bRelative;   // the link's text is relative to its folder
    bool bChain;      // result.wav -> hop.wav (in the user's folder) -> the shared file
    bool bTargetThere; // the shared file exists (else the link dangles)
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class SaveOverLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SaveOverLink, ReplacesTheTargetAndKeepsTheLink)
{
    const LinkCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir.Path() / "user");
    fs::create_directory(dir.Path() / "shared");
    const fs::path target = dir.Path() / "shared" / "synth.wav";
    if (c.bTargetThere)
        WriteWholeFile(target, Bytes(300, 0x42));
    const fs::path linkText = c.bRelative ? fs::path("../shared/synth.wav") : target;
    const fs::path link = dir.Path() / "user" / "result.wav";
    if (c.bChain) {
        fs::create_symlink(linkText, dir.Path() / "user" / "hop.wav");
        fs::create_symlink("hop.wav", link);
    } else {
        fs::create_symlink(linkText, link);
    }

    const std::vector<int16_t> samples = Samples();
    ASSERT_TRUE(FinishSynthFile(BeginSynthFile(link.string(), 16000), samples.data(), 64));

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.bChain ? fs::path("hop.wav") : linkText);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(fs::file_size(target), 172u);
    const SndfileReading r = ReadWithSndfile(link.string());
    ASSERT_TRUE(r.bOpened) << r.error;
    EXPECT_EQ(r.nRate, 16000);
    EXPECT_EQ(r.samples, samples);
    // No temporary is left in either folder.
    EXPECT_EQ(FolderEntries(dir.Path() / "shared"), std::vector<std::string>{"synth.wav"});
    EXPECT_EQ(FolderEntries(dir.Path() / "user"),
              c.bChain ? (std::vector<std::string>{"hop.wav", "result.wav"}) : std::vector<std::string>{"result.wav"});
}

INSTANTIATE_TEST_SUITE_P(Links, SaveOverLink,
                         ::testing::Values(LinkCase{"Absolute", false, false, true},
                                           LinkCase{"Relative", true, false, true},
                                           LinkCase{"Chain", true, true, true},
                                           LinkCase{"DanglingAbsolute", false, false, false},
                                           LinkCase{"DanglingRelativeChain", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain whose links lie in different folders, at different depths: each relative link is read
// from the folder that holds it. home/user/result.wav -> ../../mid/hop.wav -> ../shared/synth.wav
// ends at shared/synth.wav; read from the first link's folder, the second link would name
// home/shared/synth.wav, a different file, which must stay as it was.
TEST(SaveOverLinkChain, EachRelativeLinkIsReadFromItsOwnFolder)
{
    TempDir dir;
    for (const char* folder : {"home/user", "home/shared", "mid", "shared"})
        fs::create_directories(dir.Path() / folder);
    const fs::path target = dir.Path() / "shared" / "synth.wav";
    const fs::path other = dir.Path() / "home" / "shared" / "synth.wav";
    WriteWholeFile(target, Bytes(300, 0x42));
    WriteWholeFile(other, Bytes(200, 0x24));
    const fs::path link = dir.Path() / "home" / "user" / "result.wav";
    const fs::path hop = dir.Path() / "mid" / "hop.wav";
    fs::create_symlink("../../mid/hop.wav", link);
    fs::create_symlink("../shared/synth.wav", hop);

    const std::vector<int16_t> samples = Samples();
    ASSERT_TRUE(FinishSynthFile(BeginSynthFile(link.string(), 16000), samples.data(), 64));

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(fs::file_size(target), 172u);
    const SndfileReading r = ReadWithSndfile(target.string());
    ASSERT_TRUE(r.bOpened) << r.error;
    EXPECT_EQ(r.samples, samples);
    EXPECT_EQ(ReadWholeFile(other), Bytes(200, 0x24));
    // Both links as they were, and nothing else in any folder.
    EXPECT_EQ(fs::read_symlink(link), fs::path("../../mid/hop.wav"));
    EXPECT_EQ(fs::read_symlink(hop), fs::path("../shared/synth.wav"));
    EXPECT_EQ(FolderEntries(dir.Path() / "home" / "user"), std::vector<std::string>{"result.wav"});
    EXPECT_EQ(FolderEntries(dir.Path() / "home" / "shared"), std::vector<std::string>{"synth.wav"});
    EXPECT_EQ(FolderEntries(dir.Path() / "mid"), std::vector<std::string>{"hop.wav"});
    EXPECT_EQ(FolderEntries(dir.Path() / "shared"), std::vector<std::string>{"synth.wav"});
}

// The temporary lives in the target's folder, so the move is a rename within one folder: a failure
// at the last step leaves the shared file as it was, the link as it was, and nothing behind.
TEST(SaveOverLinkFault, AFailedMoveLeavesTargetAndLinkAlone)
{
    TempDir dir;
    fs::create_directory(dir.Path() / "shared");
    const fs::path target = dir.Path() / "shared" / "synth.wav";
    WriteWholeFile(target, Bytes(300, 0x42));
    const fs::path link = dir.Path() / "result.wav";
    fs::create_symlink(target, link);
    std::vector<std::string> sharedDuringFinish;
    {
        FaultHookScope hook([&](SynthStep step, int) {
            if (step == SynthStep::Rename)
                sharedDuringFinish = FolderEntries(dir.Path() / "shared");
            return step == SynthStep::Rename;
        });
        const std::vector<int16_t> samples = Samples();
        EXPECT_FALSE(FinishSynthFile(BeginSynthFile(link.string(), 8000), samples.data(), 64));
    }
    EXPECT_EQ(sharedDuringFinish.size(), 2u) << "the named temporary is beside the target";
    EXPECT_EQ(ReadWholeFile(target), Bytes(300, 0x42));
    EXPECT_EQ(fs::read_symlink(link), target);
    EXPECT_EQ(FolderEntries(dir.Path() / "shared"), std::vector<std::string>{"synth.wav"});
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"result.wav", "shared"}));
}

TEST(SaveOverLinkFault, LoopsAndLinksToFoldersCreateNothing)
{
    TempDir dir;
    fs::create_symlink("b.wav", dir.Path() / "a.wav");
    fs::create_symlink("a.wav", dir.Path() / "b.wav");
    fs::create_directory(dir.Path() / "folder");
    fs::create_symlink("folder", dir.Path() / "to_folder.wav");
    fs::create_symlink("missing/x.wav", dir.Path() / "to_missing_folder.wav");
    for (const char* name : {"a.wav", "to_folder.wav", "to_missing_folder.wav"})
        EXPECT_FALSE(BeginSynthFile(dir.File(name), 8000)) << name;
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"a.wav", "b.wav", "folder", "to_folder.wav", "to_missing_folder.wav"}));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "folder"));
}

} // namespace
