#pragma once
// A limit on the processes and threads a program may have at once, as a
// container gives one: a child of the test's own pids cgroup (v1's pids
// hierarchy, or v2 with the pids controller) with pids.max set, for the
// runs of the program a test starts in it (ChildCgroup.h).
//
//     PidsCgroup limit(4);
//     if (!limit.made()) QSKIP(qPrintable(limit.skipReason()));
//     user.run(args, limit.joinHook());
#include "ChildCgroup.h"

class PidsCgroup : public ChildCgroup
{
public:
    explicit PidsCgroup(int tasks)
    {
        if (sanitized()) {
            refuse(QStringLiteral("the program is built with AddressSanitizer, whose leak check at the end "
                                  "starts a task of its own, which the limit refuses"));
            return;
        }
        QString parent;
        if (QDir(QStringLiteral("/sys/fs/cgroup/pids")).exists())
            parent = QStringLiteral("/sys/fs/cgroup/pids") + ownPath(QString(), QStringLiteral("pids"));
        else if (QFile::exists(QStringLiteral("/sys/fs/cgroup/cgroup.controllers")))
            parent = QStringLiteral("/sys/fs/cgroup") + ownPath(QStringLiteral("0"), QString());
        else {
            refuse(QStringLiteral("no cgroup hierarchy with the pids controller is mounted"));
            return;
        }
        if (make(parent, QStringLiteral("pids")) && !writeValue(QStringLiteral("pids.max"), QByteArray::number(tasks)))
            refuse(QStringLiteral("cannot set pids.max in %1 (no pids controller there)").arg(m_path));
    }
};
