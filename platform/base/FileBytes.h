#pragma once
// Bytes of open files: a descriptor closed with its owner, all of a read or
// a write done however the system cuts it, a copy between two files.
#include <QByteArray>

// Closes the descriptor when it goes out of scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close();
    void reset(int fd = -1);

private:
    int m_fd;
};

// Writes all the bytes to the descriptor, a short write tried again for the
// rest; false with errno set on failure.
bool WriteAllToDescriptor(int fd, const char* data, qint64 size);

// Reads `count` bytes of the file at `offset` into `bytes`; false with
// errno set on failure, also when the file ends before (EIO).
bool ReadFileBytes(int fd, qint64 offset, qint64 count, QByteArray& bytes);

// Copies `length` bytes of `from` at `fromOffset` to `to` at `toOffset`
// (in the kernel where it can); false with errno set on failure, also when
// `from` ends before.
bool CopyFileBytes(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 length);
