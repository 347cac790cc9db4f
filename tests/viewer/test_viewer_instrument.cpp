// The viewer as a measuring instrument: axes around the unchanged plot, the cursor with its
// readout and linked cursors, the cleared viewer after a failed open, merged live analyses, the
// wheel and keys, the exports and the remembered settings.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/spectrum_table.h"
#include "support_viewer.h"
#include "viewer/plot_axes.h"
#include "viewer/viewer_layout.h"
#include "viewer/viewer_menu.h"
#include "viewer/viewer_readout.h"

namespace {

using namespace viewer_test;

// A viewer that records its paint regions and answers the export dialog with exportPath.
class InstrumentViewer : public CWaveSpectrum {
public:
    using CWaveSpectrum::CWaveSpectrum;
    QRegion painted;
    int nPaints = 0;
    QString exportPath;
    int nChoose = 0;
    std::vector<std::pair<int, std::string>> menu; // id (0: separator), text

protected:
    void paintEvent(QPaintEvent* e) override
    {
        ++nPaints;
        painted += e->region();
        CWaveSpectrum::paintEvent(e);
    }
    QString AskExportPath(const QString&, const QString&, const QString&) override { return exportPath; }
    QAction* ExecContextMenu(QMenu& m, const QPoint&) override
    {
        menu.clear();
        QAction* chosen = nullptr;
        for (QAction* a : m.actions()) {
            menu.emplace_back(a->isSeparator() ? 0 : a->data().toInt(), a->text().toStdString());
            if (!a->isSeparator() && a->data().toInt() == nChoose)
                chosen = a;
        }
        return chosen;
    }
};

class InstrumentTest : public ::testing::Test {
protected:
    InstrumentTest()
    {
        fft.nSize = 1024;
        // 8000 Hz, N = 1024: 7.8125 Hz per bin; 1000 Hz is bin 128, 1500 Hz bin 192.
        path = dir.filePath(QStringLiteral("tones.wav"));
        WriteSinesWav(path, 8000, 4096, {1000.0, 1500.0});
        viewer.resize(900, 500);
    }

    void OpenAndAnalyse(InstrumentViewer& v, const QString& p)
    {
        ASSERT_TRUE(v.Open(p.toStdString()));
        v.ComputeSpectrum(0);
    }

    // The widget column of bin k.
    int ColumnOf(CWaveSpectrum& v, int k)
    {
        const QRect plotRect = v.PlotRect();
        const int H = v.BinCount();
        const plot::HorizontalMapping m = plot::MappingFor(v.bPixelMode, H, plotRect.width(), v.ScrollPos());
        return plotRect.left() + plot::BinX(k, H, m.nWidth, m.nOffset);
    }

    QImage Picture(CWaveSpectrum& v)
    {
        QImage image = BlankImage(v.ClientRect().width(), v.ClientRect().height());
        QPainter dc(&image);
        v.Render(dc, v.ClientRect());
        return image;
    }

    QTemporaryDir dir;
    QString path;
    CXFFT fft;
    InstrumentViewer viewer{&fft, nullptr};
};

TEST_F(InstrumentTest, PlotInsideTheAxesIsTheUnchangedPlot)
{
    OpenAndAnalyse(viewer, path);
    for (bool bAmplitude : {true, false}) {
        viewer.bAmplitudeMode = bAmplitude;
        viewer.SpectrumChanged();
        const QImage picture = Picture(viewer);
        const QRect plotRect = viewer.PlotRect();
        ASSERT_GT(plotRect.width(), 600);
        ASSERT_GT(plotRect.height(), 300);
        const QImage alone = RenderViewer(viewer, plotRect.width(), plotRect.height());
        EXPECT_EQ(picture.copy(plotRect), alone) << (bAmplitude ? "amplitude" : "phase");
    }
}

TEST_F(InstrumentTest, FrequencyTicksAndLevelLabelsStandAroundThePlot)
{
    OpenAndAnalyse(viewer, path);
    const QImage picture = Picture(viewer);
    const QRect plotRect = viewer.PlotRect();
    const QRgb ink = viewer.palette().color(QPalette::WindowText).rgb();
    const QRgb margin = viewer.palette().color(QPalette::Window).rgb();
    const int H = viewer.BinCount();
    // A tick mark below the plot at the column of 1000 Hz (bin 128), none a few columns away.
    const int x1000 = ColumnOf(viewer, 128);
    bool bTickAt1000 = false;
    for (const plot::Tick& t : plot::FrequencyTicks(8000, 1024, plotRect.width(),
                                                    plot::MappingFor(false, H, plotRect.width(), 0), 80))
        bTickAt1000 = bTickAt1000 || t.fValue == 1000.0;
    ASSERT_TRUE(bTickAt1000);
    EXPECT_EQ(picture.pixel(x1000, plotRect.bottom() + 2) | 0xff000000, ink | 0xff000000);
    EXPECT_EQ(picture.pixel(x1000 + 3, plotRect.bottom() + 2) | 0xff000000, margin | 0xff000000);
    // Level labels left of the plot: ink in the margin beside the 0 dB and -50 dB grid lines.
    for (int off : {0, 50}) {
        const int y = plotRect.top() + plot::GridY(off, 100, plotRect.height());
        bool bInk = false;
        for (int x = 0; x < plotRect.left() - 6; ++x)
            bInk = bInk || (picture.pixel(x, y) & 0xffffff) != (margin & 0xffffff);
        EXPECT_TRUE(bInk) << off;
    }
}

TEST_F(InstrumentTest, PhasePlotHasRoundRadianLabelsDownItsLeftSide)
{
    OpenAndAnalyse(viewer, path);
    viewer.OnCommand(viewer_menu::kShowPhase);
    const QImage picture = Picture(viewer);
    const QRect plotRect = viewer.PlotRect();
    const QRgb margin = viewer.palette().color(QPalette::Window).rgb();
    // Rows of the margin holding ink, grouped into labels (runs of rows).
    int nLabels = 0;
    bool bInRun = false;
    for (int y = plotRect.top(); y <= plotRect.bottom(); ++y) {
        bool bInk = false;
        for (int x = 0; x < plotRect.left() - 8; ++x)
            bInk = bInk || (picture.pixel(x, y) & 0xffffff) != (margin & 0xffffff);
        if (bInk && !bInRun)
            ++nLabels;
        bInRun = bInk;
    }
    const std::vector<plot::Tick> ticks =
        plot::PhaseTicks(viewer.Wave.fMaxPhase, viewer.Wave.fMinPhase, plotRect.height(), 2 * viewer.fontMetrics().height());
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_GE(nLabels, static_cast<int>(ticks.size()) - 1); // every tick labelled, the top one maybe cut
}

// The rightmost frequency label stays whole: at every width its ink keeps clear of the last
// columns of the window.
TEST_F(InstrumentTest, TheRightmostFrequencyLabelIsNotCutAtTheEdge)
{
    OpenAndAnalyse(viewer, path);
    const QRgb margin = viewer.palette().color(QPalette::Window).rgb() & 0xffffff;
    for (int width = 420; width <= 1000; width += 29) {
        viewer.resize(width, 400);
        const QImage picture = Picture(viewer);
        const QRect plotRect = viewer.PlotRect();
        const QRect client = viewer.ClientRect();
        bool bInk = false;
        for (int y = plotRect.bottom() + 1 + viewer_layout::kTickLength; y <= client.bottom(); ++y)
            for (int x = client.right() - 1; x <= client.right(); ++x)
                bInk = bInk || (picture.pixel(x, y) & 0xffffff) != margin;
        EXPECT_FALSE(bInk) << "width " << width;
    }
}

TEST_F(InstrumentTest, CursorReadsTheBinUnderTheMouseAndTheLargestBin)
{
    SetProgramLanguage(Language::Russian);
    OpenAndAnalyse(viewer, path);
    EXPECT_EQ(viewer.ReadoutText().toStdString().find("0 дБ = максимум: 1000,0 Гц, |X| = "), 0u)
        << viewer.ReadoutText().toStdString();
    viewer.MoveCursorToX(ColumnOf(viewer, 192));
    EXPECT_EQ(viewer.CursorBin(), 192);
    EXPECT_DOUBLE_EQ(viewer.CursorFrequency(), 1500.0);
    const std::string text = viewer.ReadoutText().toStdString();
    EXPECT_NE(text.find("бин 192"), std::string::npos) << text;
    EXPECT_NE(text.find("1500,0 Гц"), std::string::npos) << text;
    // Both tones have the same amplitude: the second one is about 0 dB below the maximum.
    const plot::Readout r = plot::FormatReadout(viewer.Wave.Spectrum[192], 192, viewer.Wave.fMaxAmplitude, 8000, 1024);
    EXPECT_NE(text.find(LocalDecimals(r.levelDB).toStdString() + " дБ"), std::string::npos) << text;
    EXPECT_NEAR(std::stod(r.levelDB), 0.0, 0.5);
    // The cursor is a white column over the plot's height; a column beside it is not.
    const QImage picture = Picture(viewer);
    const int x = ColumnOf(viewer, 192);
    const QRect plotRect = viewer.PlotRect();
    EXPECT_EQ(picture.pixel(x, plotRect.top() + plotRect.height() / 2) & 0xffffff, 0xffffffu);
    EXPECT_NE(picture.pixel(x + 4, plotRect.top() + plotRect.height() / 2) & 0xffffff, 0xffffffu);
    // Outside the plot there is no cursor.
    viewer.MoveCursorToX(plotRect.left() - 3);
    EXPECT_EQ(viewer.CursorBin(), -1);
}

TEST_F(InstrumentTest, MovingTheCursorRepaintsOnlyItsColumnsAndTheReadout)
{
    OpenAndAnalyse(viewer, path);
    viewer.resize(640, 400); // fits the offscreen screen: no resize when shown
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.MoveCursorToX(ColumnOf(viewer, 100));
    for (int settled = -1; settled != viewer.nPaints;) { // until the window's own paints are done
        settled = viewer.nPaints;
        QTest::qWait(50);
    }
    viewer.painted = QRegion();
    const int before = viewer.nPaints;
    viewer.MoveCursorToX(ColumnOf(viewer, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.nPaints > before; }, 2000));
    const QRect plotRect = viewer.PlotRect();
    const QRegion allowed = QRegion(viewer.ReadoutRect()) +
                            QRect(ColumnOf(viewer, 100), plotRect.top(), 1, plotRect.height()) +
                            QRect(ColumnOf(viewer, 300), plotRect.top(), 1, plotRect.height());
    EXPECT_TRUE((viewer.painted - allowed).isEmpty()) << viewer.painted.boundingRect().width();
    EXPECT_TRUE(viewer.painted.intersects(QRect(ColumnOf(viewer, 300), plotRect.top(), 1, 1)));
}

TEST_F(InstrumentTest, LinkedCursorsShowTheSameFrequencyInBothFiles)
{
    // The other file at twice the rate: 15.625 Hz per bin, so 1000 Hz is bin 64.
    const QString other = dir.filePath(QStringLiteral("other.wav"));
    WriteSinesWav(other, 16000, 4096, {1000.0});
    InstrumentViewer second(&fft, nullptr);
    second.resize(900, 500);
    OpenAndAnalyse(viewer, path);
    OpenAndAnalyse(second, other);
    CWaveSpectrum::LinkCursors(&viewer, &second);

    viewer.MoveCursorToX(ColumnOf(viewer, 128));
    EXPECT_EQ(second.CursorBin(), 64);
    second.MoveCursorToX(ColumnOf(second, 96)); // 1500 Hz
    EXPECT_EQ(viewer.CursorBin(), 192);
    EXPECT_EQ(second.CursorBin(), 96);
    // 6000 Hz lies beyond the first file's spectrum, which ends at 4 kHz.
    second.MoveCursorToX(ColumnOf(second, 384)); // 6000 Hz
    EXPECT_EQ(viewer.CursorBin(), -1);
    second.MoveCursorToX(second.PlotRect().left() - 2); // the mouse leaves the plot
    EXPECT_EQ(second.CursorBin(), -1);
    EXPECT_EQ(viewer.CursorBin(), -1);
}

TEST_F(InstrumentTest, AFailedOpenLeavesAnEmptyPlotWithThePlaceholder)
{
    OpenAndAnalyse(viewer, path);
    viewer.MoveCursorToX(ColumnOf(viewer, 128));
    RecordedNotices notices;
    EXPECT_FALSE(viewer.Open(dir.filePath(QStringLiteral("missing.wav")).toStdString()));
    EXPECT_FALSE(viewer.IsOpen());
    EXPECT_TRUE(viewer.IsCleared());
    EXPECT_EQ(viewer.CursorBin(), -1);
    EXPECT_EQ(viewer.Wave.Spectrum[128].fAmplitude, 1e-30f);
    EXPECT_EQ(viewer.Wave.fMaxAmplitude, InitialSpectrumExtremes().fMaxAmplitude);
    EXPECT_TRUE(viewer.ReadoutText().isEmpty());
    // No curve: the left part of the plot (away from the centred placeholder) holds none.
    const QImage picture = Picture(viewer);
    const QRect plotRect = viewer.PlotRect();
    for (int x = plotRect.left(); x < plotRect.left() + plotRect.width() / 4; ++x)
        ASSERT_TRUE(RowsWithColour(picture, x, kCurveColour).empty()) << x;
    // The placeholder in the middle of the plot.
    bool bText = false;
    for (int x = plotRect.left() + plotRect.width() / 3; x < plotRect.left() + 2 * plotRect.width() / 3; ++x)
        for (int y = plotRect.center().y() - 10; y < plotRect.center().y() + 10; ++y)
            bText = bText || IsYellowish(picture.pixel(x, y));
    EXPECT_TRUE(bText);
    // A later successful open shows files again.
    OpenAndAnalyse(viewer, path);
    EXPECT_FALSE(viewer.IsCleared());
    EXPECT_FALSE(viewer.ReadoutText().isEmpty());
}

TEST_F(InstrumentTest, LiveRequestsWithinAFrameAreMergedIntoOneAnalysisOfTheLastPosition)
{
    ASSERT_TRUE(viewer.Open(path.toStdString()));
    int nAnalyses = 0;
    auto repaint = viewer.Wave.fnSpectrumChanged;
    viewer.Wave.fnSpectrumChanged = [&] {
        ++nAnalyses;
        repaint();
    };
    for (int pos : {100, 200, 300, 357})
        viewer.AnalyseSoon(pos);
    EXPECT_EQ(nAnalyses, 0); // nothing runs inside the slider's handler
    ASSERT_TRUE(QTest::qWaitFor([&] { return nAnalyses > 0; }, 2000));
    QTest::qWait(60);
    EXPECT_EQ(nAnalyses, 1);
    // The spectrum is that of the window at the last position.
    CAnalysedWave direct(&fft);
    ASSERT_TRUE(direct.Open(path.toStdString()));
    direct.ComputeSpectrum(357);
    EXPECT_EQ(std::memcmp(direct.Spectrum, viewer.Wave.Spectrum, 512 * sizeof(SpectrumBin)), 0);
}

TEST_F(InstrumentTest, ArrowKeysMoveTheCursorBinByBinAndHomeEndJumpToTheEnds)
{
    OpenAndAnalyse(viewer, path);
    auto key = [&](Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QCoreApplication::sendEvent(&viewer, &e);
    };
    key(Qt::Key_Right); // no cursor yet: it starts on the largest bin
    EXPECT_EQ(viewer.CursorBin(), 128);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(viewer.CursorBin(), 130);
    key(Qt::Key_Left);
    EXPECT_EQ(viewer.CursorBin(), 129);
    key(Qt::Key_End);
    EXPECT_EQ(viewer.CursorBin(), 511);
    key(Qt::Key_Right);
    EXPECT_EQ(viewer.CursorBin(), 511);
    key(Qt::Key_Home);
    EXPECT_EQ(viewer.CursorBin(), 0);

    // Pixel mode at N = 65536: End scrolls to the last page, and the cursor keeps in view.
    fft.nSize = 65536;
    viewer.ComputeSpectrum(0);
    viewer.OnCommand(viewer_menu::kPixelMode);
    const int w = viewer.PlotRect().width();
    key(Qt::Key_End);
    EXPECT_EQ(viewer.ScrollPos(), 32768 - w);
    EXPECT_EQ(viewer.CursorBin(), 32767);
    key(Qt::Key_Home);
    EXPECT_EQ(viewer.ScrollPos(), 0);
    for (int i = 0; i < w; ++i)
        key(Qt::Key_Right);
    EXPECT_EQ(viewer.CursorBin(), w);
    EXPECT_EQ(viewer.ScrollPos(), 1); // one bin beyond the page: scrolled by one
}

TEST_F(InstrumentTest, WheelScrollsInPixelModeOnly)
{
    fft.nSize = 65536;
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(300, 200), viewer.mapToGlobal(QPointF(300, 200)), QPoint(), QPoint(0, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&viewer, &e);
    };
    wheel(-120);
    EXPECT_EQ(viewer.ScrollPos(), 0); // fit mode: the view does not move
    viewer.OnCommand(viewer_menu::kPixelMode);
    const int step = viewer.PlotRect().width() / 10;
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(viewer.ScrollPos(), 2 * step);
    wheel(120);
    EXPECT_EQ(viewer.ScrollPos(), step);
    wheel(1200);
    EXPECT_EQ(viewer.ScrollPos(), 0);
}

// After the wheel has scrolled the view, the cursor and the readout are on the bin now under the
// mouse, not on the one that was there.
TEST_F(InstrumentTest, AfterAWheelScrollTheCursorIsOnTheBinUnderTheMouse)
{
    fft.nSize = 65536;
    OpenAndAnalyse(viewer, path);
    viewer.OnCommand(viewer_menu::kPixelMode);
    const QPoint mouse(viewer.PlotRect().left() + 100, viewer.PlotRect().center().y());
    viewer.MoveCursorToX(mouse.x());
    ASSERT_EQ(viewer.CursorBin(), 100);
    const QString before = viewer.ReadoutText();
    QWheelEvent e(QPointF(mouse), viewer.mapToGlobal(QPointF(mouse)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&viewer, &e);
    ASSERT_GT(viewer.ScrollPos(), 0);
    EXPECT_EQ(viewer.CursorBin(), 100 + viewer.ScrollPos());
    EXPECT_NE(viewer.ReadoutText(), before);
}

TEST_F(InstrumentTest, MenuOffersTheExportsBelowTheDisplaySettings)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(300, 400));
    QCoreApplication::sendEvent(&viewer, &e);
    ASSERT_EQ(viewer.menu.size(), 16u);
    EXPECT_EQ(viewer.menu[11].first, 32778); // the last specified item stays where it was
    EXPECT_EQ(viewer.menu[12].first, 0);
    EXPECT_EQ(viewer.menu[13], std::make_pair(viewer_menu::kSavePng, std::string("Сохранить рисунок в PNG...")));
    EXPECT_EQ(viewer.menu[14], std::make_pair(viewer_menu::kSaveSvg, std::string("Сохранить рисунок в SVG...")));
    EXPECT_EQ(viewer.menu[15], std::make_pair(viewer_menu::kSaveCsv, std::string("Сохранить спектр в CSV...")));
}

TEST_F(InstrumentTest, ExportsWriteThePictureAndTheSpectrumReplacingAnOldFile)
{
    OpenAndAnalyse(viewer, path);
    viewer.MoveCursorToX(ColumnOf(viewer, 128));
    auto choose = [&](int nId, const QString& name) {
        viewer.exportPath = dir.filePath(name);
        QFile old(viewer.exportPath);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly)); // an older, longer file is replaced whole
        old.write(QByteArray(300000, 'x'));
        old.close();
        viewer.nChoose = nId;
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(300, 400));
        QCoreApplication::sendEvent(&viewer, &e);
        QFile file(viewer.exportPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray png = choose(viewer_menu::kSavePng, QStringLiteral("plot.png"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    EXPECT_EQ(image.size(), viewer.ClientRect().size());
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), Picture(viewer)); // the picture as seen

    const QByteArray svg = choose(viewer_menu::kSaveSvg, QStringLiteral("plot.svg"));
    EXPECT_TRUE(svg.startsWith("<?xml"));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_TRUE(svg.contains("</svg>"));

    // The table of the spectrum shown, and its sidecar naming the file and window.
    viewer.ComputeSpectrum(96);
    const QByteArray csv = choose(viewer_menu::kSaveCsv, QStringLiteral("spectrum.csv"));
    const SpectrumTableSource table{path.toStdString(), 96, viewer.Wave.View()};
    ASSERT_EQ(table.view.N, 1024);
    EXPECT_EQ(csv.toStdString(), SpectrumTableCsv(table));
    EXPECT_EQ(csv.count('\n'), 513);
    QFile sidecar(viewer.exportPath + QStringLiteral(".json"));
    ASSERT_TRUE(sidecar.open(QIODevice::ReadOnly));
    EXPECT_EQ(sidecar.readAll().toStdString(), SpectrumTableSidecar(table));
    // Nothing but the four files is left in the folder (no temporary files).
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5); // with the sound file
}

TEST_F(InstrumentTest, AnExportThatCannotBeWrittenIsReported)
{
    OpenAndAnalyse(viewer, path);
    RecordedNotices notices;
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/spectrum.csv"));
    EXPECT_FALSE(viewer.SaveCsv(bad));
    EXPECT_FALSE(viewer.SavePng(bad));
    EXPECT_FALSE(viewer.SaveSvg(bad));
    ASSERT_EQ(notices.texts.size(), 3u);
    EXPECT_EQ(notices.texts[0], "Не удалось сохранить файл -\n" + bad.toStdString());
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(InstrumentTest, SettingsBringBackModesAndAPlaceThatStillFits)
{
    const QString ini = dir.filePath(QStringLiteral("settings.ini"));
    viewer.setObjectName(QStringLiteral("spectrum1"));
    viewer.resize(300, 200);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    viewer.move(40, 30);
    viewer.OnCommand(viewer_menu::kShowPhase);
    viewer.OnCommand(viewer_menu::kPixelMode);
    viewer.OnCommand(32773); // 70 dB
    {
        QSettings settings(ini, QSettings::IniFormat);
        viewer.SaveState(settings);
    }
    const QRect saved = viewer.geometry();

    InstrumentViewer next(&fft, nullptr);
    next.setObjectName(QStringLiteral("spectrum1"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        next.RestoreState(settings);
    }
    EXPECT_FALSE(next.bAmplitudeMode);
    EXPECT_TRUE(next.bPixelMode);
    EXPECT_EQ(next.nRangeDB, 70);
    EXPECT_EQ(next.HorizontalScrollBar()->maximum(), 512);
    next.show();
    EXPECT_EQ(next.geometry(), saved);

    // A place that no longer fits on a screen is not used again.
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("spectrum1/geometry"), QRect(20000, 20000, 300, 200));
    }
    InstrumentViewer far(&fft, nullptr);
    far.setObjectName(QStringLiteral("spectrum1"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        far.RestoreState(settings);
    }
    far.show();
    EXPECT_TRUE(far.screen()->availableGeometry().contains(far.geometry()))
        << far.geometry().x() << "," << far.geometry().y() << " " << far.width() << "x" << far.height() << " in "
        << far.screen()->availableGeometry().width() << "x" << far.screen()->availableGeometry().height();
}

} // namespace
