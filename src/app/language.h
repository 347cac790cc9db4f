// The language of the user interface. The program's texts are written in Russian; an English
// translation is built into the program. The desktop's language decides: English for an English
// desktop, Russian for a Russian one and for every language without a translation (the C locale
// included), so that the program's own texts stay exactly as written unless the user reads English.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

enum class UiLanguage { Russian, English };

// The language for the desktop's list of user-interface languages, most preferred first
// (QLocale::uiLanguages() form: "en-GB", "ru-RU", "C", ...): the first entry decides.
UiLanguage ChooseLanguage(const QStringList& uiLanguages);

// Installs the translators for language into app and makes its locale the default one (numbers in
// the dialog's information lines): for Russian, Qt's own Russian texts (file dialogs, message box
// buttons), so that no English remains; for English, the program's English translation. Returns
// false when a translation could not be loaded (the texts then stay as written).
bool InstallTranslations(QCoreApplication& app, UiLanguage language);

// The language installed last by InstallTranslations (Russian before any).
UiLanguage CurrentLanguage();
