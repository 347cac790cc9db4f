// The viewer's file, its painting and its cursor.
#include "viewer/wave_spectrum.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <limits>
#include <new>

#include "sound/user_notice.h"
#include "viewer/plot_axes.h"
#include "viewer/viewer_readout.h"

namespace {

// One analysis per displayed frame at most while a slider moves.
constexpr int kFrameMs = 16;

} // namespace

CWaveSpectrum::CWaveSpectrum(CXFFT* pFFT_, QWidget* owner) : QWidget(owner, Qt::Tool), Wave(pFFT_)
{
    // The nothrow form gives null instead of throwing, so the window is still built and the plots
    // receive a null buffer through Picture and DrawAmplitude.
    pDrawPoints = new (std::nothrow) QPoint[kSpectrumBins];
    if (!pDrawPoints)
        UserNotice().ShowMessage("Не хватило оперативной памяти для создания pDrawPoints в WaveSpectrum !",
                                 NoticeIcon::None);
    Wave.fnSpectrumChanged = [this] { SpectrumChanged(); };

    // The plots fill their whole area, so no erase pass is needed before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus); // receives the keyboard's menu key and the cursor keys
    setMouseTracking(true);          // the cursor follows the mouse without a button held
    setWindowTitle(QString());

    pScrollBar = new QScrollBar(Qt::Horizontal, this);
    pScrollBar->setRange(0, 0); // until pixel mode is first turned on
    pScrollBar->setSingleStep(1);
    pScrollBar->setFocusPolicy(Qt::NoFocus);
    // A right click on the bar opens the viewer's menu, not the bar's own.
    pScrollBar->setContextMenuPolicy(Qt::NoContextMenu);
    connect(pScrollBar, &QScrollBar::actionTriggered, this, &CWaveSpectrum::OnSliderAction);
    connect(pScrollBar, &QScrollBar::sliderReleased, this, &CWaveSpectrum::OnSliderReleased);

    // When the single shot fires it analyses whatever nLivePos holds by then. sinceAnalysis
    // restarts before the analysis, so AnalyseSoon measures its next wait from this analysis's
    // start.
    liveTimer.setSingleShot(true);
    connect(&liveTimer, &QTimer::timeout, this, [this] {
        sinceAnalysis.start();
        ComputeSpectrum(nLivePos);
    });

    // The size is set first, so the scroll bar is laid out and the window centred for 1000 x 600.
    resize(1000, 600);
    LayoutScrollBar();
    CenterOnOwner();
}

CWaveSpectrum::~CWaveSpectrum()
{
    // The callback captures this; clearing it stops the file from calling into the viewer while
    // the members are destroyed.
    Wave.fnSpectrumChanged = nullptr;
    delete[] pDrawPoints;
}

// ---- the file ------------------------------------------------------------------------------

bool CWaveSpectrum::Open(std::string path)
{
    // Whatever the outcome, the spectrum held belongs to the file held before: it goes, so that
    // nothing pairs it with the new file's rate. The next analysis of the new file shows again.
    const bool ok = Wave.Open(std::move(path));
    ClearSpectrum();
    return ok;
}

void CWaveSpectrum::Clear()
{
    if (Wave.IsOpen())
        Wave.Close();
    ClearSpectrum();
}

void CWaveSpectrum::Clear(const QString& text)
{
    Clear();
    // The text is set after Clear, because ClearSpectrum inside Clear empties placeholderText.
    placeholderText = text;
    InvalidatePlot();
}

void CWaveSpectrum::ClearSpectrum()
{
    placeholderText.clear();
    if (Wave.Spectrum) {
        // Every one of the kSpectrumBins bins, not only the H in use, goes back to amplitude 1e-30
        // and phase 0.
        for (int i = 0; i < kSpectrumBins; ++i)
            Wave.Spectrum[i] = SpectrumBin{1e-30f, 0.0f};
    }
    const SpectrumExtremes initial = InitialSpectrumExtremes();
    Wave.fMaxAmplitude = initial.fMaxAmplitude;
    Wave.fMaxPhase = initial.fMaxPhase;
    Wave.fMinPhase = initial.fMinPhase;
    // bCleared holds until SpectrumChanged sees an open file. Until then the plots get no bins,
    // the readout is empty and every cursor request gives -1.
    bCleared = true;
    // A waiting merged analysis, possibly of the previous file, is dropped.
    liveTimer.stop();
    // The cursor goes without notifying, so linked viewers keep their cursors.
    SetCursorBin(-1, false);
    InvalidatePlot();
}

void CWaveSpectrum::AnalyseSoon(int nPos)
{
    nLivePos = nPos;
    if (liveTimer.isActive())
        return; // the waiting request takes the newer position
    int wait = 0;
    // For example, an analysis 5 ms ago means a wait of 11 ms, while one 20 ms ago, or none yet,
    // means 0 ms. While the timer waits, later calls only update nLivePos.
    if (sinceAnalysis.isValid() && sinceAnalysis.elapsed() < kFrameMs)
        wait = kFrameMs - static_cast<int>(sinceAnalysis.elapsed());
    liveTimer.start(wait);
}

void CWaveSpectrum::SpectrumChanged()
{
    // Without an open file, bCleared keeps its value.
    if (IsOpen())
        bCleared = false; // a spectrum of the file held
    // -1 never equals BinCount, so the next RefreshLargestBin searches again.
    nCachedBins = -1; // the largest bin is looked for again
    InvalidatePlot();
}

// ---- geometry and plots --------------------------------------------------------------------

viewer_layout::ViewerLayout CWaveSpectrum::Layout() const
{
    return viewer_layout::LayOutViewer(size(), pScrollBar->height(), fontMetrics());
}

int CWaveSpectrum::BinCount() const
{
    if (!Wave.pFFT)
        return 0;
    // For example, nSize 1024 gives 512 bins; the cap keeps H within Spectrum and pDrawPoints,
    // which hold kSpectrumBins entries.
    const int h = Wave.pFFT->nSize / 2;
    if (h < 0)
        return 0;
    return h > kSpectrumBins ? kSpectrumBins : h;
}

int CWaveSpectrum::ScrollPos() const { return pScrollBar->value(); }

PlotInput CWaveSpectrum::CurrentPlotInput() const
{
    PlotInput in;
    // A cleared viewer passes null bins rather than the floor values that ClearSpectrum wrote.
    in.pBins = bCleared ? nullptr : Wave.Spectrum;
    in.nBins = BinCount();
    in.fMaxAmplitude = Wave.fMaxAmplitude;
    in.fMaxPhase = Wave.fMaxPhase;
    in.fMinPhase = Wave.fMinPhase;
    in.nRangeDB = nRangeDB;
    in.bPixelMode = bPixelMode;
    in.nScrollPos = ScrollPos();
    return in;
}

void CWaveSpectrum::DrawAmplitude(QPainter& dc, const QRect& client)
{
    DrawAmplitudePlot(dc, client, CurrentPlotInput(), pDrawPoints);
}

void CWaveSpectrum::DrawPhase(QPainter& dc, const QRect& client)
{
    DrawPhasePlot(dc, client, CurrentPlotInput(), pDrawPoints);
}

// ---- painting ------------------------------------------------------------------------------

void CWaveSpectrum::InvalidatePlot()
{
    bCacheValid = false;
    update();
}

void CWaveSpectrum::RefreshLargestBin()
{
    const int nBins = BinCount();
    if (nCachedBins != nBins) {
        // After a search, the cached image is marked stale and redrawn with the new largest bin.
        nLargestBin = bCleared ? -1 : plot::LargestBin(Wave.Spectrum, nBins);
        nCachedBins = nBins;
        bCacheValid = false;
    }
}

int CWaveSpectrum::LargestBinShown() const
{
    const int nBins = BinCount();
    // Between SpectrumChanged and the next EnsureCache the stored bin is stale; this const method
    // then searches without storing the result.
    return nCachedBins == nBins ? nLargestBin : plot::LargestBin(Wave.Spectrum, nBins);
}

ViewerPicture CWaveSpectrum::Picture() const
{
    ViewerPicture p;
    p.layout = Layout();
    p.plot = CurrentPlotInput();
    p.bAmplitudeMode = bAmplitudeMode;
    p.bPlaceholder = bCleared;
    p.placeholder = placeholderText;
    p.N = Wave.pFFT ? Wave.pFFT->nSize : 0;
    // The rate is 0 for a cleared viewer or one without a file.
    p.nRate = bCleared || !IsOpen() ? 0 : GetSampleRate();
    p.cursorColumn = viewer_layout::CursorColumn(p.layout.plot, CursorBin(), p.plot.nBins, bPixelMode, p.plot.nScrollPos);
    p.readout = ReadoutText();
    p.font = font();
    p.palette = palette();
    p.pDrawPoints = pDrawPoints;
    return p;
}

void CWaveSpectrum::EnsureCache()
{
    const qreal dpr = devicePixelRatioF();
    // The cache is in device pixels: at a ratio of 1.5, a 1000 x 560 client needs a 1500 x 840
    // image.
    const QSize need = ClientRect().size() * dpr;
    // This runs before the validity test because it may clear bCacheValid.
    RefreshLargestBin();
    if (bCacheValid && cache.size() == need)
        return;
    if (cache.size() != need)
        cache = QImage(need.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    cache.setDevicePixelRatio(dpr);
    QPainter dc(&cache);
    DrawPlotAndAxes(dc, Picture());
    bCacheValid = true;
}

QString CWaveSpectrum::ReadoutText() const
{
    return bCleared ? QString() : ::ReadoutText(Wave.View(), CursorBin(), LargestBinShown());
}

void CWaveSpectrum::Render(QPainter& dc, const QRect& dirty)
{
    EnsureCache();
    const QRect r = dirty & ClientRect();
    if (!r.isEmpty()) {
        const qreal dpr = cache.devicePixelRatio();
        // dirty is in logical pixels; the source rectangle scales it to the image's device pixels.
        dc.drawImage(QRectF(r), cache, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    }
    // The cursor and the readout are painted over the cached image at every paint, so moving the
    // cursor never rebuilds the cache.
    const QRect column = CursorColumnOf(CursorBin());
    if (column.intersects(dirty))
        DrawCursor(dc, column);
    if (ReadoutRect().intersects(dirty))
        DrawReadout(dc, Picture());
}

void CWaveSpectrum::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    Render(dc, event->rect());
}

// ---- cursor ----------------------------------------------------------------------------------

QRect CWaveSpectrum::CursorColumnOf(int k) const
{
    return viewer_layout::CursorColumn(PlotRect(), k, BinCount(), bPixelMode, ScrollPos());
}

void CWaveSpectrum::SetCursorBin(int k, bool bNotify)
{
    // The old column is taken before PlaceCursor changes the bin. Nothing repaints or notifies
    // when the bin stays the same.
    const QRect before = CursorColumnOf(CursorBin());
    if (!PlaceCursor(k, BinCount()))
        return;
    update(before);
    update(CursorColumnOf(CursorBin()));
    update(ReadoutRect());
    if (bNotify)
        emit cursorMoved(CursorFrequency());
}

double CWaveSpectrum::CursorFrequency() const
{
    if (CursorBin() < 0 || !IsOpen() || bCleared || !Wave.pFFT)
        return std::numeric_limits<double>::quiet_NaN();
    return plot::BinFrequency(CursorBin(), GetSampleRate(), Wave.pFFT->nSize);
}

void CWaveSpectrum::SetCursorFrequency(double fHz)
{
    int k = -1;
    // NaN, no file or a cleared viewer all leave k at -1, which removes the cursor.
    if (!std::isnan(fHz) && IsOpen() && !bCleared && Wave.pFFT)
        k = plot::BinOfFrequency(fHz, GetSampleRate(), Wave.pFFT->nSize);
    SetCursorBin(k, false);
}

void CWaveSpectrum::MoveCursorToX(int x)
{
    const QRect plotRect = PlotRect();
    const int nBins = BinCount();
    // Leaving the plot horizontally, or having nothing shown, removes the cursor, and linked
    // viewers receive NaN through cursorMoved.
    if (x < plotRect.left() || x > plotRect.right() || nBins <= 0 || bCleared) {
        SetCursorBin(-1);
        return;
    }
    const plot::HorizontalMapping m = plot::MappingFor(bPixelMode, nBins, plotRect.width(), ScrollPos());
    // BinAtX takes x relative to the plot's left edge, with the mapping that fit mode or pixel
    // mode gives.
    SetCursorBin(plot::BinAtX(x - plotRect.left(), nBins, m.nWidth, m.nOffset));
}

void CWaveSpectrum::LinkCursors(CWaveSpectrum* a, CWaveSpectrum* b)
{
    if (!a || !b || a == b)
        return;
    // Both directions call SetCursorFrequency, which does not emit, so a move does not bounce
    // between the two viewers.
    connect(a, &CWaveSpectrum::cursorMoved, b, &CWaveSpectrum::SetCursorFrequency);
    connect(b, &CWaveSpectrum::cursorMoved, a, &CWaveSpectrum::SetCursorFrequency);
}
