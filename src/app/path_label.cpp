/*
 * Shortens a path to the label's width and keeps it shortened. SetPath stores the full path and
 * its tooltip, and each resize or font change calls Elide, which measures the room inside the
 * margins and asks ElidePath for the text. ElidePath tries the mildest cut first: whole middle
 * folders, then all but the last part. Only after that does ElideMiddle cut characters out of the
 * last part.
 */
#include "app/path_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>

namespace {

const QString kEllipsis = QStringLiteral("…");

// text with characters taken out of its middle and "…" put in their place, as long as fits
// maxWidth; pairs of surrogates stay together.
QString ElideMiddle(const QString& text, int maxWidth, const std::function<int(const QString&)>& widthOf)
{
    // Tries ever shorter texts, one character fewer per step, with the extra character on the head
    // side; e.g. "abcdef" first tries keep 5: head 3 and tail 2 give "abc…ef". When even keep 1 is
    // too wide, the ellipsis alone is returned.
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        qsizetype head = (keep + 1) / 2;
        qsizetype tail = keep - head;
        // A head ending on a high surrogate, or a tail starting on a low one, would split a pair,
        // so that side gives up one more unit.
        if (head > 0 && text.at(head - 1).isHighSurrogate())
            --head;
        if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
            --tail;
        const QString candidate = text.left(head) + kEllipsis + text.right(tail);
        if (widthOf(candidate) <= maxWidth)
            return candidate;
    }
    return kEllipsis;
}

} // namespace

QString ElidePath(const QString& path, int maxWidth, const std::function<int(const QString&)>& widthOf)
{
    if (widthOf(path) <= maxWidth)
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    // parts[0] is empty for an absolute path; the first folder is then parts[1].
    const qsizetype firstFolder = parts.constFirst().isEmpty() ? 1 : 0;
    const QString head = parts.mid(0, firstFolder + 1).join(QLatin1Char('/'));
    const qsizetype n = parts.size();
    // tail counts the trailing parts kept, from all but the head and one folder down to one. E.g.
    // "/home/u/speech/a.wav" splits into 5 parts with firstFolder 1, so tail starts at 2 and gives
    // "/home/…/speech/a.wav".
    for (qsizetype tail = n - firstFolder - 2; tail >= 1; --tail) {
        const QString candidate =
            head + QLatin1Char('/') + kEllipsis + QLatin1Char('/') + parts.mid(n - tail).join(QLatin1Char('/'));
        if (widthOf(candidate) <= maxWidth)
            return candidate;
    }
    // A path without a slash has one part and goes straight to character elision.
    if (n > 1) {
        const QString candidate = kEllipsis + QLatin1Char('/') + parts.constLast();
        if (widthOf(candidate) <= maxWidth)
            return candidate;
    }
    return ElideMiddle(n > 1 ? parts.constLast() : path, maxWidth, widthOf);
}

PathLabel::PathLabel(QWidget* parent) : QLabel(parent) {}

void PathLabel::SetPath(const QString& path)
{
    strPath = path;
    setToolTip(path);
    Elide();
}

void PathLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void PathLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

void PathLabel::Elide()
{
    const QFontMetrics metrics(font());
    const int room = contentsRect().width() - 2 * margin();
    setText(ElidePath(strPath, room,
                      [&metrics](const QString& s) { return metrics.horizontalAdvance(s); }));
}
