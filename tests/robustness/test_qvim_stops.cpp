// The real program's command-line run stopped by SIGTERM: it ends with
// 143, and its log says the run was stopped after the lines of the items
// that failed before; a program that a launch task waits for without a
// time limit is ended with the run and logged as stopped, not as timed out.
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

const QString kSignalLine = QStringLiteral("The run was stopped by a signal before the job was complete: SIGTERM");

// Starts the run, sends SIGTERM once `stopWhen` holds and waits for the
// end; the exit status, -1 when it did not end normally.
int stoppedRun(const QvimUser& user, const QStringList& arguments, const std::function<bool()>& stopWhen)
{
    QProcess process;
    if (!user.start(process, arguments))
        return -1;
    QDeadlineTimer deadline(120000);
    while (!stopWhen() && !deadline.hasExpired() && !process.waitForFinished(10)) {
    }
    if (process.state() != QProcess::Running) {
        qWarning("the run ended before it could be stopped");
        return -1;
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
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

    void aSignalEndsTheProgramALaunchWaitsFor()
    {
        QvimUser user;
        const QString pidFile = user.path("pid");
        user.write("launch.krj", specialtest::sleepingLaunchJob(pidFile));

        const int status = stoppedRun(user, {"/J", user.path("launch.krj"), "/L", user.path("run.log"), "/P"},
                                      [&] { return testutil::readFile(pidFile).endsWith('\n'); });

        QCOMPARE(status, 128 + SIGTERM);
        const pid_t program = pid_t(testutil::readFile(pidFile).trimmed().toInt());
        QVERIFY(program > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(processEnded(program), "the launched program runs on", 10000);
        QCOMPARE(stoppedrun::itemLines(user.path("run.log"), kSignalLine), QStringList{stoppedrun::kStoppedLaunchLine});
    }
};

QTEST_GUILESS_MAIN(TestQvimStops)
#include "test_qvim_stops.moc"
