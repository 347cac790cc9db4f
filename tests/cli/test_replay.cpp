// trevask-cli replay: a recipe makes its file again bit for bit, and refuses inputs that changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <nlohmann/json.hpp>

#include "support_cli.h"
#include "core/messages.h"
#include "core/number_text.h"
#include "core/sha256.h"

namespace fs = std::filesystem;

namespace {

std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(dir.Path() / "sounds");
        a = dir.File("sounds/a.wav");
        b = dir.File("sounds/b.wav");
        WriteWholeFile(a, Pcm16File(TestSamples(7000, 0.05, 0.4, 1), 1, 32000));
        WriteWholeFile(b, Pcm16File(TestSamples(7000, 0.21, 0.013, 2), 1, 32000));
        out = dir.File("sounds/out.wav");
        recipe = dir.File("sounds/out.json");
        const CliRun run = RunCli({"synth", a + "@100", b + "@2000", "--n", "4096", "--ampl", "1", "--phase", "2",
                                   "--k", "0.125", "-o", out, "--recipe", recipe});
        ASSERT_EQ(run.nStatus, 0) << run.err;
        original = ReadWholeFile(out);
    }
    TempDir dir;
    std::string a, b, out, recipe;
    Bytes original;
};

TEST_F(ReplayTest, MakesTheSameFileAgain)
{
    const std::string again = dir.File("again.wav");
    // English is asked for so that the whole of standard error can be compared, including its
    // final newline.
    const CliRun run = RunCli({"replay", recipe, "-o", again}, {}, "en_US.UTF-8");
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(again), original);
    EXPECT_EQ(run.err, "The recomputed file matches the one the recipe describes.\n");
    // Without -o, replay only recomputes and compares against the recipe's own output, so it
    // writes nothing and prints nothing on standard output.
    const CliRun check = RunCli({"replay", recipe});
    EXPECT_EQ(check.nStatus, 0) << check.err;
    EXPECT_EQ(check.out, "") << "only checked";

    const std::string older = dir.File("older.wav");
    // A 9000-byte placeholder stands where replay will write; after --force the file must equal
    // the original exactly, so no tail of the old contents may survive the replacement.
    WriteWholeFile(older, Bytes(9000, 'x'));
    const CliRun forced = RunCli({"replay", recipe, "-o", older, "--force"});
    ASSERT_EQ(forced.nStatus, 0) << forced.err;
    EXPECT_EQ(ReadWholeFile(older), original) << "replaced whole";
    // With -o, standard output carries one line in sha256sum form: the hex digest of the written
    // bytes, two spaces, then the path as given.
    EXPECT_EQ(forced.out, Sha256OfBytes(original.data(), original.size()) + "  " + older + "\n");
    // Entries lists only the top folder: besides the two outputs and the sounds folder, no
    // temporary may remain there after the replacement.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"again.wav", "older.wav", "sounds"})) << "no temporary left";
}

TEST_F(ReplayTest, AMovedFolderOfSoundsAndRecipesStillReplays)
{
    // The synth run was given full paths under sounds/; after renaming the folder, those paths no
    // longer exist, so this replay passes only if the recipe's inputs are found from where the
    // recipe now lies.
    fs::rename(dir.Path() / "sounds", dir.Path() / "moved");
    // The working folder is the test folder, so both the recipe path and x.wav are relative to it.
    const CliRun run = RunCli({"replay", "moved/out.json", "-o", "x.wav"}, dir.Path().string());
    ASSERT_EQ(run.nStatus, 0) << run.err;
    EXPECT_EQ(ReadWholeFile(dir.File("x.wav")), original);
}

TEST_F(ReplayTest, AChangedInputIsNamedAndNothingIsWritten)
{
    Bytes changed = ReadWholeFile(b);
    // Flipping one bit leaves the size unchanged, so only a check of the contents can notice this
    // change.
    changed[1000] ^= 1;
    WriteWholeFile(b, changed);
    const std::string again = dir.File("again.wav");
    const CliRun run = RunCli({"replay", recipe, "-o", again});
    EXPECT_EQ(run.nStatus, 1);
    // The message must begin with its first word and the full path of b; this run passes no
    // locale, so the wording checked is not the English one.
    EXPECT_EQ(run.err.rfind("Файл " + dir.File("sounds/b.wav"), 0), 0u) << run.err;
    EXPECT_NE(run.err.find("изменился после записи рецепта"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(again));

    // Appending a byte changes the size; the English message then reports the new length in bytes,
    // which is changed.size().
    changed.push_back(0);
    WriteWholeFile(b, changed);
    const CliRun longer = RunCli({"replay", recipe}, {}, "en_US.UTF-8");
    EXPECT_EQ(longer.nStatus, 1);
    EXPECT_NE(longer.err.find("has changed since the recipe was written: " + std::to_string(changed.size()) + " bytes"),
              std::string::npos)
        << longer.err;
}

TEST_F(ReplayTest, ARecipeWhoseOutputDigestDiffersFails)
{
    auto j = nlohmann::json::parse(ReadWholeFile(recipe));
    // Bits and text are edited together so the recipe still agrees with itself (a text alone that
    // disagrees is refused as a field fault); the refusal must then come from the recomputed
    // file's digest.
    j["k"]["bits"] = "0x3e000001"; // another k: another file
    j["k"]["text"] = FactorText(FloatFromBits(0x3e000001));
    const std::string text = j.dump();
    WriteWholeFile(recipe, Bytes(text.begin(), text.end()));
    const std::string again = dir.File("again.wav");
    const CliRun run = RunCli({"replay", recipe, "-o", again}, {}, "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1);
    // rfind with position 0 returning 0 means the error text starts with this sentence.
    EXPECT_EQ(run.err.rfind("The recomputed file differs from the one the recipe describes", 0), 0u) << run.err;
    EXPECT_FALSE(fs::exists(again)) << "a file that is not the recipe's is not put in place";
    // The rejected result may be left neither at the -o path nor as a temporary beside it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"sounds"}) << "and no temporary is left";
    // An existing file at the target shows that --force does not let a result that disagrees with
    // the recipe replace it.
    WriteWholeFile(again, Bytes(10, 'y'));
    const CliRun forced = RunCli({"replay", recipe, "-o", again, "--force"});
    EXPECT_EQ(forced.nStatus, 1);
    EXPECT_EQ(ReadWholeFile(again), Bytes(10, 'y')) << "nor put in place of an existing one";
}

TEST_F(ReplayTest, AnExistingOutputNeedsForceAndABrokenRecipeIsNamed)
{
    // The sound a exists, so without --force it is refused as a target, and the message points to
    // the option.
    const CliRun refused = RunCli({"replay", recipe, "-o", a});
    EXPECT_EQ(refused.nStatus, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos);

    auto j = nlohmann::json::parse(ReadWholeFile(recipe));
    // Removing n gives the same missing-or-malformed text that a bad value would give.
    j.erase("n");
    std::string text = j.dump();
    WriteWholeFile(recipe, Bytes(text.begin(), text.end()));
    const CliRun broken = RunCli({"replay", recipe}, {}, "en_US.UTF-8");
    EXPECT_EQ(broken.nStatus, 1);
    EXPECT_EQ(broken.err, "Cannot read the recipe " + recipe + ": the field n is missing or malformed\n");
    // A truncated document, an opening brace and a quote, is also refused with exit 1.
    WriteWholeFile(recipe, Bytes{'{', '"'});
    EXPECT_EQ(RunCli({"replay", recipe}).nStatus, 1);
}

// A recipe is believed only as far as it agrees with itself, with the inputs and with the file it
// describes: each fault below is refused with exit 1, naming the field or the file, and no file
// changes or appears.
struct StrictCase {
    const char* name;
    // spoil receives the parsed recipe and the sounds folder, so a case can edit fields or damage
    // files beside the recipe.
    std::function<void(nlohmann::json& recipe, const std::string& folder)> spoil;
    // says builds the expected English text from the recipe path and the output path.
    std::function<std::string(const std::string& recipe, const std::string& out)> says; // English
};
// Printing only the name lets gtest show the case name rather than the bytes of the functions.
void PrintTo(const StrictCase& c, std::ostream* os) { *os << c.name; }

// The field message is nested inside the unreadable-recipe message, giving for n the text "Cannot
// read the recipe R: the field n is missing or malformed".
std::string FieldFault(const std::string& recipe, const char* field)
{
    return Text(Msg::RecipeUnreadable, Language::English,
                {recipe, Text(Msg::RecipeField, Language::English, {field})});
}
// Binds one field name into a says function that ignores the output path.
std::function<std::string(const std::string&, const std::string&)> Field(const char* field)
{
    return [field](const std::string& recipe, const std::string&) { return FieldFault(recipe, field); };
}

// Each case inherits ReplayTest's SetUp, so it starts from a freshly synthesized out.wav and its
// recipe.
class ReplayStrictTest : public ReplayTest, public ::testing::WithParamInterface<StrictCase> {};

TEST_P(ReplayStrictTest, IsRefusedNamingTheFaultAndChangesNothing)
{
    const StrictCase& c = GetParam();
    auto j = nlohmann::json::parse(ReadWholeFile(recipe));
    c.spoil(j, (dir.Path() / "sounds").string());
    // The recipe is rewritten even when spoil only touches files, so the snapshot below already
    // holds the rewritten text.
    const std::string text = j.dump(2);
    WriteWholeFile(recipe, Bytes(text.begin(), text.end()));
    // The snapshot is taken after spoiling, so the comparison judges only what replay itself does.
    const std::map<std::string, Bytes> before = FilesUnder(dir.Path());

    const CliRun run = RunCli({"replay", recipe}, {}, "en_US.UTF-8");
    EXPECT_EQ(run.nStatus, 1) << run.err;
    // The appended newline requires the expected message to end the line rather than be a prefix
    // of a longer one.
    EXPECT_NE(run.err.find(c.says(recipe, out) + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    // Map equality compares names and contents together, so a changed, added or removed file all
    // fail.
    EXPECT_EQ(FilesUnder(dir.Path()), before) << "every file as it was, none added";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReplayStrictTest,
    ::testing::Values(
        StrictCase{"OutputDeleted", [](nlohmann::json&, const std::string& folder) { fs::remove(folder + "/out.wav"); },
                   [](const std::string&, const std::string& out) {
                       // Replay without -o checks the output that the recipe describes; once that
                       // file is deleted, the message names it.
                       return Text(Msg::ReplayOutputMissing, Language::English, {out});
                   }},
        StrictCase{"OutputCorrupted",
                   [](nlohmann::json&, const std::string& folder) {
                       Bytes bytes = ReadWholeFile(folder + "/out.wav");
                       // Flipping a bit in the output's data leaves its size intact, so only its
                       // digest differs.
                       bytes[100] ^= 0x10;
                       WriteWholeFile(folder + "/out.wav", bytes);
                   },
                   [](const std::string&, const std::string& out) {
                       // The expected text holds the corrupted file's actual digest first, then
                       // the digest recorded in the recipe's output.sha256.
                       const Bytes bytes = ReadWholeFile(out);
                       const std::string expected =
                           nlohmann::json::parse(ReadWholeFile(FolderOf(out) + "/out.json"))["output"]["sha256"];
                       return Text(Msg::ReplayOutputDiffers, Language::English,
                                   {out, Sha256OfBytes(bytes.data(), bytes.size()), expected});
                   }},
        StrictCase{"PositionWithAFraction", [](nlohmann::json& j, const std::string&) { j["inputs"][1]["position"] = 2000.5; },
                   Field("inputs[1].position")},
        StrictCase{"PositionWrittenAsAFloat",
                   [](nlohmann::json& j, const std::string&) { j["inputs"][0]["position"] = 100.0; },
                   Field("inputs[0].position")},
        StrictCase{"PositionBeyond32Bits",
                   [](nlohmann::json& j, const std::string&) { j["inputs"][0]["position"] = int64_t{1} << 32; },
                   Field("inputs[0].position")},
        StrictCase{"NWrittenAsAFloat", [](nlohmann::json& j, const std::string&) { j["n"] = 4096.0; }, Field("n")},
        StrictCase{"NNotATransformSize", [](nlohmann::json& j, const std::string&) { j["n"] = 4000; }, Field("n")},
        StrictCase{"NegativeSize", [](nlohmann::json& j, const std::string&) { j["inputs"][0]["size"] = -1; },
                   Field("inputs[0].size")},
        StrictCase{"RateAsText", [](nlohmann::json& j, const std::string&) { j["rate"] = "32000"; }, Field("rate")},
        StrictCase{"KTextOfAnotherFactor", [](nlohmann::json& j, const std::string&) { j["k"]["text"] = "0.25"; },
                   Field("k.text")},
        StrictCase{"KTextThatIsNoNumber", [](nlohmann::json& j, const std::string&) { j["k"]["text"] = "1/8"; },
                   Field("k.text")},
        StrictCase{"RateEdited", [](nlohmann::json& j, const std::string&) { j["rate"] = 44100; },
                   [](const std::string& recipe, const std::string&) {
                       // The recipe's rate, 44100, comes first in the message, then 32000, the
                       // rate the inputs actually have.
                       return Text(Msg::RecipeUnreadable, Language::English,
                                   {recipe, Text(Msg::RecipeRateDisagrees, Language::English, {"44100", "32000"})});
                   }},
        StrictCase{"OutputSizeEdited",
                   [](nlohmann::json& j, const std::string&) {
                       // The recorded size is raised by 2; the message gives the recipe's size
                       // first and then the real one.
                       j["output"]["size"] = j["output"]["size"].get<uint64_t>() + 2;
                   },
                   [](const std::string& recipe, const std::string& out) {
                       // The real size is read when the message is built, from the untouched
                       // out.wav.
                       const uint64_t size = fs::file_size(out);
                       return Text(Msg::RecipeUnreadable, Language::English,
                                   {recipe, Text(Msg::RecipeSizeDisagrees, Language::English,
                                                 {std::to_string(size + 2), std::to_string(size)})});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
