#include "app/notice_text.h"

#include <algorithm>

#include <QCoreApplication>

namespace {

// Every piece of a text that the layers below the dialog show (sound file reader, playback device
// and range playback, viewer). Collected here for the translation files.
const char* const kPieces[] = {
    // Reader: the frame of every message about a file, then its texts.
    QT_TRANSLATE_NOOP("UserNotice", "Сообщение о звуковом файле - "),
    QT_TRANSLATE_NOOP("UserNotice", "Неизвестная ошибка"),
    QT_TRANSLATE_NOOP("UserNotice", "Файл не открывается."),
    QT_TRANSLATE_NOOP("UserNotice", "Ошибка чтения звукового файла.\nНе читается чанк формата."),
    QT_TRANSLATE_NOOP("UserNotice",
                      "Плохая ошибка.\nВозвращен код ошибки -1 при чтении чанка формата"),
    QT_TRANSLATE_NOOP("UserNotice", "Формат звукового файла не поддерживается."),
    QT_TRANSLATE_NOOP("UserNotice",
                      "Плохая ошибка.\nНе удалось провильно позиционироваться на сигнале."),
    QT_TRANSLATE_NOOP("UserNotice",
                      "Плохая ошибка.\nОшибка при чтении чанка данных с отсчетами сигнала."),
    // Reader: files read through libsndfile (its reason follows the first in English).
    QT_TRANSLATE_NOOP("UserNotice", "Звуковой файл не читается библиотекой libsndfile:\n"),
    QT_TRANSLATE_NOOP("UserNotice", "Звуковой файл слишком длинный: его отсчеты не помещаются в память."),
    // Range playback and the playback device.
    QT_TRANSLATE_NOOP("UserNotice", "Неизвестная ошибка воспроизведения звукового файла."),
    QT_TRANSLATE_NOOP("UserNotice", "Неизвестный тип устройства воспроизведения."),
    QT_TRANSLATE_NOOP("UserNotice", "Устройство воспроизведения не открыто."),
    QT_TRANSLATE_NOOP("UserNotice", "Файл не является звуковым файлом RIFF WAVE."),
    QT_TRANSLATE_NOOP("UserNotice", "В системе нет устройства вывода звука."),
    QT_TRANSLATE_NOOP("UserNotice",
                      "Начало воспроизводимого участка лежит за концом звукового файла."),
    QT_TRANSLATE_NOOP("UserNotice", "Неверные границы воспроизводимого участка."),
    QT_TRANSLATE_NOOP("UserNotice", "Не удалось прочитать звуковые данные из файла."),
    // Memory for the spectrum and the viewer's points.
    QT_TRANSLATE_NOOP("UserNotice",
                      "Не хватило оперативной памяти для создания Spectrum в WaveSpectrum !"),
    QT_TRANSLATE_NOOP("UserNotice",
                      "Не хватило оперативной памяти для создания pDrawPoints в WaveSpectrum !"),
};

} // namespace

const QStringList& NoticePieces()
{
    static const QStringList pieces = [] {
        QStringList list;
        for (const char* piece : kPieces)
            list << QString::fromUtf8(piece);
        std::stable_sort(list.begin(), list.end(),
                         [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return list;
    }();
    return pieces;
}

QString TranslateNoticeText(const QString& text,
                            const std::function<QString(const QString&)>& translate)
{
    // Walk the text once: at each position take the longest piece that starts there.
    QString out;
    out.reserve(text.size());
    const QStringList& pieces = NoticePieces();
    qsizetype i = 0;
    while (i < text.size()) {
        const QString* found = nullptr;
        for (const QString& piece : pieces) {
            if (QStringView(text).mid(i).startsWith(piece)) {
                found = &piece;
                break;
            }
        }
        if (found) {
            out += translate(*found);
            i += found->size();
        } else {
            out += text.at(i);
            ++i;
        }
    }
    return out;
}

QString TranslateNoticeText(const QString& text)
{
    return TranslateNoticeText(text, [](const QString& piece) {
        return QCoreApplication::translate(kNoticeContext, piece.toUtf8().constData());
    });
}
