// The spectrogram window: it fills in on its thread and then shows a chirp's ridge where the chirp
// is; its readout names the time, the frequency and the level under the mouse; a click asks for the
// analysis window there; new settings and a new sound compute again, and a file that does not open
// says so. Its matrix export is byte for byte trevask-cli's for the same settings, and it opens on
// the screen beside its owner, at no less than its least size.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "support_viewer.h"
#include "support_wav.h"
#include "core/file_reasons.h"
#include "plot/spectrogram_png.h"
#include "viewer/spectrogram_window.h"
#include "viewer/viewer_readout.h"

// Under LeakSanitizer: fontconfig (under cairo, which draws the exported pictures) keeps its
// configuration and font cache for the life of the process, as trevask-cli's tests also allow.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr uint32_t kRate = 8000;

// 300 Hz rising to 3500 Hz over 2 s: f(t) = 300 + 1600 t.
std::vector<int16_t> Chirp()
{
    std::vector<int16_t> s(2 * kRate);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        s[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * (300 * t + 800 * t * t))));
    }
    return s;
}

class SpectrogramWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteWholeFile(dir.File("chirp.wav"), Pcm16File(Chirp(), 1, kRate));
        window.resize(900, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void Show(const std::string& name)
    {
        QSignalSpy done(&window, &SpectrogramWindow::Completed);
        window.SetSound(QString::fromStdString(dir.File(name)), QStringLiteral("chirp"));
        ASSERT_TRUE(done.wait(10000) || window.IsComplete());
    }
    TempDir dir;
    SpectrogramWindow window;
};

TEST_F(SpectrogramWindowTest, TheRidgeOfAChirpLiesOnItsFrequency)
{
    Show("chirp.wav");
    const QImage picture = window.Picture();
    const SpectrogramFrame view = window.View();
    ASSERT_EQ(picture.width(), view.width);
    ASSERT_EQ(picture.height(), view.height);
    int checked = 0;
    for (int x = view.width / 10; x < view.width * 9 / 10; x += 7) {
        // The brightest pixel of the column (viridis: the brightest is the loudest).
        int best = 0;
        for (int y = 1; y < view.height; ++y)
            if (qGray(picture.pixel(x, y)) > qGray(picture.pixel(x, best)))
                best = y;
        const double t = view.t0 + (x + 0.5) * (view.t1 - view.t0) / view.width;
        const double f = view.f1 * (1.0 - (best + 0.5) / view.height);
        EXPECT_NEAR(f, 300.0 + 1600.0 * t, 40.0) << "column " << x;
        ++checked;
    }
    EXPECT_GT(checked, 50);
    // The readout at the ridge in the middle: 1 s, 1900 Hz, loud.
    const int x = static_cast<int>((1.0 - view.t0) / (view.t1 - view.t0) * view.width);
    const int y = static_cast<int>((1.0 - 1900.0 / view.f1) * view.height);
    const QString text = window.ReadoutAt(QPoint(x, y));
    // Numbers with the language's decimal separator, as in the window viewers' readout.
    EXPECT_TRUE(text.startsWith(LocalDecimals("1.00"))) << text.toStdString();
    // The frequency of the row there: within a row's height of 1900 Hz.
    const double f = text.section(QStringLiteral(", "), 1, 1)
                         .section(QLatin1Char(' '), 0, 0)
                         .replace(QLatin1Char(','), QLatin1Char('.'))
                         .toDouble();
    EXPECT_NEAR(f, 1900.0, view.f1 / view.height) << text.toStdString();
    const double level = text.section(QStringLiteral(", "), 2)
                             .section(QLatin1Char(' '), 0, 0)
                             .replace(QLatin1Char(','), QLatin1Char('.'))
                             .toDouble();
    EXPECT_GT(level, -20.0) << text.toStdString();
}

TEST_F(SpectrogramWindowTest, AClickAsksForTheWindowCentredThere)
{
    Show("chirp.wav");
    window.SetWindowMark(0, 1024);
    QSignalSpy chosen(&window, &SpectrogramWindow::PositionChosen);
    const QRect plot = window.PlotRect();
    const SpectrogramFrame view = window.View();
    const int x = plot.left() + plot.width() / 2;
    QTest::mouseClick(window.Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(x, plot.center().y()));
    ASSERT_EQ(chosen.count(), 1);
    const double t = view.t0 + (x - plot.left() + 0.5) * (view.t1 - view.t0) / plot.width();
    EXPECT_NEAR(static_cast<double>(chosen.at(0).at(0).value<int64_t>()), t * kRate - 512, 2.0);
}

TEST_F(SpectrogramWindowTest, NewSettingsAndNewSoundsComputeAgain)
{
    Show("chirp.wav");
    const QImage linear = window.Picture();
    QSignalSpy done(&window, &SpectrogramWindow::Completed);
    window.SetLogFrequency(true);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.View().scale, FrequencyScale::Logarithmic);
    EXPECT_NE(window.Picture(), linear);

    // Zoomed to the second half: the ridge starts higher.
    window.SetLogFrequency(false);
    ASSERT_TRUE(done.wait(10000));
    window.SetTimeRange(1.0, 2.0);
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(window.View().t0, 1.0);
    const QString left = window.ReadoutAt(QPoint(0, 0));
    EXPECT_TRUE(left.startsWith(LocalDecimals("1.00"))) << left.toStdString();

    // A file that does not open: no picture, nothing computes.
    window.SetSound(QString::fromStdString(dir.File("none.wav")), QStringLiteral("none"));
    EXPECT_TRUE(window.Picture().isNull());
    EXPECT_TRUE(window.ReadoutAt(QPoint(5, 5)).isEmpty());
}

QByteArray ReadAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Runs trevask-cli with args in folder; its standard error when it fails, empty otherwise.
QByteArray RunCli(const QStringList& args, const QString& folder)
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    // The command's own leaks are the command line's tests' business (fontconfig's cache under its
    // pictures lives as long as the process).
    env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    cli.setProcessEnvironment(env);
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(TREVASK_CLI), args);
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return "(failed) " + cli.readAllStandardError();
    return QByteArray();
}

TEST_F(SpectrogramWindowTest, TheMatrixExportIsTheCommandLinesFile)
{
    Show("chirp.wav");
    // Hamming, 25 ms (200 samples at 8000 Hz), hop 1/4 (50), padded twice: none of them defaults.
    SpectrogramSettings analysis;
    analysis.window = WindowSpec{WindowShape::Hamming, 0.0};
    analysis.L = 200;
    analysis.H = 50;
    analysis.padFactor = 2;
    QSignalSpy done(&window, &SpectrogramWindow::Completed);
    window.SetAnalysis(analysis);
    ASSERT_TRUE(done.wait(10000) || window.IsComplete());
    // Zoomed: the export is still of the whole sound.
    window.SetTimeRange(0.5, 1.0);
    for (const char* ext : {"npy", "csv"}) {
        const std::string fromCli = std::string("cli.") + ext, fromWindow = std::string("window.") + ext;
        ASSERT_EQ(RunCli({QStringLiteral("spectrogram"), QStringLiteral("chirp.wav"), QStringLiteral("-o"),
                          QString::fromStdString(fromCli), QStringLiteral("--window"), QStringLiteral("hamming"),
                          QStringLiteral("--length"), QStringLiteral("25ms"), QStringLiteral("--hop"),
                          QStringLiteral("1/4"), QStringLiteral("--pad"), QStringLiteral("2")},
                         QString::fromStdString(dir.Path().string())),
                  QByteArray());
        QSignalSpy exported(&window, &SpectrogramWindow::ExportFinished);
        ASSERT_TRUE(window.ExportMatrix(QString::fromStdString(dir.File(fromWindow)))) << ext;
        ASSERT_TRUE(exported.wait(20000)) << ext;
        EXPECT_TRUE(exported.at(0).at(0).toBool()) << ext;
        const QByteArray cli = ReadAll(dir.File(fromCli));
        // Frames of 2 s at hop 50, bins of 400 / 2 + 1: far more than a header.
        EXPECT_GT(cli.size(), 300 * 201) << ext;
        EXPECT_TRUE(ReadAll(dir.File(fromWindow)) == cli) << ext << " differs";
    }
}

// Right after the logarithmic axis is switched on (before the new picture starts computing), the
// readout gives no level: the picture it has is of the linear axis, whose row there is another
// frequency.
TEST_F(SpectrogramWindowTest, TheReadoutReadsNoPictureOfAnotherAxis)
{
    Show("chirp.wav");
    const SpectrogramFrame view = window.View();
    const QPoint ridge(static_cast<int>(XOfTime(view, 1.0)), static_cast<int>(YOfFrequency(view, 1900.0)));
    // The picture of this view, once any recomputation asked for by the first show has ended.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.IsComplete() && window.ReadoutAt(ridge).contains(QStringLiteral("дБ")); },
                                10000))
        << window.ReadoutAt(ridge).toStdString();
    QCheckBox* log = nullptr;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        if (box->text().startsWith(QStringLiteral("Логарифм")))
            log = box;
    ASSERT_NE(log, nullptr);
    log->setChecked(true); // the new picture is asked for a moment later
    ASSERT_EQ(window.View().scale, FrequencyScale::Logarithmic);
    const QString text = window.ReadoutAt(ridge);
    EXPECT_FALSE(text.contains(QStringLiteral("дБ")) || text.contains(QStringLiteral("тишина"))) << text.toStdString();
}

QImage LoadPng(const std::string& path)
{
    QImage image;
    image.load(QString::fromStdString(path), "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// The window and trevask-cli draw one picture: for the window's plot size, every cell of the plot
// (and so every (time, frequency) cell) is the same pixel at the same place in both, and the
// window's plot stands where the shared layout puts it in a picture of the canvas's size.
TEST_F(SpectrogramWindowTest, TheWindowAndTheCommandLineDrawTheSameCells)
{
    Show("chirp.wav");
    const SpectrogramFrame view = window.View();
    const auto layout = LayoutInPicture(window.Canvas()->width(), window.Canvas()->height());
    ASSERT_TRUE(layout);
    EXPECT_EQ(window.PlotRect(), QRect(layout->plot.x, layout->plot.y, layout->plot.width, layout->plot.height));
    ASSERT_EQ(RunCli({QStringLiteral("spectrogram"), QStringLiteral("chirp.wav"), QStringLiteral("-o"),
                      QStringLiteral("cli.png"), QStringLiteral("--width"), QString::number(view.width),
                      QStringLiteral("--height"), QString::number(view.height)},
                     QString::fromStdString(dir.Path().string())),
              QByteArray());
    const QImage cli = LoadPng(dir.File("cli.png"));
    const SpectrogramPictureLayout around = LayoutAroundPlot(view.width, view.height);
    ASSERT_EQ(cli.size(), QSize(around.width, around.height));
    const QImage shown = window.Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect plot = window.PlotRect();
    int differing = 0;
    for (int y = 0; y < view.height; ++y)
        for (int x = 0; x < view.width; ++x)
            differing += shown.pixel(plot.x() + x, plot.y() + y) != cli.pixel(around.plot.x + x, around.plot.y + y);
    EXPECT_EQ(differing, 0);
    // And the ridge at (1 s, 1900 Hz) is bright in both at the place the mapping gives.
    const int x = static_cast<int>(XOfTime(view, 1.0)), y = static_cast<int>(YOfFrequency(view, 1900.0));
    EXPECT_GT(qGray(cli.pixel(around.plot.x + x, around.plot.y + y)), 150);
    EXPECT_GT(qGray(shown.pixel(plot.x() + x, plot.y() + y)), 150);
}

// "Save PNG" at trevask-cli's size: its picture with the window's title and settings above the plot
// and in the file's metadata.
TEST_F(SpectrogramWindowTest, ThePngExportIsTheCommandLinesPictureWithItsSettings)
{
    Show("chirp.wav");
    QSignalSpy exported(&window, &SpectrogramWindow::ExportFinished);
    ASSERT_TRUE(window.ExportPng(QString::fromStdString(dir.File("w.png")), SpectrogramWindow::PngSize::CommandLine));
    ASSERT_TRUE(exported.wait(20000));
    EXPECT_TRUE(exported.at(0).at(0).toBool());
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(dir.File("w.png")), "PNG"));
    const SpectrogramPictureLayout layout = LayoutAroundPlot(kDefaultPicturePlotWidth, kDefaultPicturePlotHeight, 2);
    EXPECT_EQ(picture.size(), QSize(layout.width, layout.height));
    EXPECT_EQ(picture.text(QStringLiteral("Title")), window.windowTitle());
    const QString settings = picture.text(QStringLiteral("Description"));
    EXPECT_TRUE(settings.startsWith(QStringLiteral("--window hann --length 184 --hop 46 --pad 1 --floor "))) << settings.toStdString();
    // The plot is the command's: the same cells as its own picture of the whole sound.
    ASSERT_EQ(RunCli({QStringLiteral("spectrogram"), QStringLiteral("chirp.wav"), QStringLiteral("-o"),
                      QStringLiteral("cli.png")},
                     QString::fromStdString(dir.Path().string())),
              QByteArray());
    const QImage cli = LoadPng(dir.File("cli.png"));
    const QImage window = picture.convertToFormat(QImage::Format_RGB32);
    const SpectrogramPictureLayout plain = LayoutAroundPlot(kDefaultPicturePlotWidth, kDefaultPicturePlotHeight);
    int differing = 0;
    for (int y = 0; y < kDefaultPicturePlotHeight; y += 3)
        for (int x = 0; x < kDefaultPicturePlotWidth; x += 3)
            differing += window.pixel(layout.plot.x + x, layout.plot.y + y) != cli.pixel(plain.plot.x + x, plain.plot.y + y);
    EXPECT_EQ(differing, 0);
}

// Exports that fail tell the user why, in the program's language; nothing is left at the path.
TEST_F(SpectrogramWindowTest, AFailedExportSaysWhy)
{
    Show("chirp.wav");
    for (const char* name : {"missing/w.png", "missing/w.npy"}) {
        viewer_test::RecordedNotices notices;
        QSignalSpy exported(&window, &SpectrogramWindow::ExportFinished);
        const QString path = QString::fromStdString(dir.File(name));
        const bool bStarted = QString::fromLatin1(name).endsWith(QStringLiteral(".png")) ? window.ExportPng(path)
                                                                                          : window.ExportMatrix(path);
        ASSERT_TRUE(bStarted) << name;
        ASSERT_TRUE(exported.wait(20000)) << name;
        EXPECT_FALSE(exported.at(0).at(0).toBool()) << name;
        ASSERT_EQ(notices.texts.size(), 1u) << name;
        EXPECT_NE(notices.texts[0].find(path.toStdString()), std::string::npos) << notices.texts[0];
        EXPECT_NE(notices.texts[0].find(SystemReason(ENOENT)), std::string::npos) << notices.texts[0];
        EXPECT_FALSE(QFile::exists(path)) << name;
    }
}

// The levels of a long sound are written in the background: the window goes on while they are
// computed, and a cancel leaves nothing behind and says nothing.
TEST_F(SpectrogramWindowTest, SavingLevelsRunsInTheBackgroundAndCancels)
{
    std::vector<int16_t> noise(kRate * 120);
    uint32_t seed = 1;
    for (int16_t& v : noise) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768);
    }
    WriteWholeFile(dir.File("long.wav"), Pcm16File(noise, 1, kRate));
    Show("long.wav");
    viewer_test::RecordedNotices notices;
    QSignalSpy exported(&window, &SpectrogramWindow::ExportFinished);
    const QString path = QString::fromStdString(dir.File("long.npy"));
    ASSERT_TRUE(window.ExportMatrix(path));
    EXPECT_TRUE(window.IsExporting()); // returned at once, the work goes on
    EXPECT_FALSE(window.ExportMatrix(QString::fromStdString(dir.File("second.npy")))); // one at a time
    window.CancelExport();
    ASSERT_TRUE(exported.wait(20000));
    EXPECT_FALSE(exported.at(0).at(0).toBool());
    EXPECT_FALSE(window.IsExporting());
    EXPECT_TRUE(notices.texts.empty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("second.npy"))));
    // Not cancelled, it is written whole.
    ASSERT_TRUE(window.ExportMatrix(path));
    ASSERT_TRUE(exported.wait(60000));
    EXPECT_TRUE(exported.at(1).at(0).toBool());
    EXPECT_GT(QFileInfo(path).size(), 1000000);
}

// Two windows of one owner on a screen that has no room beside the owner: each wholly on the
// screen (so its title bar can be reached), at no less than its least size and at most 85 % of the
// screen, and the second not on the first.
TEST(SpectrogramWindowPlace, OpensOnTheScreenBesideItsOwner)
{
    QWidget owner;
    const QRect desk = owner.screen()->availableGeometry();
    owner.setGeometry(desk.left() + 10, desk.top() + 30, desk.width() * 2 / 3, desk.height() * 2 / 3);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    std::vector<QRect> placed;
    for (int i = 0; i < 2; ++i) {
        auto* window = new SpectrogramWindow(&owner);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(desk.contains(frame)) << i << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << desk.width() << "x" << desk.height();
        EXPECT_GE(window->width(), window->minimumSizeHint().width()) << i;
        EXPECT_GE(window->height(), window->minimumSizeHint().height()) << i;
        const int border = frame.width() - window->width();
        EXPECT_LE(frame.width(), std::max(desk.width() * 85 / 100, window->minimumSizeHint().width() + border)) << i;
        for (const QRect& p : placed)
            EXPECT_NE(frame.topLeft(), p.topLeft()) << i;
        placed.push_back(frame);
    }
}

} // namespace
