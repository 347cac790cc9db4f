#include "app/notice_text.h"

#include "core/messages.h"

QString TranslateNoticeText(const QString& text)
{
    return QString::fromStdString(NoticeText(text.toStdString()));
}
