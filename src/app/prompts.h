// The program's dialogs with the user, behind one small interface: choosing a file to open or a
// path to save to, modal texts with an icon, and the wait cursor. The program fills it with Qt's
// file dialogs, message boxes and override cursor (QtPrompts); tests fill it with a script of
// answers and a record of every text shown.
#pragma once

#include <QString>

#include "sound/user_notice.h"

class QWidget;

// File-dialog filters in Qt's form: WAV files first, then all files.
inline const QString kWavFilter = QStringLiteral("WAV файлы (*.wav);;Все файлы (*.*)");

class IPrompts : public IUserNotice {
public:
    // Asks for an existing file to open. Returns its full path, or an empty string when the user
    // cancels.
    virtual QString AskOpenPath(QWidget* owner, const QString& title, const QString& filter) = 0;

    // Asks for a file to save to. The name field starts with initialName; defaultSuffix (no dot)
    // is added to a name typed without an extension; the folder must exist, and choosing an
    // existing file is confirmed by the user first. Returns the full path, or an empty string when
    // the user cancels.
    virtual QString AskSavePath(QWidget* owner, const QString& title, const QString& filter,
                                const QString& initialName, const QString& defaultSuffix) = 0;

    // From IUserNotice: ShowMessage(text, icon) shows a modal text with an OK button and the
    // application's name as caption; BeginWaitCursor / EndWaitCursor nest.
};

// Shows the prompts' wait cursor for the lifetime of the object.
class PromptsWaitCursor {
public:
    explicit PromptsWaitCursor(IPrompts& prompts) : prompts(prompts) { prompts.BeginWaitCursor(); }
    ~PromptsWaitCursor() { prompts.EndWaitCursor(); }
    PromptsWaitCursor(const PromptsWaitCursor&) = delete;
    PromptsWaitCursor& operator=(const PromptsWaitCursor&) = delete;

private:
    IPrompts& prompts;
};
