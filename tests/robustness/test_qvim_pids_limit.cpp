// The real program under a limit on its processes and threads, as a
// container gives one: whatever thread or process the system refuses it
// (the page helper started ahead, the page workers, the helpers' own
// threads, ImageMagick's, the office's and the threads that watch it), the
// run ends with its pages and documents written, or with a log line that
// says why an item failed; never with an abort.
#include "../office/OfficeTestSupport.h"
#include "ImageProbe.h"
#include "PidsCgroup.h"
#include "QvimUser.h"
#include "TestPdf.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

class TestQvimPidsLimit : public QObject
{
    Q_OBJECT

private slots:
    void theRunEndsWithAReason_data()
    {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("options");
        // From no room for a page helper to room for a few: each thread and
        // process the program starts meets the limit in one row or another.
        for (const int tasks : {1, 2, 3, 4, 5, 6, 8, 12}) {
            QTest::addRow("%d tasks, PNG pages", tasks) << tasks << QString("png") << QStringList{"/5", "60"};
            QTest::addRow("%d tasks, GIF pages", tasks) << tasks << QString("gif") << QStringList{"/5", "300"};
            QTest::addRow("%d tasks, one TIFF file", tasks) << tasks << QString("tif") << QStringList{"/5", "60", "/8", "1"};
        }
    }

    void theRunEndsWithAReason()
    {
        QFETCH(int, tasks);
        QFETCH(QString, extension);
        QFETCH(QStringList, options);
        PidsCgroup limit(tasks);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QvimUser user;
        const QString pdf = user.write("in/four.pdf", testpdf::makePdf(4));
        QDir().mkpath(user.path("out"));

        const QvimRun run = user.run(QStringList{"/S", pdf, "/T", user.path("out/page." + extension), "/L",
                                                 user.path("run.log"), "/P"}
                                         + options,
                                     limit.joinHook());

        const QStringList failed = user.logLines("run.log").filter(QStringLiteral("Job # 1"));
        if (run.status == 0) {
            QVERIFY2(failed.isEmpty(), qPrintable(failed.join(u'\n')));
            const QStringList written = user.entries("out");
            QCOMPARE(written.size(), extension == "tif" ? 1 : 4);
            QVERIFY(probe::showsPage(user.path("out/" + written.last()), extension == "tif" ? 1 : 4));
        } else {
            QVERIFY2(run.status == 252, qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(run.err)));
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed[0].contains(QStringLiteral(" - Resource temporarily unavailable - ")
                                        + pdf)
                         || failed[0].contains(QStringLiteral(": Resource temporarily unavailable")),
                     qPrintable(failed[0]));
            QVERIFY2(failed[0].endsWith(QStringLiteral(" - ") + pdf), qPrintable(failed[0]));
        }
        // Enough room for a helper beside the program converts.
        if (tasks >= 4)
            QCOMPARE(run.status, 0);
    }

    void everyDocumentIsWrittenOrFailsWithAReason_data()
    {
        QTest::addColumn<int>("tasks");
        // No room for the threads that start and watch an office, room
        // for them but not for an office's own, room for an office or two
        // that meet the limit as they work, and room enough.
        for (const int tasks : {4, 8, 16, 18, 24, 32, 40, 64})
            QTest::addRow("%d tasks", tasks) << tasks;
    }

    void everyDocumentIsWrittenOrFailsWithAReason()
    {
        QFETCH(int, tasks);
        PidsCgroup limit(tasks);
        if (!limit.made())
            QSKIP(qPrintable(limit.skipReason()));
        QvimUser user;
        QStringList inputs;
        for (int i = 1; i <= 8; ++i)
            inputs << user.write(QStringLiteral("in/doc%1.rtf").arg(i), officetest::numberedRtf(i, 20));
        QDir().mkpath(user.path("out"));

        const QvimRun run = user.run(
            {"/S", user.path("in/*.rtf"), "/T", user.path("out/*.pdf"), "/L", user.path("run.log"), "/P"},
            limit.joinHook());

        QVERIFY2(run.status == 0 || run.status == 252, qPrintable(QStringLiteral("status %1: %2").arg(run.status).arg(run.err)));
        const QStringList failed = user.logLines("run.log").filter(QStringLiteral("Job # 1"));
        for (const QString& input : std::as_const(inputs)) {
            const QString output = user.path("out/" + QFileInfo(input).completeBaseName() + ".pdf");
            const QStringList named = failed.filter(QStringLiteral(" - ") + input);
            if (QFileInfo::exists(output)) {
                QVERIFY2(named.isEmpty(), qPrintable(named.join(u'\n')));
                const QString first = QStringLiteral("Document %1 paragraph 0 ").arg(QFileInfo(input).completeBaseName().mid(3));
                QVERIFY2(officetest::pdfText(output).contains(first), qPrintable(output));
            } else {
                // A reason of its own between the step and the input's name.
                QCOMPARE(named.size(), 1);
                QVERIFY2(QRegularExpression(QStringLiteral("Job # 1 +\\w+ - \\S.* - ")).match(named[0]).hasMatch(),
                         qPrintable(named[0]));
            }
        }
        QCOMPARE(run.status == 0, failed.isEmpty());
        if (tasks >= 64)
            QCOMPARE(run.status, 0);
    }
};

QTEST_GUILESS_MAIN(TestQvimPidsLimit)
#include "test_qvim_pids_limit.moc"
