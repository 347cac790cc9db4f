// The program's own resources: icon 128 (scalable artwork) and where the help file lives.
#pragma once

#include <QIcon>
#include <QString>

// Icon 128, loaded from the program's resources (an SVG drawing, sharp at any size).
QIcon AppIcon();

// The help file of an executable: its full path with the extension replaced by ".html"
// (".../trevask" gives ".../trevask.html").
QString HelpFileFor(const QString& executablePath);
