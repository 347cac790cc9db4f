// The help window: shows a topic of an HTML help file by its context number. The topic of context
// n is the anchor "ctx-n" of the file. A missing or unreadable help file is reported in the window
// itself.
#pragma once

#include <QDialog>
#include <QMargins>
#include <QRect>
#include <QString>

class QTextBrowser;

class HelpWindow : public QDialog {
    Q_OBJECT

public:
    // owner: the window the help belongs to; the help window goes when the owner goes.
    explicit HelpWindow(QWidget* owner);

    // Loads helpFile (if it is not the file shown already), scrolls to the topic of nContext and
    // shows, raises and activates the window. Returns false when the file cannot be read; the
    // window then says so.
    bool ShowTopic(const QString& helpFile, int nContext);

    QTextBrowser* Browser() const { return pBrowser; }

private:
    QTextBrowser* pBrowser = nullptr;
};

// The anchor of a help context: "ctx-131174" for 131174.
QString HelpAnchor(int nContext);

// The size the help window asks for, in device-independent pixels.
inline constexpr QSize kHelpWindowSize{640, 520};
// Room kept for a window frame whose size is not known yet (before the window is first shown): the
// title bar above, a border around.
inline constexpr QMargins kAssumedWindowFrame{8, 32, 8, 8};

// Where the help window goes (its client rectangle): wanted, cut to what the available area of the
// screen holds with frame around it; to the right of owner when it fits there, else to its left,
// else over it; in every case moved so that the whole frame, the title bar first, is on the screen.
QRect PlaceHelpWindow(QSize wanted, const QRect& available, const QRect& owner, const QMargins& frame);
