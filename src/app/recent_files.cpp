/*
 * Keeps the recent list and the last folder under two keys of the given QSettings. Opened rewrites
 * the list through WithRecentFile and then records the folder; Chosen records only the folder.
 */
#include "app/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace {

const QString kFilesKey = QStringLiteral("recent/files");
const QString kFolderKey = QStringLiteral("recent/folder");

} // namespace

QStringList WithRecentFile(const QStringList& files, const QString& path, int nMax)
{
    QStringList out{path};
    for (const QString& f : files)
        if (f != path && out.size() < nMax)
            out << f;
    // Without mid the path itself would stay when nMax is 0; with it, nMax 0 gives an empty list.
    return out.mid(0, nMax);
}

RecentFiles::RecentFiles(QSettings& settings_) : settings(settings_) {}

QStringList RecentFiles::Files() const { return settings.value(kFilesKey).toStringList(); }

QString RecentFiles::LastFolder() const { return settings.value(kFolderKey).toString(); }

void RecentFiles::Opened(const QString& path)
{
    settings.setValue(kFilesKey, WithRecentFile(Files(), path, kMaxFiles));
    Chosen(path);
}

void RecentFiles::Chosen(const QString& path)
{
    // absolutePath drops the file name and keeps only its folder.
    settings.setValue(kFolderKey, QFileInfo(path).absolutePath());
}
