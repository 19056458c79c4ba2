#pragma once
// A memory limit as a container or a batch system gives one: a child of the
// test's own memory cgroup (v2, or v1's memory hierarchy) with a limit, for
// the runs of the program a test starts in it. Making one needs the right
// to write the cgroup tree (root, as in CI); without it the test skips with
// skipReason().
//
//     MemoryCgroup limit(1536);
//     if (!limit.made()) QSKIP(qPrintable(limit.skipReason()));
//     user.run(args, limit.joinHook());
//     QCOMPARE(limit.oomKills(), 0);
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

class MemoryCgroup
{
public:
    explicit MemoryCgroup(qint64 megabytes)
    {
        if (sanitizerKeepsMemory()) {
            m_reason = QStringLiteral("the program is built with AddressSanitizer, whose shadow and quarantine "
                                      "take memory a user's run does not have");
            return;
        }
        QString parent;
        if (QFile::exists(QStringLiteral("/sys/fs/cgroup/cgroup.controllers"))) {
            parent = QStringLiteral("/sys/fs/cgroup") + ownPath(QStringLiteral("0"), QString());
            m_limitFile = QStringLiteral("memory.max");
            m_v2 = true;
        } else if (QDir(QStringLiteral("/sys/fs/cgroup/memory")).exists()) {
            parent = QStringLiteral("/sys/fs/cgroup/memory") + ownPath(QString(), QStringLiteral("memory"));
        } else {
            m_reason = QStringLiteral("no memory cgroup hierarchy is mounted");
            return;
        }
        m_path = parent + QStringLiteral("/tessaview-test-%1-%2").arg(::getpid()).arg(++counter());
        if (!QDir().mkdir(m_path)) {
            m_reason = QStringLiteral("cannot make a cgroup under %1 (needs root)").arg(parent);
            m_path.clear();
            return;
        }
        if (m_v2)
            writeValue(QStringLiteral("memory.swap.max"), "0");
        else
            writeValue(QStringLiteral("memory.swappiness"), "0");
        if (!writeValue(m_limitFile, QByteArray::number(megabytes * 1024 * 1024))) {
            m_reason = QStringLiteral("cannot set %1 in %2").arg(m_limitFile, m_path);
            QDir().rmdir(m_path);
            m_path.clear();
            return;
        }
        m_procs = QString(m_path + QStringLiteral("/cgroup.procs")).toStdString();
    }

    ~MemoryCgroup()
    {
        if (m_path.isEmpty())
            return;
        // The runs have ended; their last pages may take a moment to leave.
        for (int attempt = 0; attempt < 50 && !QDir().rmdir(m_path); ++attempt)
            QThread::msleep(100);
    }

    MemoryCgroup(const MemoryCgroup&) = delete;
    MemoryCgroup& operator=(const MemoryCgroup&) = delete;

    bool made() const { return !m_path.isEmpty(); }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_path; }

    // For QvimUser::run's beforeStart (QProcess's child modifier): puts the
    // starting process into the cgroup, and so everything it starts.
    std::function<void()> joinHook() const
    {
        const std::string procs = m_procs;
        return [procs] {
            const int fd = ::open(procs.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                ::_exit(125);
            const std::string pid = std::to_string(::getpid());
            const bool joined = ::write(fd, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
            ::close(fd);
            if (!joined)
                ::_exit(125);
        };
    }

    // How many processes of the cgroup the kernel's OOM killer ended.
    int oomKills() const
    {
        const QString file = m_v2 ? QStringLiteral("memory.events") : QStringLiteral("memory.oom_control");
        QFile f(m_path + u'/' + file);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("oom_kill "))
                return line.mid(9).trimmed().toInt();
        }
        return -1;
    }

    // The most memory the cgroup held at once, in bytes (v1 and v2 from
    // kernel 5.19); -1 when the kernel does not say.
    qint64 peakBytes() const
    {
        QFile f(m_path + (m_v2 ? QStringLiteral("/memory.peak") : QStringLiteral("/memory.max_usage_in_bytes")));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        bool ok = false;
        const qint64 value = f.readAll().trimmed().toLongLong(&ok);
        return ok ? value : -1;
    }

private:
    static constexpr bool sanitizerKeepsMemory()
    {
#if defined(__SANITIZE_ADDRESS__)
        return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return true;
#else
        return false;
#endif
#else
        return false;
#endif
    }

    static int& counter()
    {
        static int n = 0;
        return n;
    }

    // This process's cgroup in the hierarchy whose id is `id` (v2: "0") or
    // whose controllers name `controller` (v1).
    static QString ownPath(const QString& id, const QString& controller)
    {
        QFile f(QStringLiteral("/proc/self/cgroup"));
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split(':');
            if (fields.size() < 3)
                continue;
            const bool match = !id.isEmpty() ? fields[0] == id.toLatin1()
                                             : fields[1].split(',').contains(controller.toLatin1());
            if (match) {
                const QString p = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
                return p == QStringLiteral("/") ? QString() : p;
            }
        }
        return QString();
    }

    bool writeValue(const QString& name, const QByteArray& value) const
    {
        QFile f(m_path + u'/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size();
    }

    QString m_path;
    QString m_limitFile = QStringLiteral("memory.limit_in_bytes");
    QString m_reason;
    std::string m_procs;
    bool m_v2 = false;
};
