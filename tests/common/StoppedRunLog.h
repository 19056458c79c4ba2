#pragma once
// The /L log of a run of the real program that a stop ended from outside (a
// signal, the automation caller gone): the lines of the items, then the
// stop's line, then the time line.
#include "TestUtil.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace stoppedrun {

// The line of the launch item of a job whose program ("/bin/sh", task 1)
// the stop ended.
inline const QString kStoppedLaunchLine =
    QStringLiteral("Job # 1  The run was stopped before the program ended; the program was ended. - /bin/sh");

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

} // namespace stoppedrun
