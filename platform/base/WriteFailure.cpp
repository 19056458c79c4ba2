/*
 * Builds the message for a failed write. For ENOSPC and EDQUOT it also names, through
 * QStorageInfo, the device and mount point of the filesystem that holds the path's folder.
 */
#include "base/WriteFailure.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>

QString CannotWriteText(const QString& path, int error)
{
    QString text = QStringLiteral("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    if (error != ENOSPC && error != EDQUOT)
        return text;
    // The folder is used, since the file itself may not exist.
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (!disk.isValid())
        return text;
    const QString which = QStringLiteral("%1 mounted at %2").arg(QString::fromLocal8Bit(disk.device()), disk.rootPath());
    if (error == ENOSPC)
        return text + QStringLiteral(" (the disk that holds it, %1, is full)").arg(which);
    return text + QStringLiteral(" (your quota on the disk that holds it, %1, is used up)").arg(which);
}
