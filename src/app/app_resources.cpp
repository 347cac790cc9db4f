#include "app/app_resources.h"

#include <QDir>
#include <QFileInfo>

// Q_INIT_RESOURCE must be used outside any namespace; the resources live in the static library.
static void InitAppResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(i18n);
}

QIcon AppIcon()
{
    static const bool initialised = (InitAppResources(), true);
    (void)initialised;
    return QIcon(QStringLiteral(":/trevask/icon128.svg"));
}

QString ProgramTranslationFile(const QString& language)
{
    AppIcon(); // makes sure the resources are registered
    return QStringLiteral(":/i18n/trevask_") + language + QStringLiteral(".qm");
}

QString HelpFileFor(const QString& executablePath)
{
    const QFileInfo exe(executablePath);
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".html");
}

QString LocateHelpFile(const QString& executablePath, const QStringList& dataDirs)
{
    const QString beside = HelpFileFor(executablePath);
    if (QFileInfo::exists(beside))
        return beside;
    const QFileInfo exe(executablePath);
    const QString name = QFileInfo(beside).fileName();
    for (const QString& dir : dataDirs) {
        const QString folder = QDir::isAbsolutePath(dir) ? dir : exe.absolutePath() + QLatin1Char('/') + dir;
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return beside;
}

QStringList InstalledDataDirs()
{
    QStringList dirs;
#ifdef TREVASK_DATA_DIR_FROM_BIN
    dirs << QStringLiteral(TREVASK_DATA_DIR_FROM_BIN);
#endif
#ifdef TREVASK_DATA_DIR
    dirs << QStringLiteral(TREVASK_DATA_DIR);
#endif
    return dirs;
}
