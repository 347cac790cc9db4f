// The program's own resources: the application icon (scalable artwork) and where the help file lives.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include "core/messages.h"

// The program's compiled translation into language ("en"), built into its resources.
QString ProgramTranslationFile(const QString& language);

// Icon 128, loaded from the program's resources (an SVG drawing, sharp at any size).
QIcon AppIcon();

// The help file of an executable: its full path with the extension replaced by ".html"
// (".../trevask" gives ".../trevask.html").
QString HelpFileFor(const QString& executablePath);

// The help file the program shows: the one beside the executable when it exists, otherwise the
// first of the same name that exists in dataDirs (folders relative to the executable's folder, or
// absolute). When none exists, the path beside the executable, so the help window can say which
// file is missing.
QString LocateHelpFile(const QString& executablePath, const QStringList& dataDirs);

// The help file of an executable in a language: HelpFileFor's for Russian, the language the program
// is written in; for English the same name with "_en" before the extension (".../trevask_en.html").
QString HelpFileFor(const QString& executablePath, Language language);

// LocateHelpFile for the help page in language: where that page is found, beside the executable
// first. An English page that is found nowhere gives way to the Russian one where that exists;
// when neither exists, the language's path beside the executable.
QString LocateHelpFile(const QString& executablePath, const QStringList& dataDirs, Language language);

// The installed data folders the program looks in for its help (empty in a build that installs
// nothing): relative to the executable's folder first, then the absolute install path.
QStringList InstalledDataDirs();
