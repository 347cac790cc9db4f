// The application object: owns the program's one FFT engine and the prompts, and runs the main
// dialog modally; the program ends when that dialog closes.
#pragma once

#include <QApplication>
#include <QString>

#include "app/app_name.h"
#include "app/qt_prompts.h"
#include "engine/xfft.h"

// The application id: the name of the menu entry (org.trevask.Trevask.desktop). Docks and task bars
// link a running window to its menu entry and icon by it (Wayland's app id); on X11 the entry's
// StartupWMClass names the window class, which Qt takes from the executable's name.
inline const QString kDesktopId = QStringLiteral("org.trevask.Trevask");
void SetDesktopIdentity(QGuiApplication& app);

class CTrevaskApp : public QApplication {
public:
    // Builds the FFT engine (its cosine table) after the Qt application base and before any window;
    // installs the Qt prompts as the sound layer's way to reach the user.
    CTrevaskApp(int& argc, char** argv);
    ~CTrevaskApp() override;

    // Runs the main dialog modally and returns the process exit code (0 however it closed).
    int InitInstance();

    // The program's one engine; its nSize is the one N of the whole program.
    CXFFT FFT;

private:
    QtPrompts prompts;
};
