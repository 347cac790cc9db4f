// The texts that the sound and viewer layers report through UserNotice() are Russian and know
// nothing of Qt. The program shows them in the user's language by translating, at display time,
// every known piece of such a text (the layers join pieces with paths and numbers).
#pragma once

#include <functional>

#include <QStringList>

#include <QString>

// The translation context of those pieces.
inline constexpr const char* kNoticeContext = "UserNotice";

// The Russian pieces that the layers below the dialog use in their texts, longest first.
const QStringList& NoticePieces();

// text with every known piece replaced by translate(piece); the longest pieces are replaced first,
// and what a replacement put in is not looked at again. Pieces translate leaves as they are, and
// everything else (paths, numbers, line breaks), stay as they are.
QString TranslateNoticeText(const QString& text,
                            const std::function<QString(const QString&)>& translate);

// The same with the application's installed translators (context kNoticeContext).
QString TranslateNoticeText(const QString& text);
