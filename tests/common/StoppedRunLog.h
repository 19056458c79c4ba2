#pragma once
// The /L log of a run of the real program that a stop ended from outside (a
// signal, the automation caller gone): the lines of the items, then the
// stop's line, then the time line. And a job that stops itself.
#include "SpecialTestSupport.h"
#include "TestUtil.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace stoppedrun {

// The line of the launch item of a job whose program ("/bin/sh", task 1)
// the stop ended.
inline const QString kStoppedLaunchLine =
    QStringLiteral("Job # 1  The run was stopped before the program ended; the program and the processes it started were ended. - /bin/sh");

// The lines of the items of the run logged in `logPath`, after checking that
// the log's header (a line of dashes, the date) opens them and that
// `stopLine` and the time line close them. Fails the test when not.
inline QStringList itemLines(const QString& logPath, const QString& stopLine)
{
    QStringList lines = QString::fromUtf8(testutil::readFile(logPath)).split(u'\n', Qt::SkipEmptyParts);
    const QString all = lines.join(u'\n');
    const bool closed = lines.size() >= 4 && lines[1].startsWith(QStringLiteral("Date: "))
                        && lines.last().startsWith(QStringLiteral("Time to complete job: "))
                        && lines[lines.size() - 2] == stopLine;
    [&] { QVERIFY2(closed, qPrintable(all)); }();
    return closed ? lines.mid(2, lines.size() - 4) : QStringList{};
}

// True for the line of an item that failed because `input` could not be
// opened, of task 1.
inline bool isOpenFailure(const QString& line, const QString& input)
{
    return line.startsWith(QStringLiteral("Job # 1  Unable to open the input file."))
           && line.endsWith(QStringLiteral(" - ") + input);
}

// The line a run that a stop signal ended writes before its time line.
inline const QString kSignalLine =
    QStringLiteral("The run was stopped by a signal before the job was complete: SIGTERM");

// A job of `tasks` tasks in `folder`, each failing at once on a missing
// input (a text whose empty lines it would remove, found missing by the
// program itself), but task `launch`: a launch of /bin/sh with
// `arguments`, which the job waits for.
inline QByteArray failingJobWithLaunch(const QString& folder, int tasks, int launch, const QString& arguments)
{
    QByteArray job;
    for (int i = 1; i <= tasks; ++i) {
        if (i == launch)
            job += specialtest::launchTaskLine(i, QStringLiteral("/bin/sh"), arguments, -1);
        else
            job += specialtest::specialTaskLine(i, 55, QString(), folder + QStringLiteral("/missing-%1.txt").arg(i),
                                                folder + QStringLiteral("/out-%1.txt").arg(i), 1, QStringLiteral("TXT"));
    }
    return job + specialtest::jobEndLine();
}

// The same, its launch at task `stopper` a shell that sends SIGTERM to the
// program running the job (its parent) a moment after it ended.
inline QByteArray selfStoppingJob(const QString& folder, int tasks, int stopper)
{
    return failingJobWithLaunch(folder, tasks, stopper, QStringLiteral("-c '(sleep 0.2; kill -TERM $PPID) &'"));
}

} // namespace stoppedrun
