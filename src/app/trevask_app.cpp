#include "app/trevask_app.h"

#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>

#include "app/trevask_dlg.h"

QString AppName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

CTrevaskApp::CTrevaskApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(AppName());
    // The viewers' places and modes are kept between runs under this name.
    setOrganizationName(QStringLiteral("Trevask"));
    // The classic style draws a pressed push-like button sunken and a group box title on its
    // frame line, as the dialog is designed; a style chosen with Qt's -style option or
    // QT_STYLE_OVERRIDE is kept.
    bool styleChosen = qEnvironmentVariableIsSet("QT_STYLE_OVERRIDE");
    for (const QString& arg : arguments())
        styleChosen = styleChosen || arg.startsWith(QStringLiteral("-style")) ||
                      arg.startsWith(QStringLiteral("--style"));
    if (!styleChosen) {
        if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows")))
            setStyle(classic);
    }
    SetUserNotice(&prompts);
}

CTrevaskApp::~CTrevaskApp() { SetUserNotice(nullptr); }

int CTrevaskApp::InitInstance()
{
    CTrevaskDlg dlg(&FFT, prompts);
    dlg.exec(); // the result does not matter: the program ends either way
    return 0;
}
