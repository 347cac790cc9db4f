// The command line that repeats a synthesis, the recipe that records one, and the texts of their
// numbers: each must read back to exactly what was written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support_wav.h"
#include "core/fft_sizes.h"
#include "core/number_text.h"
#include "engine/xfft.h"
#include "core/recipe.h"
#include "core/sha256.h"
#include "core/synth_request.h"

namespace {

// The words the POSIX shell makes of line (after "trevask-cli"), printed one per line by printf.
std::vector<std::string> ShellWords(const std::string& line)
{
    // Everything up to the first space (the program name) is dropped, and printf '%s\n' makes the
    // shell quote-remove and split the rest, printing each resulting word on its own line.
    const std::string command = "printf '%s\\n' " + line.substr(line.find(' ') + 1);
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::string> words;
    // A failed popen yields no words, so the comparison with the expected list fails instead of
    // the test crashing.
    if (!pipe)
        return words;
    std::string all;
    char buffer[4096];
    size_t n;
    // The whole output is read in 4096-byte chunks before pclose, so no word is cut at a chunk
    // boundary.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        all.append(buffer, n);
    pclose(pipe);
    size_t start = 0;
    // Each piece before a newline is one word; printf ends every word with a newline, so no empty
    // trailing word appears.
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        words.push_back(all.substr(start, end - start));
    return words;
}

TEST(SynthCommandLine, TheShellGivesBackEveryWordAsWritten)
{
    SynthRequest r;
    // The apostrophe, double quotes, $HOME and non-ASCII letters must all survive the shell
    // unexpanded and unsplit, with the @1234 position appended to the same word.
    r.path1 = "/home/ann/Звуки/it's a \"vowel\" $HOME.wav";
    r.nPos1 = 1234;
    r.path2 = "/tmp/plain.wav";
    r.nPos2 = 0;
    r.N = 4096;
    // Amplitude source 0 is written as "flat", phase source 2 as "2", factor -0.1 as "--k=-0.1"
    // and inversion 1 as "--invert", as the expected words show.
    r.mix = MixSettings{0, 2, -0.1f, 1};
    r.output = "Without_Ampl__plain_Phaze.wav";
    const std::string line = SynthCommandLine(r);
    // rfind with start 0 only matches at the beginning, so this is a prefix check.
    EXPECT_EQ(line.rfind("trevask-cli synth ", 0), 0u) << line;
    const std::vector<std::string> expected = {"synth", r.path1 + "@1234", "/tmp/plain.wav@0", "--n", "4096",
                                               "--ampl", "flat", "--phase", "2", "--k=-0.1", "--invert",
                                               "-o", r.output};
    EXPECT_EQ(ShellWords(line), expected);
}

TEST(SynthCommandLine, ZeroFactorAndNoInversionAreLeftOut)
{
    // Amplitude source 1 is written as "1" and phase source 0 as "zero"; a factor of 0 and no
    // inversion add no options.
    SynthRequest r{"a.wav", 0, "b.wav", 5, 64, MixSettings{1, 0, 0.0f, 0}, "o.wav"};
    EXPECT_EQ(SynthCommandLine(r), "trevask-cli synth a.wav@0 b.wav@5 --n 64 --ampl 1 --phase zero -o o.wav");
}

// An argument, the path expected from it and the position expected after the '@'.
struct SplitCase {
    const char* arg;
    const char* path;
    int32_t nPos;
};
// Failure messages show the raw argument instead of the struct's bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.arg; }

class SplitFileAtPosTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitFileAtPosTest, SplitsAtTheLastAtBeforeDigits)
{
    const auto split = SplitFileAtPos(GetParam().arg);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->path, GetParam().path);
    EXPECT_EQ(split->nPos, GetParam().nPos);
}

INSTANTIATE_TEST_SUITE_P(Args, SplitFileAtPosTest,
                         ::testing::Values(SplitCase{"a.wav@12", "a.wav", 12}, SplitCase{"a.wav", "a.wav", 0},
                                           SplitCase{"me@host.wav", "me@host.wav", 0},
                                           SplitCase{"x@12@0", "x@12", 0}, SplitCase{"a.wav@", "a.wav@", 0},
                                           SplitCase{"a.wav@2147483647", "a.wav", 2147483647},
                                           SplitCase{"a.wav@-3", "a.wav@-3", 0}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SplitFileAtPos, APositionBeyondTheIntegerRangeIsRefused)
{
    // 2147483648 is one past the int32_t maximum, so the argument is refused rather than kept as a
    // path.
    EXPECT_FALSE(SplitFileAtPos("a.wav@2147483648"));
}

TEST(SourceWords, ReadBackAsTheSources)
{
    // Sources 0 to 2 must read back from their words.
    for (int n : {0, 1, 2}) {
        EXPECT_EQ(ParseAmplSource(AmplSourceWord(n)), n);
        EXPECT_EQ(ParsePhaseSource(PhaseSourceWord(n)), n);
    }
    // The zero sources have different words ("flat" for amplitude, "zero" for phase), so each
    // parser refuses the other's word, and the digit "0" is not accepted in place of "flat".
    EXPECT_FALSE(ParseAmplSource("zero"));
    EXPECT_FALSE(ParsePhaseSource("flat"));
    EXPECT_FALSE(ParseAmplSource("0"));
}

// ---- numbers ------------------------------------------------------------------------------------

TEST(NumberText, EveryFloatReadsBackToItsBits)
{
    // The fixed seed keeps the 200000 random bit patterns the same on every run. The fixed values
    // add signed zeros, the smallest subnormal, the largest float and the smallest negative
    // normal.
    std::mt19937 rng(7);
    std::vector<float> values = {0.0f, -0.0f, 1e-30f, 1.0000000031710769e-30f, 3.4028235e38f, 1e-45f,
                                 -1.17549435e-38f, 0.1f, 32765.0f, 3.1415927f};
    for (int i = 0; i < 200000; ++i)
        values.push_back(FloatFromBits(static_cast<uint32_t>(rng())));
    for (float v : values) {
        if (!std::isfinite(v))
            continue;
        const std::string text = FloatText(v);
        // Comparing bits rather than values also tells -0.0 from 0.0.
        ASSERT_EQ(FloatBits(std::strtof(text.c_str(), nullptr)), FloatBits(v)) << text;
        // Scaling by 1.000001 gives doubles with low mantissa bits a float can't hold, so
        // DoubleText must keep more digits than FloatText.
        const std::string d = DoubleText(static_cast<double>(v) * 1.000001);
        ASSERT_EQ(std::strtod(d.c_str(), nullptr), static_cast<double>(v) * 1.000001) << d;
    }
    // The text is the shortest that reads back: 0.1f gives "0.1", not its longer exact expansion.
    EXPECT_EQ(FloatText(0.1f), "0.1");
    EXPECT_EQ(FloatText(-std::numeric_limits<float>::infinity()), "-inf");
}

TEST(NumberText, TheFactorTextReadsBackAsTheDialogReadsItsField)
{
    std::mt19937 rng(11);
    for (int i = 0; i < 200000; ++i) {
        // Random bits cover every exponent, subnormals included; non-finite patterns are skipped.
        const float k = FloatFromBits(static_cast<uint32_t>(rng()));
        if (!std::isfinite(k))
            continue;
        const auto back = ParseFactor(FactorText(k));
        ASSERT_TRUE(back) << FactorText(k);
        ASSERT_EQ(FloatBits(*back), FloatBits(k)) << FactorText(k);
    }
}

TEST(NumberText, TheFactorIsTheWholeTextReadInDoublePrecisionThenNarrowed)
{
    // A little above 1 + 2^-24, the midpoint of two floats: read directly as a float it rounds up,
    // read as a double first (as the dialog does) it rounds to the midpoint, then to even, 1.
    const char* text = "1.000000059604644775390625000000001";
    EXPECT_NE(std::strtof(text, nullptr), 1.0f);
    EXPECT_EQ(ParseFactor(text), 1.0f);
    EXPECT_EQ(ReadFactor(text, FactorSyntax::Prefix), 1.0f);
    // A leading plus, an exponent and a hexadecimal prefix are all accepted; "0x10" reads as 16.
    EXPECT_EQ(ParseFactor("+0.25"), 0.25f);
    EXPECT_EQ(ParseFactor("-1e-3"), static_cast<float>(-1e-3));
    EXPECT_EQ(ParseFactor("0x10"), 16.0f);
    // The whole text must be the number: blanks at either end, trailing characters, nan, inf,
    // doubled signs, a decimal comma, an unfinished exponent or hex prefix, and 1e39 (beyond the
    // largest float, about 3.4e38) are refused.
    for (const char* bad : {"", "abc", "1.5x", " 1", "1 ", "nan", "inf", "1e39", "--1", "+-1", "0,5", "1e", "1e+", "0x"})
        EXPECT_FALSE(ParseFactor(bad)) << bad;
    // The view is three characters long with a NUL in the middle; reading stops at the NUL, so the
    // text is not all consumed and is refused.
    EXPECT_FALSE(ParseFactor(std::string_view("1\0" "5", 3))) << "a NUL ends the number, not the text";
}

// The dialog's field: blanks first, then the longest prefix "%lf" takes, a decimal comma read as a point.
struct PrefixCase {
    const char* szText;
    // Empty means the field refuses the text.
    std::optional<float> expected;
};
void PrintTo(const PrefixCase& c, std::ostream* os) { *os << '"' << c.szText << '"'; }

class FactorPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(FactorPrefixTest, ReadsLikeScanfLf)
{
    const std::optional<float> got = ReadFactor(GetParam().szText, FactorSyntax::Prefix);
    // Presence must match before the bits are compared, and bits keep "-0" distinct from 0.
    ASSERT_EQ(got.has_value(), GetParam().expected.has_value());
    if (got) {
        EXPECT_EQ(FloatBits(*got), FloatBits(*GetParam().expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FactorPrefixTest,
    ::testing::Values(PrefixCase{"0.25", 0.25f}, PrefixCase{"  1.5abc", 1.5f},
                      PrefixCase{"\t-2e-3", static_cast<float>(-2e-3)}, PrefixCase{"+7", 7.0f},
                      PrefixCase{"1,5", 1.5f},   // a decimal comma reads as a point
                      PrefixCase{"0,25", 0.25f}, PrefixCase{" -1,5e2", -150.0f}, PrefixCase{"-,5", -0.5f},
                      PrefixCase{"1,5,3", 1.5f}, PrefixCase{"1.5,3", 1.5f}, // a second separator ends it
                      PrefixCase{"1,x", 1.0f}, PrefixCase{"1,", 1.0f},      // no digit after: the comma ends it
                      PrefixCase{"0x1,8", 1.0f}, PrefixCase{"1e2,5", 100.0f}, PrefixCase{"1 ,5", 1.0f},
                      PrefixCase{",", std::nullopt}, PrefixCase{"-,", std::nullopt},
                      PrefixCase{".5", 0.5f}, PrefixCase{"5.", 5.0f},
                      PrefixCase{"0x10", 16.0f}, // "%lf" reads hexadecimal floats too
                      PrefixCase{"0.1", 0.1f},   // narrowed from the double 0.1
                      PrefixCase{"1e", 1.0f},    // the C library reads "1e" as 1
                      PrefixCase{"-0", -0.0f}, PrefixCase{"", std::nullopt}, PrefixCase{"-", std::nullopt},
                      PrefixCase{"   ", std::nullopt}, PrefixCase{"abc", std::nullopt}, PrefixCase{"-.", std::nullopt},
                      PrefixCase{",5", 0.5f}, PrefixCase{"0x", std::nullopt}, PrefixCase{"nan", std::nullopt},
                      PrefixCase{"inf", std::nullopt}, PrefixCase{"1e39", std::nullopt},
                      PrefixCase{"-1e300", std::nullopt}));

// One text, one number: whenever the whole-text rule reads a text, the field reads the same bits
// from it, also with other characters after it; the whole-text rule never takes what the field
// refuses.
TEST(NumberText, BothSyntaxesReadTheSameBitsFromTheSameText)
{
    std::mt19937 rng(5);
    const std::string alphabet = "0123456789+-.eExXpPaAfFnNiI ";
    std::vector<std::string> texts = {"0.1", "1e-3", "-2.5e+2", "0x1.8p1", "1e-40", "3.4028235e38", "7.", ".5e1"};
    for (int i = 0; i < 200000; ++i) {
        std::string t;
        // Texts of 0 to 7 characters drawn from number-like characters, so that many of them
        // parse.
        for (int n = static_cast<int>(rng() % 8); n > 0; --n)
            t += alphabet[rng() % alphabet.size()];
        texts.push_back(t);
    }
    int nRead = 0;
    for (const std::string& t : texts) {
        const auto whole = ParseFactor(t);
        const auto prefix = ReadFactor(t, FactorSyntax::Prefix);
        // Only texts the whole-text rule accepts are checked; the field may read more, such as
        // "1e" as 1.
        if (!whole)
            continue;
        ++nRead;
        ASSERT_TRUE(prefix) << t;
        ASSERT_EQ(FloatBits(*prefix), FloatBits(*whole)) << t;
        // Two leading blanks and a trailing ";x" must not change what the field reads.
        const auto followed = ReadFactor("  " + t + ";x", FactorSyntax::Prefix);
        ASSERT_TRUE(followed) << t;
        ASSERT_EQ(FloatBits(*followed), FloatBits(*whole)) << t;
    }
    // This guards against a generator that seldom makes numbers, which would leave the test
    // checking almost nothing.
    EXPECT_GT(nRead, 1000) << "enough texts were numbers";
}

// ---- transform lengths -----------------------------------------------------------------------------

TEST(FftSizes, PowersOfFourUpToTheEnginesLargestAndTheirText)
{
    ASSERT_EQ(kFftSizeCount, 6);
    for (int i = 0; i < kFftSizeCount; ++i) {
        // 64 times 4 to the i gives 64, 256, 1024, 4096, 16384, 65536.
        EXPECT_EQ(kFftSizes[i], 64 << (2 * i));
        EXPECT_TRUE(IsFftSize(kFftSizes[i]));
        // Each neighbour by one, the double (a power of two but not of four) and the half are
        // refused.
        for (const int other : {kFftSizes[i] - 1, kFftSizes[i] + 1, kFftSizes[i] * 2, kFftSizes[i] / 2})
            EXPECT_FALSE(IsFftSize(other)) << other;
    }
    EXPECT_EQ(kFftSizes[kFftSizeCount - 1], kMaxFFTSize);
    // 16 is a power of four below 64, and 4 × kMaxFFTSize is the next one above the largest size;
    // both are refused.
    for (const int other : {0, -64, 16, 4 * kMaxFFTSize})
        EXPECT_FALSE(IsFftSize(other)) << other;
    EXPECT_EQ(FftSizeList(", "), "64, 256, 1024, 4096, 16384, 65536");
    // The separator goes only before the last size; every other size is followed by ", ".
    EXPECT_EQ(FftSizeList(" or "), "64, 256, 1024, 4096, 16384 or 65536");
}

// ---- SHA-256 ------------------------------------------------------------------------------------

TEST(Sha256, KnownDigestsOfBytesAndFiles)
{
    // FIPS 180-2, appendix B.1, and the digest of nothing.
    EXPECT_EQ(Sha256OfBytes("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Sha256OfBytes("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    TempDir dir;
    // 200000 bytes of the pattern i·7+3 mod 256, so the digest read from the file must match the
    // digest of the same bytes in memory.
    Bytes big(200000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<uint8_t>(i * 7 + 3);
    WriteWholeFile(dir.File("big"), big);
    EXPECT_EQ(Sha256OfFile(dir.File("big")), Sha256OfBytes(big.data(), big.size())) << "read in blocks";
    // A file that does not exist gives an empty result, not the digest of nothing.
    EXPECT_FALSE(Sha256OfFile(dir.File("none")));
}

// ---- recipe -------------------------------------------------------------------------------------

Recipe SampleRecipe()
{
    Recipe r;
    r.version = "1.0.0";
    // Each digest is 64 hexadecimal characters, the length the reader requires.
    r.inputs[0] = {"sounds/a b.wav", 1000, std::string(64, 'a')};
    r.inputs[1] = {"../b.wav", 2000, std::string(64, 'b')};
    r.request = SynthRequest{"sounds/a b.wav", 17, "../b.wav", 400, 16384, MixSettings{2, 0, 0.1f, 1}, "out.wav"};
    // The factor's text is kept as typed (".1"), separate from the float 0.1f.
    r.kText = ".1";
    r.nRate = 44100;
    // 44 + 2 × 16384 = 32812 bytes.
    r.output = {"out.wav", 44 + 2 * 16384, std::string(64, 'c')};
    return r;
}

TEST(Recipe, ReadsBackWhatItWrote)
{
    const Recipe r = SampleRecipe();
    const nlohmann::json j = RecipeToJson(r);
    // The bits of 0.1f are written as a hex string, amplitude 2 as "2" and phase 0 as "zero".
    EXPECT_EQ(j["k"]["bits"], "0x3dcccccd");
    EXPECT_EQ(j["amplitude"], "2");
    EXPECT_EQ(j["phase"], "zero");
    std::string error;
    // Reparsing the dumped text makes the round trip go through the serialised form, not just the
    // in-memory JSON.
    const auto back = RecipeFromJson(nlohmann::json::parse(j.dump()), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->version, r.version);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(back->inputs[i].path, r.inputs[i].path);
        EXPECT_EQ(back->inputs[i].nSize, r.inputs[i].nSize);
        EXPECT_EQ(back->inputs[i].sha256, r.inputs[i].sha256);
    }
    EXPECT_EQ(back->request.nPos1, 17);
    EXPECT_EQ(back->request.nPos2, 400);
    EXPECT_EQ(back->request.N, 16384);
    EXPECT_EQ(back->request.mix.nAmplSource, 2);
    EXPECT_EQ(back->request.mix.nPhaseSource, 0);
    EXPECT_EQ(FloatBits(back->request.mix.fPhaseFactor), FloatBits(0.1f));
    EXPECT_EQ(back->request.mix.bInvertPhase, 1);
    EXPECT_EQ(back->kText, ".1");
    EXPECT_EQ(back->nRate, 44100u);
    EXPECT_EQ(back->output.sha256, r.output.sha256);
    EXPECT_EQ(back->request.output, "out.wav");
    // The recipe's command must be the same line SynthCommandLine gives for its request.
    EXPECT_EQ(j["command"], SynthCommandLine(r.request));
}

struct BrokenField {
    const char* pointer; // JSON pointer of the field that is spoilt
    const char* expectedError;
};
void PrintTo(const BrokenField& c, std::ostream* os) { *os << c.pointer; }

class RecipeFieldTest : public ::testing::TestWithParam<BrokenField> {};

TEST_P(RecipeFieldTest, AMissingOrMalformedFieldIsNamed)
{
    // Each field is broken twice, by removing it and by replacing it with an array of five
    // numbers, and both must produce the same field name in the error.
    for (bool remove : {true, false}) {
        nlohmann::json j = RecipeToJson(SampleRecipe());
        const nlohmann::json::json_pointer pointer(GetParam().pointer);
        if (remove)
            j[pointer.parent_pointer()].erase(pointer.back());
        else
            j[pointer] = nlohmann::json::array({1, 2, 3, 4, 5});
        std::string error;
        EXPECT_FALSE(RecipeFromJson(j, error));
        EXPECT_EQ(error, GetParam().expectedError) << (remove ? "removed" : "wrong type");
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, RecipeFieldTest,
                         ::testing::Values(BrokenField{"/n", "n"}, BrokenField{"/amplitude", "amplitude"},
                                           BrokenField{"/k/bits", "k.bits"},
                                           BrokenField{"/inputs/1/sha256", "inputs[1].sha256"},
                                           BrokenField{"/inputs/0/position", "inputs[0].position"},
                                           BrokenField{"/output/sha256", "output.sha256"},
                                           BrokenField{"/inputs", "inputs"}),
                         [](const auto& info) { return "Field" + std::to_string(info.index); });

TEST(Recipe, BadValuesAreRefused)
{
    struct Bad {
        const char* pointer;
        nlohmann::json value;
        const char* error;
    };
    // Well-typed but invalid values: the amplitude word "flat" given as the phase, seven hex
    // digits, or ten digits with no 0x prefix, for the bits, a 'G' that is not hex in a digest,
    // and a negative position.
    for (const Bad& bad : {Bad{"/phase", "flat", "phase"}, Bad{"/k/bits", "0x3dccccc", "k.bits"},
                           Bad{"/k/bits", "3dcccccd00", "k.bits"},
                           Bad{"/inputs/0/sha256", std::string(64, 'G'), "inputs[0].sha256"},
                           Bad{"/inputs/1/position", -1, "inputs[1].position"}}) {
        nlohmann::json j = RecipeToJson(SampleRecipe());
        j[nlohmann::json::json_pointer(bad.pointer)] = bad.value;
        std::string error;
        EXPECT_FALSE(RecipeFromJson(j, error)) << bad.pointer;
        EXPECT_EQ(error, bad.error);
    }
}

} // namespace
