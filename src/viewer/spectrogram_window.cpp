#include "viewer/spectrogram_window.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/spectrogram_matrix.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"
#include "viewer/owned_window_place.h"
#include "viewer/plot_axes.h"
#include "viewer/viewer_readout.h"
#include "viewer/wave_spectrum.h"

namespace {

// Margins of the plot inside the canvas: axes at the left and below, the colour bar at the right.
constexpr int kLeft = 64, kTop = 10, kRight = 86, kBottom = 40;

// A number with the decimal separator of the program's language, as the window viewers write it.
QString Fixed(double v, int decimals) { return LocalDecimals(plot::FormatFixed(v, decimals)); }

} // namespace

// The computation of one view: the raster it fills, shared between the thread that computes and
// the window that paints.
struct SpectrogramWindow::Job {
    std::atomic<bool> bCancel{false};
    std::atomic<bool> bDone{false};
    std::atomic<bool> bRefreshPosted{false};
    std::mutex mutex;
    std::optional<SpectrogramRaster> raster;
    SpectrogramStatus status = SpectrogramStatus::Done;
};

SpectrogramWindow::SpectrogramWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Two rows, so that the window can be narrow: the analysis above, the picture's levels and the
    // exports below.
    auto* controls = new QHBoxLayout;
    auto* levels = new QHBoxLayout;
    pShape = new QComboBox;
    // The shapes, hops and paddings of the short-time settings, as the short-time window offers them.
    for (const WindowShape shape : kWindowShapes)
        pShape->addItem(QString::fromStdString(WindowShapeText(shape)), QString::fromLatin1(ShapeName(shape)));
    pShape->setCurrentIndex(pShape->findData(QString::fromLatin1(ShapeName(WindowShape::Hann))));
    // No wider than the shapes' short names would make it, so that the window still fits a small
    // screen; the longest text ("Дольфа – Чебышёва") shows whole in the open list.
    {
        QComboBox names;
        for (const WindowShape shape : kWindowShapes)
            names.addItem(QString::fromLatin1(ShapeName(shape)));
        pShape->setMaximumWidth(names.sizeHint().width());
        pShape->view()->setMinimumWidth(pShape->view()->sizeHintForColumn(0) + 8);
    }
    pLengthMs = new QDoubleSpinBox;
    pLengthMs->setRange(1.0, 1000.0);
    pLengthMs->setDecimals(1);
    pLengthMs->setValue(kSpectrogramDefaultLengthMs);
    pLengthMs->setSuffix(tr(" мс"));
    pHop = new QComboBox;
    for (const int d : kStftHopFractions)
        pHop->addItem(QStringLiteral("1/%1").arg(d), QStringLiteral("1/%1").arg(d));
    pHop->setCurrentIndex(1);
    pShape->setObjectName(QStringLiteral("spectrogramShape"));
    pHop->setObjectName(QStringLiteral("spectrogramHop"));
    pPad = new QComboBox;
    for (const int p : kStftPadFactors)
        pPad->addItem(QStringLiteral("×%1").arg(p), p);
    pAutoFloor = new QCheckBox(tr("авто"));
    pAutoFloor->setChecked(true);
    pFloor = new QDoubleSpinBox;
    pFloor->setRange(-300.0, 100.0);
    pFloor->setDecimals(0);
    pFloor->setValue(-90.0);
    pFloor->setSuffix(tr(" дБ"));
    pFloor->setEnabled(false);
    pSpan = new QDoubleSpinBox;
    pSpan->setRange(10.0, 200.0);
    pSpan->setDecimals(0);
    pSpan->setValue(90.0);
    pSpan->setSuffix(tr(" дБ"));
    pLog = new QCheckBox(tr("Логарифмическая частота"));
    auto* exportButton = new QPushButton(tr("Сохранить PNG..."));
    auto* matrixButton = new QPushButton(tr("Сохранить уровни..."));

    auto labelled = [&](QHBoxLayout* row, const QString& text, QWidget* w) {
        auto* label = new QLabel(text);
        label->setBuddy(w);
        row->addWidget(label);
        row->addWidget(w);
    };
    labelled(controls, tr("&Окно:"), pShape);
    labelled(controls, tr("&Длина:"), pLengthMs);
    labelled(controls, tr("&Шаг:"), pHop);
    labelled(controls, tr("Д&ополнение:"), pPad);
    controls->addWidget(pLog);
    controls->addStretch(1);
    labelled(levels, tr("&Низ:"), pFloor);
    levels->addWidget(pAutoFloor);
    labelled(levels, tr("Д&иапазон:"), pSpan);
    levels->addStretch(1);
    levels->addWidget(exportButton);
    levels->addWidget(matrixButton);

    canvas = new SpectrogramCanvas(this);
    pReadout = new QLabel(QStringLiteral(" "));
    pReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(levels);
    layout->addWidget(canvas, 1);
    layout->addWidget(pReadout);

    pRecomputeTimer = new QTimer(this);
    pRecomputeTimer->setSingleShot(true);
    pRecomputeTimer->setInterval(120);
    connect(pRecomputeTimer, &QTimer::timeout, this, &SpectrogramWindow::Recompute);
    auto changed = [this] {
        ReadSettingsFromControls();
        pRecomputeTimer->start();
    };
    connect(pShape, &QComboBox::currentIndexChanged, this, changed);
    connect(pLengthMs, &QDoubleSpinBox::valueChanged, this, changed);
    connect(pHop, &QComboBox::currentIndexChanged, this, changed);
    connect(pPad, &QComboBox::currentIndexChanged, this, changed);
    connect(pLog, &QCheckBox::toggled, this, changed);
    // The level range only repaints.
    auto repaint = [this] {
        ReadSettingsFromControls();
        pFloor->setEnabled(!bAutoFloor);
        TakeProgress();
    };
    connect(pFloor, &QDoubleSpinBox::valueChanged, this, repaint);
    connect(pSpan, &QDoubleSpinBox::valueChanged, this, repaint);
    connect(pAutoFloor, &QCheckBox::toggled, this, repaint);
    connect(exportButton, &QPushButton::clicked, this, &SpectrogramWindow::OnExport);
    connect(matrixButton, &QPushButton::clicked, this, &SpectrogramWindow::OnExportMatrix);
    resize(1000, 520);
}

SpectrogramWindow::~SpectrogramWindow() { StopJob(); }

void SpectrogramWindow::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !bPlaced) {
        bPlaced = true;
        // In the cascade of the owner's windows: after its window viewers, then in the order the
        // owner made its spectrogram windows.
        int index = 0;
        if (const QWidget* owner = parentWidget()) {
            const auto viewers = owner->findChildren<CWaveSpectrum*>(Qt::FindDirectChildrenOnly);
            const auto spectrograms = owner->findChildren<SpectrogramWindow*>(Qt::FindDirectChildrenOnly);
            index = static_cast<int>(viewers.size()) + std::max(0, static_cast<int>(spectrograms.indexOf(this)));
        }
        placement::PlaceOwnedWindow(*this, index);
    }
    QWidget::showEvent(event);
}

void SpectrogramWindow::ReadSettingsFromControls()
{
    settings.window = DefaultWindowSpec(
        ShapeFromName(pShape->currentData().toString().toStdString()).value_or(WindowShape::Hann));
    // The one rule from milliseconds to samples; a length out of range is refused by the check
    // (with its text in the window), not held at the limit.
    if (nRate > 0)
        settings.L = StftLengthOfMilliseconds(pLengthMs->value(), nRate).value_or(0);
    settings.H = ParseStftHop(pHop->currentData().toString().toStdString(), settings.L).value_or(0);
    settings.padFactor = pPad->currentData().toInt();
    bAutoFloor = pAutoFloor->isChecked();
    fFloorDb = pFloor->value();
    fSpanDb = pSpan->value();
    bLog = pLog->isChecked();
}

void SpectrogramWindow::SetSound(const QString& path, const QString& title)
{
    StopJob();
    strPath = path;
    t0.reset();
    t1.reset();
    fTopHz = 0.0;
    nRate = 0;
    nSamples = 0;
    strError.clear();
    picture = QImage();
    pictureFrame.reset();
    if (!path.isEmpty()) {
        CXWave sound;
        sound.bShowMessages = false;
        if (sound.Open(path.toStdString())) {
            nRate = sound.GetSampleRate();
            nSamples = sound.GetSampleCount();
        } else {
            strError = tr("Файл не открывается.");
        }
    }
    setWindowTitle(title.isEmpty() ? tr("Спектрограмма") : tr("Спектрограмма - %1").arg(title));
    ReadSettingsFromControls();
    Recompute();
}

void SpectrogramWindow::SetWindowMark(int64_t position, int N)
{
    nMarkPos = position;
    nMarkN = N;
    canvas->update();
}

void SpectrogramWindow::SetAnalysis(const SpectrogramSettings& analysis)
{
    const QSignalBlocker b1(pShape), b2(pLengthMs), b3(pHop), b4(pPad);
    pShape->setCurrentIndex(std::max(0, pShape->findData(QString::fromLatin1(ShapeName(analysis.window.shape)))));
    if (nRate > 0)
        pLengthMs->setValue(analysis.L * 1000.0 / nRate);
    pPad->setCurrentIndex(std::max(0, pPad->findData(analysis.padFactor)));
    // The hop as the fraction of L it is ("1/8"); a hop in samples that is none keeps the control.
    if (const int hop = pHop->findData(QString::fromStdString(StftHopText(analysis.H, analysis.L))); hop >= 0)
        pHop->setCurrentIndex(hop);
    ReadSettingsFromControls();
    // The hop exactly as asked, and the length in samples, which milliseconds may not give exactly.
    settings.L = analysis.L;
    settings.H = analysis.H;
    settings.window = analysis.window;
    Recompute();
}

void SpectrogramWindow::SetLevelRange(double floorDb, double spanDb)
{
    pAutoFloor->setChecked(false);
    pFloor->setValue(floorDb);
    pSpan->setValue(spanDb);
}

void SpectrogramWindow::SetLogFrequency(bool bLogScale) { pLog->setChecked(bLogScale); Recompute(); }

SpectrogramFrame SpectrogramWindow::View() const
{
    SpectrogramFrame frame;
    const double length = nRate > 0 ? std::max(static_cast<double>(nSamples) / nRate, 1e-3) : 1.0;
    frame.t0 = t0.value_or(0.0);
    frame.t1 = t1.value_or(length);
    frame.f1 = fTopHz > 0.0 ? fTopHz : (nRate > 0 ? nRate / 2.0 : 1.0);
    frame.scale = bLog ? FrequencyScale::Logarithmic : FrequencyScale::Linear;
    frame.f0 = bLog ? std::min(20.0, frame.f1 / 2.0) : 0.0;
    const QRect plot = PlotRect();
    frame.width = std::max(plot.width(), 1);
    frame.height = std::max(plot.height(), 1);
    return frame;
}

void SpectrogramWindow::SetTimeRange(double from, double to)
{
    t0 = from;
    t1 = to;
    canvas->update();
    pRecomputeTimer->start();
}

QRect SpectrogramWindow::PlotRect() const
{
    return canvas->rect().adjusted(kLeft, kTop, -kRight, -kBottom);
}

void SpectrogramWindow::StopJob()
{
    if (job)
        job->bCancel = true;
    if (worker.joinable())
        worker.join();
    job.reset();
}

void SpectrogramWindow::Recompute()
{
    StopJob();
    bComplete = false;
    if (strPath.isEmpty() || nRate == 0 || nSamples <= 0) {
        canvas->update();
        return;
    }
    const SpectrogramStatus check = CheckSpectrogramSettings(settings);
    if (check != SpectrogramStatus::Done) {
        strError = QString::fromStdString(SpectrogramStatusText(check, settings, strPath.toStdString()));
        canvas->update();
        return;
    }
    strError.clear();
    const SpectrogramLayout layout = SpectrogramLayoutOf(settings, nRate, nSamples);

    auto next = std::make_shared<Job>();
    next->raster.emplace(layout, View());
    const SpectrogramRange range = next->raster->FramesShown();
    job = next;
    const std::string path = strPath.toStdString();
    const SpectrogramSettings analysis = settings;
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    worker = std::thread([this, next, path, analysis, threads, range] {
        auto post = [this, next] {
            // One repaint waiting at a time; the window is alive while this thread runs (its
            // destructor joins it first).
            if (!next->bRefreshPosted.exchange(true))
                QMetaObject::invokeMethod(this, [this] { TakeProgress(); }, Qt::QueuedConnection);
        };
        const SpectrogramOutcome outcome = RunSpectrogram(
            path, analysis, threads, {},
            [&](const SpectrogramBlock& block) {
                if (next->bCancel)
                    return false;
                {
                    const std::lock_guard<std::mutex> lock(next->mutex);
                    next->raster->Add(block);
                }
                post();
                return true;
            },
            range);
        next->status = outcome.status;
        next->bDone = true;
        next->bRefreshPosted = false;
        post();
    });
}

void SpectrogramWindow::TakeProgress()
{
    if (!job) {
        canvas->update();
        return;
    }
    job->bRefreshPosted = false;
    bool bDone = false;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        const SpectrogramRaster& raster = *job->raster;
        const SpectrogramFrame& frame = raster.Frame();
        if (picture.size() != QSize(frame.width, frame.height))
            picture = QImage(frame.width, frame.height, QImage::Format_RGB32);
        const double top = std::ceil(raster.Maximum() / 10.0) * 10.0;
        const double floorDb = bAutoFloor ? top - fSpanDb : fFloorDb;
        if (bAutoFloor) {
            const QSignalBlocker blocker(pFloor);
            pFloor->setValue(floorDb);
        }
        PaintSpectrogram(raster, static_cast<float>(floorDb), static_cast<float>(fSpanDb),
                         reinterpret_cast<uint32_t*>(picture.bits()), static_cast<int>(picture.bytesPerLine() / 4),
                         0xFF303030u);
        pictureFrame = frame;
        bDone = job->bDone;
    }
    canvas->update();
    if (bDone && !bComplete) {
        bComplete = true;
        if (job->status != SpectrogramStatus::Done && job->status != SpectrogramStatus::Cancelled)
            strError = QString::fromStdString(SpectrogramStatusText(job->status, settings, strPath.toStdString()));
        emit Completed();
    }
}

QString SpectrogramWindow::ReadoutAt(QPoint p) const
{
    if (!pictureFrame || !job)
        return QString();
    const SpectrogramFrame view = View();
    if (p.x() < 0 || p.y() < 0 || p.x() >= view.width || p.y() >= view.height)
        return QString();
    const double t = view.t0 + (p.x() + 0.5) * (view.t1 - view.t0) / view.width;
    const double u = 1.0 - (p.y() + 0.5) / view.height;
    const double f = view.scale == FrequencyScale::Logarithmic ? view.f0 * std::pow(view.f1 / view.f0, u)
                                                               : view.f0 + u * (view.f1 - view.f0);
    QString text = tr("%1 с, %2 Гц").arg(Fixed(t, 3), Fixed(f, 1));
    const std::lock_guard<std::mutex> lock(job->mutex);
    const SpectrogramRaster& raster = *job->raster;
    if (raster.Frame().width == view.width && raster.Frame().height == view.height && raster.Frame().t0 == view.t0 &&
        raster.Frame().t1 == view.t1 && raster.Frame().f1 == view.f1) {
        const float level = raster.Level(p.x(), p.y());
        if (level <= kSilentLevelDb)
            text += tr(", тишина");
        else if (!std::isnan(level))
            text += tr(", %1 дБ").arg(Fixed(level, 1));
    }
    return text;
}

void SpectrogramWindow::SetCursorFrequency(double fHz)
{
    fCursorHz = fHz;
    canvas->update();
}

bool SpectrogramWindow::ExportPng(const QString& path) const
{
    return canvas->grab().toImage().save(path, "PNG");
}

void SpectrogramWindow::OnExport()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Сохранить спектрограмму"), QString(),
                                                      tr("Изображения PNG (*.png)"));
    if (!path.isEmpty())
        ExportPng(path);
}

bool SpectrogramWindow::ExportMatrix(const QString& path) const
{
    const auto format = SpectrogramMatrixFormatOf(path.toStdString());
    bool bWritten = false;
    if (format && !strPath.isEmpty() && CheckSpectrogramSettings(settings) == SpectrogramStatus::Done) {
        // The whole sound at full resolution: a second or so for a long file, while the user waits.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        std::string content;
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        const SpectrogramOutcome outcome = WriteSpectrogramMatrix(strPath.toStdString(), settings, threads, *format, content);
        bWritten = outcome.status == SpectrogramStatus::Done &&
                   WriteFileWhole(path.toUtf8().toStdString(), content.data(), content.size());
        QGuiApplication::restoreOverrideCursor();
    }
    if (!bWritten)
        UserNotice().ShowMessage(
            (QCoreApplication::translate("CWaveSpectrum", "Не удалось сохранить файл -\n") + path).toStdString(),
            NoticeIcon::None);
    return bWritten;
}

void SpectrogramWindow::OnExportMatrix()
{
    const QFileInfo sound(strPath);
    const QString proposed = strPath.isEmpty() ? QStringLiteral("spectrogram.npy")
                                               : sound.absolutePath() + QLatin1Char('/') + sound.completeBaseName() +
                                                     QStringLiteral("_spectrogram.npy");
    const QString npy = tr("Массивы NumPy (*.npy)");
    const QString csv = tr("Таблицы CSV (*.csv)");
    QString chosen = npy;
    QString path = QFileDialog::getSaveFileName(this, tr("Сохранить уровни спектрограммы"), proposed,
                                                npy + QStringLiteral(";;") + csv, &chosen);
    if (path.isEmpty())
        return;
    if (!SpectrogramMatrixFormatOf(path.toStdString()))
        path += chosen == csv ? QStringLiteral(".csv") : QStringLiteral(".npy");
    ExportMatrix(path);
}

SpectrogramCanvas::SpectrogramCanvas(SpectrogramWindow* owner_) : QWidget(owner_), owner(owner_)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SpectrogramCanvas::resizeEvent(QResizeEvent*) { owner->pRecomputeTimer->start(); }

void SpectrogramCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QRect plot = owner->PlotRect();
    if (plot.width() < 2 || plot.height() < 2)
        return;
    p.fillRect(plot, QColor(0x30, 0x30, 0x30));
    const SpectrogramFrame view = owner->View();
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(palette().windowText().color());

    // The cached picture where its view lies in the current one (stretched while a new one computes).
    if (owner->pictureFrame && !owner->picture.isNull()) {
        const SpectrogramFrame& pf = *owner->pictureFrame;
        const double x0 = (pf.t0 - view.t0) / (view.t1 - view.t0) * plot.width();
        const double x1 = (pf.t1 - view.t0) / (view.t1 - view.t0) * plot.width();
        double y0 = 0.0, y1 = plot.height();
        if (pf.scale == view.scale && view.scale == FrequencyScale::Linear) {
            y0 = (1.0 - (pf.f1 - view.f0) / (view.f1 - view.f0)) * plot.height();
            y1 = (1.0 - (pf.f0 - view.f0) / (view.f1 - view.f0)) * plot.height();
        }
        p.save();
        p.setClipRect(plot);
        p.drawImage(QRectF(plot.left() + x0, plot.top() + y0, x1 - x0, y1 - y0), owner->picture);
        p.restore();
    }

    // The analysis window of the file.
    if (owner->nMarkN > 0 && owner->nRate > 0) {
        const double a = static_cast<double>(owner->nMarkPos) / owner->nRate;
        const double b = static_cast<double>(owner->nMarkPos + owner->nMarkN) / owner->nRate;
        const double xa = plot.left() + (a - view.t0) / (view.t1 - view.t0) * plot.width();
        const double xb = plot.left() + (b - view.t0) / (view.t1 - view.t0) * plot.width();
        p.save();
        p.setClipRect(plot);
        p.fillRect(QRectF(xa, plot.top(), std::max(xb - xa, 1.0), plot.height()), QColor(255, 255, 255, 50));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(xa, plot.top()), QPointF(xa, plot.bottom()));
        p.drawLine(QPointF(xb, plot.top()), QPointF(xb, plot.bottom()));
        p.restore();
    }
    // The linked viewers' cursor.
    if (std::isfinite(owner->fCursorHz) && owner->fCursorHz >= view.f0 && owner->fCursorHz <= view.f1 &&
        (view.scale == FrequencyScale::Linear || owner->fCursorHz > 0.0)) {
        const double u = view.scale == FrequencyScale::Logarithmic ? std::log(owner->fCursorHz / view.f0) / std::log(view.f1 / view.f0)
                                                                   : (owner->fCursorHz - view.f0) / (view.f1 - view.f0);
        const double y = plot.top() + (1.0 - u) * plot.height();
        p.save();
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.restore();
    }
    p.drawRect(plot.adjusted(-1, -1, 0, 0));

    // Time axis.
    const double tStep = plot::NiceStep((view.t1 - view.t0) * 90.0 / plot.width());
    const int tDecimals = plot::DecimalsForStep(tStep);
    for (double t = std::ceil(view.t0 / tStep) * tStep; t <= view.t1 + tStep * 1e-9; t += tStep) {
        const int x = plot.left() + static_cast<int>(std::lround((t - view.t0) / (view.t1 - view.t0) * plot.width()));
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + 5);
        const QString label = Fixed(t, tDecimals);
        const int w = fm.horizontalAdvance(label);
        p.drawText(std::clamp(x - w / 2, 0, width() - w), plot.bottom() + 6 + fm.ascent(), label);
    }
    const QString timeTitle = SpectrogramWindow::tr("Время, с");
    p.drawText(plot.center().x() - fm.horizontalAdvance(timeTitle) / 2, height() - 4, timeTitle);

    // Frequency axis.
    auto yOf = [&](double f) {
        const double u = view.scale == FrequencyScale::Logarithmic ? std::log(f / view.f0) / std::log(view.f1 / view.f0)
                                                                   : (f - view.f0) / (view.f1 - view.f0);
        return plot.top() + static_cast<int>(std::lround((1.0 - u) * plot.height()));
    };
    std::vector<double> freqs;
    int fDecimals = 0;
    if (view.scale == FrequencyScale::Logarithmic) {
        for (double decade = std::pow(10.0, std::floor(std::log10(view.f0))); decade <= view.f1; decade *= 10)
            for (double m : {1.0, 2.0, 5.0})
                if (decade * m >= view.f0 && decade * m <= view.f1)
                    freqs.push_back(decade * m);
    } else {
        const double fStep = plot::NiceStep((view.f1 - view.f0) * 40.0 / plot.height());
        fDecimals = plot::DecimalsForStep(fStep);
        for (double f = std::ceil(view.f0 / fStep) * fStep; f <= view.f1 + fStep * 1e-9; f += fStep)
            freqs.push_back(f);
    }
    for (double f : freqs) {
        const int y = yOf(f);
        p.drawLine(plot.left() - 5, y, plot.left() - 1, y);
        const QString label = Fixed(f, fDecimals);
        p.drawText(plot.left() - 8 - fm.horizontalAdvance(label), std::clamp(y + fm.ascent() / 2, fm.ascent(), height()), label);
    }
    p.save();
    p.translate(fm.height() - 2, plot.center().y());
    p.rotate(-90);
    const QString freqTitle = SpectrogramWindow::tr("Частота, Гц");
    p.drawText(-fm.horizontalAdvance(freqTitle) / 2, 0, freqTitle);
    p.restore();

    // Colour bar and its dB scale.
    const QRect bar(plot.right() + 12, plot.top(), 14, plot.height());
    for (int y = 0; y < bar.height(); ++y) {
        const Rgb c = ViridisColour(1.0 - (y + 0.5) / bar.height());
        p.setPen(QColor(c.r, c.g, c.b));
        p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    p.setPen(palette().windowText().color());
    p.drawRect(bar.adjusted(-1, -1, 0, 0));
    const double floorDb = owner->pFloor->value(), span = owner->fSpanDb;
    const double dbStep = plot::NiceStep(span * 30.0 / std::max(bar.height(), 1));
    for (double level = std::ceil(floorDb / dbStep) * dbStep; level <= floorDb + span + 1e-9; level += dbStep) {
        const int y = bar.bottom() - static_cast<int>(std::lround((level - floorDb) / span * bar.height()));
        p.drawLine(bar.right() + 1, y, bar.right() + 4, y);
        p.drawText(bar.right() + 6, std::clamp(y + fm.ascent() / 2, fm.ascent(), height()), Fixed(level, plot::DecimalsForStep(dbStep)));
    }
    p.drawText(bar.left(), height() - 4, SpectrogramWindow::tr("дБ"));

    if (!owner->strError.isEmpty()) {
        p.setPen(Qt::white);
        p.drawText(plot.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, owner->strError);
    }
}

void SpectrogramCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QRect plot = owner->PlotRect();
    const QPoint at = event->position().toPoint();
    if (pressedAt && pressedRange && (event->buttons() & Qt::LeftButton)) {
        const int dx = at.x() - pressedAt->x();
        if (std::abs(dx) > 3)
            bDragged = true;
        if (bDragged) {
            const double length = pressedRange->second - pressedRange->first;
            const double total = owner->nRate > 0 ? static_cast<double>(owner->nSamples) / owner->nRate : length;
            double from = pressedRange->first - dx * length / std::max(plot.width(), 1);
            from = std::clamp(from, 0.0, std::max(total - length, 0.0));
            owner->SetTimeRange(from, from + length);
        }
    }
    owner->pReadout->setText(owner->ReadoutAt(at - plot.topLeft()));
    if (plot.contains(at)) {
        const SpectrogramFrame view = owner->View();
        const double u = 1.0 - (at.y() - plot.top() + 0.5) / plot.height();
        const double f = view.scale == FrequencyScale::Logarithmic ? view.f0 * std::pow(view.f1 / view.f0, u)
                                                                   : view.f0 + u * (view.f1 - view.f0);
        owner->SetCursorFrequency(f);
        emit owner->cursorMoved(f);
    }
}

void SpectrogramCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    pressedAt = event->position().toPoint();
    const SpectrogramFrame view = owner->View();
    pressedRange = std::make_pair(view.t0, view.t1);
    bDragged = false;
}

void SpectrogramCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt)
        return;
    const QRect plot = owner->PlotRect();
    if (!bDragged && plot.contains(*pressedAt) && owner->nRate > 0) {
        // The analysis window centred where the click was.
        const SpectrogramFrame view = owner->View();
        const double t = view.t0 + (pressedAt->x() - plot.left() + 0.5) * (view.t1 - view.t0) / plot.width();
        const int64_t centre = static_cast<int64_t>(std::llround(t * owner->nRate));
        emit owner->PositionChosen(std::max<int64_t>(0, centre - owner->nMarkN / 2));
    }
    pressedAt.reset();
    pressedRange.reset();
}

void SpectrogramCanvas::wheelEvent(QWheelEvent* event)
{
    const QRect plot = owner->PlotRect();
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0.0 || owner->nRate == 0)
        return;
    const double factor = std::pow(1.25, -steps);
    const SpectrogramFrame view = owner->View();
    if (event->modifiers() & Qt::ControlModifier) {
        // The top frequency, between 1/64 of the range and half the rate.
        const double nyquist = owner->nRate / 2.0;
        owner->fTopHz = std::clamp(view.f1 * factor, nyquist / 64.0, nyquist);
        owner->canvas->update();
        owner->pRecomputeTimer->start();
    } else {
        const double total = static_cast<double>(owner->nSamples) / owner->nRate;
        const double at = view.t0 + (event->position().x() - plot.left()) * (view.t1 - view.t0) / std::max(plot.width(), 1);
        const double length = std::clamp((view.t1 - view.t0) * factor, std::min(total, 0.05), total);
        double from = std::clamp(at - (at - view.t0) * length / (view.t1 - view.t0), 0.0, std::max(total - length, 0.0));
        owner->SetTimeRange(from, from + length);
    }
    event->accept();
}

void SpectrogramCanvas::leaveEvent(QEvent*)
{
    owner->pReadout->setText(QStringLiteral(" "));
    owner->SetCursorFrequency(std::numeric_limits<double>::quiet_NaN());
    emit owner->cursorMoved(std::numeric_limits<double>::quiet_NaN());
}
