/*
 * Wraps POSIX descriptor calls so that each transfer runs to its end. Reads use pread at absolute
 * offsets, writes are retried after short writes and interruptions, and copies use copy_file_range
 * with a fallback to chunked reads and writes. Failure is reported as false, with errno left by
 * the failing call or set to EIO when a file ends early or a call makes no progress.
 */
#include "base/FileBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool FileDescriptor::close()
{
    // m_fd is cleared before the close, so the descriptor is never closed twice even when close
    // fails. An empty holder reports success.
    const int fd = m_fd;
    m_fd = -1;
    return fd < 0 || ::close(fd) == 0;
}

void FileDescriptor::reset(int fd)
{
    // The old descriptor's close result is ignored here; call close() to learn it.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool ReadFileBytes(int fd, qint64 offset, qint64 count, QByteArray& bytes)
{
    // The buffer is sized first and filled in place. pread leaves the descriptor's own offset
    // untouched.
    bytes.resize(count);
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(count - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO;   // the file ended before
            return false;
        }
        // Partial reads add up: with count 10 and a first read of 6, the next read asks for 4
        // bytes at offset + 6.
        done += got;
    }
    return true;
}

bool WriteAllToDescriptor(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that makes no progress would otherwise loop forever.
        if (written == 0) {
            errno = EIO;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool CopyFileBytes(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 length)
{
    off64_t in = fromOffset;
    off64_t out = toOffset;
    bool kernelCopy = true;
    QByteArray buffer;
    while (length > 0) {
        if (kernelCopy) {
            // copy_file_range moves `in` and `out` forward itself, so the fallback continues from
            // where the kernel stopped.
            const ssize_t copied = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(length), 0);
            if (copied > 0) {
                length -= copied;
                continue;
            }
            if (copied == 0) {
                errno = EIO;   // the source ended early
                return false;
            }
            if (errno == EINTR)
                continue;
            // These errors mean only that the kernel cannot copy between these two descriptors;
            // any other error fails the copy.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false;   // not between these files: by hand
        }
        // The copy goes in chunks of at most 1 MiB: a length of 2.5 MiB is copied as 1, 1 and 0.5
        // MiB.
        const qint64 count = std::min<qint64>(length, 1 << 20);
        // The seek is needed because write uses the descriptor's offset, unlike the pread used for
        // reading.
        if (!ReadFileBytes(from, in, count, buffer) || ::lseek(to, out, SEEK_SET) != out
            || !WriteAllToDescriptor(to, buffer.constData(), count))
            return false;
        in += count;
        out += count;
        length -= count;
    }
    return true;
}

