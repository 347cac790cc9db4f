/*
 * Writes a spectrum viewer's picture as PNG or SVG and its spectrum as CSV, and reports any
 * failure to the user through one shared message. PNG and SVG draw the same ViewerPicture into an
 * in-memory byte buffer and only then hand the bytes to WriteFileWhole. CSV leaves the writing to
 * WriteSpectrumCsvFiles, whose non-empty result counts as failure.
 */
#include "viewer/viewer_exports.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "sound/synth_writer.h"
#include "sound/user_notice.h"

namespace {

// Paths reach the byte-level writer as UTF-8.
std::string PathOf(const QString& path) { return path.toUtf8().toStdString(); }

// Returns bWritten unchanged so each export can end with return Report(...); only a false result
// shows the notice.
bool Report(bool bWritten, const QString& path)
{
    if (!bWritten)
        UserNotice().ShowMessage(
            (QCoreApplication::translate("CWaveSpectrum", "Не удалось сохранить файл -\n") + path).toStdString(),
            NoticeIcon::None);
    return bWritten;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    return WriteFileWhole(PathOf(path), bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A zero width or height is widened to 1, so the image and SVG size are never empty.
QSize PictureSize(const ViewerPicture& picture) { return picture.layout.client.size().expandedTo(QSize(1, 1)); }

} // namespace

bool ExportPng(const QString& path, const ViewerPicture& picture)
{
    QImage image(PictureSize(picture), QImage::Format_RGB32);
    {
        QPainter dc(&image);
        DrawViewerPicture(dc, picture);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A failed encode and a failed write end in the same single notice.
    const bool ok = buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG");
    return Report(ok && WriteBytes(path, bytes), path);
}

bool ExportSvg(const QString& path, const ViewerPicture& picture, const QString& title)
{
    const QSize size = PictureSize(picture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    bool ok = buffer.open(QIODevice::WriteOnly);
    if (ok) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(title);
        QPainter dc;
        ok = dc.begin(&svg);
        if (ok) {
            DrawViewerPicture(dc, picture);
            // The result of end() also counts, so an SVG that fails to finish is reported.
            ok = dc.end();
        }
    }
    return Report(ok && WriteBytes(path, bytes), path);
}

bool ExportCsv(const QString& path, const SpectrumTableSource& table)
{
    const std::string failed =
        WriteSpectrumCsvFiles(PathOf(path), SpectrumTableCsv(table), SpectrumTableSidecar(table), SynthFileOptions{});
    return Report(failed.empty(), path);
}

QString ProposedExportPath(const std::string& filePath, bool bOpen, const QString& suffix)
{
    const QFileInfo file(QString::fromStdString(filePath));
    // completeBaseName drops only the last extension: "/a/b.tar.wav" with suffix "csv" gives
    // "/a/b.tar_spectrum.csv".
    const QString base = bOpen ? file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("_spectrum")
                               : QStringLiteral("spectrum");
    return base + QLatin1Char('.') + suffix;
}
