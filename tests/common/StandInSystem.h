#pragma once
// A folder of stand-in /proc and /sys files, in place of the system's, for
// reading a run's share of processors and memory (base/RunShare.h) as a
// container or a batch job would see it: give its root to ReadRunShare,
// or to the program as TESSAVIEW_SYSTEM_ROOT.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdint>

class StandInSystem
{
public:
    using Files = QMap<QString, QByteArray>; // path from "/", its text

    explicit StandInSystem(const Files& files = {})
    {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            write(it.key(), it.value());
    }

    // A process in the cgroup v2 group /batch/job (mounted where systems
    // mount it) limited to `processors` by a quota and to `memoryBytes`.
    static Files limitedV2(int processors, std::int64_t memoryBytes)
    {
        return {{"/proc/self/cgroup", "0::/batch/job\n"},
                {"/proc/self/mountinfo", "30 25 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - "
                                         "cgroup2 cgroup2 rw,nsdelegate\n"},
                {"/sys/fs/cgroup/batch/job/cpu.max", QByteArray::number(processors * 100000) + " 100000\n"},
                {"/sys/fs/cgroup/batch/job/memory.max", QByteArray::number(qint64(memoryBytes)) + "\n"}};
    }

    bool write(const QString& path, const QByteArray& text) const
    {
        const QString file = m_dir.path() + path;
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
    }

    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
