// The synthesised sound file: its exact bytes, replacing an existing file, and failures that must
// leave whatever stood at the path untouched with no temporary file behind.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "sound/synth_writer.h"
#include "sound/xwave.h"
#include "support_wav.h"

// Every fsync of this test program passes through here: the folders flushed are recorded by path,
// then the C library's fsync runs.
std::vector<std::filesystem::path> gFlushedFolders;

extern "C" int fsync(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::error_code ec;
        gFlushedFolders.push_back(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec));
    }
    static const auto next = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    return next(fd);
}

namespace {

uint32_t LE32At(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) | (uint32_t(b[at + 3]) << 24);
}
uint16_t LE16At(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
std::string IdAt(const Bytes& b, size_t at) { return std::string(b.begin() + long(at), b.begin() + long(at) + 4); }

std::vector<int16_t> Ramp(int32_t n)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        s[size_t(i)] = static_cast<int16_t>(i * 7919 - 32768);
    return s;
}

// Removes the fault hook however a test ends.
struct FaultHookScope {
    explicit FaultHookScope(SynthFaultHook hook) { SetSynthFaultHookForTesting(std::move(hook)); }
    ~FaultHookScope() { SetSynthFaultHookForTesting({}); }
};

// Whether the file system of folder creates files without a name (O_TMPFILE).
bool HasUnnamedFiles(const std::filesystem::path& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// libsndfile (and so playback) reads the file back as the mono 16-bit samples written.
void ExpectSndfileReads(const std::string& path, uint32_t rate, const std::vector<int16_t>& samples)
{
    const SndfileReading r = ReadWithSndfile(path);
    ASSERT_TRUE(r.bOpened) << r.error;
    EXPECT_EQ(r.nRate, static_cast<int>(rate));
    EXPECT_EQ(r.nChannels, 1);
    EXPECT_EQ(r.samples, samples);
}

struct LayoutCase {
    int32_t N;
    uint32_t nRate;
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "N=" << c.N << " rate=" << c.nRate; }


class WriterLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(WriterLayout, FileHoldsExactlyTheHeadersAndSamples)
{
    const auto [N, rate] = GetParam();
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    const std::vector<int16_t> samples = Ramp(N);
    SynthFilePtr file = BeginSynthFile(path, rate);
    ASSERT_TRUE(file);
    ASSERT_TRUE(FinishSynthFile(std::move(file), samples.data(), N));

    const Bytes b = ReadWholeFile(path);
    ASSERT_EQ(b.size(), 44u + 2u * uint32_t(N));
    EXPECT_EQ(IdAt(b, 0), "RIFF");
    EXPECT_EQ(LE32At(b, 4), 36u + 2u * uint32_t(N));
    EXPECT_EQ(IdAt(b, 8), "WAVE");
    EXPECT_EQ(IdAt(b, 12), "fmt ");
    EXPECT_EQ(LE32At(b, 16), 16u);
    EXPECT_EQ(LE16At(b, 20), 1);  // PCM
    EXPECT_EQ(LE16At(b, 22), 1);  // mono
    EXPECT_EQ(LE32At(b, 24), rate);
    EXPECT_EQ(LE32At(b, 28), 2u * rate);
    EXPECT_EQ(LE16At(b, 32), 2);
    EXPECT_EQ(LE16At(b, 34), 16);
    EXPECT_EQ(IdAt(b, 36), "data");
    EXPECT_EQ(LE32At(b, 40), 2u * uint32_t(N));
    for (int32_t n = 0; n < N; ++n)
        ASSERT_EQ(static_cast<int16_t>(LE16At(b, 44 + 2 * size_t(n))), samples[size_t(n)]) << n;
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});

    CXWave wave; // the reader takes it back as written
    ASSERT_TRUE(wave.Open(path));
    EXPECT_EQ(wave.GetSampleCount(), N);
    EXPECT_EQ(wave.GetSampleRate(), rate);
    ExpectSndfileReads(path, rate, samples);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WriterLayout,
                         ::testing::Values(LayoutCase{64, 8000}, LayoutCase{64, 44100},
                                           LayoutCase{64, 96000}, LayoutCase{65536, 22050},
                                           LayoutCase{65536, 48000}, LayoutCase{64, 1},
                                           LayoutCase{64, 0x7FFFFFFF}));

// A rate the file cannot carry (0, or a byte rate beyond 32 bits) is refused before anything is
// created: a header libsndfile rejects is never written.
TEST(WriterRate, UnwritableRatesCreateNothingAndLeaveThePathAlone)
{
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    WriteWholeFile(path, Bytes{1, 2, 3});
    for (const uint32_t rate : {0u, 0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(BeginSynthFile(path, rate)) << rate;
        EXPECT_FALSE(BeginSynthFile(dir.File("new.wav"), rate)) << rate;
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"}) << rate;
        EXPECT_EQ(ReadWholeFile(path), (Bytes{1, 2, 3})) << rate;
    }
    EXPECT_FALSE(IsWritableSampleRate(0));
    EXPECT_TRUE(IsWritableSampleRate(1));
    EXPECT_TRUE(IsWritableSampleRate(0x7FFFFFFF));
    EXPECT_FALSE(IsWritableSampleRate(0x80000000));
}

TEST(WriterReplace, ALongerExistingFileIsReplacedWhole)
{
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    WriteWholeFile(path, Bytes(500000, 0xAB));
    const std::vector<int16_t> samples = Ramp(64);
    SynthFilePtr file = BeginSynthFile(path, 11025);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadWholeFile(path), Bytes(500000, 0xAB)) << "the old file changed before completion";
    ASSERT_TRUE(FinishSynthFile(std::move(file), samples.data(), 64));
    EXPECT_EQ(std::filesystem::file_size(path), 172u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
    ExpectSndfileReads(path, 11025, samples);
}

TEST(WriterFailure, UnusablePathsCreateNothing)
{
    TempDir dir;
    WriteWholeFile(dir.File("plain"), Bytes{1, 2, 3});
    std::filesystem::create_directory(dir.File("folder"));
    for (const std::string& path : {dir.File("missing/synth.wav"), dir.File("plain/synth.wav"),
                                    dir.File("folder"), dir.File("folder/"), std::string()}) {
        EXPECT_FALSE(BeginSynthFile(path, 8000)) << path;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"folder", "plain"})) << path;
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("folder"))) << path;
    }
    EXPECT_EQ(ReadWholeFile(dir.File("plain")), (Bytes{1, 2, 3}));
}

struct FaultCase {
    std::string name;
    SynthStep step;
    int nCall; // which call of the step fails (Write calls are counted per file)
    bool bFailsAtBegin;
    bool bNamedTemp = false; // the temporary is a named file, as without O_TMPFILE
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }


class WriterFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriterFault, OldFileIsKeptAndNoTemporaryRemains)
{
    const FaultCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    const Bytes old(1000, 0x5A);
    WriteWholeFile(path, old);
    const std::vector<int16_t> samples = Ramp(256);
    {
        FaultHookScope hook([&](SynthStep step, int nCall) {
            return (step == c.step && nCall == c.nCall) || (c.bNamedTemp && step == SynthStep::CreateUnnamed);
        });
        SynthFilePtr file = BeginSynthFile(path, 8000);
        if (c.bFailsAtBegin) {
            EXPECT_FALSE(file);
        } else {
            ASSERT_TRUE(file);
            EXPECT_FALSE(FinishSynthFile(std::move(file), samples.data(), 256));
        }
    }
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
}

// Every step, with the unnamed temporary and with the named one that replaces it on file systems
// without O_TMPFILE. Naming (Link) is a step of the unnamed temporary only.
std::vector<FaultCase> FaultCases()
{
    const std::vector<FaultCase> steps = {
        {"FolderNotWritable", SynthStep::CreateTemp, 0, true},
        {"RiffHeader", SynthStep::Write, 0, true},
        {"FmtHeader", SynthStep::Write, 1, true},
        {"FormatRecord", SynthStep::Write, 2, true},
        {"DataHeader", SynthStep::Write, 3, true},
        {"Samples", SynthStep::Write, 4, false},
        {"DataSize", SynthStep::Write, 5, false},
        {"RiffSize", SynthStep::Write, 6, false},
        {"Flush", SynthStep::Flush, 0, false},
        {"Close", SynthStep::Close, 0, false},
        {"Rename", SynthStep::Rename, 0, false},
    };
    std::vector<FaultCase> cases;
    for (const FaultCase& c : steps) {
        cases.push_back(c);
        FaultCase named = c;
        named.name += "_NamedTemp";
        named.bNamedTemp = true;
        cases.push_back(named);
    }
    cases.push_back({"Link", SynthStep::Link, 0, false});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, WriterFault, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return info.param.name; });

// An unnamed temporary is never visible in the folder; a named one is, until it is dropped.
TEST(WriterFault, AFileDroppedUnfinishedLeavesNothingBehind)
{
    TempDir dir;
    {
        SynthFilePtr file = BeginSynthFile(dir.File("synth.wav"), 8000);
        ASSERT_TRUE(file);
        EXPECT_EQ(dir.Entries().size(), HasUnnamedFiles(dir.Path()) ? 0u : 1u);
    }
    EXPECT_TRUE(dir.Entries().empty());
    {
        FaultHookScope hook([](SynthStep step, int) { return step == SynthStep::CreateUnnamed; });
        SynthFilePtr file = BeginSynthFile(dir.File("synth.wav"), 8000);
        ASSERT_TRUE(file);
        EXPECT_EQ(dir.Entries().size(), 1u); // the named temporary
    }
    EXPECT_TRUE(dir.Entries().empty());
}

// Both kinds of temporary end as the same complete file, and only then does it appear.
TEST(WriterReplace, NamedAndUnnamedTemporariesGiveTheSameFile)
{
    TempDir dir;
    const std::vector<int16_t> samples = Ramp(64);
    ASSERT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("unnamed.wav"), 8000), samples.data(), 64));
    {
        FaultHookScope hook([](SynthStep step, int) { return step == SynthStep::CreateUnnamed; });
        ASSERT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("named.wav"), 8000), samples.data(), 64));
    }
    EXPECT_EQ(ReadWholeFile(dir.File("unnamed.wav")), ReadWholeFile(dir.File("named.wav")));
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"named.wav", "unnamed.wav"}));
    ExpectSndfileReads(dir.File("unnamed.wav"), 8000, samples);
}

TEST(WriterFault, BadArgumentsToFinishLeaveNothingBehind)
{
    TempDir dir;
    EXPECT_FALSE(FinishSynthFile(BeginSynthFile(dir.File("a.wav"), 8000), nullptr, 64));
    EXPECT_FALSE(FinishSynthFile(BeginSynthFile(dir.File("b.wav"), 8000), nullptr, -2));
    EXPECT_FALSE(FinishSynthFile(nullptr, nullptr, 0));
    EXPECT_TRUE(dir.Entries().empty());
}

} // namespace

namespace {

TEST(WriterReplace, AReplacedFileKeepsItsPermissionBits)
{
    TempDir dir;
    const std::string path = dir.File("synth.wav");
    WriteWholeFile(path, Bytes(10, 1));
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    const std::vector<int16_t> samples = Ramp(64);
    ASSERT_TRUE(FinishSynthFile(BeginSynthFile(path, 8000), samples.data(), 64));
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    ExpectSndfileReads(path, 8000, samples);
}

} // namespace

namespace {

TEST(WriterReplace, ALongestPossibleNameCanBeWritten)
{
    TempDir dir;
    const std::string path = dir.File(std::string(251, 'n') + ".wav");
    const std::vector<int16_t> samples = Ramp(64);
    ASSERT_TRUE(FinishSynthFile(BeginSynthFile(path, 8000), samples.data(), 64));
    EXPECT_EQ(std::filesystem::file_size(path), 172u);
    EXPECT_EQ(dir.Entries().size(), 1u);
    ExpectSndfileReads(path, 8000, samples);
}

} // namespace

// The folder is flushed once, after the move, unless the caller has taken that over; a failed folder
// flush does not undo a file that is complete in place.
TEST(WriterFolderFlush, TheFolderIsFlushedAfterTheMoveUnlessTheCallerDoesIt)
{
    struct Case {
        const char* name;
        FolderFlush flush;
        bool bFlushFails;
        std::vector<SynthStep> wantAfterFlush;
    };
    const Case cases[] = {
        {"AfterRename", FolderFlush::AfterRename, false, {SynthStep::Close, SynthStep::Rename, SynthStep::FlushFolder}},
        {"AfterRenameFailing", FolderFlush::AfterRename, true, {SynthStep::Close, SynthStep::Rename, SynthStep::FlushFolder}},
        {"ByCaller", FolderFlush::ByCaller, false, {SynthStep::Close, SynthStep::Rename}},
    };
    const std::vector<int16_t> samples = Ramp(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<SynthStep> steps;
        {
            FaultHookScope hook([&](SynthStep step, int) {
                steps.push_back(step);
                return c.bFlushFails && step == SynthStep::FlushFolder;
            });
            EXPECT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("synth.wav"), 8000, SynthFileOptions{c.flush, true}), samples.data(), 64));
        }
        // The steps from the data's flush on (naming an unnamed temporary comes between).
        const auto flushed = std::find(steps.begin(), steps.end(), SynthStep::Flush);
        ASSERT_NE(flushed, steps.end());
        std::vector<SynthStep> after(flushed + 1, steps.end());
        after.erase(std::remove(after.begin(), after.end(), SynthStep::Link), after.end());
        EXPECT_EQ(after, c.wantAfterFlush);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"synth.wav"});
        ExpectSndfileReads(dir.File("synth.wav"), 8000, samples);
    }
}

// Placing without replacing: the file appears only where nothing stands, with unnamed and with
// named temporaries; whatever stands at the path (a file, a link, even a dangling one, a folder)
// or comes there meanwhile is left exactly as it was, and nothing else is left in the folder.
TEST(WriterKeepExisting, PlacesOnlyWhereNothingStands)
{
    const std::vector<int16_t> samples = Ramp(64);
    const SynthFileOptions keep{FolderFlush::AfterRename, false};
    for (const bool bNamed : {false, true}) {
        SCOPED_TRACE(bNamed ? "named temporary" : "unnamed temporary");
        FaultHookScope hook([&](SynthStep step, int) { return bNamed && step == SynthStep::CreateUnnamed; });

        TempDir dir;
        ASSERT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("new.wav"), 8000, keep), samples.data(), 64));
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"new.wav"});
        ExpectSndfileReads(dir.File("new.wav"), 8000, samples);

        // Something already there: refused at once, nothing created.
        const Bytes old(100, 0x5A);
        WriteWholeFile(dir.File("file.wav"), old);
        std::filesystem::create_symlink("file.wav", dir.File("link.wav"));
        std::filesystem::create_symlink("nowhere.wav", dir.File("dangling.wav"));
        std::filesystem::create_directory(dir.File("folder.wav"));
        for (const char* name : {"new.wav", "file.wav", "link.wav", "dangling.wav", "folder.wav"})
            EXPECT_FALSE(BeginSynthFile(dir.File(name), 8000, keep)) << name;
        EXPECT_EQ(ReadWholeFile(dir.File("file.wav")), old);
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.wav")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere.wav")));

        // Something arriving between the start and the end: kept, and the new file goes.
        SynthFilePtr file = BeginSynthFile(dir.File("late.wav"), 8000, keep);
        ASSERT_TRUE(file);
        WriteWholeFile(dir.File("late.wav"), old);
        EXPECT_FALSE(FinishSynthFile(std::move(file), samples.data(), 64));
        EXPECT_EQ(ReadWholeFile(dir.File("late.wav")), old);
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"dangling.wav", "file.wav", "folder.wav", "late.wav",
                                                           "link.wav", "new.wav"}));
    }
}

// A failure at any step of placing without replacing leaves the path free and the folder empty.
TEST(WriterKeepExisting, AFailedStepLeavesNothing)
{
    struct Case {
        const char* name;
        SynthStep step;
        bool bNamed;
    };
    const Case cases[] = {
        {"Flush", SynthStep::Flush, false}, {"Link", SynthStep::Link, false},   {"Close", SynthStep::Close, false},
        {"NamedFlush", SynthStep::Flush, true}, {"NamedClose", SynthStep::Close, true}, {"NamedLink", SynthStep::Rename, true},
    };
    const std::vector<int16_t> samples = Ramp(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FaultHookScope hook([&](SynthStep step, int) {
            return step == c.step || (c.bNamed && step == SynthStep::CreateUnnamed);
        });
        SynthFilePtr file = BeginSynthFile(dir.File("synth.wav"), 8000, {FolderFlush::AfterRename, false});
        ASSERT_TRUE(file);
        EXPECT_FALSE(FinishSynthFile(std::move(file), samples.data(), 64));
        EXPECT_TRUE(dir.Entries().empty());
    }
}

// A whole file written in one go: the bytes given, placed like a synthesised file in both modes,
// and a failed write leaves the path as it was with nothing else behind.
TEST(WriterWholeFile, WritesTheBytesAndPlacesThemLikeASynthesisedFile)
{
    TempDir dir;
    const std::string text = "{\"k\": 1}\n";
    const Bytes bytes(text.begin(), text.end()), old(300, 0x33);
    ASSERT_TRUE(WriteFileWhole(dir.File("a.json"), text.data(), text.size()));
    EXPECT_EQ(ReadWholeFile(dir.File("a.json")), bytes);

    WriteWholeFile(dir.File("b.json"), old);
    EXPECT_FALSE(WriteFileWhole(dir.File("b.json"), text.data(), text.size(), {FolderFlush::ByCaller, false}));
    EXPECT_EQ(ReadWholeFile(dir.File("b.json")), old);
    ASSERT_TRUE(WriteFileWhole(dir.File("b.json"), text.data(), text.size(), {FolderFlush::ByCaller, true}));
    EXPECT_EQ(ReadWholeFile(dir.File("b.json")), bytes) << "a longer old file is replaced whole";

    WriteWholeFile(dir.File("c.json"), old);
    {
        FaultHookScope hook([](SynthStep step, int) { return step == SynthStep::Write; });
        EXPECT_FALSE(WriteFileWhole(dir.File("c.json"), text.data(), text.size()));
        EXPECT_FALSE(WriteFileWhole(dir.File("d.json"), text.data(), text.size(), {FolderFlush::ByCaller, false}));
    }
    EXPECT_EQ(ReadWholeFile(dir.File("c.json")), old);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.json", "b.json", "c.json"}));
}

// Each placement flushes the folder its file lands in (a link's target's folder, not the link's)
// exactly once, and none when the caller flushes its folders itself; both for synthesised files
// and for whole files, replacing or not.
TEST(WriterFolderFlush, EachPlacementFlushesTheFolderOfItsFileOnceUnlessTheCallerDoes)
{
    struct Case {
        const char* name;
        SynthFileOptions options;
        bool bWhole;       // WriteFileWhole instead of a synthesised file
        bool bThroughLink; // user/result.wav -> ../shared/synth.wav
    };
    const Case cases[] = {
        {"Replacing", {}, false, false},
        {"ReplacingThroughALink", {}, false, true},
        {"Placing", {FolderFlush::AfterRename, false}, false, false},
        {"WholeReplacing", {}, true, false},
        {"WholePlacing", {FolderFlush::AfterRename, false}, true, false},
        {"ByCaller", {FolderFlush::ByCaller, true}, false, false},
        {"ByCallerThroughALink", {FolderFlush::ByCaller, true}, false, true},
        {"ByCallerPlacing", {FolderFlush::ByCaller, false}, false, false},
        {"WholeByCaller", {FolderFlush::ByCaller, true}, true, false},
    };
    const std::vector<int16_t> samples = Ramp(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::filesystem::create_directory(dir.Path() / "user");
        std::filesystem::create_directory(dir.Path() / "shared");
        std::string path = dir.File("user/result.wav");
        std::filesystem::path folder = dir.Path() / "user";
        if (c.bThroughLink) {
            std::filesystem::create_symlink("../shared/synth.wav", path);
            folder = dir.Path() / "shared";
        }
        gFlushedFolders.clear();
        if (c.bWhole)
            ASSERT_TRUE(WriteFileWhole(path, samples.data(), 2 * samples.size(), c.options));
        else
            ASSERT_TRUE(FinishSynthFile(BeginSynthFile(path, 8000, c.options), samples.data(), 64));
        const std::vector<std::filesystem::path> flushed = gFlushedFolders;
        const std::vector<std::filesystem::path> want =
            c.options.flush == FolderFlush::AfterRename ? std::vector{std::filesystem::canonical(folder)}
                                                        : std::vector<std::filesystem::path>{};
        EXPECT_EQ(flushed, want);
    }
}

// A file checked before it is placed: the check is shown exactly the complete file's bytes, the
// file takes its name only on a yes, and a no leaves the path as it was with no temporary behind,
// for both kinds of temporary and both ways of placing; a whole file written in one go alike.
TEST(WriterCheck, TheCompleteFileIsShownBeforeItIsPlacedOrDiscarded)
{
    const std::vector<int16_t> samples = Ramp(64);
    const std::string text = "{\"k\": 1}\n";
    const Bytes old(300, 0x33);
    for (const bool bNamed : {false, true}) {
        for (const bool bReplace : {false, true}) {
            SCOPED_TRACE(std::string(bNamed ? "named" : "unnamed") + (bReplace ? ", replacing" : ", new only"));
            FaultHookScope hook([&](SynthStep step, int) { return bNamed && step == SynthStep::CreateUnnamed; });
            TempDir dir;
            ASSERT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("plain.wav"), 8000), samples.data(), 64));
            const Bytes expected = ReadWholeFile(dir.File("plain.wav"));
            if (bReplace) {
                WriteWholeFile(dir.File("out.wav"), old);
                WriteWholeFile(dir.File("t.json"), old);
            }
            const std::vector<std::string> before = dir.Entries();

            bool bAnswer = false;
            std::vector<Bytes> seen;
            SynthFileOptions options{FolderFlush::AfterRename, bReplace};
            options.check = [&](const std::vector<uint8_t>& bytes) {
                seen.push_back(bytes);
                return bAnswer;
            };
            EXPECT_FALSE(FinishSynthFile(BeginSynthFile(dir.File("out.wav"), 8000, options), samples.data(), 64));
            EXPECT_FALSE(WriteFileWhole(dir.File("t.json"), text.data(), text.size(), options));
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0], expected);
            EXPECT_EQ(seen[1], Bytes(text.begin(), text.end()));
            EXPECT_EQ(dir.Entries(), before) << "discarded: nothing placed and no temporary left";
            if (bReplace) {
                EXPECT_EQ(ReadWholeFile(dir.File("out.wav")), old);
                EXPECT_EQ(ReadWholeFile(dir.File("t.json")), old);
            }

            bAnswer = true;
            EXPECT_TRUE(FinishSynthFile(BeginSynthFile(dir.File("out.wav"), 8000, options), samples.data(), 64));
            EXPECT_TRUE(WriteFileWhole(dir.File("t.json"), text.data(), text.size(), options));
            EXPECT_EQ(seen.size(), 4u);
            EXPECT_EQ(ReadWholeFile(dir.File("out.wav")), expected);
            EXPECT_EQ(ReadWholeFile(dir.File("t.json")), Bytes(text.begin(), text.end()));
            EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"out.wav", "plain.wav", "t.json"}));
        }
    }
}
