#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/app_resources.h"

namespace {

UiLanguage gLanguage = UiLanguage::Russian;

} // namespace

UiLanguage ChooseLanguage(const QStringList& uiLanguages)
{
    if (uiLanguages.isEmpty())
        return UiLanguage::Russian;
    const QLocale first(uiLanguages.constFirst());
    return first.language() == QLocale::English ? UiLanguage::English : UiLanguage::Russian;
}

bool InstallTranslations(QCoreApplication& app, UiLanguage language)
{
    gLanguage = language;
    auto* translator = new QTranslator(&app);
    bool loaded = false;
    if (language == UiLanguage::English) {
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

UiLanguage CurrentLanguage() { return gLanguage; }
