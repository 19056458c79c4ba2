#pragma once
// A child of the test's own cgroup in one hierarchy, as a container or a
// batch system gives a program one, for the runs of the program a test
// starts in it (MemoryCgroup.h, PidsCgroup.h). Making one needs the right to
// write the cgroup tree (root, as in CI); without it a test skips with
// skipReason().
#include <QDir>
#include <QFile>
#include <QString>
#include <QThread>

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

class ChildCgroup
{
public:
    ~ChildCgroup()
    {
        if (m_path.isEmpty())
            return;
        // The runs have ended; their last pages may take a moment to leave.
        for (int attempt = 0; attempt < 50 && !QDir().rmdir(m_path); ++attempt)
            QThread::msleep(100);
    }

    ChildCgroup(const ChildCgroup&) = delete;
    ChildCgroup& operator=(const ChildCgroup&) = delete;

    bool made() const { return !m_path.isEmpty(); }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_path; }

    // For QvimUser::run's beforeStart (QProcess's child modifier): puts the
    // starting process into the cgroup, and so everything it starts.
    std::function<void()> joinHook() const
    {
        const std::string procs = QString(m_path + QStringLiteral("/cgroup.procs")).toStdString();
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

protected:
    ChildCgroup() = default;

    // Makes the child under `parent` (a hierarchy's mount point followed by
    // this process's place in it), named for `kind`; false with the reason.
    bool make(const QString& parent, const QString& kind)
    {
        static int counter = 0;
        m_path = parent + QStringLiteral("/tessaview-%1-%2-%3").arg(kind).arg(::getpid()).arg(++counter);
        if (QDir().mkdir(m_path))
            return true;
        m_path.clear();
        return refuse(QStringLiteral("cannot make a cgroup under %1 (needs root)").arg(parent));
    }

    // False, with the reason, and no child (one made is removed).
    bool refuse(const QString& reason)
    {
        m_reason = reason;
        if (!m_path.isEmpty())
            QDir().rmdir(m_path);
        m_path.clear();
        return false;
    }

    bool writeValue(const QString& name, const QByteArray& value) const
    {
        QFile f(m_path + u'/' + name);
        return f.open(QIODevice::WriteOnly) && f.write(value) == value.size();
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

    // Whether the program runs with AddressSanitizer (and its leak check).
    static constexpr bool sanitized()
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

    QString m_path;
    QString m_reason;
};
