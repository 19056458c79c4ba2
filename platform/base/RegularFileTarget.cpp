/*
 * Checks writers' targets with stat, which follows links: whether a path is neither a regular file
 * nor a folder, and which nearest existing ancestor of a folder blocks making it.
 */
#include "RegularFileTarget.h"

#include <QFile>

#include <sys/stat.h>

bool IsNonRegularTarget(const char* nativePath)
{
    struct stat st {};
    return ::stat(nativePath, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool IsNonRegularTarget(const QString& path)
{
    return !path.isEmpty() && IsNonRegularTarget(QFile::encodeName(path).constData());
}

QString NonFolderInTheWay(const QString& folder)
{
    QString path = folder;
    // Trailing slashes go, but a lone "/" stays, so "/a/b/" is looked up as "/a/b".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    while (!path.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            return S_ISDIR(st.st_mode) ? QString() : path;
        const qsizetype slash = path.lastIndexOf(u'/');
        if (slash < 0)
            return QString();
        // The parent is the text before the last slash: "/a" gives "/", and "/" itself ends the
        // walk.
        path = slash == 0 ? (path == QLatin1String("/") ? QString() : QStringLiteral("/")) : path.left(slash);
    }
    return QString();
}

QString NotAFolderReason(const QString& path)
{
    return QStringLiteral("Not a folder: %1").arg(path);
}
