// The short-time synthesis window opened from the main dialog: the file it writes is the core's
// for the same words as trevask-cli takes them, a cancelled or refused synthesis leaves no file,
// its choices are kept, its texts are in one language and fit a small screen, and the spectrogram of
// its result follows each new result with the analysis it was made with.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QRegularExpression>
#include <QSettings>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "app/app_resources.h"
#include "app/path_label.h"
#include "app/stft_window.h"
#include "app/alsa_file_sink.h"
#include "app/support_dialog.h"
#include "app/wave_overview.h"
#include "viewer/spectrogram_window.h"
#include "core/messages.h"
#include "core/stft_recipe.h"

namespace {

// The choices of one synthesis, as trevask-cli's options spell them.
struct Choice {
    const char* szMode;
    const char* szWindow; // "kaiser:5": the shape, and after a colon its parameter
    double ms;
    const char* szHop;
    int nPad;
    const char* szSeed;
    double snr; // NaN: no noise
    const char* szScale;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << c.szMode << ' ' << c.szWindow << ' ' << c.ms << "ms"; }

class StftWindowTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (HasFatalFailure())
            return;
        QSettings().clear();
    }

    // The window, opened from the dialog's button.
    StftWindow* Open()
    {
        auto* button = dlg->findChild<QPushButton*>(QStringLiteral("stftButton"));
        EXPECT_TRUE(button);
        if (!button)
            return nullptr;
        button->click();
        return dlg->GetStftWindow();
    }

    static void Choose(QComboBox* box, const QString& data)
    {
        const int i = box->findData(data);
        ASSERT_GE(i, 0) << data.toStdString();
        box->setCurrentIndex(i);
    }

    // The window's controls set to c.
    static void Set(StftWindow& w, const Choice& c)
    {
        Choose(w.pMode, QString::fromLatin1(c.szMode));
        const QString window = QString::fromLatin1(c.szWindow);
        Choose(w.pShape, window.section(QLatin1Char(':'), 0, 0));
        if (window.contains(QLatin1Char(':')))
            w.pParam->setValue(window.section(QLatin1Char(':'), 1).toDouble());
        w.pLengthMs->setValue(c.ms);
        Choose(w.pHop, QString::fromLatin1(c.szHop));
        ASSERT_GE(w.pPad->findData(c.nPad), 0);
        w.pPad->setCurrentIndex(w.pPad->findData(c.nPad));
        w.pSeed->setText(QString::fromLatin1(c.szSeed));
        w.pNoise->setChecked(!std::isnan(c.snr));
        if (!std::isnan(c.snr))
            w.pSnr->setValue(c.snr);
        Choose(w.pScale, QString::fromLatin1(c.szScale));
    }

    // Clicks "Синтезировать" answering the save dialog with output; the status the synthesis
    // ended with, or nothing when the window refused before it started one.
    static std::optional<StftStatus> Synthesise(StftWindow& w, ScriptedPrompts& prompts, const QString& output)
    {
        QSignalSpy ended(&w, &StftWindow::synthesisEnded);
        prompts.saveAnswers.push_back(output);
        w.pSynth->click();
        prompts.saveAnswers.clear();
        if (ended.isEmpty() && !w.IsRunning())
            return std::nullopt;
        if (ended.isEmpty() && !ended.wait(60000))
            return StftStatus::CannotWrite;
        return ended.takeFirst().at(0).value<StftStatus>();
    }

    // The request trevask-cli makes of c for file1 (and file2) at rate: the core's words.
    static StftRequest CliRequest(const Choice& c, const QString& file1, const QString& file2, uint32_t rate,
                                  const QString& output)
    {
        StftRequest r;
        r.mode = *StftModeFromName(c.szMode);
        r.path1 = file1.toStdString();
        if (StftModeUsesTwoSounds(r.mode))
            r.path2 = file2.toStdString();
        r.window = *ParseWindowSpec(c.szWindow);
        char ms[32];
        std::snprintf(ms, sizeof ms, "%gms", c.ms);
        r.L = *ParseStftLength(ms, rate);
        r.H = *ParseStftHop(c.szHop, r.L);
        r.padFactor = c.nPad;
        r.seed = *ParseStftSeed(c.szSeed);
        if (!std::isnan(c.snr))
            r.snrDb = c.snr;
        r.scale = *StftScaleFromName(c.szScale);
        r.nThreads = 1;
        r.output = output.toStdString();
        return r;
    }
};

constexpr double kNoNoise = std::numeric_limits<double>::quiet_NaN();

class StftWindowBytes : public StftWindowTest, public ::testing::WithParamInterface<Choice> {
protected:
    void SetUp() override { StftWindowTest::SetUp(); }
};

TEST_P(StftWindowBytes, WritesTheFileTheCoreWritesForTheSameWords)
{
    const Choice& c = GetParam();
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    Set(*w, c);
    ASSERT_EQ(Synthesise(*w, prompts, PathOf("window.wav")), StftStatus::Written);
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().text;
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    // Proposed beside file 1.
    EXPECT_TRUE(prompts.saveRequests[0].initialName.startsWith(dir.path() + QStringLiteral("/one_")))
        << prompts.saveRequests[0].initialName.toStdString();
    EXPECT_EQ(w->ResultPath(), PathOf("window.wav"));

    const StftRequest request = CliRequest(c, PathOf("one.wav"), PathOf("two.wav"), 8000, PathOf("core.wav"));
    ASSERT_EQ(RunStftSynthesis(request).status, StftStatus::Written);
    const std::vector<uint8_t> expected = ReadAllBytes(PathOf("core.wav"));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadAllBytes(PathOf("window.wav")), expected);
    EXPECT_EQ(w->pProgress->value(), w->pProgress->maximum());
    EXPECT_TRUE(w->pPlay->isEnabled());
    EXPECT_TRUE(w->pOverview->HasFile());
}

INSTANTIATE_TEST_SUITE_P(
    Choices, StftWindowBytes,
    ::testing::Values(Choice{"swap", "hann", 32, "1/4", 1, "0", kNoNoise, "peak"},
                      Choice{"swap", "kaiser:5", 20, "1/8", 2, "7", 10.0, "rms"},
                      Choice{"magnitude-random-phase", "gaussian", 25.5, "1/2", 4, "123456789012345", kNoNoise, "none"},
                      Choice{"phase-average-magnitude", "chebwin:80", 16, "1/4", 1, "3", -5.0, "peak"}));

TEST_F(StftWindowTest, RunsInTheBackgroundAndACancelLeavesNoFile)
{
    // Three minutes at 8 kHz with long padded windows: seconds of work.
    std::vector<int16_t> samples;
    for (int i = 0; i < 18; ++i) {
        const std::vector<int16_t> part = TestSignal(80000, 0.01 * (i + 1), 0.3, static_cast<uint32_t>(i));
        samples.insert(samples.end(), part.begin(), part.end());
    }
    WriteWav16(PathOf("long.wav"), 8000, samples);
    OpenFile(1, PathOf("long.wav"));
    OpenFile(2, PathOf("long.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    Set(*w, Choice{"swap", "hann", 1000, "1/8", 4, "0", kNoNoise, "peak"});

    QSignalSpy ended(w, &StftWindow::synthesisEnded);
    prompts.saveAnswers.push_back(PathOf("cancelled.wav"));
    w->pSynth->click();
    // The click has returned while the synthesis goes on: the window takes input, the bar moves.
    ASSERT_TRUE(w->IsRunning());
    EXPECT_FALSE(w->pSynth->isEnabled());
    EXPECT_TRUE(w->pCancel->isEnabled());
    EXPECT_FALSE(w->pMode->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->pProgress->value() > 0 || !ended.isEmpty(); }, 30000));
    ASSERT_TRUE(ended.isEmpty()) << "the synthesis ended before it could be cancelled";
    w->pCancel->click();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_EQ(ended.takeFirst().at(0).value<StftStatus>(), StftStatus::Cancelled);
    EXPECT_FALSE(QFile::exists(PathOf("cancelled.wav")));
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_EQ(w->pResultInfo->text().toStdString(), Text(Msg::StftCancelled));
    EXPECT_TRUE(w->pSynth->isEnabled());
    EXPECT_FALSE(w->pCancel->isEnabled());
    EXPECT_TRUE(w->ResultPath().isEmpty());
    EXPECT_FALSE(w->pPlay->isEnabled());
}

// A request the core refuses: its text, once, and no file.
struct Refusal {
    const char* szName;
    const char* szFile2;
    Choice choice;
    bool bAsksForPath; // refused only once the files are read
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.szName; }

class StftWindowRefusal : public StftWindowTest, public ::testing::WithParamInterface<Refusal> {
protected:
    void SetUp() override { StftWindowTest::SetUp(); }
};

TEST_P(StftWindowRefusal, ShowsTheCoresTextAndWritesNothing)
{
    const Refusal& r = GetParam();
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf(QString::fromLatin1(r.szFile2)));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    Set(*w, r.choice);
    const std::optional<StftStatus> status = Synthesise(*w, prompts, PathOf("refused.wav"));

    StftRequest request = CliRequest(r.choice, PathOf("one.wav"), PathOf(QString::fromLatin1(r.szFile2)), 8000,
                                     PathOf("core.wav"));
    const StftOutcome core = RunStftSynthesis(request);
    ASSERT_NE(core.status, StftStatus::Written);
    EXPECT_EQ(status, r.bAsksForPath ? std::optional<StftStatus>(core.status) : std::nullopt);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, StftStatusText(core.status, request, kFramesOne));
    EXPECT_EQ(prompts.saveRequests.size(), r.bAsksForPath ? 1u : 0u);
    EXPECT_FALSE(QFile::exists(PathOf("refused.wav")));
    EXPECT_FALSE(QFile::exists(PathOf("core.wav")));
    EXPECT_FALSE(w->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StftWindowRefusal,
    ::testing::Values(
        // A narrow Gaussian half a window apart leaves samples under no window.
        Refusal{"NoOverlap", "two.wav", Choice{"swap", "gaussian:1", 32, "1/2", 1, "0", kNoNoise, "peak"}, false},
        Refusal{"RatesDiffer", "rate.wav", Choice{"swap", "hann", 32, "1/4", 1, "0", kNoNoise, "peak"}, false},
        Refusal{"BadPadding", "two.wav", Choice{"identity", "hann", 5000, "1/4", 4, "0", kNoNoise, "peak"}, false},
        // 64 ms at 8 kHz: 512 samples, more than file 2 has.
        Refusal{"ShorterThanWindow", "two.wav", Choice{"swap", "hann", 64, "1/4", 1, "0", kNoNoise, "peak"}, true}),
    [](const auto& info) { return std::string(info.param.szName); });

TEST_F(StftWindowTest, ARefusalsBoxBelongsToTheShortTimeWindowWhichStaysInFront)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // The dialog in front when the refusal comes, as after the save dialog closes.
    struct Case {
        const char* name;
        Choice choice;
    };
    for (const Case& c : {Case{"before the run", Choice{"swap", "gaussian:1", 32, "1/2", 1, "0", kNoNoise, "peak"}},
                          Case{"after the run", Choice{"swap", "hann", 64, "1/4", 1, "0", kNoNoise, "peak"}}}) {
        Set(*w, c.choice);
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get())) << c.name;
        QWidget* owner = nullptr; // where the program's box would go: the active window
        prompts.onShow = [&](const ScriptedPrompts::Shown&) { owner = QApplication::activeWindow(); };
        Synthesise(*w, prompts, PathOf("refused.wav"));
        prompts.onShow = nullptr;
        EXPECT_EQ(owner, w) << c.name;
        QTest::qWait(50);
        EXPECT_EQ(QApplication::activeWindow(), w) << c.name;
    }
}

TEST_F(StftWindowTest, RefusesASeedBeyondSixtyFourBitsAndAMissingFile)
{
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    EXPECT_EQ(Synthesise(*w, prompts, PathOf("x.wav")), std::nullopt);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, Text(Msg::SourcesMissing));

    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    w->pSeed->setText(QStringLiteral("18446744073709551616"));
    EXPECT_EQ(Synthesise(*w, prompts, PathOf("x.wav")), std::nullopt);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_NE(prompts.shown[1].text.find("18446744073709551616"), std::string::npos);
    EXPECT_TRUE(prompts.saveRequests.empty());
    EXPECT_FALSE(QFile::exists(PathOf("x.wav")));
}

TEST_F(StftWindowTest, ItsChoicesAreKeptForTheNextWindow)
{
    const Choice c{"magnitude-random-phase", "kaiser:5.5", 40, "1/8", 2, "99", 3.5, "rms"};
    {
        StftWindow* w = Open();
        ASSERT_TRUE(w);
        Set(*w, c);
        w->close();
    }
    StftWindow again([] { return StftSources{}; }, prompts, dlg->Player(), nullptr);
    EXPECT_EQ(again.pMode->currentData().toString(), QStringLiteral("magnitude-random-phase"));
    EXPECT_EQ(again.pShape->currentData().toString(), QStringLiteral("kaiser"));
    EXPECT_DOUBLE_EQ(again.pParam->value(), 5.5);
    EXPECT_DOUBLE_EQ(again.pLengthMs->value(), 40.0);
    EXPECT_EQ(again.pHop->currentData().toString(), QStringLiteral("1/8"));
    EXPECT_EQ(again.pPad->currentData().toInt(), 2);
    EXPECT_EQ(again.pSeed->text(), QStringLiteral("99"));
    EXPECT_TRUE(again.pNoise->isChecked());
    EXPECT_DOUBLE_EQ(again.pSnr->value(), 3.5);
    EXPECT_EQ(again.pScale->currentData().toString(), QStringLiteral("rms"));
}


TEST_F(StftWindowTest, PlaysAndStopsTheResultThroughTheDialogsPlayer)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_EQ(Synthesise(*w, prompts, PathOf("result.wav")), StftStatus::Written);
    QDir(dir.path()).mkdir(QStringLiteral("sink"));
    AlsaFileSink sink(PathOf("sink"));
    const QString play = w->pPlay->text();

    // The whole result, every sample of it.
    w->pPlay->click();
    EXPECT_EQ(dlg->Player().PlayingTag(), kStftPlayTag);
    EXPECT_NE(w->pPlay->text(), play);
    WaitForPlayToEnd();
    ASSERT_TRUE(prompts.shown.empty()) << prompts.shown[0].text;
    EXPECT_EQ(w->pPlay->text(), play);
    const std::vector<uint8_t> file = ReadAllBytes(PathOf("result.wav"));
    ASSERT_GT(file.size(), 44u);
    EXPECT_EQ(sink.PlayedBytes(), std::vector<uint8_t>(file.begin() + 44, file.end()));

    // A second click stops it; a play of the dialog's stops it too.
    w->pPlay->click();
    ASSERT_EQ(dlg->Player().PlayingTag(), kStftPlayTag);
    w->pPlay->click();
    EXPECT_FALSE(dlg->Player().IsPlaying());
    EXPECT_EQ(w->pPlay->text(), play);
    w->pPlay->click();
    ClickControl(*dlg, 1008);
    EXPECT_EQ(dlg->Player().PlayingTag(), 1008);
    EXPECT_EQ(w->pPlay->text(), play);
    dlg->Player().Stop();
}

TEST_F(StftWindowTest, TheResultsSpectrogramFollowsEachNewResult)
{
    OpenFile(1, PathOf("one.wav"));
    OpenFile(2, PathOf("two.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    // Nothing to show before the first result.
    EXPECT_FALSE(w->pSpectrogram->isEnabled());
    Set(*w, Choice{"swap", "hamming", 20, "1/4", 2, "0", kNoNoise, "peak"});
    ASSERT_EQ(Synthesise(*w, prompts, PathOf("first.wav")), StftStatus::Written);
    ASSERT_TRUE(w->pSpectrogram->isEnabled());
    w->pSpectrogram->click();
    SpectrogramWindow* spectrogram = w->ResultSpectrogram();
    ASSERT_TRUE(spectrogram);
    EXPECT_TRUE(spectrogram->isVisible());
    QSignalSpy completed(spectrogram, &SpectrogramWindow::Completed);
    ASSERT_TRUE(completed.wait(20000) || spectrogram->IsComplete());
    EXPECT_TRUE(spectrogram->windowTitle().contains(QStringLiteral("first.wav"))) << spectrogram->windowTitle().toStdString();
    // The analysis the result was made with: 20 ms at 8000 Hz, hop 1/4, padded twice.
    EXPECT_EQ(spectrogram->Settings().window.shape, WindowShape::Hamming);
    EXPECT_EQ(spectrogram->Settings().L, 160);
    EXPECT_EQ(spectrogram->Settings().H, 40);
    EXPECT_EQ(spectrogram->Settings().padFactor, 2);
    EXPECT_FALSE(spectrogram->Picture().isNull());
    // Its controls say what it analyses with, in the short-time window's words.
    const auto* hop = spectrogram->findChild<QComboBox*>(QStringLiteral("spectrogramHop"));
    const auto* shape = spectrogram->findChild<QComboBox*>(QStringLiteral("spectrogramShape"));
    ASSERT_TRUE(hop && shape);
    EXPECT_EQ(hop->currentData().toString(), QStringLiteral("1/4"));
    EXPECT_EQ(shape->currentText(), w->pShape->currentText());

    // A new result, with another analysis: the open window shows it without a click.
    Set(*w, Choice{"swap", "hann", 32, "1/8", 1, "0", kNoNoise, "peak"});
    completed.clear();
    ASSERT_EQ(Synthesise(*w, prompts, PathOf("second.wav")), StftStatus::Written);
    EXPECT_EQ(w->ResultSpectrogram(), spectrogram);
    EXPECT_TRUE(spectrogram->windowTitle().contains(QStringLiteral("second.wav"))) << spectrogram->windowTitle().toStdString();
    EXPECT_EQ(spectrogram->Settings().window.shape, WindowShape::Hann);
    EXPECT_EQ(spectrogram->Settings().L, 256);
    EXPECT_EQ(spectrogram->Settings().H, 32);
    EXPECT_EQ(spectrogram->Settings().padFactor, 1);
    EXPECT_EQ(hop->currentData().toString(), QStringLiteral("1/8"));
    EXPECT_EQ(shape->currentText(), w->pShape->currentText());
    ASSERT_TRUE(completed.wait(20000) || spectrogram->IsComplete());
    EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().text;
}

// ---- languages --------------------------------------------------------------------------------

bool HasCyrillic(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar ch) { return ch.unicode() >= 0x400 && ch.unicode() < 0x500; });
}

class StftWindowLanguage : public StftWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        english = std::string(GetParam()) == "en";
        if (english) {
            // As the program switches language: its Qt translation and core's texts together.
            ASSERT_TRUE(translator.load(ProgramTranslationFile(QStringLiteral("en"))));
            QCoreApplication::installTranslator(&translator);
            SetProgramLanguage(Language::English);
        }
        StftWindowTest::SetUp(); // the dialog in that language
    }
    void TearDown() override
    {
        StftWindowTest::TearDown();
        QCoreApplication::removeTranslator(&translator);
        SetProgramLanguage(Language::Russian);
    }

    bool english = false;
    QTranslator translator;
};

TEST_P(StftWindowLanguage, EveryTextIsInOneLanguageNoneIsCutAndItFitsASmallScreen)
{
    OpenFile(1, PathOf("one.wav"));
    StftWindow* w = Open();
    ASSERT_TRUE(w);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    auto* button = dlg->findChild<QPushButton*>(QStringLiteral("stftButton"));
    EXPECT_EQ(HasCyrillic(button->text()), !english);
    EXPECT_EQ(HasCyrillic(w->windowTitle()), !english);
    for (WindowShape shape : {WindowShape::Gaussian, WindowShape::Kaiser, WindowShape::DolphChebyshev}) {
        w->pShape->setCurrentIndex(w->pShape->findData(QString::fromLatin1(ShapeName(shape))));
        QCoreApplication::processEvents();
        std::vector<QString> texts{w->pParamLabel->text(), w->pLengthInfo->text(), w->windowTitle()};
        for (QComboBox* box : w->findChildren<QComboBox*>())
            for (int i = 0; i < box->count(); ++i)
                texts.push_back(box->itemText(i));
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            texts.push_back(b->text());
        for (QLabel* label : w->findChildren<QLabel*>())
            texts.push_back(label->text());
        for (QGroupBox* box : w->findChildren<QGroupBox*>())
            texts.push_back(box->title());
        // In English no Russian is left; in Russian every text with words has Russian ones.
        for (const QString& text : texts) {
            if (english) {
                EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
            } else if (text.contains(QRegularExpression(QStringLiteral("[a-z]{3}")))) {
                EXPECT_TRUE(HasCyrillic(text)) << text.toStdString();
            }
        }
        // Whatever it shows, the window's own size asks for no more than 1024×600.
        const QSize hint = w->sizeHint();
        EXPECT_LE(hint.width(), 1024);
        EXPECT_LE(hint.height(), 600 - 40);
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            EXPECT_LE(b->sizeHint().width(), b->width() + 1) << b->text().toStdString();
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->wordWrap() && label != static_cast<QLabel*>(w->pResultPath)) {
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                    << label->text().toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StftWindowLanguage, ::testing::Values("ru", "en"));

} // namespace
