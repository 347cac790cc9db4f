#include "viewer/wave_spectrum.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSvgGenerator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "sound/user_notice.h"
#include "viewer/plot_axes.h"
#include "viewer/plot_geometry.h"
#include "viewer/scroll_codes.h"
#include "viewer/spectrum_plots.h"
#include "viewer/viewer_menu.h"
#include "viewer/viewer_placement.h"

namespace {

QString Tr(const char* text) { return QCoreApplication::translate(viewer_menu::kContext, text); }

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

constexpr QRgb kCursorColour = 0xffffffff; // (255, 255, 255)
constexpr int kTickLength = 4;
// One analysis per displayed frame at most while a slider moves.
constexpr int kFrameMs = 16;

} // namespace

CWaveSpectrum::CWaveSpectrum(CXFFT* pFFT_, QWidget* owner) : QWidget(owner, Qt::Tool), Wave(pFFT_)
{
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

    liveTimer.setSingleShot(true);
    connect(&liveTimer, &QTimer::timeout, this, [this] {
        sinceAnalysis.start();
        ComputeSpectrum(nLivePos);
    });

    resize(1000, 600);
    LayoutScrollBar();
    CenterOnOwner();
}

CWaveSpectrum::~CWaveSpectrum()
{
    Wave.fnSpectrumChanged = nullptr;
    delete[] pDrawPoints;
}

// ---- the file ------------------------------------------------------------------------------

bool CWaveSpectrum::Open(std::string path)
{
    const bool ok = Wave.Open(std::move(path));
    if (!ok) {
        ClearSpectrum();
    } else if (bCleared) {
        bCleared = false;
        InvalidatePlot();
    }
    return ok;
}

void CWaveSpectrum::Clear()
{
    if (Wave.IsOpen())
        Wave.Close();
    ClearSpectrum();
}

void CWaveSpectrum::ClearSpectrum()
{
    if (Spectrum) {
        for (int i = 0; i < kSpectrumBins; ++i)
            Spectrum[i] = SpectrumBin{1e-30f, 0.0f};
    }
    const SpectrumExtremes initial = InitialSpectrumExtremes();
    fMaxAmplitude = initial.fMaxAmplitude;
    fMaxPhase = initial.fMaxPhase;
    fMinPhase = initial.fMinPhase;
    bCleared = true;
    liveTimer.stop();
    SetCursorBin(-1, false);
    InvalidatePlot();
}

void CWaveSpectrum::AnalyseSoon(int nPos)
{
    nLivePos = nPos;
    if (liveTimer.isActive())
        return; // the waiting request takes the newer position
    int wait = 0;
    if (sinceAnalysis.isValid() && sinceAnalysis.elapsed() < kFrameMs)
        wait = kFrameMs - static_cast<int>(sinceAnalysis.elapsed());
    liveTimer.start(wait);
}

void CWaveSpectrum::SpectrumChanged()
{
    nCachedBins = -1; // the largest bin is looked for again
    InvalidatePlot();
}

// ---- geometry ------------------------------------------------------------------------------

QRect CWaveSpectrum::ClientRect() const
{
    const int h = height() - pScrollBar->height();
    return QRect(0, 0, width(), h > 0 ? h : 0);
}

QRect CWaveSpectrum::ReadoutRect() const
{
    const QRect client = ClientRect();
    return QRect(0, 0, client.width(), std::min(client.height(), fontMetrics().height() + 6));
}

int CWaveSpectrum::LeftMargin() const
{
    const QFontMetrics fm = fontMetrics();
    return std::max(fm.horizontalAdvance(QStringLiteral("-120 ") + QCoreApplication::translate("CWaveSpectrum", "дБ")),
                    fm.horizontalAdvance(QStringLiteral("-88888 ") + QCoreApplication::translate("CWaveSpectrum", "рад"))) +
           kTickLength + 6;
}

int CWaveSpectrum::AxisHeight() const { return kTickLength + fontMetrics().height() + 3; }

QRect CWaveSpectrum::PlotRect() const
{
    const QRect client = ClientRect();
    // Half a line below the readout, so that the label of the top grid line stands clear of it.
    const int top = std::min(client.height(), ReadoutRect().height() + fontMetrics().height() / 2 + 1);
    const int left = std::min(LeftMargin(), client.width());
    const int h = client.height() - top - AxisHeight();
    return QRect(left, top, client.width() - left, h > 0 ? h : 0);
}

int CWaveSpectrum::BinCount() const
{
    if (!pFFT)
        return 0;
    const int h = pFFT->nSize / 2;
    if (h < 0)
        return 0;
    return h > kSpectrumBins ? kSpectrumBins : h;
}

int CWaveSpectrum::ScrollPos() const { return pScrollBar->value(); }

PlotInput CWaveSpectrum::CurrentPlotInput() const
{
    PlotInput in;
    in.pBins = bCleared ? nullptr : Spectrum;
    in.nBins = BinCount();
    in.fMaxAmplitude = fMaxAmplitude;
    in.fMaxPhase = fMaxPhase;
    in.fMinPhase = fMinPhase;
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

void CWaveSpectrum::EnsureCache()
{
    const qreal dpr = devicePixelRatioF();
    const QSize need = ClientRect().size() * dpr;
    const int nBins = BinCount();
    if (nCachedBins != nBins) {
        nLargestBin = bCleared ? -1 : plot::LargestBin(Spectrum, nBins);
        nCachedBins = nBins;
        bCacheValid = false;
    }
    if (bCacheValid && cache.size() == need)
        return;
    if (cache.size() != need)
        cache = QImage(need.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    cache.setDevicePixelRatio(dpr);
    QPainter dc(&cache);
    DrawPlotAndAxes(dc);
    bCacheValid = true;
}

void CWaveSpectrum::DrawPlotAndAxes(QPainter& dc)
{
    dc.setFont(font());
    const QRect client = ClientRect();
    const QRect plotRect = PlotRect();
    if (plotRect.width() > 0) {
        if (bAmplitudeMode)
            DrawAmplitude(dc, plotRect);
        else
            DrawPhase(dc, plotRect);
    }
    // The curve runs on beyond the plot where levels lie below the range or bins left of the
    // view; the margins are filled afterwards and cover it there, as the window's edge would.
    const QColor margin = palette().color(QPalette::Window);
    dc.fillRect(QRect(client.left(), client.top(), client.width(), plotRect.top() - client.top()), margin);
    dc.fillRect(QRect(client.left(), plotRect.top(), plotRect.left() - client.left(), plotRect.height()), margin);
    dc.fillRect(QRect(client.left(), plotRect.bottom() + 1, client.width(), client.bottom() - plotRect.bottom()),
                margin);
    if (plotRect.width() <= 0)
        return;
    if (bCleared) {
        dc.setPen(QColor::fromRgb(kCurveColour));
        dc.drawText(plotRect, Qt::AlignCenter, QCoreApplication::translate("CWaveSpectrum", "Имя файла не задано"));
    }
    DrawAxes(dc, plotRect);
}

void CWaveSpectrum::DrawAxes(QPainter& dc, const QRect& plotRect)
{
    const QFontMetrics fm = dc.fontMetrics();
    const QColor ink = palette().color(QPalette::WindowText);
    dc.setPen(ink);
    const int nBins = BinCount();
    const int N = pFFT ? pFFT->nSize : 0;

    // Frequency along the bottom.
    const uint32_t nRate = bCleared || !IsOpen() ? 0 : GetSampleRate();
    const int axisTop = plotRect.bottom() + 1;
    const plot::HorizontalMapping m = plot::MappingFor(bPixelMode, nBins, plotRect.width(), ScrollPos());
    const int nLabelWidth = fm.horizontalAdvance(QStringLiteral("88.88 ") + QCoreApplication::translate("CWaveSpectrum", "кГц"));
    int lastRight = std::numeric_limits<int>::min();
    for (const plot::Tick& t : plot::FrequencyTicks(nRate, N, plotRect.width(), m, nLabelWidth + 12)) {
        const int x = plotRect.left() + t.nPos;
        dc.drawLine(x, axisTop, x, axisTop + kTickLength - 1);
        const QString text = FromStd(t.number) + QLatin1Char(' ') + (t.bKiloHertz ? QCoreApplication::translate("CWaveSpectrum", "кГц") : QCoreApplication::translate("CWaveSpectrum", "Гц"));
        const int w = fm.horizontalAdvance(text);
        int left = std::clamp(x - w / 2, plotRect.left() - LeftMargin() + 2, plotRect.right() - w);
        if (left < lastRight + 6)
            continue; // never on top of the previous label
        dc.drawText(QRect(left, axisTop + kTickLength, w, fm.height()), Qt::AlignCenter, text);
        lastRight = left + w;
    }

    // Levels on the grid lines of the amplitude plot, values on the left of the phase plot.
    const int labelRight = plotRect.left() - kTickLength - 3;
    int lastBottom = std::numeric_limits<int>::min();
    auto leftLabel = [&](int y, const QString& text) {
        dc.drawLine(plotRect.left() - kTickLength, y, plotRect.left() - 1, y);
        const QRect cell(0, y - fm.height() / 2, labelRight, fm.height());
        if (cell.top() < lastBottom + 1 || cell.bottom() > plotRect.bottom() + fm.height() / 2)
            return;
        dc.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text);
        lastBottom = cell.bottom();
    };
    if (bAmplitudeMode) {
        for (int off = 0; off < nRangeDB; off += 10)
            leftLabel(plotRect.top() + plot::GridY(off, nRangeDB, plotRect.height()),
                      FromStd(plot::GridLabel(off)) + QLatin1Char(' ') + QCoreApplication::translate("CWaveSpectrum", "дБ"));
    } else if (nRate != 0) {
        // From the top down, as the labels are laid out.
        const std::vector<plot::Tick> ticks = plot::PhaseTicks(fMaxPhase, fMinPhase, plotRect.height(), 2 * fm.height());
        for (auto t = ticks.rbegin(); t != ticks.rend(); ++t)
            leftLabel(plotRect.top() + t->nPos, FromStd(t->number) + QLatin1Char(' ') + QCoreApplication::translate("CWaveSpectrum", "рад"));
    }
}

int CWaveSpectrum::CursorX(int k) const
{
    const int nBins = BinCount();
    if (k < 0 || k >= nBins)
        return -1;
    const QRect plotRect = PlotRect();
    const plot::HorizontalMapping m = plot::MappingFor(bPixelMode, nBins, plotRect.width(), ScrollPos());
    const int x = plot::BinX(k, nBins, m.nWidth, m.nOffset);
    if (x < 0 || x >= plotRect.width())
        return -1;
    return plotRect.left() + x;
}

QRect CWaveSpectrum::CursorColumn(int k) const
{
    const int x = CursorX(k);
    if (x < 0)
        return QRect();
    const QRect plotRect = PlotRect();
    return QRect(x, plotRect.top(), 1, plotRect.height());
}

void CWaveSpectrum::DrawCursor(QPainter& dc)
{
    const QRect column = CursorColumn(nCursorBin);
    if (!column.isEmpty())
        dc.fillRect(column, QColor::fromRgb(kCursorColour));
}

QString CWaveSpectrum::ReadoutText() const
{
    const int nBins = BinCount();
    if (bCleared || !IsOpen() || !Spectrum || nBins <= 0 || !pFFT)
        return QString();
    const uint32_t nRate = GetSampleRate();
    const int N = pFFT->nSize;
    const int largest = nCachedBins == nBins ? nLargestBin : plot::LargestBin(Spectrum, nBins);
    const QString maxText = QCoreApplication::translate("CWaveSpectrum", "максимум: %1 Гц, %2 дБ")
                                .arg(FromStd(plot::FormatFixed(plot::BinFrequency(largest, nRate, N),
                                                               plot::FrequencyDecimals(nRate, N))),
                                     FromStd(plot::FormatFixed(plot::TopLevelDB(fMaxAmplitude), 1)));
    if (nCursorBin < 0 || nCursorBin >= nBins)
        return maxText;
    const plot::Readout r = plot::FormatReadout(Spectrum[nCursorBin], nCursorBin, fMaxAmplitude, nRate, N);
    return QCoreApplication::translate("CWaveSpectrum", "бин %1   %2 Гц   %3 дБ   |X| = %4   φ = %5 рад").arg(QString::number(nCursorBin),
                                                                 FromStd(r.frequency), FromStd(r.levelDB),
                                                                 FromStd(r.linear), FromStd(r.phase)) +
           QStringLiteral("      ") + maxText;
}

void CWaveSpectrum::DrawReadout(QPainter& dc)
{
    const QRect strip = ReadoutRect();
    dc.fillRect(strip, palette().color(QPalette::Window));
    dc.setPen(palette().color(QPalette::WindowText));
    dc.setFont(font());
    dc.drawText(strip.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, ReadoutText());
}

void CWaveSpectrum::Render(QPainter& dc, const QRect& dirty)
{
    EnsureCache();
    const QRect r = dirty & ClientRect();
    if (!r.isEmpty()) {
        const qreal dpr = cache.devicePixelRatio();
        dc.drawImage(QRectF(r), cache, QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    }
    if (CursorColumn(nCursorBin).intersects(dirty))
        DrawCursor(dc);
    if (ReadoutRect().intersects(dirty))
        DrawReadout(dc);
}

void CWaveSpectrum::DrawPicture(QPainter& dc)
{
    const int nBins = BinCount();
    if (nCachedBins != nBins) {
        nLargestBin = bCleared ? -1 : plot::LargestBin(Spectrum, nBins);
        nCachedBins = nBins;
        bCacheValid = false;
    }
    DrawPlotAndAxes(dc);
    DrawCursor(dc);
    DrawReadout(dc);
}

void CWaveSpectrum::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    Render(dc, event->rect());
}

// ---- cursor ----------------------------------------------------------------------------------

void CWaveSpectrum::SetCursorBin(int k, bool bNotify)
{
    const int nBins = BinCount();
    if (k >= nBins)
        k = nBins - 1;
    if (k < 0)
        k = -1;
    if (k == nCursorBin)
        return;
    update(CursorColumn(nCursorBin));
    nCursorBin = k;
    update(CursorColumn(nCursorBin));
    update(ReadoutRect());
    if (bNotify)
        emit cursorMoved(CursorFrequency());
}

double CWaveSpectrum::CursorFrequency() const
{
    if (nCursorBin < 0 || !IsOpen() || bCleared || !pFFT)
        return std::numeric_limits<double>::quiet_NaN();
    return plot::BinFrequency(nCursorBin, GetSampleRate(), pFFT->nSize);
}

void CWaveSpectrum::SetCursorFrequency(double fHz)
{
    int k = -1;
    if (!std::isnan(fHz) && IsOpen() && !bCleared && pFFT)
        k = plot::BinOfFrequency(fHz, GetSampleRate(), pFFT->nSize);
    SetCursorBin(k, false);
}

void CWaveSpectrum::MoveCursorToX(int x)
{
    const QRect plotRect = PlotRect();
    const int nBins = BinCount();
    if (x < plotRect.left() || x > plotRect.right() || nBins <= 0 || bCleared) {
        SetCursorBin(-1);
        return;
    }
    const plot::HorizontalMapping m = plot::MappingFor(bPixelMode, nBins, plotRect.width(), ScrollPos());
    SetCursorBin(plot::BinAtX(x - plotRect.left(), nBins, m.nWidth, m.nOffset));
}

void CWaveSpectrum::LinkCursors(CWaveSpectrum* a, CWaveSpectrum* b)
{
    if (!a || !b || a == b)
        return;
    connect(a, &CWaveSpectrum::cursorMoved, b, &CWaveSpectrum::SetCursorFrequency);
    connect(b, &CWaveSpectrum::cursorMoved, a, &CWaveSpectrum::SetCursorFrequency);
}

void CWaveSpectrum::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (PlotRect().contains(p))
        MoveCursorToX(p.x());
    else
        SetCursorBin(-1);
    QWidget::mouseMoveEvent(event);
}

void CWaveSpectrum::leaveEvent(QEvent* event)
{
    SetCursorBin(-1);
    QWidget::leaveEvent(event);
}

void CWaveSpectrum::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    const int d = delta.y() != 0 ? delta.y() : delta.x();
    if (d == 0) {
        event->ignore();
        return;
    }
    // A notch moves a tenth of the plot's width; in fit mode the scroll request only repaints.
    const int step = std::max(1, PlotRect().width() / 10);
    const int move = static_cast<int>(std::lround(-d / 120.0 * step));
    OnHScroll(scroll::kThumbTrack, ScrollPos() + (move == 0 ? (d > 0 ? -1 : 1) : move));
    event->accept();
}

void CWaveSpectrum::keyPressEvent(QKeyEvent* event)
{
    const int nBins = BinCount();
    const int key = event->key();
    if (nBins <= 0 || bCleared ||
        (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Home && key != Qt::Key_End)) {
        QWidget::keyPressEvent(event);
        return;
    }
    int k = nCursorBin;
    if (key == Qt::Key_Home) {
        OnHScroll(scroll::kLeft, 0);
        k = 0;
    } else if (key == Qt::Key_End) {
        OnHScroll(scroll::kRight, 0);
        k = nBins - 1;
    } else if (k < 0) {
        k = std::max(0, plot::LargestBin(Spectrum, nBins)); // starts on the peak
    } else {
        k = std::clamp(k + (key == Qt::Key_Left ? -1 : 1), 0, nBins - 1);
    }
    if (bPixelMode) {
        // Scrolled so that the cursor stays in view.
        const int w = PlotRect().width();
        const int p = ScrollPos();
        if (k < p)
            OnHScroll(scroll::kThumbTrack, k);
        else if (k >= p + w)
            OnHScroll(scroll::kThumbTrack, k - w + 1);
    }
    SetCursorBin(k);
    event->accept();
}

// ---- commands --------------------------------------------------------------------------------

void CWaveSpectrum::OnCommand(int nId)
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude) {
        bAmplitudeMode = true;
    } else if (nId == kShowPhase) {
        bAmplitudeMode = false;
    } else if (nId == kPixelMode) {
        bPixelMode = !bPixelMode;
        if (bPixelMode) {
            // Turning it off leaves range and position as they are.
            pScrollBar->setRange(0, BinCount());
            pScrollBar->setValue(0);
        }
    } else if (const int range = RangeOfCommand(nId)) {
        nRangeDB = range;
    } else if (IsExportCommand(nId)) {
        RunExport(nId);
        return;
    } else {
        return;
    }
    InvalidatePlot();
}

bool CWaveSpectrum::IsCommandChecked(int nId) const
{
    using namespace viewer_menu;
    if (nId == kShowAmplitude)
        return bAmplitudeMode;
    if (nId == kShowPhase)
        return !bAmplitudeMode;
    if (nId == kPixelMode)
        return bPixelMode;
    const int range = RangeOfCommand(nId);
    return range != 0 && nRangeDB == range;
}

void CWaveSpectrum::OnHScroll(int nSBCode, int nPos)
{
    if (bPixelMode) {
        const int p = scroll::NewPosition(nSBCode, pScrollBar->value(), nPos, BinCount(), PlotRect().width());
        pScrollBar->setValue(p); // the bar keeps the value within its range (0 for a negative p)
    }
    InvalidatePlot();
}

// The scroll bar has moved its slider position for an action but not yet its value: put the
// position back and let OnHScroll decide where the bar goes.
void CWaveSpectrum::OnSliderAction(int action)
{
    const int nThumb = pScrollBar->sliderPosition();
    pScrollBar->setSliderPosition(pScrollBar->value());
    OnHScroll(scroll::CodeForSliderAction(action), nThumb);
}

void CWaveSpectrum::OnSliderReleased() { OnHScroll(scroll::kThumbPosition, pScrollBar->sliderPosition()); }

QPoint CWaveSpectrum::ContextMenuPosition(bool bFromKeyboard, const QPoint& globalPos) const
{
    if (bFromKeyboard)
        return mapToGlobal(ClientRect().topLeft() + QPoint(5, 5));
    return globalPos;
}

void CWaveSpectrum::ShowContextMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    auto add = [&](const viewer_menu::Item& item, bool bCheckable) {
        const QString text = Tr(item.szText);
        QAction* action = menu.addAction(text);
        action->setData(item.nId);
        action->setStatusTip(text);
        action->setToolTip(text);
        action->setCheckable(bCheckable);
        if (bCheckable)
            action->setChecked(IsCommandChecked(item.nId));
    };
    for (const viewer_menu::Item& item : viewer_menu::kItems) {
        if (item.nId == 0)
            menu.addSeparator();
        else
            add(item, true);
    }
    menu.addSeparator();
    for (const viewer_menu::Item& item : viewer_menu::kExportItems)
        add(item, false);
    QAction* chosen = ExecContextMenu(menu, globalPos);
    if (chosen && chosen->data().isValid())
        OnCommand(chosen->data().toInt());
}

QAction* CWaveSpectrum::ExecContextMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

// ---- exports ---------------------------------------------------------------------------------

namespace {

void ReportSaveFailure(const QString& path)
{
    UserNotice().ShowMessage((QCoreApplication::translate("CWaveSpectrum", "Не удалось сохранить файл -\n") + path).toStdString(), NoticeIcon::None);
}

} // namespace

QString CWaveSpectrum::AskExportPath(const QString& title, const QString& filter, const QString& suffix)
{
    const QFileInfo file(QString::fromStdString(GetPath()));
    const QString base = IsOpen() ? file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("_spectrum")
                                  : QStringLiteral("spectrum");
    QString path = QFileDialog::getSaveFileName(this, title, base + QLatin1Char('.') + suffix, filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + suffix;
    return path;
}

void CWaveSpectrum::RunExport(int nId)
{
    using namespace viewer_menu;
    QString path;
    if (nId == kSavePng) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить рисунок спектра"), QCoreApplication::translate("CWaveSpectrum", "Рисунки PNG (*.png)"), QStringLiteral("png"));
        if (!path.isEmpty())
            SavePng(path);
    } else if (nId == kSaveSvg) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить рисунок спектра"), QCoreApplication::translate("CWaveSpectrum", "Рисунки SVG (*.svg)"), QStringLiteral("svg"));
        if (!path.isEmpty())
            SaveSvg(path);
    } else if (nId == kSaveCsv) {
        path = AskExportPath(QCoreApplication::translate("CWaveSpectrum", "Сохранить спектр"), QCoreApplication::translate("CWaveSpectrum", "Таблицы CSV (*.csv)"), QStringLiteral("csv"));
        if (!path.isEmpty())
            SaveCsv(path);
    }
}

bool CWaveSpectrum::SavePng(const QString& path)
{
    const QRect client = ClientRect();
    QImage image(client.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        QPainter dc(&image);
        DrawPicture(dc);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

bool CWaveSpectrum::SaveSvg(const QString& path)
{
    const QSize size = ClientRect().size().expandedTo(QSize(1, 1));
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(windowTitle());
        QPainter dc;
        ok = dc.begin(&svg);
        if (ok) {
            DrawPicture(dc);
            ok = dc.end();
        }
    }
    if (!ok || !file.commit()) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

bool CWaveSpectrum::SaveCsv(const QString& path)
{
    const bool bData = IsOpen() && !bCleared && pFFT;
    const std::string text = plot::SpectrumCsv(bData ? Spectrum : nullptr, BinCount(), fMaxAmplitude,
                                               bData ? GetSampleRate() : 0, pFFT ? pFFT->nSize : 0);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !file.commit()) {
        ReportSaveFailure(path);
        return false;
    }
    return true;
}

// ---- window ----------------------------------------------------------------------------------

void CWaveSpectrum::CenterOnOwner()
{
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect desk = screen->availableGeometry();
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry() : desk;
    QPoint topLeft = area.center() - QPoint(width() / 2, height() / 2);
    // Kept on the screen where it fits, like a centred dialog; the top-left corner wins otherwise.
    topLeft.setX(std::max(desk.left(), std::min(topLeft.x(), desk.left() + desk.width() - width())));
    topLeft.setY(std::max(desk.top(), std::min(topLeft.y(), desk.top() + desk.height() - height())));
    move(topLeft);
}

void CWaveSpectrum::PlaceForShow()
{
    if (bPlaced)
        return;
    bPlaced = true;
    std::vector<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.push_back(s->availableGeometry());
    if (placement::FitsOnAScreen(savedGeometry, screens)) {
        setGeometry(savedGeometry);
        return;
    }
    const QWidget* owner = parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    std::vector<QRect> others;
    if (owner) {
        for (const CWaveSpectrum* v : owner->findChildren<CWaveSpectrum*>(Qt::FindDirectChildrenOnly))
            if (v != this && (v->isVisible() || v->bPlaced))
                others.push_back(v->frameGeometry());
    }
    const QRect ownerFrame = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
    // The frame (where the window system has told it) counts: the whole window must fit.
    const QSize frame = frameGeometry().size() - size();
    const QRect r = placement::PlaceViewer(screen->availableGeometry(), ownerFrame, size() + frame, others);
    resize(r.size() - frame);
    move(r.topLeft()); // the frame's top-left corner
}

void CWaveSpectrum::SaveState(QSettings& settings) const
{
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("amplitudeMode"), bAmplitudeMode);
    settings.setValue(QStringLiteral("pixelMode"), bPixelMode);
    settings.setValue(QStringLiteral("rangeDB"), nRangeDB);
    if (bPlaced)
        settings.setValue(QStringLiteral("geometry"), geometry());
    settings.endGroup();
}

void CWaveSpectrum::RestoreState(QSettings& settings)
{
    settings.beginGroup(objectName());
    bAmplitudeMode = settings.value(QStringLiteral("amplitudeMode"), bAmplitudeMode).toBool();
    const int range = settings.value(QStringLiteral("rangeDB"), nRangeDB).toInt();
    if (range >= 60 && range <= 120 && range % 10 == 0)
        nRangeDB = range;
    if (settings.value(QStringLiteral("pixelMode"), false).toBool() && !bPixelMode)
        OnCommand(viewer_menu::kPixelMode); // as if turned on: the scroll range of this N, position 0
    const QRect r = settings.value(QStringLiteral("geometry")).toRect();
    if (r.isValid())
        savedGeometry = r;
    settings.endGroup();
    InvalidatePlot();
}

void CWaveSpectrum::showEvent(QShowEvent* event)
{
    if (!event->spontaneous())
        PlaceForShow();
    QWidget::showEvent(event);
}

void CWaveSpectrum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutScrollBar();
    InvalidatePlot();
}

void CWaveSpectrum::LayoutScrollBar()
{
    const int h = pScrollBar->sizeHint().height();
    pScrollBar->setGeometry(0, height() - h, width(), h);
    // The bar's own page step sizes its thumb; paging itself goes through OnHScroll.
    const int page = PlotRect().width() / 2;
    pScrollBar->setPageStep(page > 0 ? page : 1);
}

void CWaveSpectrum::closeEvent(QCloseEvent* event)
{
    // The close box only hides the window: without WA_DeleteOnClose an accepted close hides the
    // widget and keeps it with all its settings, and the dialog shows it again. The close is
    // accepted rather than refused, since a refused close of any window makes Qt cancel
    // QCoreApplication::quit().
    hide();
    event->accept();
}

void CWaveSpectrum::contextMenuEvent(QContextMenuEvent* event)
{
    ShowContextMenu(ContextMenuPosition(event->reason() == QContextMenuEvent::Keyboard, event->globalPos()));
    event->accept();
}
