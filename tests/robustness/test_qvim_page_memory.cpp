// The pages of a run stay inside the memory the program promises them, in
// runs of the real program under a memory limit of its own, as a container
// gives one: the page helpers give back a page once it is written, so
// twenty pages that each fit all convert, eight helpers at once; a page
// that ImageMagick would need gigabytes to save fails alone, before it is
// drawn, with how much it would take, and the PDF after it converts. The
// kernel ends nothing, and no temporary file is left anywhere.
#include "ImageProbe.h"
#include "MemoryCgroup.h"
#include "QvimUser.h"
#include "TestPdf.h"

#include <QRegularExpression>
#include <QTest>

class TestQvimPageMemory : public QObject
{
    Q_OBJECT

private slots:
    // A letter page at 550 dpi is an 85 MB image, which fits the pages'
    // 146 MB of a 700 MB run; eight helpers that each kept theirs would
    // hold 680 MB.
    void twentyPagesThatEachFitAllConvert()
    {
        MemoryCgroup limit(700);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QvimUser user;
        const QString pdf = user.write("in/twenty.pdf", testpdf::makePdf(20));
        QDir().mkpath(user.path("out"));

        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/page.png"), "/5", "550", "/L",
                                      user.path("run.log"), "/P"},
                                     limit.joinHook());

        QCOMPARE(limit.oomKills(), 0);
        QVERIFY2(run.status == 0, qPrintable(user.log("run.log") + run.err));
        const QStringList files = user.entries("out");
        QCOMPARE(files.size(), 20);
        for (int page : {1, 7, 20}) {
            const QString file = user.path(QStringLiteral("out/page-%1.png").arg(page, 5, 10, QLatin1Char('0')));
            QCOMPARE(probe::size(file), QSize(4675, 6050));
        }
        QVERIFY(probe::showsPage(user.path("out/page-00020.png"), 20));
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    void aPageTooLargeForImageMagickFailsAlone_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::newRow("J2K") << "j2k" << "J2K";
        QTest::newRow("GIF") << "gif" << "GIF";
        QTest::newRow("PCX") << "pcx" << "PCX";
        QTest::newRow("RAS") << "ras" << "RAS";
        QTest::newRow("TGA") << "tga" << "TGA";
    }

    // A letter page at 1000 dpi: 94 million pixels, which ImageMagick keeps
    // at 8 bytes each beside its encoder's buffers.
    void aPageTooLargeForImageMagickFailsAlone()
    {
        QFETCH(QString, extension);
        QFETCH(QString, type);
        MemoryCgroup limit(1536);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QvimUser user;
        const QString large = user.write("in/a-large.pdf", testpdf::makePdf(1));
        user.write("in/b-small.pdf", testpdf::makePdf({testpdf::PageSpec{100, 120}}));
        QDir().mkpath(user.path("out"));

        const QvimRun run = user.run({"/S", user.path("in/*.pdf"), "/T", user.path("out/*." + extension), "/5",
                                      "1000", "/L", user.path("run.log"), "/P"},
                                     limit.joinHook());

        QCOMPARE(limit.oomKills(), 0);
        QVERIFY2(run.status == 252, qPrintable(user.log("run.log") + run.err));
        const QStringList lines = user.logLines("run.log").filter(QStringLiteral("Job # 1"));
        QCOMPARE(lines.size(), 1);
        const QRegularExpressionMatch failed =
            QRegularExpression(QStringLiteral("^Job # 1  Unable to save image\\. Try a lower resolution\\. - page 1 "
                                              "would take (\\d+) MB to be saved as %1, more than the (\\d+) MB of "
                                              "memory a page may take - (.+)$")
                                   .arg(type))
                .match(lines[0]);
        QVERIFY2(failed.hasMatch(), qPrintable(lines[0]));
        QVERIFY2(failed.captured(1).toInt() > 1000 && failed.captured(2).toInt() <= 320, qPrintable(lines[0]));
        QCOMPARE(failed.captured(3), large);
        QCOMPARE(user.entries("out"), QStringList{"b-small." + extension});
        QCOMPARE(probe::size(user.path("out/b-small." + extension)), QSize(1389, 1667));
        QCOMPARE(user.entries("tmp"), QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestQvimPageMemory)
#include "test_qvim_page_memory.moc"
