// The real program's command-line run stopped by SIGTERM: it ends with
// 143, and its log says the run was stopped after the lines of the items
// that failed before; a program that a launch task waits for without a
// time limit is ended with the run, together with what it started, and
// logged as stopped, not as timed out; a job of many tasks stops between
// two of them, in any of its slices; a task that appends many files is
// stopped as a whole, so that it run again adds each file once; a search
// and replace of a big text stops in its middle and leaves the earlier
// output as it was.
#include "QvimUser.h"
#include "SpecialTestSupport.h"
#include "StoppedRunLog.h"
#include "TestPdf.h"
#include "TestUtil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kDocuments = 40;
constexpr int kPagesEach = 12;

using stoppedrun::kSignalLine;

// Starts the run, sends SIGTERM once `stopWhen` holds and waits for the
// end; the exit status, -1 when it did not end normally.
int stoppedRun(const QvimUser& user, const QStringList& arguments, const std::function<bool()>& stopWhen)
{
    QProcess process;
    if (!user.start(process, arguments))
        return -1;
    QDeadlineTimer deadline(120000);
    while (!stopWhen() && !deadline.hasExpired() && !process.waitForFinished(10))
        user.watch().scan();
    if (process.state() != QProcess::Running) {
        qWarning("the run ended before it could be stopped");
        return -1;
    }
    user.watch().scan();
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The processes of process group `group` that run (not those ended and
// waiting to be collected).
QList<qint64> groupMembers(qint64 group)
{
    QList<qint64> members;
    for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = id.toLongLong(&number);
        const QByteArray stat = testutil::readFile(QStringLiteral("/proc/%1/stat").arg(id));
        const qsizetype close = stat.lastIndexOf(')');
        if (!number || close < 0)
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[0] != "X" && fields[2].toLongLong() == group)
            members << pid;
    }
    return members;
}

int filesIn(const QString& folder)
{
    return int(QDir(folder).entryList(QDir::Files).size());
}

// The size of the largest of the program's hidden files beside `target` in
// `folder` (a new output in the making, the old one kept aside); -1 when
// there is none.
qint64 largestHiddenFileBeside(const QString& folder, const QString& target)
{
    qint64 largest = -1;
    for (const QString& name : testutil::folderEntries(folder))
        if (name.startsWith(u'.' + target + QStringLiteral(".tessaview-")) && name.endsWith(QStringLiteral(".tmp")))
            largest = std::max(largest, QFileInfo(QDir(folder).filePath(name)).size());
    return largest;
}

// True once the process is gone or a zombie.
bool processEnded(pid_t pid)
{
    testutil::ProcessEntry entry;
    return !testutil::readProcess(pid, entry) || entry.ended;
}

} // namespace

class TestQvimStops : public QObject
{
    Q_OBJECT

private slots:
    void aSignalStopIsLoggedAfterTheFailures_data()
    {
        QTest::addColumn<bool>("failedBefore");
        QTest::newRow("an item failed before") << true;
        QTest::newRow("nothing failed before") << false;
    }

    void aSignalStopIsLoggedAfterTheFailures()
    {
        QFETCH(bool, failedBefore);
        QvimUser user;
        const QString broken = user.path("in/000-broken.pdf");
        if (failedBefore)
            user.write("in/000-broken.pdf", "%PDF-1.4\nthis is no PDF\n");
        for (int i = 1; i <= kDocuments; ++i)
            user.write(QStringLiteral("in/doc%1.pdf").arg(i, 2, 10, QChar(u'0')), testpdf::makePdf(kPagesEach));
        QDir().mkpath(user.path("out"));

        const int status = stoppedRun(user,
                                      {"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/5", "150", "/L",
                                       user.path("run.log"), "/P"},
                                      [&] { return filesIn(user.path("out")) > 0; });

        QCOMPARE(status, 128 + SIGTERM);
        QVERIFY2(filesIn(user.path("out")) < kDocuments * kPagesEach, "the run was not stopped");
        const QStringList items = stoppedrun::itemLines(user.path("run.log"), kSignalLine);
        if (failedBefore) {
            QVERIFY2(items.size() == 1 && stoppedrun::isOpenFailure(items.first(), broken),
                     qPrintable(items.join(u'\n')));
        } else {
            QCOMPARE(items, QStringList{});
        }
    }

    // A program a launch waits for is ended with the run, and so is what it
    // started: no process of its group is left.
    void aSignalEndsTheProgramALaunchWaitsFor_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("processes"); // the program's group once it runs
        QTest::newRow("the program alone") << "echo $$ > \"$0\"; exec sleep 600" << 1;
        QTest::newRow("a shell that started a program") << "echo $$ > \"$0\"; sleep 779; echo done" << 2;
    }

    void aSignalEndsTheProgramALaunchWaitsFor()
    {
        QFETCH(QString, script);
        QFETCH(int, processes);
        QvimUser user;
        const QString pidFile = user.path("pid");
        user.write("launch.krj", specialtest::launchTaskLine(1, QStringLiteral("/bin/sh"),
                                                            QStringLiteral("-c '%1' '%2'").arg(script, pidFile), -1)
                                     + specialtest::jobEndLine());
        const auto program = [&] { return pid_t(testutil::readFile(pidFile).trimmed().toInt()); };

        const int status = stoppedRun(user, {"/J", user.path("launch.krj"), "/L", user.path("run.log"), "/P"}, [&] {
            return testutil::readFile(pidFile).endsWith('\n') && groupMembers(program()).size() >= processes;
        });

        QCOMPARE(status, 128 + SIGTERM);
        QVERIFY(program() > 0);
        QVERIFY2(user.watch().count() >= processes, qPrintable(user.watch().programs()));
        QVERIFY2(user.watch().stillRunning().isEmpty(), qPrintable(user.watch().programs()));
        QCOMPARE(groupMembers(program()), QList<qint64>{});
        QCOMPARE(stoppedrun::itemLines(user.path("run.log"), kSignalLine), QStringList{stoppedrun::kStoppedLaunchLine});
    }

    // A stop in the middle of a task that appends many text files to one
    // output ends the task as a whole: the log says so in one row that
    // carries the task (a file that failed before is no longer a failure of
    // its own, as the task run again takes it), and the output is as it was
    // before the task, whatever was gathered or put in place; the failed
    // items saved as a job (/B) and run again give exactly the old output
    // and every file once. When the settings delete each input after its
    // append, the files appended before the stop stay in the output, each
    // noted in the log, and the task run again appends the others.
    void aStopEndsAnAppendTaskWhole_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while its files are gathered") << "gathered";
        QTest::newRow("after a failed file put the first ones in place") << "after a failure";
        QTest::newRow("inputs deleted as they are appended") << "deleting";
    }

    void aStopEndsAnAppendTaskWhole()
    {
        QFETCH(QString, when);
        // Each append that deletes its input is put in place by itself, so
        // fewer files take as long.
        const int files = when == QLatin1String("deleting") ? 3000 : 30000;
        constexpr int kBadFile = 40;
        QvimUser user;
        // The old output is Windows-1252 text (its "\xE9" is no UTF-8), so
        // a file that holds a character that code page lacks fails.
        const QByteArray old("an old line, caf\xE9\n");
        QByteArray appended;
        for (int i = 0; i < files; ++i) {
            const QByteArray text = "line of file " + QByteArray::number(i) + '\n';
            appended += text;
            user.write(QStringLiteral("in/f%1.txt").arg(i, 5, 10, QChar(u'0')),
                       when == QLatin1String("after a failure") && i == kBadFile ? text + "\xC4\x81\n" : text);
        }
        const QString output = user.write("out/all.txt", old);
        user.write("settings.ini", when == QLatin1String("deleting")
                                       ? QByteArray("[frmMain]\r\nbDeleteOriginalFileAfterProcessing=TRUE\r\n")
                                       : QByteArray("[frmMain]\r\n"));
        const QString input = user.path("in/*.txt");
        user.write("append.krj", specialtest::specialTaskLine(1, 50, QString(), input, output, 1, QStringLiteral("TXT"))
                                     + specialtest::jobEndLine());
        const QStringList settings{"/I", user.path("settings.ini")};

        // Stopped once the task has begun to change what is on the disk.
        const int status = stoppedRun(
            user, QStringList{"/J", user.path("append.krj"), "/L", user.path("run.log"), "/B", user.path("failed.krj"), "/P"} + settings,
            [&] {
                if (when == QLatin1String("gathered"))
                    return largestHiddenFileBeside(user.path("out"), QStringLiteral("all.txt")) > old.size();
                return QFileInfo(output).size() > old.size();
            });

        QCOMPARE(status, 128 + SIGTERM);
        const QStringList items = stoppedrun::itemLines(user.path("run.log"), kSignalLine);
        const QString undone = QStringLiteral("Job # 1  The run was stopped before this append task was complete; its "
                                              "output was left as it was before the task: %1 - %2")
                                   .arg(output, input);
        QCOMPARE(user.entries("out"), QStringList{"all.txt"});
        const int left = filesIn(user.path("in"));
        if (when == QLatin1String("deleting")) {
            QVERIFY2(left > 0 && left < files, "the task was not stopped in its middle");
            const QByteArray firstLeft = "line of file " + QByteArray::number(files - left) + '\n';
            QCOMPARE(testutil::readFile(output), old + appended.left(appended.indexOf(firstLeft)));
            QCOMPARE(items.filter(QStringLiteral("  Appended before the run was stopped, to the output: ")).size(),
                     files - left);
            QVERIFY2(items.last().startsWith(QStringLiteral("Job # 1  The run was stopped before this append task was "
                                                            "complete. The files noted as appended")),
                     qPrintable(items.last()));
        } else {
            QCOMPARE(left, files);
            QVERIFY2(testutil::readFile(output) == old, "the output is not as it was before the task");
            if (when == QLatin1String("after a failure")) {
                QCOMPARE(items.size(), 2);
                QVERIFY2(items.first().endsWith(QStringLiteral(" - ") + user.path("in/f00040.txt")), qPrintable(items.first()));
                // Mended, the file goes in when the task runs again.
                user.write("in/f00040.txt", "line of file 40\n");
            } else {
                QCOMPARE(items.size(), 1);
            }
            QCOMPARE(items.last(), undone);
        }

        QCOMPARE(user.qvim(QStringList{"/J", user.path("failed.krj"), "/P"} + settings), 0);
        QVERIFY2(testutil::readFile(output) == old + appended, "the task run again did not add each file once");
        QCOMPARE(user.entries("out"), QStringList{"all.txt"});
    }

    // A task stopped before its output was written leaves no output, and
    // no folder of those it made for it; the folder above, which was there,
    // stays with what it holds. (The text files of a task are gathered
    // beside the output and put in place at the task's end.)
    void aStopBeforeTheFirstWriteLeavesNoFolderItMade()
    {
        QvimUser user;
        for (int i = 0; i < 30000; ++i)
            user.write(QStringLiteral("in/f%1.txt").arg(i, 5, 10, QChar(u'0')), "line of file " + QByteArray::number(i) + '\n');
        user.write("out/keep.txt", "kept\n");
        const QString output = user.path("out/new/deeper/all.txt");
        const QString input = user.path("in/*.txt");
        user.write("append.krj", specialtest::specialTaskLine(1, 50, QString(), input, output, 1, QStringLiteral("TXT"))
                                     + specialtest::jobEndLine());

        const int status = stoppedRun(user, {"/J", user.path("append.krj"), "/L", user.path("run.log"), "/P"}, [&] {
            return largestHiddenFileBeside(user.path("out/new/deeper"), QStringLiteral("all.txt")) > 0;
        });

        QCOMPARE(status, 128 + SIGTERM);
        QCOMPARE(user.entries("out"), QStringList{"keep.txt"});
        QCOMPARE(testutil::readFile(user.path("out/keep.txt")), QByteArray("kept\n"));
        QCOMPARE(stoppedrun::itemLines(user.path("run.log"), kSignalLine),
                 QStringList{QStringLiteral("Job # 1  The run was stopped before this append task was complete; its "
                                            "output was left as it was before the task: %1 - %2")
                                 .arg(output, input)});
    }

    // A stop in the middle of a search and replace of a big text ends it
    // there: the earlier output, or the input edited in place, is as it was,
    // nothing of the search is left beside it, and the item says so.
    void aStopEndsASearchAndReplaceInItsMiddle_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("a line at a time") << "D" << false;
        QTest::newRow("multi-line") << "DZ" << false;
        QTest::newRow("in place") << "D" << true;
    }

    void aStopEndsASearchAndReplaceInItsMiddle()
    {
        QFETCH(QString, letters);
        QFETCH(bool, inPlace);
        constexpr qint64 kBytes = 150 * 1000 * 1000;
        QvimUser user;
        const QByteArray line = "the quick brown fox jumps over the lazy dog, again and again\n";
        const QString input = user.path("in/big.txt");
        QDir().mkpath(user.path("in"));
        {
            QFile big(input);
            QVERIFY(big.open(QIODevice::WriteOnly));
            const QByteArray chunk = line.repeated(int((1 << 20) / line.size()));
            for (qint64 written = 0; written < kBytes; written += chunk.size())
                QVERIFY(big.write(chunk) == chunk.size());
        }
        const qint64 inputSize = QFileInfo(input).size();
        const QString output = inPlace ? input : user.write("out/big.txt", "earlier output\n");
        const QString folder = QFileInfo(output).path();
        user.write("replace.krj",
                   specialtest::specialTaskLine(1, 56, letters + QString(10, u' ') + QStringLiteral("Find{{fox}}Replace{{cat}}"),
                                                input, output, 1, QStringLiteral("TXT"))
                       + specialtest::jobEndLine());

        // Stopped once the new text is being written beside the output.
        const int status = stoppedRun(user, {"/J", user.path("replace.krj"), "/L", user.path("run.log"), "/P"}, [&] {
            return largestHiddenFileBeside(folder, QStringLiteral("big.txt")) >= 0;
        });

        QCOMPARE(status, 128 + SIGTERM);
        QCOMPARE(stoppedrun::itemLines(user.path("run.log"), kSignalLine),
                 QStringList{QStringLiteral("Job # 1  THREAD_KILLED - The run was stopped before the search and replace "
                                            "of this file was complete; its output was left as it was. - ")
                             + input});
        QCOMPARE(testutil::folderEntries(folder), QStringList{"big.txt"});
        if (inPlace) {
            QCOMPARE(QFileInfo(input).size(), inputSize);
            QFile big(input);
            QVERIFY(big.open(QIODevice::ReadOnly));
            QVERIFY2(!big.readAll().contains("cat"), "the input was edited in place, though the search was stopped");
        } else {
            QCOMPARE(testutil::readFile(output), QByteArray("earlier output\n"));
        }
    }

    // A job of 200,000 tasks, each failing at once on a missing input, is
    // stopped between two of its items: a launch task of the job sends the
    // signal a moment after it ran, in the first slice or after the first
    // slice boundary (the job loads in slices of 29,999 tasks). The run
    // ends with the stop line and 143, far from all its items run.
    void aStopEndsABigJobBetweenItems_data()
    {
        QTest::addColumn<int>("stopper"); // the task that sends the signal
        QTest::newRow("in the first slice") << 2000;
        QTest::newRow("after the first slice boundary") << 31000;
    }

    void aStopEndsABigJobBetweenItems()
    {
        QFETCH(int, stopper);
        constexpr int kTasks = 200000;
        QvimUser user;
        user.write("big.krj", stoppedrun::selfStoppingJob(user.path("in"), kTasks, stopper));

        QProcess process;
        QVERIFY(user.start(process, {"/J", user.path("big.krj"), "/L", user.path("run.log"), "/P"}));
        // Only so that a run the signal does not stop ends the test.
        QVERIFY(process.waitForFinished(240000));

        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 128 + SIGTERM);
        const QStringList items = stoppedrun::itemLines(user.path("run.log"), kSignalLine);
        QCOMPARE(items.filter(QStringLiteral("Exit Code: 0 - /bin/sh")).size(), 1);
        QVERIFY2(items.size() >= stopper && items.size() < kTasks / 2, qPrintable(QString::number(items.size())));
    }
};

QTEST_GUILESS_MAIN(TestQvimStops)
#include "test_qvim_stops.moc"
