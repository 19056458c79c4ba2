// A caller of the automation object that leaves the bus while its run is
// in progress: the run stops before its next file, the document in flight
// is finished with all its pages, the log says the run was stopped after
// the lines of the items that failed before, and a program a launch task
// waits for is ended rather than reported as timed out. A stop signal to
// the server stops its run as well, and ends it. The real server on the
// test's own session bus; pages read back by an independent reader.
#include "AutomationClient.h"
#include "SpecialTestSupport.h"
#include "StoppedRunLog.h"
#include "TestPdf.h"
#include "TestUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTest>

#include <csignal>

using namespace automationtest;

namespace {

constexpr int kDocuments = 40;
constexpr int kPagesEach = 12;
const QString kStopLine = QStringLiteral("Conversion Process paused.");

// The page files of each document in `folder` (doc07-00003.png is page 3 of
// doc07) that an independent reader reads as PNG images, by document.
QMap<QString, int> pngPagesByDocument(const QString& folder)
{
    QMap<QString, int> pages;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return pages;
    // identify names each file it read with its format, so one that it
    // cannot read counts for nothing and puts no other out of step.
    QProcess identify;
    identify.setWorkingDirectory(folder);
    identify.start(QStringLiteral("identify"), QStringList{QStringLiteral("-format"), QStringLiteral("%f %m\n")} + names);
    if (!identify.waitForFinished(300000))
        return pages;
    const QStringList lines = QString::fromUtf8(identify.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines)
        if (line.endsWith(QLatin1String(" PNG")) && names.contains(line.section(u' ', 0, 0)))
            ++pages[line.section(u'-', 0, 0)];
    return pages;
}

// Starts a run of `command` on a connection of its own, whose reply nobody
// waits for: the caller leaves once `leaveWhen` holds.
void callThenLeave(const QString& command, const std::function<bool()>& leaveWhen)
{
    const QString name = QStringLiteral("leaving caller");
    {
        QDBusConnection caller = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QVERIFY(caller.isConnected());
        caller.asyncCall(objectCall(QStringLiteral("DoCommandLine"), {command}), kReplyTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(leaveWhen(), 120000);
    }
    QDBusConnection::disconnectFromBus(name);
}

} // namespace

class TestAutomationStops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run the test under dbus-run-session");
        QVERIFY2(!serviceServed(QDBusConnection::sessionBus()), "the bus serves the automation object already");
    }

    void aCallerThatLeavesStopsBeforeItsNextFile_data()
    {
        QTest::addColumn<bool>("failedBefore");
        QTest::newRow("an item failed before") << true;
        QTest::newRow("nothing failed before") << false;
    }

    void aCallerThatLeavesStopsBeforeItsNextFile()
    {
        QFETCH(bool, failedBefore);
        Server server;
        QVERIFY(server.start());
        const QString in = server.path("in/many");
        const QString out = server.path("out/many");
        const QString log = server.path("out/left.log");
        QVERIFY(QDir().mkpath(in));
        const QString broken = in + QStringLiteral("/000-broken.pdf");
        if (failedBefore)
            QVERIFY(testutil::writeFile(broken, "%PDF-1.4\nthis is no PDF\n"));
        for (int i = 1; i <= kDocuments; ++i)
            QVERIFY(testpdf::writePdf(in + QStringLiteral("/doc%1.pdf").arg(i, 2, 10, QChar(u'0')),
                                      testpdf::makePdf(kPagesEach)));

        // Leaves while a document is part way through its pages.
        int pagesWhenLeft = 0;
        callThenLeave(QStringLiteral("/S %1 /T %2 /5 150 /L %3")
                          .arg(quoted(in + "/*.pdf"), quoted(out + "/*.png"), quoted(log)),
                      [&] {
                          // Page files only: an item's check that it may
                          // write to the folder leaves a file there for a
                          // moment.
                          pagesWhenLeft = int(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files).size());
                          return pagesWhenLeft % kPagesEach != 0;
                      });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(server.waitForEnd(), 0);

        // Every document begun has all its pages, the one in flight too;
        // those after it were not begun.
        const QMap<QString, int> pages = pngPagesByDocument(out);
        const QString inFlight = QStringLiteral("doc%1").arg(pagesWhenLeft / kPagesEach + 1, 2, 10, QChar(u'0'));
        QVERIFY2(pages.contains(inFlight),
                 qPrintable(QStringLiteral("%1 not read back; %2 files when the caller left; in the folder: %3")
                                .arg(inFlight)
                                .arg(pagesWhenLeft)
                                .arg(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' '))));
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            QVERIFY2(it.value() == kPagesEach, qPrintable(QStringLiteral("%1: %2 pages").arg(it.key()).arg(it.value())));
        QCOMPARE(outputsIn(out), int(pages.size()) * kPagesEach);
        QVERIFY2(pages.size() < kDocuments, "the run was not stopped");

        const QStringList items = stoppedrun::itemLines(log, kStopLine);
        if (failedBefore) {
            QCOMPARE(items.size(), 1);
            QVERIFY2(stoppedrun::isOpenFailure(items.first(), broken), qPrintable(items.first()));
        } else {
            QCOMPARE(items, QStringList{});
        }
    }

    // A launch without a time limit, its caller gone: the program is ended
    // by its pid, the item says the run was stopped, not that a time ran
    // out, and the server ends.
    void aCallerThatLeavesEndsTheProgramItsRunWaitsFor()
    {
        Server server;
        QVERIFY(server.start());
        const QString pidFile = server.path("out/pid");
        const QString job = server.path("in/launch.krj");
        const QString log = server.path("out/launch.log");
        QVERIFY(testutil::writeFile(job, specialtest::sleepingLaunchJob(pidFile)));

        callThenLeave(QStringLiteral("/J %1 /L %2").arg(quoted(job), quoted(log)),
                      [&] { return testutil::readFile(pidFile).endsWith('\n'); });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(server.waitForEnd(), 0);

        const pid_t program = pid_t(testutil::readFile(pidFile).trimmed().toInt());
        QVERIFY(program > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(processEnded(program), "the launched program runs on", 10000);
        QCOMPARE(stoppedrun::itemLines(log, kStopLine), QStringList{stoppedrun::kStoppedLaunchLine});
    }

    // A stop signal to the server while a call runs a job of 200,000
    // tasks, each failing at once, sent when the run has reached the job's
    // launch task, past the first slice of the job's load (the launch leaves
    // a mark, however long the items before it took): the run stops between
    // two items, far from all run, its log says so, the caller is answered
    // that the run failed, and the server ends with 128 + the signal.
    void aSignalStopsTheRunAndEndsTheServer()
    {
        constexpr int kTasks = 200000;
        constexpr int kLaunch = 31000;
        Server server;
        QVERIFY(server.start());
        const QString job = server.path("in/big.krj");
        const QString log = server.path("out/big.log");
        const QString mark = server.path("out/launched");
        QVERIFY(testutil::writeFile(job, stoppedrun::failingJobWithLaunch(server.path("in"), kTasks, kLaunch,
                                                                          QStringLiteral("-c 'echo > \"$0\"' '%1'").arg(mark))));
        OnErrorListener listener(QDBusConnection::sessionBus());

        PendingCall call(QDBusConnection::sessionBus(), listener,
                         QStringLiteral("/J %1 /L %2").arg(quoted(job), quoted(log)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(mark) || call.finished(), 240000);
        QVERIFY2(!call.finished(), "the run ended before its launch task");
        QCOMPARE(::kill(server.pid(), SIGTERM), 0);
        const CallResult result = call.wait();

        QCOMPARE(server.waitForEnd(), 128 + SIGTERM);
        QVERIFY2(result.finished, qPrintable(result.events.join(u'\n')));
        QCOMPARE(result.code, -4);
        const QStringList items = stoppedrun::itemLines(log, stoppedrun::kSignalLine);
        QCOMPARE(items.filter(QStringLiteral("Exit Code: 0 - /bin/sh")).size(), 1);
        QVERIFY2(items.size() >= kLaunch && items.size() < kTasks / 2, qPrintable(QString::number(items.size())));
    }
};

QTEST_GUILESS_MAIN(TestAutomationStops)
#include "test_automation_stops.moc"
