/*
 * Reads a process's identity from /proc (pid, start time, boot id, pid namespace) and compares a
 * recorded identity with the current one. The goal is to rule out, where that is certain, that the
 * recorded process still runs. Files that cannot be read give empty fields.
 */
#include "base/ProcessIdentity.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

constexpr qint64 kReadLimit = 512;

QByteArray readSmallFile(const QByteArray& path)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(kReadLimit).trimmed();
}

} // namespace

QByteArray ProcessStartTime(const QByteArray& pid)
{
    const QByteArray stat = readSmallFile("/proc/" + pid + "/stat");
    // The command name in parentheses may hold spaces or ')', so splitting starts after the last
    // ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return QByteArray();
    // After ") ", field 0 is the state and index 19 is the start time.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X")
        return QByteArray();
    return fields.at(19);
}

ProcessIdentity ThisProcessIdentity()
{
    ProcessIdentity id;
    id.pid = QByteArray::number(::getpid());
    id.start = ProcessStartTime("self");
    id.boot = readSmallFile("/proc/sys/kernel/random/boot_id");
    char link[64] = {};
    const ssize_t got = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    // A failed readlink returns -1, which leaves the namespace empty rather than garbage.
    id.pidNamespace = QByteArray(link, got > 0 ? int(got) : 0);
    return id;
}

bool ProcessMayStillRun(const ProcessIdentity& owner, const ProcessIdentity& self)
{
    if (owner.boot != self.boot)
        return false;
    if (owner.pidNamespace != self.pidNamespace)
        return true;
    // A pid now held by a process with another start time has been reused.
    return ProcessStartTime(owner.pid) == owner.start;
}
