// PDFs built to break the rasteriser's promises, in runs of the real
// program under a memory limit of its own, as a container gives one: a
// page tree that claims two thousand million pages, a page whose image
// takes gigabytes to decode and one whose image decoder never ends
// each fail alone, with a reason that names what was wrong or the limit
// reached; the good PDF after them is drawn, the kernel ends nothing, and
// the output folder holds whole pages only. A stop signal in the middle of
// the endless page cuts it off. A page tree that leads back to itself has
// every page that poppler finds drawn.
#include "ImageProbe.h"
#include "MemoryCgroup.h"
#include "QvimUser.h"
#include "StoppedRunLog.h"
#include "TestPdf.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

using testpdf::PageSpec;

class TestQvimHostilePdfs : public QObject
{
    Q_OBJECT

private slots:
    void hostilePdfsFailAloneUnderAMemoryLimit()
    {
        MemoryCgroup limit(1536);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QvimUser user;
        constexpr int kClaimed = 1410065407;
        const QString claims = user.write("in/a-claims.pdf", testpdf::makePdf({PageSpec()}, {}, kClaimed));
        const QString image = user.write("in/b-image.pdf", testpdf::makePdf({testpdf::hugeJbig2Page()}));
        const QString endless = user.write("in/c-endless.pdf", testpdf::makePdf({testpdf::endlessImagePage()}));
        user.write("in/d-good.pdf", testpdf::makePdf(2));
        QDir().mkpath(user.path("out"));

        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/5", "72", "/L",
                                      user.path("run.log"), "/P"},
                                     limit.joinHook());

        QCOMPARE(limit.oomKills(), 0);
        QVERIFY2(run.status == 252, qPrintable(run.err));
        const QStringList lines = user.logLines("run.log").filter(QStringLiteral("Job # 1"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Job # 1  Unable to save output file. - page 2 is not in the document: its "
                                          "page tree holds 1 page, though the document says it has %1 - 1 of %1 "
                                          "pages were written; the item is incomplete. - %2")
                               .arg(kClaimed)
                               .arg(claims));
        // The most a page may take: a quarter of the run's 1.5 GB, less when
        // less is free.
        const QRegularExpressionMatch memory =
            QRegularExpression(QStringLiteral("^Job # 1  Unable to save output file\\. - page 1 cannot be drawn within "
                                              "the (\\d+) MB of memory a page may take - (.+)$"))
                .match(lines[1]);
        QVERIFY2(memory.hasMatch() && memory.captured(1).toInt() <= 384 && memory.captured(2) == image,
                 qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Job # 1  Unable to save output file. - page 1 took longer than 12.0 seconds "
                                          "to draw (the limit of a page of 612 x 792 pixels) and was cut off - %1")
                               .arg(endless));
        QCOMPARE(user.entries("out"),
                 (QStringList{"a-claims-00001.png", "d-good-00001.png", "d-good-00002.png"}));
        QVERIFY(probe::showsPage(user.path("out/a-claims-00001.png"), 1));
        QVERIFY(probe::showsPage(user.path("out/d-good-00001.png"), 1));
        QVERIFY(probe::showsPage(user.path("out/d-good-00002.png"), 2));
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    void aStopSignalCutsOffTheEndlessPage_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGINT") << SIGINT << "SIGINT";
        QTest::newRow("SIGTERM") << SIGTERM << "SIGTERM";
    }

    // The page's helper is busy with it when the signal comes: the run ends
    // with the stop's line alone, not with the page failed at its time
    // limit, and nothing of it, or of the PDF after it, is written.
    void aStopSignalCutsOffTheEndlessPage()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        QvimUser user;
        user.write("in/a-endless.pdf", testpdf::makePdf({testpdf::endlessImagePage()}));
        user.write("in/b-good.pdf", testpdf::makePdf(2));
        QDir().mkpath(user.path("out"));
        QProcess process;
        QVERIFY(user.start(process, {"/S", user.path("in/*.pdf"), "/T", user.path("out/*.png"), "/5", "72", "/L",
                                     user.path("run.log"), "/P"}));
        // Only so that a helper that never starts does not hang the test.
        QDeadlineTimer deadline(60000);
        while (testutil::runningChildren(process.processId(), "tessaview-pages").isEmpty() && !deadline.hasExpired()
               && !process.waitForFinished(10)) {
        }
        QVERIFY2(process.state() == QProcess::Running, "the run ended before it could be stopped");
        QTest::qWait(500);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 128 + signal);
        const QString stopLine = QStringLiteral("The run was stopped by a signal before the job was complete: ") + name;
        QCOMPARE(stoppedrun::itemLines(user.path("run.log"), stopLine), QStringList{});
        QCOMPARE(user.entries("out"), QStringList{});
        QCOMPARE(user.watch().stillRunning(), QList<qint64>{});
    }

    // Two pages whose tree leads back to its root between them: MuPDF loads
    // the first, poppler draws the second, as pdftoppm does.
    void everyPageOfATreeThatLeadsBackIsDrawn()
    {
        QvimUser user;
        const QString pdf = user.write("in/loop.pdf", testpdf::makePdf(std::vector<PageSpec>(2), {1, "2 0 R", false}));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/loop.png"), "/5", "72", "/P"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(user.entries("out"), (QStringList{"loop-00001.png", "loop-00002.png"}));
        for (int page = 1; page <= 2; ++page) {
            const QString file = user.path(QStringLiteral("out/loop-0000%1.png").arg(page));
            QCOMPARE(probe::format(file), QStringLiteral("PNG"));
            QVERIFY2(probe::showsPage(file, page), qPrintable(file));
        }
    }
};

QTEST_GUILESS_MAIN(TestQvimHostilePdfs)
#include "test_qvim_hostile_pdfs.moc"
