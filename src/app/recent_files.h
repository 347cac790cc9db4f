// The files opened last and the folder the open dialog starts in, kept between runs in QSettings
// (the program's settings file under the user's configuration folder).
#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The list of recent files after opening path: path first, an earlier mention of it removed, at
// most nMax entries.
QStringList WithRecentFile(const QStringList& files, const QString& path, int nMax);

class RecentFiles {
public:
    static constexpr int kMaxFiles = 8;

    // settings: where the list lives (not owned; must outlive this object).
    explicit RecentFiles(QSettings& settings);

    QStringList Files() const;
    // The folder of the last file chosen (empty before the first).
    QString LastFolder() const;
    // A file was opened: it goes first in the list and its folder becomes the last folder.
    void Opened(const QString& path);
    // A file was chosen but could not be opened: only its folder is remembered.
    void Chosen(const QString& path);

private:
    QSettings& settings;
};
