/*
 * Sets the program's language first, then the default QLocale and one translator. English loads
 * the program's own file, and Russian loads Qt's qtbase translations from Qt's translation
 * directory. The translator is parented to app, and one that fails to load is deleted rather than
 * installed.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/app_resources.h"

bool InstallTranslations(QCoreApplication& app, Language language)
{
    SetProgramLanguage(language);
    auto* translator = new QTranslator(&app);
    bool loaded = false;
    if (language == Language::English) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        loaded = translator->load(ProgramTranslationFile(QStringLiteral("en")));
    } else {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        loaded = translator->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"),
                                  QStringLiteral("_"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
    if (loaded)
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
    return loaded;
}
