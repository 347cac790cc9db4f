// The synthesis command of button 1020: each place where it stops, with its messages and the
// state it leaves, and whole sessions whose written file is checked byte for byte.
#include <limits>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "app/support_dialog.h"
#include "core/messages.h"
#include "core/synth_checks.h"
#include "engine/mixing.h"
#include "sound/analysed_wave.h"
#include "sound/synth_writer.h"
#include "viewer/wave_spectrum.h"

namespace {

const std::string kBothFiles = "Расчет невозможен!\n\nОба звуковые файла должны быть заданы.";
const std::string kRates = "Синтез отклонен из-за несовпадения частоты АЦП в исходных двух файлах";
const std::string kCannotCreate = "Не удалось открыть новый синтезируемый звуковой файл.";
const std::string kCannotWrite = "Не удалось записать синтезируемый звуковой файл.";

// Removes the writer's fault hook when the test ends, however it ends.
struct FaultHookScope {
    explicit FaultHookScope(SynthFaultHook hook) { SetSynthFaultHookForTesting(std::move(hook)); }
    ~FaultHookScope() { SetSynthFaultHookForTesting({}); }
};

bool HoldsInitialSpectrum(const CWaveSpectrum& viewer)
{
    for (int i = 0; i < kSpectrumBins; ++i)
        if (viewer.Wave.Spectrum[i].fAmplitude != 1e-30f || viewer.Wave.Spectrum[i].fPhase != 0.0f)
            return false;
    return true;
}

class SynthesisTest : public DialogTest {
protected:
    void OpenBoth(const QString& second = QStringLiteral("two.wav"))
    {
        OpenFile(1, PathOf("one.wav"));
        OpenFile(2, PathOf(second));
        ASSERT_TRUE(prompts.shown.empty());
    }
    void Synthesize(const QString& answer)
    {
        prompts.saveAnswers.push_back(answer);
        ClickControl(*dlg, 1020);
    }
    bool PlayEnabled() const { return dlg->GetDlgItem(1021)->isEnabled(); }
    QString SynthLine() const { return LabelOf(*dlg, 1019)->text(); }
};

// ---- stops ------------------------------------------------------------------------------------

class SourcesMissingTest : public SynthesisTest, public ::testing::WithParamInterface<int> {};

TEST_P(SourcesMissingTest, StopsWithOneMessageAndChangesNothing)
{
    if (GetParam() == 1)
        OpenFile(1, PathOf("one.wav"));
    if (GetParam() == 2)
        OpenFile(2, PathOf("two.wav"));
    dlg->GetDlgItem(1021)->setEnabled(true);
    ClickControl(*dlg, 1020);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kBothFiles);
    EXPECT_EQ(prompts.shown[0].icon, NoticeIcon::None);
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_TRUE(dlg->strSynthTitle.isEmpty());
    EXPECT_EQ(dlg->strSynthPath, kNoFileName);
    EXPECT_TRUE(PlayEnabled());
    EXPECT_EQ(prompts.nWaitDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Open, SourcesMissingTest, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Only" + std::to_string(info.param); });

struct TitleCase {
    int nAmplId, nPhaseId;
    const char* szTitle;
};

class ProposedTitleTest : public SynthesisTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ProposedTitleTest, TheSaveDialogProposesItAndCancelKeepsIt)
{
    OpenBoth();
    ClickControl(*dlg, GetParam().nAmplId);
    ClickControl(*dlg, GetParam().nPhaseId);
    dlg->GetDlgItem(1021)->setEnabled(true);
    Synthesize(QString()); // cancel
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    const auto& request = prompts.saveRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("В какой файл будем записывать синтезированный звук?"));
    EXPECT_EQ(request.filter, QStringLiteral("WAV файлы (*.wav);;Все файлы (*.*)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("wav"));
    EXPECT_EQ(request.initialName, QString::fromUtf8(GetParam().szTitle));
    EXPECT_EQ(dlg->strSynthTitle, QString::fromUtf8(GetParam().szTitle));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(dlg->strSynthPath, kNoFileName);
    EXPECT_EQ(SynthLine(), kNoFileName);
    EXPECT_TRUE(PlayEnabled());
    EXPECT_FALSE(dlg->SynthWave.IsOpen());
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum1)) << "nothing computed";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ProposedTitleTest,
    ::testing::Values(TitleCase{1004, 1006, "one_Ampl__one_Phaze"},
                      TitleCase{1004, 1007, "one_Ampl__two_Phaze"},
                      TitleCase{1005, 1006, "two_Ampl__one_Phaze"},
                      TitleCase{1014, 1015, "Without_Ampl__Without_Phaze"},
                      TitleCase{1005, 1015, "two_Ampl__Without_Phaze"},
                      TitleCase{1014, 1007, "Without_Ampl__two_Phaze"}),
    [](const auto& info) {
        return std::to_string(info.param.nAmplId) + "_" + std::to_string(info.param.nPhaseId);
    });

// A phase factor whose largest term 2*pi*|k|*(N/2 - 1) is not finite or not below 2^24 would write
// noise or silence as if it were the synthesis: it stops, with the limit for N, before the save
// dialog; just below the limit the synthesis goes on to the save dialog.
TEST_F(SynthesisTest, APhaseFactorTooLargeForNStopsBeforeTheSaveDialog)
{
    OpenBoth();
    const int N = dlg->pFFT->nSize;
    const float bound = static_cast<float>(PhaseFactorBound(N));
    for (const float k : {1e38f, -std::numeric_limits<float>::quiet_NaN(), bound * 1.001f, bound * 0.999f}) {
        prompts.shown.clear();
        prompts.saveRequests.clear();
        dlg->fPhaseFactor = k;
        ClickControl(*dlg, 1020); // the save dialog is cancelled when it is asked
        if (k == bound * 0.999f) {
            EXPECT_TRUE(prompts.shown.empty()) << k;
            EXPECT_EQ(prompts.saveRequests.size(), 1u) << k;
            continue;
        }
        ASSERT_EQ(prompts.shown.size(), 1u) << k;
        EXPECT_EQ(prompts.shown[0].text, PhaseFactorRefusal(k, N));
        EXPECT_NE(prompts.shown[0].text.find(std::to_string(N)), std::string::npos);
        EXPECT_TRUE(prompts.saveRequests.empty()) << k;
    }
}

TEST_F(SynthesisTest, DifferentRatesStopAfterTheSaveDialog)
{
    OpenBoth(QStringLiteral("rate.wav"));
    dlg->GetDlgItem(1021)->setEnabled(true);
    const QString out = PathOf("out.wav");
    Synthesize(out);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kRates);
    EXPECT_EQ(prompts.shown[0].nWaitDepth, 0);
    EXPECT_EQ(dlg->strSynthPath, out);
    EXPECT_EQ(SynthLine(), out);
    EXPECT_EQ(dlg->strSynthTitle, QStringLiteral("out"));
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_TRUE(PlayEnabled());
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum1)) << "spectra are not recomputed";
    EXPECT_TRUE(HoldsInitialSpectrum(*dlg->pSpectrum2));
}

// The texts the dialog shares with trevask-cli come from the program's catalogue, in the program's
// language.
TEST_F(SynthesisTest, SharedTextsFollowTheProgramsLanguage)
{
    struct LanguageScope {
        explicit LanguageScope(Language language) { SetProgramLanguage(language); }
        ~LanguageScope() { SetProgramLanguage(Language::Russian); }
    };
    ClickControl(*dlg, 1020); // no file open
    {
        LanguageScope english(Language::English);
        ClickControl(*dlg, 1020);
    }
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[0].text, kBothFiles);
    EXPECT_EQ(prompts.shown[1].text, "Calculation impossible!\n\nBoth sound files must be given.");
    prompts.shown.clear();
    OpenBoth(QStringLiteral("rate.wav"));
    {
        LanguageScope english(Language::English);
        Synthesize(PathOf("out.wav"));
    }
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Synthesis rejected: the sampling rates of the two source files differ");
}

// A file that cannot be created: the spectra are recomputed and not mixed, the message gives the
// system's reason on a second line, and the path line, the play button and the result viewer stay
// with what they held before (an earlier result, or none) instead of naming a path never written.
struct CreateFailCase {
    const char* name;
    bool bEarlierResult;
    QString (*path)(const QString& dir);
    std::string (*reason)(const QString& dir); // "" when any reason will do
};

class CreateFailTest : public SynthesisTest, public ::testing::WithParamInterface<CreateFailCase> {};

TEST_P(CreateFailTest, StopsAfterTheSpectraAreComputedWithItsReasonAndLeavesTheEarlierTrail)
{
    const CreateFailCase c = GetParam();
    OpenBoth();
    ClickControl(*dlg, 1025); // N = 256
    const QString earlier = PathOf("earlier.wav");
    if (c.bEarlierResult) {
        Synthesize(earlier);
        ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    }
    ClickControl(*dlg, 1032); // the result viewer, shown
    ASSERT_NE(dlg->pSynthSpectrum, nullptr);
    const QString titleBefore = dlg->pSynthSpectrum->windowTitle();
    dlg->Slider1->setValue(11);
    dlg->Slider2->setValue(22);
    const bool bPlayBefore = PlayEnabled();
    QString lineDuringMessage;
    prompts.onShow = [&](const ScriptedPrompts::Shown&) { lineDuringMessage = SynthLine(); };
    const QString out = c.path(dir.path());
    Synthesize(out);
    ASSERT_EQ(prompts.shown.size(), 1u);
    const std::string& text = prompts.shown[0].text;
    ASSERT_EQ(text.rfind(kCannotCreate + "\n", 0), 0u) << text;
    const std::string reason = text.substr(kCannotCreate.size() + 1);
    EXPECT_FALSE(reason.empty()) << "the system's reason on the second line";
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    if (!c.reason(dir.path()).empty()) {
        EXPECT_EQ(reason, c.reason(dir.path()));
    }
    EXPECT_EQ(prompts.shown[0].nWaitDepth, 1) << "under the wait cursor";
    EXPECT_EQ(prompts.nWaitDepth, 0);

    const QString expectedLine = c.bEarlierResult ? earlier : kNoFileName;
    EXPECT_EQ(lineDuringMessage, expectedLine);
    EXPECT_EQ(SynthLine(), expectedLine);
    EXPECT_EQ(dlg->strSynthPath, expectedLine);
    EXPECT_EQ(PlayEnabled(), bPlayBefore);
    EXPECT_EQ(dlg->SynthWave.IsOpen(), c.bEarlierResult);
    EXPECT_EQ(dlg->pSynthSpectrum->windowTitle(), titleBefore);
    EXPECT_FALSE(dlg->pSynthSpectrum->windowTitle().endsWith(QStringLiteral("- "))) << "a title without a name";
    if (c.bEarlierResult) {
        EXPECT_TRUE(dlg->pSynthSpectrum->windowTitle().endsWith(QStringLiteral("earlier")));
    }
    CAnalysedWave reference(&TestEngine());
    ASSERT_TRUE(reference.Open(PathOf("two.wav").toStdString()));
    reference.ComputeSpectrum(22);
    EXPECT_EQ(std::memcmp(dlg->pSpectrum2->Wave.Spectrum, reference.Spectrum, sizeof(SpectrumBin) * 128), 0)
        << "recomputed at the slider position and not mixed";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CreateFailTest,
    ::testing::Values(
        CreateFailCase{"FolderMissing", false,
                       [](const QString& d) { return d + QStringLiteral("/no/such/folder/out.wav"); },
                       [](const QString& d) {
                           return Text(Msg::FaultFolderMissing, {(d + QStringLiteral("/no/such/folder")).toStdString()});
                       }},
        CreateFailCase{"UnderARegularFile", true, [](const QString& d) { return d + QStringLiteral("/one.wav/x.wav"); },
                       [](const QString& d) {
                           return Text(Msg::FaultNotAFolder, {(d + QStringLiteral("/one.wav")).toStdString()});
                       }},
        CreateFailCase{"Proc", true, [](const QString&) { return QStringLiteral("/proc/x.wav"); },
                       [](const QString&) { return std::string(); }},
        CreateFailCase{"ProcNoEarlier", false, [](const QString&) { return QStringLiteral("/proc/x.wav"); },
                       [](const QString&) { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Steps of completing the file that can fail after the headers were written.
class WriteFailureTest : public SynthesisTest, public ::testing::WithParamInterface<SynthStep> {};

TEST_P(WriteFailureTest, AFileThatCannotBeCompletedLeavesNothingToPlay)
{
    OpenBoth();
    ClickControl(*dlg, 1026); // N = 64
    const QString out = PathOf("out.wav");
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file that must survive");
    }
    Synthesize(PathOf("earlier.wav")); // a playable earlier result
    ASSERT_TRUE(dlg->SynthWave.IsOpen());
    ASSERT_TRUE(PlayEnabled());
    ASSERT_TRUE(prompts.shown.empty());
    QString lineDuringMessage;
    prompts.onShow = [&](const ScriptedPrompts::Shown&) { lineDuringMessage = SynthLine(); };
    {
        const SynthStep failing = GetParam();
        FaultHookScope fault([failing](SynthStep step, int) { return step == failing; });
        Synthesize(out);
    }
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, kCannotWrite);
    EXPECT_EQ(prompts.shown[0].nWaitDepth, 1);
    EXPECT_EQ(lineDuringMessage, kNoFileName);
    EXPECT_EQ(dlg->strSynthPath, kNoFileName);
    EXPECT_FALSE(PlayEnabled());
    EXPECT_FALSE(dlg->SynthWave.IsOpen());
    EXPECT_EQ(ReadAllBytes(out).size(), std::strlen("an older file that must survive"));
}

INSTANTIATE_TEST_SUITE_P(Steps, WriteFailureTest,
                         ::testing::Values(SynthStep::Flush, SynthStep::Close, SynthStep::Rename),
                         [](const auto& info) {
                             switch (info.param) {
                             case SynthStep::Flush: return std::string("Flush");
                             case SynthStep::Close: return std::string("Close");
                             default: return std::string("Rename");
                             }
                         });

// A dialog whose reopen of the written file fails as a broken file would.
class ReopenFailsDlg : public CTrevaskDlg {
public:
    using CTrevaskDlg::CTrevaskDlg;

protected:
    bool ReopenSynthWave(const QString& path) override
    {
        return CTrevaskDlg::ReopenSynthWave(path + QStringLiteral(".gone"));
    }
};

TEST_F(SynthesisTest, AFailedReopenShowsThePathAndDisablesPlay)
{
    dlg = std::make_unique<ReopenFailsDlg>(&TestEngine(), prompts);
    dlg->show();
    OpenBoth();
    ClickControl(*dlg, 1026); // N = 64
    const QString out = PathOf("out.wav");
    QString lineDuringMessage;
    bool playDuringMessage = false;
    prompts.onShow = [&](const ScriptedPrompts::Shown&) {
        lineDuringMessage = SynthLine();
        playDuringMessage = PlayEnabled();
    };
    Synthesize(out);
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().text, "Не удается открыть звуковой файл -\n" + out.toStdString());
    EXPECT_EQ(prompts.shown.back().nWaitDepth, 1);
    EXPECT_EQ(lineDuringMessage, kNoFileName) << "the path line says so while the message is up";
    EXPECT_TRUE(playDuringMessage) << "enabled after writing, disabled after the message";
    EXPECT_FALSE(PlayEnabled());
    EXPECT_EQ(dlg->strSynthPath, kNoFileName);
    EXPECT_FALSE(dlg->SynthWave.IsOpen());
    EXPECT_EQ(ReadAllBytes(out).size(), 44u + 2u * 64u) << "the file was written";
}

TEST_F(SynthesisTest, NoBufferNoSynthesis)
{
    OpenBoth();
    dlg->pOutSamples.reset();
    ClickControl(*dlg, 1020);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Не хватило оперативной памяти!");
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_FALSE(PlayEnabled());
}

// ---- whole sessions ---------------------------------------------------------------------------

TEST_F(SynthesisTest, ASessionWritesWhatTheMixingGivesAndRepeatsItExactly)
{
    OpenBoth();
    ClickControl(*dlg, 1005); // amplitude from the second file
    ClickControl(*dlg, 1006); // phase from the first
    ClickControl(*dlg, 1025); // N = 256
    TypeIntoFactor(QStringLiteral("0.25"));
    ClickControl(*dlg, 1030); // change the sign
    dlg->Slider1->setValue(37);
    dlg->Slider2->setValue(120);
    ASSERT_EQ(dlg->fPhaseFactor, 0.25f);
    ASSERT_EQ(dlg->bInvertPhase, 1);
    ASSERT_TRUE(prompts.shown.empty());

    const QString out = PathOf("out.wav");
    Synthesize(out);
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    EXPECT_EQ(prompts.nWaitDepth, 0);

    // The same windows analysed and mixed independently.
    const int N = 256;
    CAnalysedWave w1(&TestEngine());
    CAnalysedWave w2(&TestEngine());
    ASSERT_TRUE(w1.Open(PathOf("one.wav").toStdString()));
    ASSERT_TRUE(w2.Open(PathOf("two.wav").toStdString()));
    w1.ComputeSpectrum(37);
    w2.ComputeSpectrum(120);
    const std::vector<SpectrumBin> own1(w1.Spectrum, w1.Spectrum + N / 2);
    const std::vector<SpectrumBin> own2(w2.Spectrum, w2.Spectrum + N / 2);
    std::vector<int16_t> samples(kMaxFFTSize, 0);
    MixSpectra(TestEngine(), MixSettings{2, 1, 0.25f, 1}, w1.Spectrum, w2.Spectrum, samples.data());
    const std::vector<uint8_t> expected = ExpectedWaveBytes(8000, samples.data(), N);
    const std::vector<uint8_t> written = ReadAllBytes(out);
    ASSERT_EQ(written.size(), 44u + 2u * N);
    EXPECT_EQ(written, expected);
    // The mixing works on copies: the viewers hold the spectra of their own windows.
    EXPECT_EQ(std::memcmp(dlg->pSpectrum1->Wave.Spectrum, own1.data(), sizeof(SpectrumBin) * N / 2), 0);
    EXPECT_EQ(std::memcmp(dlg->pSpectrum2->Wave.Spectrum, own2.data(), sizeof(SpectrumBin) * N / 2), 0);

    EXPECT_TRUE(PlayEnabled());
    EXPECT_TRUE(dlg->SynthWave.IsOpen());
    EXPECT_EQ(dlg->SynthWave.GetSampleCount(), N);
    EXPECT_EQ(dlg->SynthWave.GetSampleRate(), 8000u);
    EXPECT_EQ(dlg->strSynthPath, out);
    EXPECT_EQ(SynthLine(), out);
    EXPECT_EQ(dlg->strSynthTitle, QStringLiteral("out"));

    // Again with the same settings, into another file and over the first one.
    const QString again = PathOf("again.wav");
    Synthesize(again);
    EXPECT_EQ(ReadAllBytes(again), expected);
    Synthesize(out);
    EXPECT_EQ(ReadAllBytes(out), expected);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(PlayEnabled());
}

TEST_F(SynthesisTest, ClearedSpectraGiveThePulseOfAFlatSpectrum)
{
    OpenBoth();
    ClickControl(*dlg, 1014);
    ClickControl(*dlg, 1015);
    ClickControl(*dlg, 1026); // N = 64
    const QString out = PathOf("pulse.wav");
    {
        QFile longer(out); // an existing longer file is replaced completely
        ASSERT_TRUE(longer.open(QIODevice::WriteOnly));
        longer.write(QByteArray(5000, 'x'));
    }
    Synthesize(out);
    ASSERT_TRUE(prompts.shown.empty());
    std::vector<int16_t> pulse(64, -1056);
    pulse[0] = 32765;
    for (int n = 1; n < 64; n += 2)
        pulse[static_cast<size_t>(n)] = 0;
    EXPECT_EQ(ReadAllBytes(out), ExpectedWaveBytes(8000, pulse.data(), 64));
    EXPECT_EQ(dlg->strSynthTitle, QStringLiteral("pulse"));
}

TEST_F(SynthesisTest, SourceButtonsDisablePlayAfterASynthesis)
{
    OpenBoth();
    ClickControl(*dlg, 1026);
    Synthesize(PathOf("out.wav"));
    ASSERT_TRUE(PlayEnabled());
    dlg->Slider1->setValue(100); // moving a slider leaves it enabled
    EXPECT_TRUE(PlayEnabled());
    ClickControl(*dlg, 1007);
    EXPECT_FALSE(PlayEnabled());
}

// The factor written with a decimal comma, as every number the Russian interface shows, is the
// number it reads as (not the digits before the comma); a point reads as before. The field shows the
// factor with the language's separator once the synthesis has read it.
struct CommaCase {
    Language language;
    const char* szTyped;
    float k;
    const char* szShown;
};

class DecimalCommaTest : public SynthesisTest, public ::testing::WithParamInterface<CommaCase> {};

TEST_P(DecimalCommaTest, TheFactorReadsAndShowsWithTheLanguagesSeparator)
{
    const CommaCase c = GetParam();
    SetProgramLanguage(c.language);
    OpenBoth();
    ClickControl(*dlg, 1026); // N = 64
    TypeIntoFactor(QString::fromUtf8(c.szTyped));
    const QString out = PathOf("out.wav");
    Synthesize(out);
    SetProgramLanguage(Language::Russian);
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    EXPECT_EQ(dlg->fPhaseFactor, c.k);
    EXPECT_EQ(FactorEditOf(*dlg)->text().toStdString(), c.szShown);

    CAnalysedWave w1(&TestEngine());
    CAnalysedWave w2(&TestEngine());
    ASSERT_TRUE(w1.Open(PathOf("one.wav").toStdString()));
    ASSERT_TRUE(w2.Open(PathOf("two.wav").toStdString()));
    w1.ComputeSpectrum(0);
    w2.ComputeSpectrum(0);
    std::vector<int16_t> samples(kMaxFFTSize, 0);
    MixSpectra(TestEngine(), MixSettings{dlg->nAmplSource, dlg->nPhaseSource, c.k, 0}, w1.Spectrum, w2.Spectrum, samples.data());
    EXPECT_EQ(ReadAllBytes(out), ExpectedWaveBytes(8000, samples.data(), 64)) << "synthesised with k = " << c.k;
}

INSTANTIATE_TEST_SUITE_P(Cases, DecimalCommaTest,
                         ::testing::Values(CommaCase{Language::Russian, "0,25", 0.25f, "0,25"},
                                           CommaCase{Language::Russian, "0.25", 0.25f, "0,25"},
                                           CommaCase{Language::Russian, "  -1,5e-1x", -0.15f, "-0,15"},
                                           CommaCase{Language::English, "0,25", 0.25f, "0.25"},
                                           CommaCase{Language::English, "0.25", 0.25f, "0.25"},
                                           CommaCase{Language::Russian, "3", 3.0f, "3"}));

} // namespace
