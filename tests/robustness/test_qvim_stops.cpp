// The real program's command-line run stopped by SIGTERM: it ends with
// 143, and its log says the run was stopped after the lines of the items
// that failed before; a program that a launch task waits for without a
// time limit is ended with the run, together with what it started, and
// logged as stopped, not as timed out; a job of many tasks stops between
// two of them, in any of its slices.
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
