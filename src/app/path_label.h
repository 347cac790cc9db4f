// A path line of the dialog: shows a full path, elided in the middle by whole folders when it is
// too long for the line ("/home/…/speech/a.wav"), with the full path as its tooltip. The path
// itself (Path()) is what the dialog's data exchange reads back, never the shortened text.
#pragma once

#include <functional>

#include <QLabel>
#include <QString>

// path shortened to fit maxWidth as measured by widthOf: unchanged when it fits; otherwise the
// first folder, "…" for the folders in the middle and as many of the last parts as fit
// ("/home/…/speech/a.wav", then "/home/…/a.wav"), then "…/a.wav"; when not even that fits, the
// last part itself loses characters in its middle (never half a character).
QString ElidePath(const QString& path, int maxWidth, const std::function<int(const QString&)>& widthOf);

class PathLabel : public QLabel {
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void SetPath(const QString& path);
    const QString& Path() const { return strPath; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Elide();

    QString strPath;
};
