#include "base/ReplacementFile.h"

#include "base/FileBytes.h"
#include "base/OwnedTempFile.h"
#include "base/RegularFileTarget.h"
#include "base/WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return false;
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

} // namespace

ReplacementFile::~ReplacementFile()
{
    Discard();
}

bool ReplacementFile::takeTarget(const QString& target, QString* reason)
{
    Discard();
    m_target = target;
    // Writing to a symbolic link replaces the file it names, not the link.
    const QFileInfo info(target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        m_target = info.canonicalFilePath();
    if (m_target.isEmpty() || m_target.endsWith(u'/'))
        return fail(reason, errnoText(ENOENT));
    if (IsNonRegularTarget(m_target))
        return fail(reason, QString::fromLatin1(kNotARegularFile));
    m_targetExisted = ::stat(QFile::encodeName(m_target).constData(), &m_old) == 0;
    if (m_targetExisted && S_ISDIR(m_old.st_mode))
        return fail(reason, QStringLiteral("Cannot replace %1: %2").arg(m_target, errnoText(EISDIR)));
    return true;
}

bool ReplacementFile::Create(const QString& target, mode_t newMode, QString* reason)
{
    if (!takeTarget(target, reason))
        return false;
    QByteArray path;
    const int fd = OpenOwnedTempFile(m_target, newMode, path);
    if (fd < 0) {
        const int error = errno;
        const QString folder = folderOf(m_target);
        return fail(reason, QStringLiteral("Cannot create a file in %1: %2")
                                .arg(folder.isEmpty() ? QStringLiteral(".") : folder, errnoText(error)));
    }
    return Adopt(m_target, path, fd, reason);
}

bool ReplacementFile::Adopt(const QString& target, const QByteArray& path, int fd, QString* reason)
{
    if (m_target != target && !takeTarget(target, reason)) {
        ::close(fd);
        return false;
    }
    m_path = path;
    m_fd = fd;
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
        const int error = errno;
        Discard();
        return fail(reason, errnoText(error));
    }
    // The replaced file's permissions, read-only included; set-id bits are
    // not carried to new contents. Meanwhile the file is the owner's to write.
    m_mode = (m_targetExisted ? m_old.st_mode : made.st_mode) & 0777;
    ::fchmod(fd, m_mode | S_IRUSR | S_IWUSR);
    return true;
}

bool ReplacementFile::Commit(QString* reason, QByteArray* keepOldAs)
{
    if (keepOldAs)
        keepOldAs->clear();
    if (m_fd < 0)
        return fail(reason, errnoText(EBADF));
    if (m_targetExisted) {
        // Only root may give a file away; the new file is ours otherwise.
        if (::fchown(m_fd, m_old.st_uid, m_old.st_gid) != 0) {
        }
    }
    ::fchmod(m_fd, m_mode);
    // The new contents reach the disk before the rename is made: a
    // journaling file system then writes the rename after them (its commit
    // flushes the disk's cache first), so a power loss leaves the old
    // target or the whole new file, never the new name on a file without
    // its contents. Waiting for the contents alone, not for a commit of the
    // file system's journal as fdatasync does, keeps a series of small
    // appends fast; where the system cannot, fdatasync.
    if (::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0
        && ::fdatasync(m_fd) != 0) {
        const int error = errno;
        return fail(reason, CannotWriteText(m_target, error));
    }
    // Checked again: the target may have changed while the file was written.
    if (IsNonRegularTarget(m_target))
        return fail(reason, QString::fromLatin1(kNotARegularFile));
    const QByteArray target = QFile::encodeName(m_target);
    QByteArray kept;
    struct stat now {};
    if (keepOldAs && ::lstat(target.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_nlink == 1) {
        const QByteArray folder = QFile::encodeName(folderOf(m_target));
        for (int attempt = 0; attempt < 10 && kept.isEmpty(); ++attempt) {
            const QByteArray name = folder + QFile::encodeName(OwnedTempFileName(m_target, QRandomGenerator::global()->generate()));
            if (::link(target.constData(), name.constData()) == 0)
                kept = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (::rename(m_path.constData(), target.constData()) != 0) {
        const int error = errno;
        if (!kept.isEmpty())
            ::unlink(kept.constData());
        return fail(reason, QStringLiteral("Cannot replace %1: %2").arg(m_target, errnoText(error)));
    }
    ::fstat(m_fd, &m_committed);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    if (keepOldAs)
        *keepOldAs = kept;
    return true;
}

void ReplacementFile::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_path.isEmpty())
        ::unlink(m_path.constData());
    m_path.clear();
}
