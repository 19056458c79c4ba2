#pragma once
// A memory limit as a container or a batch system gives one: a child of the
// test's own memory cgroup (v2, or v1's memory hierarchy) with a limit, for
// the runs of the program a test starts in it (ChildCgroup.h).
//
//     MemoryCgroup limit(1536);
//     if (!limit.made()) QSKIP(qPrintable(limit.skipReason()));
//     user.run(args, limit.joinHook());
//     QCOMPARE(limit.oomKills(), 0);
#include "ChildCgroup.h"

class MemoryCgroup : public ChildCgroup
{
public:
    explicit MemoryCgroup(qint64 megabytes)
    {
        if (sanitized()) {
            refuse(QStringLiteral("the program is built with AddressSanitizer, whose shadow and quarantine "
                                  "take memory a user's run does not have"));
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
            refuse(QStringLiteral("no memory cgroup hierarchy is mounted"));
            return;
        }
        if (!make(parent, QStringLiteral("test")))
            return;
        if (m_v2)
            writeValue(QStringLiteral("memory.swap.max"), "0");
        else
            writeValue(QStringLiteral("memory.swappiness"), "0");
        if (!writeValue(m_limitFile, QByteArray::number(megabytes * 1024 * 1024)))
            refuse(QStringLiteral("cannot set %1 in %2").arg(m_limitFile, m_path));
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
    QString m_limitFile = QStringLiteral("memory.limit_in_bytes");
    bool m_v2 = false;
};
