/*
 * Support code for viewer tests: a global gtest environment creates a single QApplication before
 * the first test and destroys it after the last, using the offscreen platform unless
 * QT_QPA_PLATFORM is already set. ViewerFixture binds a CWaveSpectrum to its own fft of a chosen
 * size, FillFlat and ResizePlotWidth prepare it, and RenderViewer paints it into a magenta image.
 * IsCurve, RowsWithColour and CurveColumns then locate drawn colours, comparing RGB only.
 * WriteSinesWav writes a 16-bit mono PCM WAV of summed sines.
 */
#include "support_viewer.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// One QApplication for the whole executable, on the offscreen platform unless told otherwise.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app.reset(); }

private:
    // QApplication keeps references to argc and argv, so they live as members for as long as the
    // app does.
    int argc = 1;
    char name[16] = "viewer_tests";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
};

// Registering during static initialisation ensures SetUp runs before any test.
[[maybe_unused]] const ::testing::Environment* const gQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

} // namespace

namespace viewer_test {

bool IsCurve(const QImage& image, int x, int y)
{
    // The valid() check makes out-of-range points false, and the mask drops alpha so only RGB is
    // compared.
    return image.valid(x, y) && (image.pixel(x, y) & 0xffffff) == (kCurveColour & 0xffffff);
}

bool IsYellowish(QRgb c) { return qRed(c) > 128 && qGreen(c) > 128 && qBlue(c) < 64; }

std::vector<int> RowsWithColour(const QImage& image, int x, QRgb c)
{
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if ((image.pixel(x, y) & 0xffffff) == (c & 0xffffff))
            rows.push_back(y);
    return rows;
}

std::vector<int> CurveColumns(const QImage& image, int y)
{
    std::vector<int> cols;
    for (int x = 0; x < image.width(); ++x)
        if (IsCurve(image, x, y))
            cols.push_back(x);
    return cols;
}

QImage BlankImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Any pixel still magenta after rendering was not painted.
    image.fill(QColor(255, 0, 255));
    return image;
}

ViewerFixture::ViewerFixture(int N)
{
    fft.nSize = N;
    viewer = std::make_unique<CWaveSpectrum>(&fft, nullptr);
}

void FillFlat(CWaveSpectrum& w, int nBins, float a)
{
    for (int i = 0; i < nBins; ++i)
        w.Wave.Spectrum[i] = SpectrumBin{a, 0.0f};
    w.Wave.fMaxAmplitude = a;
}

void ResizePlotWidth(CWaveSpectrum& viewer, int w, int h)
{
    // The plot's margin is measured and then added back, so the plot ends up w wide; e.g. with
    // w=400 and a 60-pixel margin the widget becomes 600, then 460.
    viewer.resize(w + 200, h);
    viewer.resize(w + (viewer.width() - viewer.PlotRect().width()), h);
}

QImage RenderViewer(CWaveSpectrum& viewer, int w, int h)
{
    QImage image = BlankImage(w, h);
    QPainter dc(&image);
    if (viewer.bAmplitudeMode)
        viewer.DrawAmplitude(dc, QRect(0, 0, w, h));
    else
        viewer.DrawPhase(dc, QRect(0, 0, w, h));
    return image;
}

void WriteSinesWav(const QString& path, uint32_t nRate, int n, const std::vector<double>& freqs)
{
    QByteArray bytes;
    auto le = [&](uint32_t v, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            bytes.append(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    // Two bytes per sample; with n=64 the data is 128 bytes and the RIFF size is 164.
    const uint32_t dataBytes = 2u * static_cast<uint32_t>(n);
    bytes.append("RIFF");
    le(36 + dataBytes, 4);
    bytes.append("WAVEfmt ");
    le(16, 4);
    le(1, 2); // PCM
    le(1, 2); // mono
    le(nRate, 4);
    // The byte rate and block align assume 2 bytes per frame (mono, 16-bit).
    le(nRate * 2, 4);
    le(2, 2);
    le(16, 2);
    bytes.append("data");
    le(dataBytes, 4);
    const double pi = 4.0 * std::atan(1.0);
    for (int i = 0; i < n; ++i) {
        double v = 0.0;
        for (double f : freqs)
            v += 8000.0 / static_cast<double>(freqs.size()) * std::sin(2.0 * pi * f * i / nRate);
        // The cast through int16 gives the two's-complement bit pattern that is written
        // little-endian.
        le(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))), 2);
    }
    QFile file(path);
    // On failure the ASSERT returns from this function without writing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

} // namespace viewer_test
