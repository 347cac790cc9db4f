/*
 * Registers the built-in resource collections once, on first use, and derives the help pages'
 * paths from the executable's path. The help lookup tries the executable's folder first, then each
 * data folder in order. For a language other than Russian, it falls back to the Russian page. When
 * no page is found, it still returns the wanted path, even though that file does not exist.
 */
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
    // A function-local static runs InitAppResources exactly once, on the first call, even from
    // several threads; ProgramTranslationFile calls AppIcon for this alone.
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
    // completeBaseName drops only the last suffix: "/opt/t/trevask.bin" gives
    // "/opt/t/trevask.html".
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".html");
}

QString HelpFileFor(const QString& executablePath, Language language)
{
    if (language == Language::Russian)
        return HelpFileFor(executablePath);
    const QFileInfo exe(executablePath);
    return exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral("_en.html");
}

namespace {

// The file named like beside that exists, beside the executable or in one of dataDirs; empty
// when none does.
QString FindExisting(const QString& beside, const QString& executablePath, const QStringList& dataDirs)
{
    if (QFileInfo::exists(beside))
        return beside;
    const QFileInfo exe(executablePath);
    const QString name = QFileInfo(beside).fileName();
    for (const QString& dir : dataDirs) {
        // A relative data folder is taken from the executable's folder, not the current directory;
        // cleanPath folds any "..".
        const QString folder = QDir::isAbsolutePath(dir) ? dir : exe.absolutePath() + QLatin1Char('/') + dir;
        const QString candidate = QDir::cleanPath(folder + QLatin1Char('/') + name);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

QString LocateHelpFile(const QString& executablePath, const QStringList& dataDirs)
{
    return LocateHelpFile(executablePath, dataDirs, Language::Russian);
}

QString LocateHelpFile(const QString& executablePath, const QStringList& dataDirs, Language language)
{
    const QString wanted = HelpFileFor(executablePath, language);
    QString found = FindExisting(wanted, executablePath, dataDirs);
    // Example: when trevask_en.html exists nowhere but trevask.html lies in a data folder, the
    // Russian page found there is returned.
    if (found.isEmpty() && language != Language::Russian)
        found = FindExisting(HelpFileFor(executablePath), executablePath, dataDirs);
    return found.isEmpty() ? wanted : found;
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
