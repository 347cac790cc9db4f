// The viewer's rules without a window: what each menu command does to the settings and asks of
// the window, where the cursor goes (placed, by key), where the view scrolls to keep it (keys,
// wheel), and what the readout line says for a spectrum view and a cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "viewer/viewer_menu.h"
#include "viewer/viewer_readout.h"
#include "viewer/viewer_state.h"

namespace {

using Effect = ViewerState::CommandEffect;
using namespace viewer_menu;

struct CommandCase {
    const char* name;
    ViewerState before;
    int nId;
    Effect effect;
    bool bAmplitudeMode, bPixelMode;
    int nRangeDB;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

ViewerState State(bool bAmplitude, bool bPixel, int nRange)
{
    ViewerState s;
    s.bAmplitudeMode = bAmplitude;
    s.bPixelMode = bPixel;
    s.nRangeDB = nRange;
    return s;
}

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, ChangeTheirSettingAndTellTheWindowWhatToDo)
{
    const CommandCase& c = GetParam();
    ViewerState s = c.before;
    EXPECT_EQ(s.ApplyCommand(c.nId), c.effect);
    EXPECT_EQ(s.bAmplitudeMode, c.bAmplitudeMode);
    EXPECT_EQ(s.bPixelMode, c.bPixelMode);
    EXPECT_EQ(s.nRangeDB, c.nRangeDB);
    // The check marks: the mode shown, pixel mode when on, the range shown, and nothing else.
    std::vector<int> checked;
    for (int id = kPixelMode - 1; id <= kSaveCsv + 1; ++id)
        if (s.IsCommandChecked(id))
            checked.push_back(id);
    std::vector<int> expected = {s.bPixelMode ? kPixelMode : -1, kRange60 + (s.nRangeDB - 60) / 10,
                                 s.bAmplitudeMode ? kShowAmplitude : kShowPhase};
    std::erase(expected, -1);
    EXPECT_EQ(checked, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, Commands,
    ::testing::Values(
        CommandCase{"Phase", State(true, false, 100), kShowPhase, Effect::Repaint, false, false, 100},
        CommandCase{"AmplitudeAgain", State(true, true, 80), kShowAmplitude, Effect::Repaint, true, true, 80},
        CommandCase{"PixelOn", State(false, false, 100), kPixelMode, Effect::PixelModeOn, false, true, 100},
        // Turning pixel mode off must leave the scroll bar alone: a repaint only.
        CommandCase{"PixelOff", State(true, true, 100), kPixelMode, Effect::Repaint, true, false, 100},
        CommandCase{"Range60", State(true, false, 100), kRange60, Effect::Repaint, true, false, 60},
        CommandCase{"Range120", State(false, true, 60), kRange120, Effect::Repaint, false, true, 120},
        CommandCase{"SavePng", State(false, true, 70), kSavePng, Effect::Export, false, true, 70},
        CommandCase{"SaveCsv", State(true, false, 90), kSaveCsv, Effect::Export, true, false, 90},
        CommandCase{"BelowTheIds", State(true, false, 100), kPixelMode - 1, Effect::None, true, false, 100},
        CommandCase{"BetweenTheIds", State(false, false, 110), kShowPhase + 1, Effect::None, false, false, 110},
        CommandCase{"BeforeTheExports", State(true, true, 100), kSavePng - 1, Effect::None, true, true, 100},
        CommandCase{"AfterTheExports", State(true, false, 100), kSaveCsv + 1, Effect::None, true, false, 100},
        CommandCase{"Zero", State(true, false, 100), 0, Effect::None, true, false, 100}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RangeSetting, OnlyTheSevenRangesAreTakenBack)
{
    std::vector<int> taken;
    for (int range : {-10, 0, 50, 55, 60, 65, 70, 100, 115, 120, 130, 1000})
        if (IsRangeDB(range))
            taken.push_back(range);
    EXPECT_EQ(taken, (std::vector<int>{60, 70, 100, 120}));
}

// ---- the cursor ---------------------------------------------------------------------------------

class CursorProbe : public ViewerState {
public:
    using ViewerState::PlaceCursor;
};

TEST(Cursor, StandsOnABinOrNowhere)
{
    struct Case {
        int k, nBins, nExpected;
        bool bMoved;
    };
    CursorProbe s;
    // In order: each starts where the one before left the cursor.
    for (const Case& c : {Case{5, 10, 5, true}, Case{5, 10, 5, false}, Case{10, 10, 9, true},
                          Case{1000, 10, 9, false}, Case{-7, 10, -1, true}, Case{0, 10, 0, true},
                          Case{3, 0, -1, true}, Case{-1, 0, -1, false}}) {
        EXPECT_EQ(s.PlaceCursor(c.k, c.nBins), c.bMoved) << c.k << " of " << c.nBins;
        EXPECT_EQ(s.CursorBin(), c.nExpected) << c.k << " of " << c.nBins;
    }
}

TEST(Cursor, KeysMoveItWithinTheBinsStartingOnTheLargest)
{
    struct Case {
        CursorKey key;
        int k, nBins, nLargest, nExpected;
    };
    for (const Case& c : {Case{CursorKey::Home, 5, 10, 3, 0}, Case{CursorKey::End, 5, 10, 3, 9},
                          Case{CursorKey::Left, 5, 10, 3, 4}, Case{CursorKey::Right, 5, 10, 3, 6},
                          Case{CursorKey::Left, 0, 10, 3, 0}, Case{CursorKey::Right, 9, 10, 3, 9},
                          Case{CursorKey::Right, -1, 10, 3, 3}, Case{CursorKey::Left, -1, 10, 3, 3},
                          Case{CursorKey::Right, -1, 10, -1, 0}, Case{CursorKey::Home, -1, 10, 3, 0},
                          // A cursor left beyond the bins by a smaller N comes back to them.
                          Case{CursorKey::Right, 700, 32, 3, 31}, Case{CursorKey::Left, 700, 32, 3, 31}})
        EXPECT_EQ(CursorBinAfterKey(c.key, c.k, c.nBins, c.nLargest), c.nExpected)
            << static_cast<int>(c.key) << " from " << c.k << " of " << c.nBins;
}

TEST(Scrolling, KeepsTheCursorBinInViewAtTheNearerEdge)
{
    struct Case {
        int k, nPos, nWidth, nExpected;
    };
    for (const Case& c : {Case{10, 10, 100, 10}, Case{109, 10, 100, 10}, Case{110, 10, 100, 11},
                          Case{9, 10, 100, 9}, Case{0, 10, 100, 0}, Case{32767, 0, 800, 31968}})
        EXPECT_EQ(ScrollPosShowingBin(c.k, c.nPos, c.nWidth), c.nExpected) << c.k << " at " << c.nPos;
}

TEST(Scrolling, AWheelNotchMovesATenthOfThePlotAndAnyTurnAtLeastOneColumn)
{
    struct Case {
        int nDelta, nWidth, nPos, nExpected;
    };
    for (const Case& c : {Case{-120, 800, 0, 80}, Case{120, 800, 160, 80}, Case{-240, 805, 0, 160},
                          Case{-60, 800, 0, 40}, Case{-1, 50, 7, 8}, Case{1, 50, 7, 6}, Case{-120, 5, 0, 1},
                          Case{1200, 800, 100, -700}})
        EXPECT_EQ(ScrollPosAfterWheel(c.nDelta, c.nWidth, c.nPos), c.nExpected) << c.nDelta << " " << c.nWidth;
}

// ---- the readout --------------------------------------------------------------------------------

TEST(Readout, ReadsTheCursorOnlyWithinTheSpectrumAndNothingWithoutOne)
{
    SetProgramLanguage(Language::Russian);
    // 8000 Hz, N = 16: 500 Hz per bin; the largest is bin 2, the 0 dB reference.
    const SpectrumBin bins[8] = {{1, 0}, {10, 0.5f}, {100, -1.25f}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}};
    const SpectrumView view{16, 8000, bins, {100.0f, 0.5f, -1.25f}};
    const std::string peak = "0 дБ = максимум: 1000 Гц, |X| = 100";
    // 8000 Hz, N = 4096: 1.95 Hz per bin, so frequencies have a decimal; a largest |X| in exponent form.
    std::vector<SpectrumBin> fine(2048, SpectrumBin{1.0f, 0.0f});
    fine[10] = SpectrumBin{123456.0f, 0.25f};
    const SpectrumView fineView{4096, 8000, fine.data(), {123456.0f, 0.25f, 0.0f}};
    // A window of zeros: every bin at the analysis's floor.
    const std::vector<SpectrumBin> zeros(8, SpectrumBin{1e-30f, 0.0f});
    const SpectrumView silent{16, 8000, zeros.data(), {1e-30f, 0.0f, 0.0f}};
    struct Case {
        SpectrumView view;
        int nCursor;
        int nLargest;
        std::string expected;
    };
    SpectrumView noBins = view;
    noBins.bins = nullptr;
    SpectrumView noEngine = view;
    noEngine.N = 0;
    for (const Case& c :
         {Case{view, -1, 2, peak}, Case{view, 8, 2, peak}, Case{view, 1000, 2, peak},
          Case{view, 1, 2, "бин 1   500 Гц   -20,0 дБ   |X| = 10   φ = 0,500 рад      " + peak},
          Case{view, 3, 2, "бин 3   1500 Гц   -∞ дБ   |X| = 0   φ = 0,000 рад      " + peak},
          Case{view, 7, 2, "бин 7   3500 Гц   -40,0 дБ   |X| = 1   φ = 0,000 рад      " + peak},
          Case{fineView, 3, 10,
               "бин 3   5,9 Гц   -101,8 дБ   |X| = 1   φ = 0,000 рад      0 дБ = максимум: 19,5 Гц, |X| = 1,235e+05"},
          Case{silent, -1, 0, "тишина"}, Case{silent, 3, 0, "бин 3   1500 Гц   тишина"},
          Case{noBins, 1, 2, ""}, Case{noEngine, 1, 2, ""}})
        EXPECT_EQ(ReadoutText(c.view, c.nCursor, c.nLargest).toStdString(), c.expected) << c.nCursor;

    // In English the numbers take a point (the words come from the translation, not loaded here).
    SetProgramLanguage(Language::English);
    EXPECT_EQ(ReadoutText(fineView, 3, 10).toStdString(),
              "бин 3   5.9 Гц   -101.8 дБ   |X| = 1   φ = 0.000 рад      0 дБ = максимум: 19.5 Гц, |X| = 1.235e+05");
    SetProgramLanguage(Language::Russian);
}

} // namespace
