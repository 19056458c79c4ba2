/*
 * Puts a file written by the office at the user's target path. OfficeSaveFolder makes an owned
 * temporary folder with an empty file named like the target, for the office to write into.
 * MoveIntoPlace checks that the target's folder exists and that the target is no folder or
 * non-regular file. It then renames the file, or, across file systems, has CopyIntoPlace copy it
 * into an owned temporary file beside the target and rename that over the target. The source is
 * removed only after a copy succeeds.
 */
#include "office/OfficeOutput.h"

#include "base/OwnedTempFile.h"
#include "base/OwnedTempFolder.h"
#include "base/RegularFileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString ErrnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor however the copy ends.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool WriteAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        // A write of 0 bytes counts as a failure, so a device that takes nothing cannot make this
        // loop spin forever.
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The copy of MoveIntoPlace across file systems.
bool CopyIntoPlace(const QString& from, const QString& to, QString& error)
{
    Descriptor in;
    in.fd = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) {
        error = QStringLiteral("Cannot read %1: %2").arg(from, ErrnoText(errno));
        return false;
    }
    const QFileInfo target(to);
    const QString folder = target.absolutePath();
    // Named after this process, so that a later run removes it should this
    // one be killed before it is renamed.
    QByteArray temp;
    Descriptor out;
    out.fd = OpenOwnedTempFile(target.absoluteFilePath(), 0666, temp);
    if (out.fd < 0) {
        error = QStringLiteral("Cannot write into the folder %1: %2").arg(folder, ErrnoText(errno));
        return false;
    }
    // Copies in 1 MiB steps, so memory stays bounded whatever the file's size.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    int failure = 0;
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer.data(), static_cast<size_t>(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && !WriteAll(out.fd, buffer.constData(), got))) {
            // A failure that set no errno is reported as EIO.
            failure = errno != 0 ? errno : EIO;
            break;
        }
        if (got == 0)
            break;
    }
    // The data reaches the disk before the rename makes the target name point to it.
    if (failure == 0 && ::fsync(out.fd) != 0)
        failure = errno;
    const int fd = out.fd;
    // Cleared so that the destructor does not close the descriptor a second time.
    out.fd = -1;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    // The temporary file sits in the target's folder, so the rename replaces the target in one
    // step and never leaves it half written.
    if (failure == 0 && ::rename(temp.constData(), QFile::encodeName(to).constData()) != 0)
        failure = errno;
    // On any failure the partial copy goes, while the source and any old target stay as they were.
    if (failure != 0) {
        ::unlink(temp.constData());
        error = QStringLiteral("Cannot write %1: %2").arg(to, ErrnoText(failure));
        return false;
    }
    ::unlink(QFile::encodeName(from).constData());
    return true;
}

} // namespace

OfficeSaveFolder::~OfficeSaveFolder()
{
    // Only our office wrote here: all of it is ours to remove.
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
}

bool OfficeSaveFolder::create(const QString& target, QString& error)
{
    int reason = 0;
    m_folder = MakeOwnedTempFolder(kOfficeSaveFolderKind, &reason);
    if (m_folder.isEmpty()) {
        error = QStringLiteral("Cannot create a folder for the office in %1: %2").arg(QDir::tempPath(), ErrnoText(reason));
        return false;
    }
    QString name = QFileInfo(target).fileName();
    // A target path with no file name, or one that takes the folder's owner marker name, gets
    // "output" instead.
    if (name.isEmpty() || name == kOwnerMarkerName)
        name = QStringLiteral("output");
    m_file = QDir(m_folder).filePath(name);
    // O_EXCL makes sure the file is freshly created here; it is closed at once and left empty for
    // the office to write.
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = QStringLiteral("Cannot create %1: %2").arg(m_file, ErrnoText(errno));
        return false;
    }
    ::close(fd);
    return true;
}

bool MoveIntoPlace(const QString& from, const QString& to, QString& error)
{
    const QFileInfo target(to);
    // A missing folder is told apart from a file standing where a folder of the path should be.
    if (!QFileInfo(target.absolutePath()).isDir()) {
        const QString inTheWay = NonFolderInTheWay(target.absolutePath());
        error = inTheWay.isEmpty() ? QStringLiteral("The folder %1 does not exist.").arg(target.absolutePath())
                                   : NotAFolderReason(inTheWay);
        return false;
    }
    if (target.isDir()) {
        error = QStringLiteral("%1 is a folder.").arg(to);
        return false;
    }
    if (IsNonRegularTarget(to)) {
        error = QStringLiteral("Cannot write %1: %2").arg(to, QString::fromLatin1(kNotARegularFile));
        return false;
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Only a move across file systems falls back to copying; any other rename error is final.
    if (errno != EXDEV) {
        error = QStringLiteral("Cannot write %1: %2").arg(to, ErrnoText(errno));
        return false;
    }
    return CopyIntoPlace(from, to, error);
}
