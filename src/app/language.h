// Qt's side of the program's language: the translators of the dialog's own texts and of Qt's
// dialogs and buttons. Which language it is follows the program's one rule (core/messages.h); the
// texts the dialog shares with trevask-cli come from the program's catalogue, not from Qt.
#pragma once

#include "core/messages.h"

class QCoreApplication;

// Installs the translators for language into app, makes its locale the default one (numbers in
// the dialog's information lines) and makes it the program's language (SetProgramLanguage): for
// Russian, Qt's own Russian texts (file dialogs, message box buttons), so that no English remains;
// for English, the program's English translation. Returns false when a translation could not be
// loaded (the texts then stay as written).
bool InstallTranslations(QCoreApplication& app, Language language);
