/*
 * Builds the help window, points its browser either at an anchored topic of a local HTML file or
 * at an inline notice, and places the window each time it opens. ShowTopic takes the URL fragment
 * from HelpAnchor and the geometry from PlaceHelpWindow. PlaceHelpWindow works on rectangles
 * alone, so the frame it allows for is kAssumedWindowFrame, not the real one.
 */
#include "app/help_window.h"

#include <algorithm>

#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/app_name.h"

QString HelpAnchor(int nContext) { return QStringLiteral("ctx-") + QString::number(nContext); }

HelpWindow::HelpWindow(QWidget* owner) : QDialog(owner)
{
    // Qt::Window makes the dialog a top-level window with its own title bar while the owner still
    // stays its parent.
    setWindowFlags(Qt::Window);
    setWindowTitle(tr("Справка - ") + AppName());
    pBrowser = new QTextBrowser(this);
    pBrowser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pBrowser);
    resize(kHelpWindowSize);
}

QRect PlaceHelpWindow(QSize wanted, const QRect& available, const QRect& owner, const QMargins& frame)
{
    // Example: a wanted width of 640 on an available width of 600 with 8-pixel borders gives 584.
    // The max with 1 keeps the size positive on tiny areas.
    const int w = std::max(1, std::min(wanted.width(), available.width() - frame.left() - frame.right()));
    const int h = std::max(1, std::min(wanted.height(), available.height() - frame.top() - frame.bottom()));
    // Beside the owner's frame if there is room, else over it.
    int x = owner.right() + 1 + frame.right() + frame.left();
    if (x + w + frame.right() - 1 > available.right()) {
        x = owner.left() - frame.left() - frame.right() - w;
        if (x - frame.left() < available.left())
            x = owner.left() + (owner.width() - w) / 2;
    }
    int y = owner.top();
    // The whole frame on the screen; the top left corner wins where the screen is too small.
    x = std::max(std::min(x, available.right() - frame.right() - w + 1), available.left() + frame.left());
    y = std::max(std::min(y, available.bottom() - frame.bottom() - h + 1), available.top() + frame.top());
    return QRect(x, y, w, h);
}

bool HelpWindow::ShowTopic(const QString& helpFile, int nContext)
{
    const QFileInfo info(helpFile);
    const bool readable = info.isFile() && info.isReadable();
    if (readable) {
        QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
        url.setFragment(HelpAnchor(nContext));
        pBrowser->setSource(url);
    } else {
        pBrowser->setSource(QUrl());
        pBrowser->setHtml(
            tr("<h3>Справка недоступна</h3><p>Не найден файл справки:</p><p><tt>") +
            helpFile.toHtmlEscaped() + QStringLiteral("</tt></p>"));
    }
    if (!isVisible()) {
        // Placed afresh each time it opens: at scale 2 its wanted size can exceed the screen.
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (screen) {
            const QWidget* owner = parentWidget();
            // With no owner, the whole available area stands in for it, so neither side fits and
            // the window is centred over the screen.
            const QRect ownerRect = owner ? owner->geometry() : screen->availableGeometry();
            setGeometry(PlaceHelpWindow(kHelpWindowSize, screen->availableGeometry(), ownerRect,
                                        kAssumedWindowFrame));
        }
    }
    show();
    raise();
    activateWindow();
    return readable;
}
