// The exports of a spectrum viewer's context menu as free functions: its picture as PNG or SVG,
// and its spectrum as the CSV table with its JSON sidecar that trevask-cli writes too
// (core/spectrum_table.h). Every file goes through the crash-safe writer of sound/synth_writer.h:
// it appears at its name complete, replacing an older file only then, or not at all. A failure is
// shown to the user as "Не удалось сохранить файл -\n" followed by the path. Each returns true
// when the file (for the CSV: both files) was written.
#pragma once

#include <QString>
#include <string>

#include "core/spectrum_table.h"
#include "viewer/viewer_picture.h"

// The picture as the window shows it, an RGB image the size of the client area (at least 1 x 1).
bool ExportPng(const QString& path, const ViewerPicture& picture);
// The same drawn into an SVG document of that size, with title as its title.
bool ExportSvg(const QString& path, const ViewerPicture& picture, const QString& title);
// The table at path and its sidecar at SpectrumSidecarPath(path).
bool ExportCsv(const QString& path, const SpectrumTableSource& table);

// The path an export dialog proposes: "<folder>/<base name>_spectrum.<suffix>" beside the file
// at filePath (its name without the last extension), or "spectrum.<suffix>" when no file is open.
QString ProposedExportPath(const std::string& filePath, bool bOpen, const QString& suffix);
