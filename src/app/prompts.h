// The program's questions to the user, behind one small interface: choosing a file to open or a
// path to save to. It extends the one channel to the user (IUserNotice: modal texts with an icon and
// the wait cursor), so that one object answers both; the application installs it as that channel
// and every layer, the dialog included, shows its texts and wait cursor through UserNotice(). The
// program fills it with Qt's file dialogs, message boxes and override cursor (QtPrompts); tests
// fill it with a script of answers and a record of every text shown.
#pragma once

#include <QString>

#include "sound/user_notice.h"

class QWidget;

// File-dialog filters in Qt's form: WAV files first, then all files; as written (kWavFilter) and in
// the user's language (WavFilterText()).
inline const QString kWavFilter = QStringLiteral("WAV файлы (*.wav);;Все файлы (*.*)");
QString WavFilterText();
// The filter of the dialog that opens a sound file: WAV files, every format the reader opens
// (through libsndfile besides WAV), all files.
QString SoundFilterText();

class IPrompts : public IUserNotice {
public:
    // Asks for an existing file to open, starting in folder (the dialog's own choice when empty).
    // Returns its full path, or an empty string when the user cancels.
    virtual QString AskOpenPath(QWidget* owner, const QString& title, const QString& filter,
                                const QString& folder) = 0;

    // Asks for a file to save to. The name field starts with initialName; defaultSuffix (no dot)
    // is added to a name typed without an extension; the folder must exist, and choosing an
    // existing file is confirmed by the user first. Returns the full path, or an empty string when
    // the user cancels.
    virtual QString AskSavePath(QWidget* owner, const QString& title, const QString& filter,
                                const QString& initialName, const QString& defaultSuffix) = 0;

    // From IUserNotice: ShowMessage(text, icon) shows a modal text with an OK button and the
    // application's name as caption; BeginWaitCursor / EndWaitCursor nest (WaitCursorScope).
};
