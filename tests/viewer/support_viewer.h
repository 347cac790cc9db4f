// Shared pieces of the viewer tests: a QApplication for every test executable (created by a
// GoogleTest environment on the offscreen platform), image probes and spectrum fixtures.
#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/user_notice.h"

#include "engine/xfft.h"
#include "viewer/spectrum_plots.h"
#include "viewer/wave_spectrum.h"

namespace viewer_test {

// True when the pixel has the curve colour (255, 255, 0).
bool IsCurve(const QImage& image, int x, int y);
// True when the pixel is yellowish: red and green high, blue low (anti-aliased text included).
bool IsYellowish(QRgb c);
// The rows of column x whose pixel has exactly the colour c.
std::vector<int> RowsWithColour(const QImage& image, int x, QRgb c);
// The columns of row y whose pixel has the curve colour.
std::vector<int> CurveColumns(const QImage& image, int y);

// An RGB32 image of the given size, filled with magenta so that unpainted pixels stand out.
QImage BlankImage(int w, int h);

// A viewer without owner on an engine of its own, with nSize N.
struct ViewerFixture {
    explicit ViewerFixture(int N);
    CXFFT fft;
    std::unique_ptr<CWaveSpectrum> viewer;
};

// Sets bins 0 .. nBins-1 of the viewer to amplitude a and phase 0, and fMaxAmplitude to a.
void FillFlat(CWaveSpectrum& w, int nBins, float a);

// Resizes the viewer's window so that its plot area (inside the axes) is w pixels wide; h is the
// window's height.
void ResizePlotWidth(CWaveSpectrum& viewer, int w, int h);

// Renders the viewer's current plot into a w x h image, the plot filling the whole image.
QImage RenderViewer(CWaveSpectrum& viewer, int w, int h);

// A mono 16-bit PCM WAVE file of n samples: the sum of sines of amplitude 8000 / count at the
// given frequencies (Hz).
void WriteSinesWav(const QString& path, uint32_t nRate, int n, const std::vector<double>& freqs);

// Records the texts that the sound and viewer layers show, for its lifetime.
class RecordedNotices final : public IUserNotice {
public:
    RecordedNotices() : previous(SetUserNotice(this)) {}
    ~RecordedNotices() override { SetUserNotice(previous); }
    void ShowMessage(const std::string& text, NoticeIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;

private:
    IUserNotice* previous;
};

} // namespace viewer_test
