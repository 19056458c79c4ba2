// Faults in the middle of long runs of the real program. In every case the
// run goes on with the next item, each failure is in the log with its
// item, and nothing of the program's is left in the temporary folder, a
// full one included.
#include "QvimUser.h"
#include "SmallFileSystem.h"
#include "../engine/EngineHarness.h"
#include "../office/OfficeTestSupport.h"
#include "TestPdf.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>

#include <sys/stat.h>

using testpdf::PageSpec;
using User = QvimUser;

namespace {

// Runs qvim until `fault` has been done once `ready` holds (asked every
// 10 ms while it runs); gives its exit status, -1 when it did not end in
// five minutes or the fault never came.
int runWithFault(const User& user, const QStringList& arguments, const std::function<bool()>& ready,
                 const std::function<void()>& fault, const std::function<void()>& beforeStart = {})
{
    QProcess process;
    if (!user.start(process, arguments, beforeStart))
        return -1;
    bool done = false;
    QDeadlineTimer deadline(300000);
    while (!process.waitForFinished(10) && !deadline.hasExpired()) {
        user.watch().scan();
        if (!done && ready()) {
            fault();
            done = true;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return done ? process.exitCode() : -1;
}

} // namespace

class TestQvimFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OFFICE_TEST_REQUIRE_OFFICE(); }

    // A one-page PDF that paints its page 250,000 times fails at its page's
    // time limit (10 s and 2 s per megapixel: 12 s at 72 dpi) with a clear
    // reason, and the next PDF of the run converts.
    void hostilePdfFailsAtThePageLimit()
    {
        User user;
        user.write(QStringLiteral("in/a-hostile.pdf"), testpdf::makePdf({testpdf::hostilePage(250000)}));
        user.write(QStringLiteral("in/b-good.pdf"), testpdf::makePdf(2));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/1", "1-2", "/5",
                                      "72", "/L", user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QString log = user.log(QStringLiteral("run.log"));
        QVERIFY2(log.contains(QStringLiteral("Job # 1  Unable to save output file. - page 1 took longer than 12.0 "
                                             "seconds to draw (the limit of a page of 612 x 792 pixels) and was "
                                             "cut off - ")
                              + user.path("in/a-hostile.pdf")),
                 qPrintable(log));
        QCOMPARE(user.entries("out"), (QStringList{"b-good-00001.png", "b-good-00002.png"}));
        QVERIFY(identifiedFormat(user.path("out/b-good-00002.png")).startsWith(QLatin1String("PNG")));
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    // The output folder becomes read-only in the middle of a batch of
    // documents whose inputs go once converted: every later document fails
    // with the system's reason and keeps its input, the run goes on to the
    // last, and no temporary file is left in either folder.
    void outputFolderBecomesReadOnly()
    {
        if (!canDropFileOverride())
            QSKIP("root's override of file permissions cannot be dropped here");
        User user;
        constexpr int kDocuments = 12;
        QStringList inputs;
        for (int i = 1; i <= kDocuments; ++i)
            inputs << user.write(QStringLiteral("in/doc%1.rtf").arg(i, 2, 10, QLatin1Char('0')), officetest::numberedRtf(i, 800));
        user.write(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"),
                   "[frmMain]\r\nbDeleteOriginalFileAfterProcessing=TRUE\r\n");
        QDir().mkpath(user.path("out"));
        const QByteArray out = QFile::encodeName(user.path("out"));
        const int status = runWithFault(
            user,
            {"/S", user.path("in/*.rtf"), "/T", user.path("out/*.pdf"), "/C", "12", "/L", user.path("run.log"), "/P"},
            [&] { return !user.entries("out").isEmpty(); }, [&] { ::chmod(out.constData(), 0555); },
            dropFileOverride);
        ::chmod(out.constData(), 0755);
        QCOMPARE(status, 252);

        const QString log = user.log(QStringLiteral("run.log"));
        const QStringList outputs = user.entries("out");
        QVERIFY(!outputs.isEmpty() && outputs.size() < kDocuments);
        for (const QString& input : std::as_const(inputs)) {
            const QString name = QFileInfo(input).completeBaseName();
            const bool converted = outputs.contains(name + QStringLiteral(".pdf"));
            // Converted: its input went. Not converted: it is in the log
            // with the reason, and its input is still there.
            QCOMPARE(QFileInfo::exists(input), !converted);
            if (!converted)
                QVERIFY2(log.contains(QStringLiteral("Permission denied - ") + input), qPrintable(log));
            else
                QVERIFY(officetest::pdfInfo(user.path("out/") + name + QStringLiteral(".pdf")).exitCode == 0);
        }
        QVERIFY2(log.contains(QStringLiteral(" - ") + inputs.last()), qPrintable(log));
        QCOMPARE(user.watch().stillRunning(), QList<qint64>{});
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    // One office of the batch killed and another hung in the middle of it:
    // the documents they held fail alone (the hung one at its small
    // document's time limit, as its log line says), every other document
    // is written, and no office is left.
    void officesKilledAndHungInTheMiddle()
    {
        User user;
        constexpr int kDocuments = 12;
        QStringList inputs;
        for (int i = 1; i <= kDocuments; ++i)
            inputs << user.write(QStringLiteral("in/doc%1.rtf").arg(i, 2, 10, QLatin1Char('0')),
                                 officetest::numberedRtf(i, 800));
        QDir().mkpath(user.path("out"));
        qint64 pid = 0;
        // Only so that a run that never ends does not hang the test.
        QDeadlineTimer deadline(300000);
        QProcess process;
        QVERIFY(user.start(process, {"/S", user.path("in/*.rtf"), "/T", user.path("out/*.pdf"), "/C", "12", "/L",
                                     user.path("run.log"), "/P"}));
        pid = process.processId();
        bool done = false;
        while (!process.waitForFinished(10) && !deadline.hasExpired()) {
            user.watch().scan();
            const QList<qint64> offices = testutil::runningChildren(pid, "soffice.bin");
            if (!done && offices.size() >= 2 && !user.entries("out").isEmpty()) {
                ::kill(pid_t(offices.at(0)), SIGKILL);
                ::kill(pid_t(offices.at(1)), SIGSTOP);
                done = true;
            }
        }
        QVERIFY(done);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QVERIFY(process.exitCode() == 0 || process.exitCode() == 252);
        const QString log = user.log(QStringLiteral("run.log"));
        // A document the hung office held was stopped at the limit of a
        // document below a megabyte (20 s and 10 s per megabyte), not at a
        // longer one. When the stop came after that office's last document
        // (the poll above runs late on a loaded machine), no document was
        // held and the office is only ended with the run.
        const QRegularExpression hung(QStringLiteral("The office hung while .+? and was stopped after the time "
                                                     "limit of (\\d+) seconds"));
        const QRegularExpressionMatch stopped = hung.match(log);
        if (stopped.hasMatch())
            QVERIFY2(stopped.captured(1).toInt() <= 30, qPrintable(log));
        int failed = 0;
        for (const QString& input : std::as_const(inputs)) {
            const QString pdf = user.path("out/") + QFileInfo(input).completeBaseName() + QStringLiteral(".pdf");
            if (QFileInfo::exists(pdf)) {
                QVERIFY2(officetest::pdfInfo(pdf).exitCode == 0, qPrintable(pdf));
            } else {
                QVERIFY2(log.contains(QStringLiteral(" - ") + input), qPrintable(log));
                ++failed;
            }
        }
        // Only the documents the two offices held fail.
        QVERIFY2(failed >= 1 && failed <= 2, qPrintable(log));
        QCOMPARE(user.watch().stillRunning(), QList<qint64>{});
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    // A full disk for one PDF of a batch (its page does not fit, the pages
    // of the others do): that item fails with the system's reason and keeps
    // no part of its file; the items after it are written.
    void fullDiskForOneItemOfABatch()
    {
        User user;
        const PageSpec small{144, 144, 0};
        user.write(QStringLiteral("in/a.pdf"), testpdf::makePdf({small, small}));
        user.write(QStringLiteral("in/b.pdf"), testpdf::makePdf({PageSpec()}));
        user.write(QStringLiteral("in/c.pdf"), testpdf::makePdf({small, small}));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.bmp"), "/1", "1-2", "/5",
                                      "150", "/L", user.path("run.log"), "/P"},
                                     limitFileSize);
        QCOMPARE(run.status, 252);
        const QString log = user.log(QStringLiteral("run.log"));
        QVERIFY2(log.contains(QStringLiteral("Unable to write ") + user.path("out/b-00001.bmp")
                              + QStringLiteral(": File too large")),
                 qPrintable(log));
        QCOMPARE(user.entries("out"), (QStringList{"a-00001.bmp", "a-00002.bmp", "c-00001.bmp", "c-00002.bmp"}));
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    // A temporary folder on a full disk, with no room left or a few
    // kilobytes (the office then starts and ends at once): the office can
    // make neither its profile nor its own temporary files there, and each
    // document's reason says that the disk is full and names the folder.
    void fullTemporaryFolderIsNamed_data()
    {
        QTest::addColumn<int>("freeKilobytes");
        QTest::newRow("no room") << 0;
        QTest::newRow("a few kilobytes") << 64;
    }

    void fullTemporaryFolderIsNamed()
    {
        QFETCH(int, freeKilobytes);
        User user;
        const QString docx = QStringLiteral(TESSAVIEW_DEMO_DATA "/Sample Word Document.docx");
        user.copy(docx, QStringLiteral("in/a.docx"));
        user.copy(docx, QStringLiteral("in/b.docx"));
        const QString temp = user.path(QStringLiteral("tmp")); // the program's TMPDIR
        QDir().mkpath(temp);
        constexpr int kSize = 2048;
        const SmallFileSystem disk(temp, kSize);
        if (!disk.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot mount a small file system on the temporary folder: ") + disk.error()));
        {
            QFile fill(QDir(temp).filePath(QStringLiteral("fill")));
            QVERIFY(fill.open(QIODevice::WriteOnly));
            fill.write(QByteArray(qint64(kSize - freeKilobytes) * 1024, '\0'));
        }
        const QvimRun run = user.run({"/S", user.path("in/*.docx"), "/T", user.path("out/*.pdf"), "/C", "12", "/L",
                                      user.path("run.log"), "/P"});
        QCOMPARE(run.status, 252);
        const QStringList lines = user.logLines(QStringLiteral("run.log")).filter(QStringLiteral("Job # 1  "));
        QCOMPARE(lines.size(), 2);
        static const QRegularExpression full(QStringLiteral("\\bthe disk( that holds [^:]*)? is full\\b"));
        for (const QString& line : lines) {
            QVERIFY2(line.contains(full), qPrintable(line));
            QVERIFY2(line.contains(temp + u' ') || line.contains(temp + u':'), qPrintable(line));
        }
        QVERIFY(lines[0].endsWith(user.path("in/a.docx")));
        QVERIFY(lines[1].endsWith(user.path("in/b.docx")));
        QCOMPARE(user.entries(QStringLiteral("tmp")), QStringList{QStringLiteral("fill")});
    }

    // An input deleted after the task's files were listed fails alone, with
    // the reason; the run goes on to the files after it. It goes the moment
    // the listing closes the folder, while a to d are converted, so that no
    // poll of this test can come too late.
    void inputDeletedBeforeItsTurn()
    {
        User user;
        QStringList inputs;
        for (const char* name : {"a", "b", "c", "d", "e", "f"})
            inputs << user.write(QStringLiteral("in/%1.pdf").arg(QLatin1String(name)), testpdf::makePdf(3));
        QDir().mkpath(user.path("out"));
        const QString gone = user.path("in/e.pdf");
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(user.path("in")).constData(), IN_CLOSE_NOWRITE) >= 0);
        std::atomic<bool> runEnded{false};
        std::atomic<bool> deleted{false};
        std::thread deleter([&] {
            alignas(inotify_event) char buffer[4096];
            while (!runEnded && !deleted) {
                pollfd ready{watch, POLLIN, 0};
                if (::poll(&ready, 1, 100) <= 0)
                    continue;
                for (ssize_t n = ::read(watch, buffer, sizeof buffer), at = 0; n > 0 && at < n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                    // The folder itself closed: its listing is complete.
                    if ((event->mask & IN_ISDIR) && event->len == 0 && !deleted)
                        deleted = QFile::remove(gone);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
        });
        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/1", "1-3", "/5",
                                      "150", "/L", user.path("run.log"), "/P"});
        runEnded = true;
        deleter.join();
        ::close(watch);
        QVERIFY(deleted);
        QCOMPARE(run.status, 252);
        const QString log = user.log(QStringLiteral("run.log"));
        QVERIFY2(log.contains(QStringLiteral("Job # 1  Unable to open the input file. - cannot open: No such file or "
                                             "directory - ") + gone),
                 qPrintable(log));
        const QStringList outputs = user.entries("out");
        for (const char* name : {"a", "b", "c", "d", "f"})
            for (int page = 1; page <= 3; ++page)
                QVERIFY2(outputs.contains(QStringLiteral("%1-0000%2.png").arg(QLatin1String(name)).arg(page)),
                         qPrintable(outputs.join(u' ')));
        QCOMPARE(outputs.filter(QStringLiteral("e-")), QStringList{});
        QCOMPARE(outputs.size(), 15);
        QCOMPARE(user.entries("tmp"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestQvimFaults)
#include "test_qvim_faults.moc"
