#include "base/AppendLock.h"

#include "base/OwnedTempFile.h"
#include "base/StopSignals.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
constexpr auto kAskEvery = 100ms;

// The locks this process holds, by lock file: the descriptor, the thread
// that holds it and how often it took it. A thread that waits for the
// process's own lock has an entry with no descriptor yet.
struct HeldLock
{
    int fd = -1;
    std::thread::id owner;
    int depth = 0;
};

std::mutex& heldMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::condition_variable& heldReleased()
{
    static std::condition_variable released;
    return released;
}

std::map<QByteArray, HeldLock>& heldLocks()
{
    static std::map<QByteArray, HeldLock> held;
    return held;
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray lockPathFor(const QString& target)
{
    QString file = target;
    const QFileInfo info(target);
    if (info.isSymLink() && !info.canonicalFilePath().isEmpty())
        file = info.canonicalFilePath();
    const qsizetype slash = file.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : file.left(slash + 1);
    return QFile::encodeName(folder + AppendLockFileName(file));
}

// The lock file, opened (made when missing); -1 with errno set.
int openLockFile(const QByteArray& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // Not O_CREAT on a file that may be another user's: in a sticky
            // folder the system may refuse that.
            fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0)
                ::fchmod(fd, 0644);   // whoever adds to the target can open it
            else if (errno == EEXIST)
                continue;
        }
        if (fd < 0)
            return -1;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether the lock file's name still names the file `fd` holds.
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

// Whether waiting goes on: no stop signal, and the caller agrees.
bool goOn(const std::function<bool()>& keepWaiting)
{
    return StopSignalNumber() == 0 && (!keepWaiting || keepWaiting());
}

// A blocking flock on a thread of its own, so that the caller's wait can
// end without it: the thread then lets go of the lock as soon as it gets it.
struct BlockingWait
{
    std::mutex mutex;
    std::condition_variable done;
    int fd = -1;
    bool finished = false;
    int error = 0;
    bool abandoned = false;
};

// Waits for the lock on `fd`. 0 when held; else the errno, or -1 when
// the wait was given up (the descriptor is then no longer the caller's).
int waitForLock(int fd, const std::function<bool()>& keepWaiting)
{
    // A caller that would not wait at all starts no waiter, which would
    // stay blocked until the holder lets go.
    if (!goOn(keepWaiting)) {
        ::close(fd);
        return -1;
    }
    auto wait = std::make_shared<BlockingWait>();
    wait->fd = fd;
    try {
        std::thread([wait] {
            int result;
            do
                result = ::flock(wait->fd, LOCK_EX);
            while (result != 0 && errno == EINTR);
            const int error = result == 0 ? 0 : errno;
            const std::lock_guard<std::mutex> lock(wait->mutex);
            if (wait->abandoned) {
                ::close(wait->fd);
                return;
            }
            wait->finished = true;
            wait->error = error;
            wait->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: ask again now and then.
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return errno;
            if (!goOn(keepWaiting)) {
                ::close(fd);
                return -1;
            }
            std::this_thread::sleep_for(kAskEvery);
        }
        return 0;
    }
    std::unique_lock<std::mutex> lock(wait->mutex);
    for (;;) {
        if (wait->done.wait_for(lock, kAskEvery, [&] { return wait->finished; }))
            return wait->error;
        lock.unlock();
        const bool more = goOn(keepWaiting);
        lock.lock();
        if (!more && !wait->finished) {
            wait->abandoned = true;
            return -1;
        }
    }
}

QString stoppedReason(const QString& target)
{
    return QStringLiteral("the run stopped while waiting for another process that adds to %1").arg(target);
}

} // namespace

AppendLock::~AppendLock()
{
    Release();
}

AppendLock::Result AppendLock::Acquire(const QString& target, const std::function<bool()>& keepWaiting,
                                       QString* reason)
{
    Release();
    const QByteArray path = lockPathFor(target);
    const auto failed = [&](Result result, const QString& why) {
        if (reason)
            *reason = why;
        return result;
    };

    // First among this process's threads.
    {
        std::unique_lock<std::mutex> lock(heldMutex());
        for (;;) {
            auto held = heldLocks().find(path);
            if (held == heldLocks().end())
                break;
            if (held->second.owner == std::this_thread::get_id()) {
                ++held->second.depth;
                m_lockPath = path;
                return Held;
            }
            heldReleased().wait_for(lock, kAskEvery);
            lock.unlock();
            const bool more = goOn(keepWaiting);
            lock.lock();
            if (!more)
                return failed(Stopped, stoppedReason(target));
        }
        heldLocks()[path] = HeldLock{-1, std::this_thread::get_id(), 1};
    }
    const auto giveUp = [&](Result result, const QString& why) {
        const std::lock_guard<std::mutex> lock(heldMutex());
        heldLocks().erase(path);
        heldReleased().notify_all();
        return failed(result, why);
    };

    // Then among processes.
    for (;;) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            const int error = errno;
            return giveUp(Failed, QStringLiteral("Cannot make the lock file %1 that keeps other processes from "
                                                 "adding to %2 meanwhile: %3")
                                      .arg(QFile::decodeName(path), target, errnoText(error)));
        }
        int error = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
        if (error == EWOULDBLOCK)
            error = waitForLock(fd, keepWaiting);
        if (error == -1)
            return giveUp(Stopped, stoppedReason(target));
        if (error != 0) {
            ::close(fd);
            return giveUp(Failed, QStringLiteral("Cannot lock %1: %2").arg(QFile::decodeName(path), errnoText(error)));
        }
        if (stillNamed(fd, path)) {
            const std::lock_guard<std::mutex> lock(heldMutex());
            heldLocks()[path].fd = fd;
            m_lockPath = path;
            return Held;
        }
        // Its holder let go and removed it meanwhile: take the new one.
        ::close(fd);
    }
}

void AppendLock::Release()
{
    if (m_lockPath.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(heldMutex());
    auto held = heldLocks().find(m_lockPath);
    if (held != heldLocks().end() && --held->second.depth <= 0) {
        // Removed while held, so that no process takes a file on its way out.
        if (held->second.fd >= 0) {
            if (stillNamed(held->second.fd, m_lockPath))
                ::unlink(m_lockPath.constData());
            ::close(held->second.fd);
        }
        heldLocks().erase(held);
        heldReleased().notify_all();
    }
    m_lockPath.clear();
}
