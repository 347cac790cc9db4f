/*
 * Hosts a time-frequency window: controls for the short-time analysis and the picture's levels, a
 * canvas, a readout, and exports to PNG and to a level matrix. A change to the analysis or the
 * view restarts a single-shot timer. Its Recompute stops any running Job and starts a worker
 * thread that fills the Job's raster block by block under the Job's mutex. The worker queues
 * TakeProgress on the window's thread, which colours the raster into the cached picture and
 * repaints the canvas; a level change only colours it again. Exports run through BackgroundWork on
 * copies of the settings and reuse the shown raster when it matches.
 */
#include "viewer/spectrogram_window.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "core/spectrogram_matrix.h"
#include "core/stft_recipe.h"
#include "core/file_reasons.h"
#include "plot/spectrogram_png.h"
#include "sound/synth_writer.h"
#include "sound/user_notice.h"
#include "sound/xwave.h"
#include "viewer/owned_window_place.h"
#include "viewer/plot_axes.h"
#include "viewer/viewer_readout.h"
#include "viewer/wave_spectrum.h"

namespace {

// The progress bar runs from 0 to 1000, so a fraction of 0.0125 shows as step 12.
constexpr int kProgressSteps = 1000;

// A number with the decimal separator of the program's language, as the window viewers write it.
QString Fixed(double v, int decimals) { return LocalDecimals(plot::FormatFixed(v, decimals)); }

// The analysis and the levels of a picture as trevask-cli's options, and the part of the plane it
// shows (thread-safe: the exports make it on their thread).
QString SettingsText(const SpectrogramSettings& settings, const SpectrogramFrame& frame, double floorDb, double spanDb)
{
    // Writes the analysis as command-line options, followed by the frame's time and frequency
    // extent; the floor and span are rounded to whole dB. It reads only its arguments, so the
    // export thread can call it.
    QString text = QStringLiteral("--window %1 --length %2 --hop %3 --pad %4 --floor %5 --span %6")
                       .arg(QString::fromStdString(WindowSpecText(settings.window)))
                       .arg(settings.L)
                       .arg(settings.H)
                       .arg(settings.padFactor)
                       .arg(QString::fromStdString(plot::FormatFixed(floorDb, 0)),
                            QString::fromStdString(plot::FormatFixed(spanDb, 0)));
    if (frame.scale == FrequencyScale::Logarithmic)
        text += QStringLiteral(" --log-frequency");
    text += QStringLiteral("; %1…%2 %3, %4…%5 %6")
                .arg(Fixed(frame.t0, 3), Fixed(frame.t1, 3), SpectrogramWindow::tr("с"), Fixed(frame.f0, 0),
                     Fixed(frame.f1, 0), SpectrogramWindow::tr("Гц"));
    return text;
}

} // namespace

// The computation of one view: the raster it fills, shared between the thread that computes and
// the window that paints.
struct SpectrogramWindow::Job {
    // Set by StopJob. The worker's block callback returns false once it sees the flag, which ends
    // the run early.
    std::atomic<bool> bCancel{false};
    // Written after status, so once it reads true the status is final.
    std::atomic<bool> bDone{false};
    // True while a queued TakeProgress is pending, so the worker queues at most one call at a time
    // instead of one per block.
    std::atomic<bool> bRefreshPosted{false};
    // Guards raster: the worker adds blocks while the window paints from it, reads levels from it
    // or copies it.
    std::mutex mutex;
    // Recompute emplaces it before the worker starts; it is optional only so it can be built in
    // place.
    std::optional<SpectrogramRaster> raster;
    SpectrogramStatus status = SpectrogramStatus::Done;
};

SpectrogramWindow::SpectrogramWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The window is not deleted when closed, so it can be shown again with its settings and
    // picture.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Two rows, so that the window can be narrow: the analysis above, the picture's levels and the
    // exports below.
    auto* controls = new QHBoxLayout;
    auto* levels = new QHBoxLayout;
    pShape = new QComboBox;
    // The shapes, hops and paddings of the short-time settings, as the short-time window offers them.
    for (const WindowShape shape : kWindowShapes)
        pShape->addItem(QString::fromStdString(WindowShapeText(shape)), QString::fromLatin1(ShapeName(shape)));
    // Hann is selected by default, the same shape ReadSettingsFromControls falls back to.
    pShape->setCurrentIndex(pShape->findData(QString::fromLatin1(ShapeName(WindowShape::Hann))));
    // No wider than the shapes' short names would make it, so that the window still fits a small
    // screen; the longest text ("Дольфа – Чебышёва") shows whole in the open list.
    {
        // A temporary combo box holding only the short names gives the width cap. The drop-down
        // list is then widened to its longest full text plus 8 pixels.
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
    // The second entry of kStftHopFractions is the default hop.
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
    // The floor can be edited only when the automatic floor is off; the repaint handler keeps this
    // in step with the check box.
    pFloor->setEnabled(false);
    pSpan = new QDoubleSpinBox;
    pSpan->setRange(10.0, 200.0);
    pSpan->setDecimals(0);
    pSpan->setValue(90.0);
    pSpan->setSuffix(tr(" дБ"));
    pLog = new QCheckBox(tr("Логарифмическая частота"));
    pExportButton = new QPushButton(tr("Сохранить PNG..."));
    pMatrixButton = new QPushButton(tr("Сохранить уровни..."));
    pExportProgress = new QProgressBar;
    pExportProgress->setRange(0, kProgressSteps);
    pExportProgress->setMaximumWidth(160);
    pExportProgress->hide();
    pExportCancel = new QPushButton(tr("Прервать"));
    pExportCancel->hide();
    pWork = new BackgroundWork(this);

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
    levels->addWidget(pExportButton);
    levels->addWidget(pMatrixButton);
    levels->addWidget(pExportProgress);
    levels->addWidget(pExportCancel);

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
    // Analysis controls restart the single-shot timer, so a quick series of edits leads to one
    // Recompute 120 ms after the last change.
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
    connect(pExportButton, &QPushButton::clicked, this, &SpectrogramWindow::OnExport);
    connect(pMatrixButton, &QPushButton::clicked, this, &SpectrogramWindow::OnExportMatrix);
    connect(pExportCancel, &QPushButton::clicked, this, &SpectrogramWindow::CancelExport);
    // The export's fraction from 0 to 1 is scaled to the bar's steps.
    connect(pWork, &BackgroundWork::progressed, this,
            [this](double fraction) { pExportProgress->setValue(static_cast<int>(fraction * kProgressSteps)); });
    resize(1000, 520);
}

// StopJob joins the worker before the members are destroyed; the worker's queued calls to this
// window rely on that.
SpectrogramWindow::~SpectrogramWindow() { StopJob(); }

void SpectrogramWindow::showEvent(QShowEvent* event)
{
    // Placement happens only on the first show the program asks for, not on a spontaneous show
    // from the window system.
    if (!event->spontaneous() && !bPlaced) {
        bPlaced = true;
        // In the cascade of the owner's windows: after its window viewers, then in the order the
        // owner made its spectrogram windows.
        int index = 0;
        if (const QWidget* owner = parentWidget()) {
            const auto viewers = owner->findChildren<CWaveSpectrum*>(Qt::FindDirectChildrenOnly);
            const auto spectrograms = owner->findChildren<SpectrogramWindow*>(Qt::FindDirectChildrenOnly);
            // Example: three viewer children, with this window second among the spectrogram
            // children, give index 3 + 1 = 4. A window missing from the list counts as 0.
            index = static_cast<int>(viewers.size()) + std::max(0, static_cast<int>(spectrograms.indexOf(this)));
        }
        placement::PlaceOwnedWindow(*this, index);
    }
    QWidget::showEvent(event);
}

void SpectrogramWindow::ReadSettingsFromControls()
{
    // An unknown shape name falls back to Hann's default window.
    settings.window = DefaultWindowSpec(
        ShapeFromName(pShape->currentData().toString().toStdString()).value_or(WindowShape::Hann));
    // The one rule from milliseconds to samples; a length out of range is refused by the check
    // (with its text in the window), not held at the limit.
    if (nRate > 0)
        settings.L = StftLengthOfMilliseconds(pLengthMs->value(), nRate).value_or(0);
    // The hop text is a fraction of L, so it is parsed against the L just set; a hop that does not
    // parse becomes 0.
    settings.H = ParseStftHop(pHop->currentData().toString().toStdString(), settings.L).value_or(0);
    settings.padFactor = pPad->currentData().toInt();
    bAutoFloor = pAutoFloor->isChecked();
    fFloorDb = pFloor->value();
    fSpanDb = pSpan->value();
    bLog = pLog->isChecked();
}

void SpectrogramWindow::SetSound(const QString& path, const QString& title)
{
    // The running computation is stopped first, since its raster belongs to the old sound. The
    // view, the top frequency and the picture are then reset to cover the whole new file.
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
        // Only the rate and the sample count are read here; the worker opens the file again by its
        // path.
        if (sound.Open(path.toStdString())) {
            nRate = sound.GetSampleRate();
            nSamples = sound.GetSampleCount();
        } else {
            strError = tr("Файл не открывается.");
        }
    }
    setWindowTitle(title.isEmpty() ? tr("Спектрограмма") : tr("Спектрограмма - %1").arg(title));
    ReadSettingsFromControls();
    // Recompute runs at once here, not through the timer.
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
    // The blockers keep each control's change signal from reading the settings and starting the
    // timer while the controls are set one by one.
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

// setChecked fires the changed handler only when the state differs; Recompute is called here
// either way.
void SpectrogramWindow::SetLogFrequency(bool bLogScale) { pLog->setChecked(bLogScale); Recompute(); }

SpectrogramFrame SpectrogramWindow::View() const
{
    SpectrogramFrame frame;
    // Example: at 48000 Hz with no zoom, the view is 0 .. nSamples/48000 s (at least 1 ms) and 0
    // .. 24000 Hz. With the log scale, the bottom is 20 Hz, or half the top when the top is under
    // 40 Hz.
    const double length = nRate > 0 ? std::max(static_cast<double>(nSamples) / nRate, 1e-3) : 1.0;
    frame.t0 = t0.value_or(0.0);
    frame.t1 = t1.value_or(length);
    frame.f1 = fTopHz > 0.0 ? fTopHz : (nRate > 0 ? nRate / 2.0 : 1.0);
    frame.scale = bLog ? FrequencyScale::Logarithmic : FrequencyScale::Linear;
    frame.f0 = bLog ? std::min(20.0, frame.f1 / 2.0) : 0.0;
    const QRect plot = PlotRect();
    // Width and height are at least 1, even before the canvas has a size.
    frame.width = std::max(plot.width(), 1);
    frame.height = std::max(plot.height(), 1);
    return frame;
}

void SpectrogramWindow::SetTimeRange(double from, double to)
{
    // The canvas repaints at once with the old picture stretched to the new range; the timer
    // brings the new picture.
    t0 = from;
    t1 = to;
    canvas->update();
    pRecomputeTimer->start();
}

QRect SpectrogramWindow::PlotRect() const
{
    // Uses the same layout function as paintEvent, so mouse coordinates and drawing agree. The
    // result is an empty rectangle when the layout does not fit.
    const auto layout = LayoutInPicture(canvas->width(), canvas->height());
    return layout ? QRect(layout->plot.x, layout->plot.y, layout->plot.width, layout->plot.height)
                  : QRect(0, 0, 0, 0);
}

void SpectrogramWindow::StopJob()
{
    // The cancel flag is set before the join, so the worker stops at its next block instead of
    // finishing the whole run.
    if (job)
        job->bCancel = true;
    if (worker.joinable())
        worker.join();
    // The job is dropped after the join. A TakeProgress still queued then finds either no job, and
    // only repaints, or the next computation's job.
    job.reset();
}

void SpectrogramWindow::Recompute()
{
    StopJob();
    // Cleared so that the end of this computation emits Completed exactly once.
    bComplete = false;
    // With no usable sound, the canvas only repaints, showing an empty plot or the open error.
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

    // The Job is shared between the window's job and the thread's copy, so cancelling and
    // resetting job never frees a raster the thread is still filling.
    auto next = std::make_shared<Job>();
    // The raster is built for the view at this moment, and only the frames it reports as shown are
    // computed.
    next->raster.emplace(layout, View());
    const SpectrogramRange range = next->raster->FramesShown();
    job = next;
    const std::string path = strPath.toStdString();
    const SpectrogramSettings analysis = settings;
    // hardware_concurrency may return 0; at least one thread is used.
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
                // Returning false ends RunSpectrogram after StopJob has set the flag.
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
        // status is written before bDone. bRefreshPosted is then cleared, so the final post always
        // queues a TakeProgress that sees bDone.
        next->status = outcome.status;
        next->bDone = true;
        next->bRefreshPosted = false;
        post();
    });
}

void SpectrogramWindow::TakeProgress()
{
    // With no job (stopped or never started), the canvas only repaints.
    if (!job) {
        canvas->update();
        return;
    }
    // Cleared before the raster is read, so a block added while this runs queues another call.
    job->bRefreshPosted = false;
    bool bDone = false;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        const SpectrogramRaster& raster = *job->raster;
        const SpectrogramFrame& frame = raster.Frame();
        // The image is created again only when the frame's size changes; otherwise it is painted
        // over in place.
        if (picture.size() != QSize(frame.width, frame.height))
            picture = QImage(frame.width, frame.height, QImage::Format_RGB32);
        const float floorDb = PictureFloor(raster.Maximum());
        if (bAutoFloor) {
            // The blocker keeps the floor box's change from calling the repaint handler, which
            // would call TakeProgress again.
            const QSignalBlocker blocker(pFloor);
            pFloor->setValue(floorDb);
        }
        fPictureFloorDb = floorDb;
        // Rows are bytesPerLine / 4 pixels apart, since Format_RGB32 has 4 bytes per pixel. The
        // background colour passed matches the plot's fill.
        PaintSpectrogram(raster, floorDb, static_cast<float>(fSpanDb),
                         reinterpret_cast<uint32_t*>(picture.bits()), static_cast<int>(picture.bytesPerLine() / 4),
                         0xFF303030u);
        pictureFrame = frame;
        bDone = job->bDone;
    }
    canvas->update();
    // Completed is emitted once per Recompute. A cancelled run leaves no error text.
    if (bDone && !bComplete) {
        bComplete = true;
        if (job->status != SpectrogramStatus::Done && job->status != SpectrogramStatus::Cancelled)
            strError = QString::fromStdString(SpectrogramStatusText(job->status, settings, strPath.toStdString()));
        emit Completed();
    }
}

QString SpectrogramWindow::ReadoutAt(QPoint p) const
{
    // There is no readout before a picture exists, after the job is dropped, or outside the plot.
    if (!pictureFrame || !job)
        return QString();
    const SpectrogramFrame view = View();
    if (p.x() < 0 || p.y() < 0 || p.x() >= view.width || p.y() >= view.height)
        return QString();
    const double t = TimeOfX(view, p.x() + 0.5);
    const double f = FrequencyOfY(view, p.y() + 0.5);
    QString text = tr("%1 с, %2 Гц").arg(Fixed(t, 3), Fixed(f, 1));
    const std::lock_guard<std::mutex> lock(job->mutex);
    const SpectrogramRaster& raster = *job->raster;
    // Only a picture of this very view has the level under the mouse.
    if (raster.Frame() == view) {
        const float level = raster.Level(p.x(), p.y());
        // Levels at or below kSilentLevelDb read as silence; a NaN level adds nothing to the text.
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

float SpectrogramWindow::PictureFloor(float maximumDb) const
{
    // With the automatic floor, the floor follows from the raster's maximum and the span;
    // otherwise it is the spin box's value.
    return bAutoFloor ? AutoLevelFloor(maximumDb, static_cast<float>(fSpanDb)) : static_cast<float>(fFloorDb);
}

QString SpectrogramWindow::PictureSettingsText(const SpectrogramFrame& frame) const
{
    // Uses the floor that the last picture was coloured with.
    return SettingsText(settings, frame, fPictureFloorDb, fSpanDb);
}

bool SpectrogramWindow::IsExporting() const { return pWork->IsRunning(); }

void SpectrogramWindow::CancelExport() { pWork->Cancel(); }

bool SpectrogramWindow::StartExport(const QString& path, std::function<std::string(BackgroundWork::Progress&)> make)
{
    // Shared by the work lambda and the finish lambda. The finish lambda reads it on the window's
    // thread after the work ends.
    struct Outcome {
        bool bMade = false, bCancelled = false;
        int error = 0; // the system's error number of a failed write
    };
    auto outcome = std::make_shared<Outcome>();
    const std::string target = path.toUtf8().toStdString();
    const bool bStarted = pWork->Start(
        [outcome, target, make = std::move(make)](BackgroundWork::Progress& progress) {
            const std::string content = make(progress);
            outcome->bCancelled = progress.Cancelled();
            // Empty content means the maker failed or was cancelled; nothing is written then.
            if (content.empty() || outcome->bCancelled)
                return;
            // Complete or not at all: the bytes go to a temporary moved over the path at the end.
            outcome->bMade = WriteFileWhole(target, content.data(), content.size());
            if (!outcome->bMade)
                outcome->error = LastSynthWriteError();
        },
        [this, outcome, path] {
            pExportProgress->hide();
            pExportCancel->hide();
            pExportButton->setEnabled(true);
            pMatrixButton->setEnabled(true);
            // A cancel ends silently. A failed write adds the system's reason to the message.
            if (!outcome->bMade && !outcome->bCancelled) {
                QString text = QCoreApplication::translate("CWaveSpectrum", "Не удалось сохранить файл -\n") + path;
                if (outcome->error != 0)
                    text += QStringLiteral("\n") + QString::fromStdString(SystemReason(outcome->error));
                UserNotice().ShowMessage(text.toStdString(), NoticeIcon::None);
            }
            // Reports whether the file was written, including after a cancel or a failure.
            emit ExportFinished(outcome->bMade);
        });
    // When Start refuses, the controls stay as they are and false is returned.
    if (bStarted) {
        pExportProgress->setValue(0);
        pExportProgress->show();
        pExportCancel->show();
        pExportButton->setEnabled(false);
        pMatrixButton->setEnabled(false);
    }
    return bStarted;
}

bool SpectrogramWindow::ExportPng(const QString& path, PngSize size)
{
    // Refused without a message while an export runs, with no sound, or with settings the check
    // rejects.
    if (pWork->IsRunning() || strPath.isEmpty() || nRate == 0 || nSamples <= 0 ||
        CheckSpectrogramSettings(settings) != SpectrogramStatus::Done)
        return false;
    SpectrogramFrame frame = View();
    // The command-line size replaces the frame's pixel size but keeps its time and frequency
    // extent.
    if (size == PngSize::CommandLine) {
        frame.width = kDefaultPicturePlotWidth;
        frame.height = kDefaultPicturePlotHeight;
    }
    SpectrogramPngText words;
    words.title = windowTitle().toStdString();
    // The first character of LocalDecimals(".") is the language's decimal separator.
    words.decimalSeparator = LocalDecimals(".").at(0).toLatin1();
    // The picture on the screen when it is whole and of this very frame; otherwise computed anew.
    std::optional<SpectrogramRaster> shown;
    // The screen's raster is copied under its mutex only if its run ended with Done and it was
    // made for exactly this frame. A frame of another size never matches, so it is computed anew.
    if (job && job->bDone && job->status == SpectrogramStatus::Done) {
        const std::lock_guard<std::mutex> lock(job->mutex);
        if (job->raster && job->raster->Frame() == frame)
            shown = *job->raster;
    }
    const std::string sound = strPath.toStdString();
    const SpectrogramSettings analysis = settings;
    // Everything the thread needs is copied here, so the thread never reads the window's members.
    const bool bAuto = bAutoFloor;
    const float floorDb = static_cast<float>(fFloorDb), spanDb = static_cast<float>(fSpanDb);
    const uint32_t rate = nRate;
    const int64_t samples = nSamples;
    return StartExport(path, [=](BackgroundWork::Progress& progress) mutable {
        if (!shown) {
            SpectrogramLayout layout;
            layout.geometry = StftGeometry{analysis.L, analysis.H, StftTransformLength(analysis.L, analysis.padFactor)};
            layout.nRate = rate;
            layout.nSamples = samples;
            layout.nFrames = layout.geometry.FrameCount(samples);
            shown.emplace(layout, frame);
            const SpectrogramRange range = shown->FramesShown();
            int64_t done = 0;
            const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
            const SpectrogramOutcome outcome = RunSpectrogram(
                sound, analysis, threads, {},
                [&](const SpectrogramBlock& block) {
                    shown->Add(block);
                    done += block.nFrames;
                    // Progress is the frames done over the frames shown. Its return value lets a
                    // cancelled export stop the run.
                    return progress(done, range.count);
                },
                range);
            // A run that did not end with Done gives empty content, which StartExport treats as
            // nothing to write.
            if (outcome.status != SpectrogramStatus::Done)
                return std::string();
        }
        // The floor of this picture, which may see a louder or quieter part than the screen's.
        const float floor = bAuto ? AutoLevelFloor(shown->Maximum(), spanDb) : floorDb;
        words.settings = SettingsText(analysis, frame, floor, spanDb).toStdString();
        return SpectrogramPng(*shown, floor, spanDb, words);
    });
}

void SpectrogramWindow::OnExport()
{
    if (pWork->IsRunning())
        return;
    const QRect plot = PlotRect();
    // The chosen text is compared with these entries below; the entry at index 1 is the
    // command-line size.
    const QStringList sizes{
        tr("как на экране (%1 × %2)").arg(plot.width()).arg(plot.height()),
        tr("как у trevask-cli (%1 × %2)").arg(kDefaultPicturePlotWidth).arg(kDefaultPicturePlotHeight)};
    bool bChosen = false;
    const QString size = QInputDialog::getItem(this, tr("Сохранить спектрограмму"), tr("Размер картинки:"), sizes, 0,
                                               false, &bChosen);
    if (!bChosen)
        return;
    const QString path = QFileDialog::getSaveFileName(this, tr("Сохранить спектрограмму"), QString(),
                                                      tr("Изображения PNG (*.png)"));
    if (!path.isEmpty())
        ExportPng(path, size == sizes.at(1) ? PngSize::CommandLine : PngSize::OnScreen);
}

bool SpectrogramWindow::ExportMatrix(const QString& path)
{
    // The format comes from the path; a path with no known format is refused with the failure
    // message.
    const auto format = SpectrogramMatrixFormatOf(path.toStdString());
    if (!format || strPath.isEmpty() || CheckSpectrogramSettings(settings) != SpectrogramStatus::Done ||
        pWork->IsRunning()) {
        // While an export runs, the call returns false without a message.
        if (!pWork->IsRunning())
            UserNotice().ShowMessage(
                (QCoreApplication::translate("CWaveSpectrum", "Не удалось сохранить файл -\n") + path).toStdString(),
                NoticeIcon::None);
        return false;
    }
    // The whole sound at full resolution: seconds for a long file, in the background.
    const std::string sound = strPath.toStdString();
    const SpectrogramSettings analysis = settings;
    // Only the sound's path, the settings and the format are captured, so the thread does not
    // touch the window.
    return StartExport(path, [sound, analysis, format](BackgroundWork::Progress& progress) {
        std::string content;
        const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        WriteSpectrogramMatrix(sound, analysis, threads, *format, content, std::ref(progress));
        return content;
    });
}

void SpectrogramWindow::OnExportMatrix()
{
    const QFileInfo sound(strPath);
    // The proposed name sits next to the sound: dir/song.wav proposes dir/song_spectrogram.npy.
    // With no sound, the name is spectrogram.npy.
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
    // A name that gives no format gets the chosen filter's extension: "levels" with the CSV filter
    // becomes "levels.csv".
    if (!SpectrogramMatrixFormatOf(path.toStdString()))
        path += chosen == csv ? QStringLiteral(".csv") : QStringLiteral(".npy");
    ExportMatrix(path);
}
