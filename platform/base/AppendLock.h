#pragma once
// Serialises the processes that add to one output file. Adding to a file is
// done on a copy that is renamed over it once complete; two processes that
// did so at once would each copy the same old file, and the later rename
// would drop what the earlier one added. Each holds this lock from reading
// the old file until its new one is in place, so the second waits and then
// adds to the first one's file.
//
// The lock is a `flock` on a lock file beside the target
// (AppendLockFileName): it cannot be a lock on the target itself, which
// the rename replaces by another file. The kernel frees it when its holder
// ends, however it ends (a kill, a crash), and the holder removes the lock
// file when it lets go; one that a killed holder left is taken over by the
// next process and removed then, or by the sweep of stale temporary files
// (OwnedTempFile.h). A process that finds the lock file replaced once it
// holds it (its holder let go and removed it meanwhile) takes the new one.
//
// Within a process the lock is held per thread: a thread that holds it may
// take it again (the outer hold keeps it), another thread waits.
#include <QString>

#include <functional>

class AppendLock
{
public:
    enum Result {
        Held,      // this process holds the lock
        Stopped,   // the wait was given up (keepWaiting, a stop signal)
        Failed,    // no lock file could be made or locked
    };

    AppendLock() = default;
    ~AppendLock();   // lets go
    AppendLock(const AppendLock&) = delete;
    AppendLock& operator=(const AppendLock&) = delete;

    // Takes the lock of `target` (a symbolic link stands for the file it
    // names), waiting for another process that holds it for as long as it
    // does. The wait ends without the lock at a stop signal
    // (StopSignals.h), or when `keepWaiting`, asked about ten times a
    // second on the calling thread, answers false; one that answers false
    // at once makes this a single try. `reason` gets why the lock was not
    // taken.
    Result Acquire(const QString& target, const std::function<bool()>& keepWaiting = {}, QString* reason = nullptr);
    // Lets go; nothing when not held.
    void Release();
    bool IsHeld() const { return !m_lockPath.isEmpty(); }

private:
    QByteArray m_lockPath;
};
