// The real program sizes itself by the processors and memory its run may
// use, not by the machine's: a PDF's pages are drawn on no more threads
// than it has processors (its affinity mask, or its cgroup's quota), and
// under a cgroup's limits of 2 processors and 4 GB (stand-in files named by
// TESSAVIEW_SYSTEM_ROOT) a batch of documents runs on 2 offices whose
// budget of 1 GB stops a document that takes more memory, alone, long
// before the kernel would end the whole run.
#include "base/RunShare.h"
#include "QvimUser.h"
#include "StandInSystem.h"
#include "TestPdf.h"
#include "ZipFile.h"
#include "../office/OfficeTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <sched.h>

using User = QvimUser;

namespace {

constexpr qint64 GiB = qint64(1) << 30;

int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Keeps the program to the first `count` processors this test may use, as
// taskset does.
std::function<void()> onProcessors(int count)
{
    return [count] {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        ::sched_getaffinity(0, sizeof usable, &usable);
        cpu_set_t chosen;
        CPU_ZERO(&chosen);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &usable)) {
                CPU_SET(cpu, &chosen);
                ++taken;
            }
        ::sched_setaffinity(0, sizeof chosen, &chosen);
    };
}

// The threads of `pid` that draw PDF pages, by the name the page workers
// give themselves.
int pageWorkers(qint64 pid)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (testutil::readFile(tasks.filePath(tid + QStringLiteral("/comm"))).trimmed() == "pdf pages")
            ++count;
    return count;
}

// Whether `pid` descends from `ancestor`.
bool descendsFrom(qint64 pid, qint64 ancestor)
{
    testutil::ProcessEntry entry;
    for (int depth = 0; depth < 64 && pid > 1; ++depth) {
        if (!testutil::readProcess(pid, entry))
            return false;
        if (entry.parent == ancestor)
            return true;
        pid = entry.parent;
    }
    return false;
}

// The office processes below `root` running now.
int runningOffices(qint64 root)
{
    int count = 0;
    for (const QString& id : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = id.toLongLong(&number);
        testutil::ProcessEntry entry;
        if (number && testutil::readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == "soffice.bin"
            && testutil::readProcess(pid, entry) && !entry.ended && descendsFrom(pid, root))
            ++count;
    }
    return count;
}

// A small DOCX that asks its office for several GB (1,200,000 paragraphs,
// which pass 1 GB in about a quarter of a minute), with a part that no page
// shows but that makes the file large enough for the load's time limit to
// leave the memory budget time to act.
QByteArray zipBombDocx()
{
    QByteArray filler(3 << 20, Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(filler.data()), filler.size() / int(sizeof(quint32)));
    const QByteArray paragraph =
        "<w:p><w:r><w:t>Many words in one paragraph that the office keeps in memory</w:t></w:r></w:p>";
    return testutil::docxBytes(paragraph.repeated(1200000), {}, {{QStringLiteral("customXml/filler.bin"), filler}});
}

QByteArray smallDocx(const QByteArray& text)
{
    return testutil::docxBytes("<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>");
}

} // namespace

class TestQvimShare : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qunsetenv("TESSAVIEW_SYSTEM_ROOT"); }

    void pagesAreDrawnOnTheProcessorsOfTheRun_data()
    {
        QTest::addColumn<int>("affinity"); // processors of the mask; 0: all
        QTest::addColumn<int>("quota");    // processors of a stand-in cgroup quota; 0: none
        QTest::addColumn<int>("processors");
        QTest::newRow("one processor (taskset -c 0)") << 1 << 0 << 1;
        QTest::newRow("three processors") << 3 << 0 << 3;
        QTest::newRow("a quota of two processors") << 0 << 2 << 2;
    }

    // A 100-page PDF to PNG pages: its pages are drawn on no more threads
    // than the run has processors (with one, on the program's own thread),
    // and every page is written.
    void pagesAreDrawnOnTheProcessorsOfTheRun()
    {
        QFETCH(int, affinity);
        QFETCH(int, quota);
        QFETCH(int, processors);
        if (usableProcessors() < std::max(affinity, quota + 1))
            QSKIP("needs more processors");
        User user;
        const QString pdf = user.write(QStringLiteral("in/long.pdf"), testpdf::makePdf(100));
        QDir().mkpath(user.path("out"));
        const StandInSystem system(quota > 0 ? StandInSystem::limitedV2(quota, 64 * GiB) : StandInSystem::Files{});
        if (quota > 0)
            qputenv("TESSAVIEW_SYSTEM_ROOT", system.root().toLocal8Bit());
        QProcess process;
        QVERIFY(user.start(process,
                           {"/S", pdf, "/T", user.path("out/long.png"), "/1", "1-100", "/5", "150", "/L",
                            user.path("run.log"), "/P"},
                           affinity > 0 ? onProcessors(affinity) : std::function<void()>()));
        int most = 0;
        QDeadlineTimer deadline(300000);
        while (!process.waitForFinished(2) && !deadline.hasExpired())
            most = std::max(most, pageWorkers(process.processId()));
        QCOMPARE(process.exitCode(), 0);

        QVERIFY2(most <= (processors > 1 ? processors : 0), qPrintable(QString::number(most)));
        if (processors > 1)
            QVERIFY(most > 0);
        const QStringList pages = user.entries("out");
        QCOMPARE(pages.size(), 100);
        QCOMPARE(pages.first(), QStringLiteral("long-00001.png"));
        QCOMPARE(pages.last(), QStringLiteral("long-00100.png"));
        for (const QString& page : pages)
            QVERIFY2(testutil::readFile(user.path("out/" + page)).startsWith("\x89PNG\r\n\x1a\n"), qPrintable(page));
    }

    // Twelve documents under a limit of 2 processors and 4 GB, one of them
    // built to take its office's memory: it fails alone, its office stopped
    // at the budget of one office of 2 (1 GB, not the machine's share), or
    // at the load's time limit where a busy machine reaches that first, the
    // others convert on 2 offices at once, and no office outlives the run.
    void aLimitedRunSizesItsOfficesAndTheirBudget()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        if (usableProcessors() < 3 || MachineMemoryBytes() < 8 * GiB)
            QSKIP("needs a machine larger than the limit");
        User user;
        QStringList names;
        for (char c = 'a'; c <= 'l'; ++c) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1Char(c)).arg(c == 'c' ? "bomb" : "text");
            names << name;
            user.write(QStringLiteral("in/%1.docx").arg(name),
                       c == 'c' ? zipBombDocx() : smallDocx("Document " + QByteArray(1, c) + " of the batch"));
        }
        const QString bomb = user.path("in/c-bomb.docx");
        const StandInSystem system(StandInSystem::limitedV2(2, 4 * GiB));
        qputenv("TESSAVIEW_SYSTEM_ROOT", system.root().toLocal8Bit());

        QProcess process;
        QVERIFY(user.start(process, {"/S", user.path("in") + "/*.docx", "/T", user.path("out") + "/*.pdf", "/C", "12",
                                     "/L", user.path("run.log"), "/P"}));
        int most = 0;
        QDeadlineTimer deadline(300000);
        while (!process.waitForFinished(20) && !deadline.hasExpired()) {
            user.watch().scan();
            most = std::max(most, runningOffices(process.processId()));
        }
        QCOMPARE(process.exitCode(), 252);

        const QStringList failed = user.logLines(QStringLiteral("run.log")).filter(QStringLiteral("Job #"));
        QVERIFY2(failed.size() == 1, qPrintable(failed.join(u'\n')));
        QVERIFY2(officetest::stoppedAtAnOfficeLimit(failed[0], QStringLiteral("1 GB"), bomb), qPrintable(failed[0]));
        QVERIFY(!QFileInfo::exists(user.path("out/c-bomb.pdf")));
        for (const QString& name : std::as_const(names)) {
            if (name == QLatin1String("c-bomb"))
                continue;
            const QString text = officetest::pdfText(user.path(QStringLiteral("out/%1.pdf").arg(name)));
            QVERIFY2(text.contains(QStringLiteral("Document %1 of the batch").arg(name.front())), qPrintable(name));
        }
        QCOMPARE(most, 2);
        QCOMPARE(user.watch().stillRunning(), QList<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestQvimShare)
#include "test_qvim_share.moc"
