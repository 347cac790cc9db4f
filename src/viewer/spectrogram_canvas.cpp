// The time-frequency window's canvas: the picture with the axes and colour bar of the shared layout,
// the mark of the analysis window and the linked viewers' cursor over it, and the mouse (readout,
// click, drag, wheel).
#include <algorithm>
#include <cmath>
#include <limits>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "viewer/spectrogram_window.h"
#include "viewer/viewer_readout.h"

namespace {

// A tick's number with the language's decimal separator.
QString TickText(const PictureTick& tick) { return LocalDecimals(tick.number); }

} // namespace

SpectrogramCanvas::SpectrogramCanvas(SpectrogramWindow* owner_) : QWidget(owner_), owner(owner_)
{
    // Mouse tracking makes move events arrive without a pressed button, which the readout and the
    // linked cursor need.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Restarts the owner's single-shot recompute timer, so a resize that goes on for a while computes
// one new picture after the size stops changing, not one per step.
void SpectrogramCanvas::resizeEvent(QResizeEvent*) { owner->pRecomputeTimer->start(); }

void SpectrogramCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const auto layout = LayoutInPicture(width(), height());
    // A layout that does not fit, or a plot under two pixels in either direction, leaves only the
    // window background.
    if (!layout || layout->plot.width < 2 || layout->plot.height < 2)
        return;
    // The layout, the mapping and the ticks are trevask-cli's picture's; the window adds the mark of
    // the analysis window, the linked viewers' cursor and the stretched picture while one computes.
    const QRect plot(layout->plot.x, layout->plot.y, layout->plot.width, layout->plot.height);
    p.fillRect(plot, QColor(0x30, 0x30, 0x30));
    const SpectrogramFrame view = owner->View();
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(palette().windowText().color());

    // The cached picture where its view lies in the current one (stretched while a new one computes).
    if (owner->pictureFrame && !owner->picture.isNull()) {
        const SpectrogramFrame& pf = *owner->pictureFrame;
        // The cached picture's time span, mapped into the current view, gives its horizontal
        // extent. Example: a picture of 0..10 s in a view of 0..5 s is drawn twice the plot's
        // width and clipped to the plot.
        const double x0 = XOfTime(view, pf.t0), x1 = XOfTime(view, pf.t1);
        double y0 = 0.0, y1 = plot.height();
        // The frequency span is mapped only when the scale is the same; after a switch between
        // linear and log, the old picture fills the plot's height until the new one arrives.
        if (pf.scale == view.scale) {
            y0 = YOfFrequency(view, pf.f1);
            y1 = YOfFrequency(view, pf.f0);
        }
        p.save();
        p.setClipRect(plot);
        p.drawImage(QRectF(plot.left() + x0, plot.top() + y0, x1 - x0, y1 - y0), owner->picture);
        p.restore();
    }

    // The analysis window of the file.
    if (owner->nMarkN > 0 && owner->nRate > 0) {
        // The mark covers samples nMarkPos .. nMarkPos + nMarkN, turned into seconds by the rate.
        // Its fill is at least one pixel wide, so a very short window still shows.
        const double xa = plot.left() + XOfTime(view, static_cast<double>(owner->nMarkPos) / owner->nRate);
        const double xb = plot.left() + XOfTime(view, static_cast<double>(owner->nMarkPos + owner->nMarkN) / owner->nRate);
        p.save();
        p.setClipRect(plot);
        p.fillRect(QRectF(xa, plot.top(), std::max(xb - xa, 1.0), plot.height()), QColor(255, 255, 255, 50));
        p.setPen(QPen(Qt::white, 1));
        p.drawLine(QPointF(xa, plot.top()), QPointF(xa, plot.bottom()));
        p.drawLine(QPointF(xb, plot.top()), QPointF(xb, plot.bottom()));
        p.restore();
    }
    // The linked viewers' cursor.
    const double cursorY = YOfFrequency(view, owner->fCursorHz);
    // A NaN cursor, as leaveEvent sets, fails both the finiteness test and the range test, so no
    // line is drawn. A frequency outside the view is skipped the same way.
    if (std::isfinite(cursorY) && owner->fCursorHz >= view.f0 && owner->fCursorHz <= view.f1) {
        const double y = plot.top() + cursorY;
        p.save();
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.restore();
    }
    p.drawRect(plot.adjusted(-1, -1, 0, 0));

    const int tick = SpectrogramPictureLayout::kTickLength;
    // Time axis.
    for (const PictureTick& t : TimeTicks(view)) {
        const int x = plot.left() + static_cast<int>(std::lround(t.position));
        p.drawLine(x, plot.bottom() + 1, x, plot.bottom() + tick);
        const QString label = TickText(t);
        const int w = fm.horizontalAdvance(label);
        // Each time label is centred on its tick but clamped to stay inside the widget, so the
        // first and last labels may sit off-centre.
        p.drawText(std::clamp(x - w / 2, 0, width() - w), layout->TimeLabelsTop() + fm.ascent(), label);
    }
    const QString timeTitle = SpectrogramWindow::tr("Время, с");
    p.drawText(plot.center().x() - fm.horizontalAdvance(timeTitle) / 2, layout->TimeTitleBottom() - fm.descent(),
               timeTitle);

    // Frequency axis.
    for (const PictureTick& f : FrequencyTicks(view)) {
        const int y = plot.top() + static_cast<int>(std::lround(f.position));
        p.drawLine(plot.left() - tick, y, plot.left() - 1, y);
        const QString label = TickText(f);
        // Frequency labels are right-aligned at the label column. Their baseline is clamped, so
        // the top label is never cut off at the widget's top edge.
        p.drawText(layout->FrequencyLabelsRight() - fm.horizontalAdvance(label),
                   std::clamp(y + fm.ascent() / 2, fm.ascent(), height()), label);
    }
    // Draws a title turned a quarter turn anticlockwise, centred on the plot's vertical middle at
    // column x.
    auto upwards = [&](int x, const QString& text) {
        p.save();
        p.translate(x, plot.center().y());
        p.rotate(-90);
        p.drawText(-fm.horizontalAdvance(text) / 2, fm.ascent() / 2, text);
        p.restore();
    };
    upwards(layout->FrequencyTitleX(), SpectrogramWindow::tr("Частота, Гц"));

    // Colour bar and its dB scale.
    const QRect bar(layout->bar.x, layout->bar.y, layout->bar.width, layout->bar.height);
    for (int y = 0; y < bar.height(); ++y) {
        // Row y samples the colour scale at 1 - (y + 0.5) / height, so high levels are at the top.
        // For a 200-row bar, row 0 takes 0.9975 and row 199 takes 0.0025.
        const Rgb c = ViridisColour(1.0 - (y + 0.5) / bar.height());
        p.setPen(QColor(c.r, c.g, c.b));
        p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    p.setPen(palette().windowText().color());
    p.drawRect(bar.adjusted(-1, -1, 0, 0));
    // The dB ticks use the floor that the last picture was coloured with, not the spin box's
    // value, so the bar matches the picture shown.
    for (const PictureTick& level : LevelTicks(owner->fPictureFloorDb, static_cast<float>(owner->fSpanDb), bar.height())) {
        const int y = bar.top() + static_cast<int>(std::lround(level.position));
        p.drawLine(bar.right() + 1, y, bar.right() + tick, y);
        p.drawText(layout->LevelLabelsLeft(), std::clamp(y + fm.ascent() / 2, fm.ascent(), height()), TickText(level));
    }
    upwards(layout->LevelTitleX(), SpectrogramWindow::tr("дБ"));

    if (!owner->strError.isEmpty()) {
        p.setPen(Qt::white);
        // The error text is drawn in white over the plot, word-wrapped inside an 8-pixel margin.
        p.drawText(plot.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, owner->strError);
    }
}

void SpectrogramCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QRect plot = owner->PlotRect();
    const QPoint at = event->position().toPoint();
    if (pressedAt && pressedRange && (event->buttons() & Qt::LeftButton)) {
        const int dx = at.x() - pressedAt->x();
        // A drag starts only after the mouse has moved more than 3 pixels horizontally from the
        // press. A slightly unsteady click therefore still counts as a click in mouseReleaseEvent.
        if (std::abs(dx) > 3)
            bDragged = true;
        if (bDragged) {
            const double length = pressedRange->second - pressedRange->first;
            const double total = owner->nRate > 0 ? static_cast<double>(owner->nSamples) / owner->nRate : length;
            // The view follows the mouse, at length / plot width seconds per pixel. Example: a 2 s
            // range on a 400-pixel plot, dragged 100 pixels right, starts 0.5 s earlier. The start
            // is then clamped so the range stays within the sound.
            double from = pressedRange->first - dx * length / std::max(plot.width(), 1);
            from = std::clamp(from, 0.0, std::max(total - length, 0.0));
            owner->SetTimeRange(from, from + length);
        }
    }
    // The readout takes coordinates relative to the plot; ReadoutAt gives an empty text outside
    // it.
    owner->pReadout->setText(owner->ReadoutAt(at - plot.topLeft()));
    if (plot.contains(at)) {
        // The frequency at the pixel's centre (+0.5) becomes the cursor, which is drawn here and
        // sent out through cursorMoved.
        const double f = FrequencyOfY(owner->View(), at.y() - plot.top() + 0.5);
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
    // The range at the press is kept, so each move during a drag shifts from this original range
    // instead of adding up small shifts.
    pressedRange = std::make_pair(view.t0, view.t1);
    bDragged = false;
}

void SpectrogramCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedAt)
        return;
    const QRect plot = owner->PlotRect();
    // A release without a drag inside the plot chooses a position: the sample under the click
    // minus half the mark length, never below 0. Example: 1.0 s at 48000 Hz with nMarkN 4096 gives
    // 48000 - 2048 = 45952.
    if (!bDragged && plot.contains(*pressedAt) && owner->nRate > 0) {
        // The analysis window centred where the click was.
        const SpectrogramFrame view = owner->View();
        const double t = TimeOfX(view, pressedAt->x() - plot.left() + 0.5);
        const int64_t centre = static_cast<int64_t>(std::llround(t * owner->nRate));
        emit owner->PositionChosen(std::max<int64_t>(0, centre - owner->nMarkN / 2));
    }
    pressedAt.reset();
    pressedRange.reset();
}

void SpectrogramCanvas::wheelEvent(QWheelEvent* event)
{
    const QRect plot = owner->PlotRect();
    // angleDelta counts 120 per notch, so one notch up gives factor 1.25^-1 = 0.8 (zoom in) and
    // one notch down gives 1.25 (zoom out).
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0.0 || owner->nRate == 0)
        return;
    const double factor = std::pow(1.25, -steps);
    const SpectrogramFrame view = owner->View();
    if (event->modifiers() & Qt::ControlModifier) {
        // The top frequency, between 1/64 of the range and half the rate.
        const double nyquist = owner->nRate / 2.0;
        // Ctrl+wheel scales only the top frequency, kept between 1/64 of the Nyquist frequency and
        // Nyquist; at 48000 Hz that is 375 .. 24000 Hz. The picture is recomputed after the timer
        // runs out.
        owner->fTopHz = std::clamp(view.f1 * factor, nyquist / 64.0, nyquist);
        owner->canvas->update();
        owner->pRecomputeTimer->start();
    } else {
        const double total = static_cast<double>(owner->nSamples) / owner->nRate;
        const double at = TimeOfX(view, event->position().x() - plot.left());
        // The length stays between 0.05 s (or the whole sound, if shorter) and the whole sound.
        // The start keeps the time under the mouse at the same pixel. Example: view 0..10 s, mouse
        // at 5 s, one notch up: length 8, start 5 - 5 * 0.8 = 1, range 1..9 s.
        const double length = std::clamp((view.t1 - view.t0) * factor, std::min(total, 0.05), total);
        double from = std::clamp(at - (at - view.t0) * length / (view.t1 - view.t0), 0.0, std::max(total - length, 0.0));
        owner->SetTimeRange(from, from + length);
    }
    event->accept();
}

void SpectrogramCanvas::leaveEvent(QEvent*)
{
    // Leaving clears the readout and sets a NaN cursor, which paintEvent draws as no line; the NaN
    // is also sent through cursorMoved.
    owner->pReadout->setText(QStringLiteral(" "));
    owner->SetCursorFrequency(std::numeric_limits<double>::quiet_NaN());
    emit owner->cursorMoved(std::numeric_limits<double>::quiet_NaN());
}
