// CAboutDlg: the About box: the application icon, the version line, a contact line and OK.
#pragma once

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // owner: the window the box opens centred over and is modal to (may be null).
    explicit CAboutDlg(QWidget* owner = nullptr);
};
