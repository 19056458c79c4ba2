/*
 * Writes a file so that a reader sees either the old file or the whole new one. create() makes a
 * temporary file in the target's folder (or reopens the target itself when it is already this
 * process's owned temporary), write() goes through a large stdio buffer and keeps the first error,
 * and commit() flushes, copies the old permissions and renames the temporary over the target.
 * discard(), or the destructor before a commit, removes an unfinished temporary. A thread-local
 * flag, raised for the whole of create() and commit() and lowered only on their success, tells the
 * caller whether the file caused the failure.
 */
#include "ImageFileInternal.h"

#include "base/OwnedTempFile.h"
#include "base/RegularFileTarget.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imagefile_detail {

namespace {

// Per thread, as errno is: pages are saved on several threads at once.
thread_local bool t_fileFailed = false;

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

void SetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

void ClearFileFailure()
{
    t_fileFailed = false;
}

void NoteFileFailure()
{
    t_fileFailed = true;
}

bool FileFailed()
{
    return t_fileFailed;
}

bool CheckRaster(const RasterImage& image, QString* error)
{
    if (image.width <= 0 || image.height <= 0) {
        SetError(error, QStringLiteral("The image has no pixels (%1 x %2).")
                            .arg(image.width)
                            .arg(image.height));
        return false;
    }
    // Multiplied in 64 bits so that large sizes cannot overflow. 2 x 3 pixels need 18 bytes.
    const auto expected = static_cast<std::uint64_t>(image.width)
                          * static_cast<std::uint64_t>(image.height) * 3u;
    if (expected != image.rgb.size()) {
        SetError(error, QStringLiteral("The image buffer holds %1 bytes; %2 x %3 RGB needs %4.")
                            .arg(image.rgb.size())
                            .arg(image.width)
                            .arg(image.height)
                            .arg(expected));
        return false;
    }
    return true;
}

AtomicFile::AtomicFile(const QString& target)
    : m_target(target)
    , m_targetNative(QFile::encodeName(target))
{
}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

bool AtomicFile::create(QString* error)
{
    const QFileInfo info(m_target);
    const QString folder = info.absolutePath();
    // Raised first, so every early return below counts as a failure of the file.
    NoteFileFailure(); // until the file is made
    if (!QFileInfo(folder).isDir()) {
        const QString inTheWay = NonFolderInTheWay(folder);
        // An empty result means nothing blocks the path and the folder is simply missing.
        SetError(error, inTheWay.isEmpty() ? QStringLiteral("Output folder does not exist: %1").arg(folder)
                                           : NotAFolderReason(inTheWay));
        return false;
    }
    if (info.isDir()) {
        SetError(error, QStringLiteral("The output path is a folder: %1").arg(m_target));
        return false;
    }
    if (IsNonRegularTarget(m_targetNative.constData())) {
        SetError(error, QStringLiteral("Unable to write %1: %2").arg(m_target, QString::fromLatin1(kNotARegularFile)));
        return false;
    }
    // In place, the target is reopened and truncated. O_NOFOLLOW refuses a link standing at that
    // name.
    m_inPlace = IsOwnedTempFileOfThisProcess(m_target);
    // A hidden name of this process's, which a later run removes should
    // this one be killed before it is renamed.
    const int fd = m_inPlace ? ::open(m_targetNative.constData(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC)
                             : OpenOwnedTempFile(info.absoluteFilePath(), 0666, m_temp);
    // Setting m_temp to the target lets commit() pass its emptiness check. m_inPlace keeps
    // discard() from unlinking it.
    if (m_inPlace && fd >= 0)
        m_temp = m_targetNative;
    if (fd < 0) {
        const int err = errno;
        m_temp.clear();
        SetError(error, QStringLiteral("Unable to create a file in %1: %2").arg(folder, ErrnoText(err)));
        return false;
    }
    // After fdopen succeeds, the stream owns fd, and closeStream() closes both. On failure fd is
    // closed by hand.
    m_file = ::fdopen(fd, "wb");
    if (!m_file) {
        const int err = errno;
        ::close(fd);
        discard();
        SetError(error, QStringLiteral("Unable to write %1: %2").arg(m_target, ErrnoText(err)));
        return false;
    }
    // Page bitmaps are large; fewer system calls.
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 20);
    ClearFileFailure();
    return true;
}

void AtomicFile::closeStream()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void AtomicFile::write(const void* data, std::size_t size)
{
    // After the first failure, later writes are skipped, so m_writeErrno keeps the first cause. An
    // errno of 0 is reported as EIO.
    if (!m_file || m_writeErrno != 0 || size == 0)
        return;
    if (std::fwrite(data, 1, size, m_file) != size)
        m_writeErrno = errno != 0 ? errno : EIO;
}

bool AtomicFile::commit(QString* error)
{
    // Every failure below is the file's.
    NoteFileFailure();
    if (m_temp.isEmpty()) {
        SetError(error, QStringLiteral("Unable to write %1.").arg(m_target));
        return false;
    }
    if (m_file) {
        // Flush, error flag and close are checked in that order, and only the first failure's
        // errno is kept. The stream is gone after fclose whatever it returns.
        if (std::fflush(m_file) != 0 && m_writeErrno == 0)
            m_writeErrno = errno;
        if (std::ferror(m_file) && m_writeErrno == 0)
            m_writeErrno = EIO;
        if (std::fclose(m_file) != 0 && m_writeErrno == 0)
            m_writeErrno = errno;
        m_file = nullptr;
    }
    if (m_writeErrno != 0) {
        SetError(error, QStringLiteral("Unable to write %1: %2").arg(m_target, ErrnoText(m_writeErrno)));
        discard();
        return false;
    }
    // The target already is the written file, so there is nothing to rename.
    if (m_inPlace) {
        m_committed = true;
        ClearFileFailure();
        return true;
    }
    // A replaced file keeps its permissions.
    struct stat old {};
    // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type.
    if (::stat(m_targetNative.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(m_temp.constData(), old.st_mode & 07777);
    // Checked again: the page took its time, and the target may have changed.
    if (IsNonRegularTarget(m_targetNative.constData())) {
        SetError(error, QStringLiteral("Unable to write %1: %2").arg(m_target, QString::fromLatin1(kNotARegularFile)));
        discard();
        return false;
    }
    // The temporary lies in the target's folder, so the rename replaces the target in one step.
    if (::rename(m_temp.constData(), m_targetNative.constData()) != 0) {
        const int err = errno;
        SetError(error, QStringLiteral("Unable to write %1: %2").arg(m_target, ErrnoText(err)));
        discard();
        return false;
    }
    m_committed = true;
    ClearFileFailure();
    return true;
}

void AtomicFile::discard()
{
    // Can be called more than once: the stream and m_temp are cleared after use.
    closeStream();
    // A temporary file of ours written in place is its owner's to remove.
    if (!m_temp.isEmpty() && !m_inPlace) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
}

void LeBytes::u16(std::uint32_t v)
{
    // Low byte first: 0x1234 gives 34 12.
    m_bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    m_bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void LeBytes::u32(std::uint32_t v)
{
    // 0x12345678 gives 78 56 34 12.
    u16(v & 0xFFFF);
    u16(v >> 16);
}

void LeBytes::put(const char* text, std::size_t size)
{
    m_bytes.insert(m_bytes.end(), text, text + size);
}

} // namespace imagefile_detail
