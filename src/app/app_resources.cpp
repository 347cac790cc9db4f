#include "app/app_resources.h"

#include <QFileInfo>

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in the static library.
static void InitAppResources() { Q_INIT_RESOURCE(app); }

QIcon AppIcon()
{
    static const bool initialised = (InitAppResources(), true);
    (void)initialised;
    return QIcon(QStringLiteral(":/trevask/icon128.svg"));
}

QString HelpFileFor(const QString& executablePath)
{
    const QFileInfo exe(executablePath);
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".html");
}
