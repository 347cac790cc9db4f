// The texts that the layers below the dialog report through UserNotice() are Russian and know
// nothing of Qt; the dialog shows them in the program's language with the catalogue's translation
// of their pieces, the same one trevask-cli uses (NoticeText, core/messages.h).
#pragma once

#include <QString>

// text in the program's language.
QString TranslateNoticeText(const QString& text);
