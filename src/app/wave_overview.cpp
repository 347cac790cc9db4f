/*
 * Formats a file's information line and draws the waveform overview widget. SetFile starts a
 * thread that fills a shared OverviewPeaks object from the file, while a timer repaints every
 * kPollMs and, once the thread raises its finished flag, joins it and stops. The thread holds its
 * own shared_ptr copies of the peaks and both flags, and StopWorker raises the stop flag and joins
 * before SetFile, Clear or the destructor replace or drop them. paintEvent draws only the
 * stretches already done, with the window highlight beneath them and its edges and time ticks
 * above. A press or drag turns the mouse's x into a frame sent by positionRequested.
 */
#include "app/wave_overview.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kPollMs = 50;         // the overview repaints this often while it fills in
constexpr int kMinTickPixels = 40;  // time ticks at least this far apart
constexpr int kTickHeight = 3;

} // namespace

QString WindowInfoText(const WindowInfo& info)
{
    const QLocale locale;
    // A rate of 0 counts as 1, so the divisions below never divide by zero; seconds then equal
    // frames.
    const double rate = info.nRate > 0 ? static_cast<double>(info.nRate) : 1.0;
    const QString position = locale.toString(static_cast<qlonglong>(info.nPos));
    const QString seconds = locale.toString(static_cast<double>(info.nPos) / rate, 'f', 3);
    // Window length in milliseconds, e.g. 2048 frames at 44100 Hz: 2048 * 1000 / 44100 = 46.4 ms.
    const QString window = locale.toString(static_cast<double>(info.nLength) * 1000.0 / rate, 'f', 1);
    const QString duration = locale.toString(static_cast<double>(info.nFrames) / rate, 'f', 3);
    QString text =
        info.nBits > 0
            ? QCoreApplication::translate("CTrevaskDlg", "Позиция: %1 (%2 с)\nОкно: %3 мс\n%4 Гц, %5 кан., %6 бит, %7 с")
                  .arg(position, seconds, window, QString::number(info.nRate), QString::number(info.nChannels),
                       QString::number(info.nBits), duration)
            // A lossy encoding stores no samples of some number of bits.
            : QCoreApplication::translate("CTrevaskDlg", "Позиция: %1 (%2 с)\nОкно: %3 мс\n%4 Гц, %5 кан., %6 с")
                  .arg(position, seconds, window, QString::number(info.nRate), QString::number(info.nChannels),
                       duration);
    if (!info.format.isEmpty()) {
        // The format leads the file's line.
        const qsizetype fileLine = text.lastIndexOf(QLatin1Char('\n')) + 1;
        text.insert(fileLine, info.format + QStringLiteral(", "));
    }
    return text;
}

WaveOverview::WaveOverview(QWidget* parent) : QWidget(parent), pollTimer(new QTimer(this))
{
    pollTimer->setInterval(kPollMs);
    connect(pollTimer, &QTimer::timeout, this, [this] { Poll(); });
    // paintEvent fills the whole rectangle, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
}

WaveOverview::~WaveOverview() { StopWorker(); }

void WaveOverview::StopWorker()
{
    // No worker: none was started, or Poll has already joined and dropped it.
    if (!worker)
        return;
    *stop = true;
    worker->join();
    worker.reset();
    pollTimer->stop();
}

void WaveOverview::SetFile(const QString& path, int64_t nFrames, uint32_t nRate_)
{
    StopWorker();
    // A new peaks object sized for nFrames; the old thread is already joined, so nothing writes
    // the old object any more.
    peaks = std::make_shared<OverviewPeaks>(nFrames);
    nRate = nRate_;
    // Fresh flags for each file: the previous stop flag may already be true and would end the new
    // computation at once.
    stop = std::make_shared<std::atomic<bool>>(false);
    finished = std::make_shared<std::atomic<bool>>(false);
    worker = std::make_unique<std::thread>(
        [file = path.toStdString(), target = peaks, halt = stop, done = finished] {
            ComputeOverview(file, *target, halt.get());
            // The release store pairs with Poll's acquire load.
            done->store(true, std::memory_order_release);
        });
    pollTimer->start();
    update();
}

void WaveOverview::Clear()
{
    StopWorker();
    peaks.reset();
    update();
}

void WaveOverview::SetWindow(int64_t pos, int64_t n)
{
    // Unchanged window: no repaint, since the slider may report the same position repeatedly.
    if (pos == nWindowPos && n == nWindowLength)
        return;
    nWindowPos = pos;
    nWindowLength = n;
    update();
}

void WaveOverview::Poll()
{
    update();
    // The join here waits only for a thread that has already finished its work; the timer stops,
    // so repaints end with it.
    if (finished && finished->load(std::memory_order_acquire) && worker) {
        worker->join();
        worker.reset();
        pollTimer->stop();
    }
}

void WaveOverview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                        QPalette::Base));
    const QColor ink = palette().color(QPalette::Text);
    // Without peaks, with zero frames or at 2 pixels or less, only the background and the frame
    // are drawn.
    if (peaks && peaks->Frames() > 0 && r.width() > 2 && r.height() > 2) {
        const int width = r.width();
        const int top = 1;
        // One pixel is kept at the top and bottom for the frame and kTickHeight for the ticks.
        const int height = r.height() - 2 - kTickHeight;
        const double mid = top + height / 2.0;
        // Maps the 65536 steps of a 16-bit sample onto height: with height 60, mid is 31 and 32767
        // lands at 31 - 29.999, floored to row 1, the top.
        const double scale = height / 65536.0;

        // The analysis window first, so the waveform stays readable on top of it.
        const ColumnSpan span =
            OverviewMarkerColumns(OverviewWindowColumns(nWindowPos, nWindowLength, peaks->Frames(), width), width);
        QColor highlight = palette().color(QPalette::Highlight);
        highlight.setAlpha(90);
        painter.fillRect(QRect(span.first, 0, span.last - span.first, r.height()), highlight);

        // Peaks of the stretches done, column by column.
        const int S = peaks->Stretches();
        const int done = peaks->Done();
        painter.setPen(ink);
        for (int x = 0; x < width; ++x) {
            // Column x covers stretches [s0, s1). With 1000 stretches over 400 columns, column 0
            // takes stretches 0 and 1; with 100 stretches over 400 columns, s1 would be 0, so the
            // max makes four columns share one stretch.
            const int s0 = static_cast<int>(int64_t{x} * S / width);
            const int s1 = std::max(s0 + 1, static_cast<int>(int64_t{x + 1} * S / width));
            // Stretches are drawn left to right, so the first column whose stretches are not yet
            // done ends the drawing and the waveform grows from the left.
            if (s1 > done)
                break;
            // Start at the opposite extremes so the first stretch replaces both.
            int lo = 32767;
            int hi = -32768;
            for (int s = s0; s < s1; ++s) {
                lo = std::min<int>(lo, peaks->Min(s));
                hi = std::max<int>(hi, peaks->Max(s));
            }
            const int y0 = static_cast<int>(std::floor(mid - hi * scale));
            const int y1 = static_cast<int>(std::ceil(mid - lo * scale));
            // The max keeps the line from running upward when y1 lies above y0.
            painter.drawLine(x, y0, x, std::max(y0, y1));
        }

        // Window edges on top.
        QColor edge = palette().color(QPalette::Highlight);
        painter.setPen(edge);
        painter.drawLine(span.first, 0, span.first, r.height() - 1);
        // The right edge is drawn at span.last - 1, the last column inside the span.
        painter.drawLine(span.last - 1, 0, span.last - 1, r.height() - 1);

        // Time ticks along the lower edge.
        if (nRate > 0) {
            const double seconds = static_cast<double>(peaks->Frames()) / nRate;
            const double step = OverviewTickSeconds(seconds, width, kMinTickPixels);
            // A step of 0 draws no ticks.
            if (step > 0.0) {
                painter.setPen(palette().color(QPalette::Mid));
                // Ticks start at k = 1 and stop before the end: none at the first or last frame.
                for (int k = 1; k * step < seconds; ++k) {
                    // E.g. a 1 s step at 44100 Hz puts the second tick at frame 88200.
                    const int64_t frame = std::llround(k * step * nRate);
                    const int x = OverviewColumnOf(frame, peaks->Frames(), width);
                    painter.drawLine(x, r.height() - 1 - kTickHeight, x, r.height() - 1);
                }
            }
        }
    }
    // The frame is drawn last, over everything, with or without a file.
    painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void WaveOverview::RequestAt(double x)
{
    if (!peaks || !isEnabled())
        return;
    // The mouse stands at x within pixel column floor(x); its frame is rounded from x itself.
    emit positionRequested(
        OverviewFrameAt(std::llround(x * 16.0), 16, peaks->Frames(), std::max(width(), 1)));
}

void WaveOverview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        RequestAt(event->position().x());
}

void WaveOverview::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        RequestAt(std::clamp(event->position().x(), 0.0, static_cast<double>(width())));
}
