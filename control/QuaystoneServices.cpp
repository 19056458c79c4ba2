/*
 * Small file services: temporary names, moving a file over another, file identity and the settings
 * path. A file made by GetTempFileBeside is written by name, then moved over its target by
 * MoveFileFso.
 */
#include "QuaystoneServices.h"

#include "base/OwnedTempFile.h"
#include "base/OwnedTempFolder.h"
#include "base/RegularFileTarget.h"
#include "base/SpecialFolders.h"
#include "core/DataFolder.h"
#include "core/FileSystem.h"
#include "core/FileTimes.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

QString GetTempDocFileName(const QString& sPrefix)
{
    // Static, so the folder is made once, on the first call, and shared by every later call.
    static ProcessTempFolder folder(QStringLiteral("control"));
    const QString path = folder.path();
    return path.isEmpty() ? QString() : GetUniqueTempFileName(path, sPrefix.left(3), QStringLiteral("DOC"));
}

QString GetTempFileBeside(const QString& sTargetFile)
{
    QByteArray path;
    // The descriptor is closed at once; the caller gets only the empty file's name.
    const int fd = OpenOwnedTempFile(QFileInfo(sTargetFile).absoluteFilePath(), 0666, path);
    if (fd < 0)
        return QString();
    ::close(fd);
    return QFile::decodeName(path);
}

bool MoveFileFso(const QString& sSource, const QString& sTarget)
{
    const QByteArray source = QFile::encodeName(sSource);
    const QByteArray target = QFile::encodeName(sTarget);
    if (IsNonRegularTarget(target.constData()))
        return false;
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    // The source takes the replaced file's permission bits, since rename keeps the source's own.
    if (replacing)
        ::chmod(source.constData(), old.st_mode & 07777);
    if (::rename(source.constData(), target.constData()) == 0)
        return true;
    // EXDEV: the paths are on different file systems, where rename cannot move the file.
    if (errno != EXDEV)
        return false;
    int error = 0;
    if (!CopyFileSafe(sSource, sTarget, error))
        return false;
    DeleteFileWithRetry(sSource);
    return true;
}

bool IsSameFile(const QString& a, const QString& b)
{
    std::error_code error;
    // The non-throwing overload: a missing path gives false.
    return std::filesystem::equivalent(QFile::encodeName(a).toStdString(), QFile::encodeName(b).toStdString(), error);
}

QString DefaultStateFilePath()
{
    return FindWritableDataFolder(QStringLiteral("Quaystone.INI"), QStringLiteral("Kestrova, Inc"),
                                  QStringLiteral("Quaystone"), csidl::AppData);
}
