/*
 * Uses the executable's base name, or the application name when that is empty.
 */
#include "app/app_name.h"

#include <QCoreApplication>
#include <QFileInfo>

QString AppName()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}
