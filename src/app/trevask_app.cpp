#include "app/trevask_app.h"

#include <QLocale>
#include <QScreen>

#include <string>
#include <vector>

#include "app/language.h"
#include "app/trevask_dlg.h"

void SetDesktopIdentity(QGuiApplication& app) { app.setDesktopFileName(kDesktopId); }

CTrevaskApp::CTrevaskApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(AppName());
    setOrganizationName(QStringLiteral("trevask")); // settings: ~/.config/trevask/<name>.conf
    SetDesktopIdentity(*this);
    // The desktop's own style (Qt's choice, Fusion where the desktop names none); -style and
    // QT_STYLE_OVERRIDE still choose another, "windows" included.
    // The desktop's most preferred user-interface language the program has texts in decides.
    std::vector<std::string> uiLanguages;
    for (const QString& name : QLocale::system().uiLanguages())
        uiLanguages.push_back(name.toStdString());
    InstallTranslations(*this, LanguageOfPreferences(uiLanguages));
    SetUserNotice(&prompts);
}

CTrevaskApp::~CTrevaskApp() { SetUserNotice(nullptr); }

int CTrevaskApp::InitInstance()
{
    CTrevaskDlg dlg(&FFT, prompts);
    // A screen too small for the whole dialog gets a scrolled one (room left for the window's
    // frame and title bar).
    if (const QScreen* screen = dlg.screen())
        dlg.FitToRoom(screen->availableGeometry().size() - QSize(16, 48));
    dlg.exec(); // the result does not matter: the program ends either way
    return 0;
}
