// The real program running append, remove empty lines and search and
// replace over documents (HTML, RTF, DOC, DOCX) from a job file, and two
// runs appending to one document at once. The DOC
// and DOCX inputs are made from an RTF by the office's own converter, and
// every output is read back by that converter's text export: an office
// process of the test's own, with a profile of its own, that shares nothing
// with the program's.
#include "../office/OfficeTestSupport.h"
#include "QvimUser.h"
#include "SpecialTestSupport.h"
#include "TestUtil.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace officetest;
using specialtest::jobEndLine;
using specialtest::specialTaskLine;

class TestQvimSpecialDocuments : public QObject
{
    Q_OBJECT

    OfficeConverter m_office;
    QTemporaryDir m_fixtures;

    QString fixture(const QString& name) const { return m_fixtures.filePath(name); }

private slots:
    void initTestCase()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        QVERIFY(m_fixtures.isValid());
        // Bold and centred lines, an empty and a blank paragraph between.
        const QByteArray gaps = rtfDocument("{\\b Kangaroo}\\par\\par\\qc Wombat crossing\\par\\pard    \\par Numbat end\\par");
        const QByteArray part = rtfDocument("Extra line\\par More\\par");
        const QByteArray first = rtfDocument("First line\\par");
        QVERIFY(testutil::writeFile(fixture("gaps.rtf"), gaps));
        QVERIFY(testutil::writeFile(fixture("part.rtf"), part));
        QVERIFY(testutil::writeFile(fixture("first.rtf"), first));
        QVERIFY(testutil::writeFile(fixture("gaps.htm"),
                                    "<html><body><p><b>Kangaroo</b></p><p><br></p><p align=\"center\">Wombat crossing</p>"
                                    "<p>&nbsp; &nbsp;</p><p>Numbat end</p></body></html>"));
        QVERIFY(testutil::writeFile(fixture("part.htm"), "<html><body><p>Extra line</p><p>More</p></body></html>"));
        QVERIFY(testutil::writeFile(fixture("first.htm"), "<html><body><p>First line</p></body></html>"));
        const QStringList rtfs{fixture("gaps.rtf"), fixture("part.rtf"), fixture("first.rtf")};
        for (const char* format : {"doc", "docx"}) {
            const QString made = m_office.convert(rtfs, QString::fromLatin1(format), m_fixtures.path());
            QVERIFY2(made.isEmpty(), qPrintable(made));
        }
    }

    void documentsKeepTheirLines_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::newRow("4 HTML") << 4 << "htm";
        QTest::newRow("5 RTF") << 5 << "rtf";
        QTest::newRow("9 DOC") << 9 << "doc";
        QTest::newRow("13 DOCX") << 13 << "docx";
    }

    void documentsKeepTheirLines()
    {
        QFETCH(int, type);
        QFETCH(QString, extension);
        QvimUser user;
        const QString name = extension.toUpper();
        const QString gaps = user.path("in/gaps." + extension);
        const QString part = user.path("in/part." + extension);
        const QString all = user.path("out/all." + extension);
        const QString removed = user.path("out/removed." + extension);
        const QString replaced = user.path("out/replaced." + extension);
        user.copy(fixture("gaps." + extension), "in/gaps." + extension);
        user.copy(fixture("part." + extension), "in/part." + extension);
        user.copy(fixture("first." + extension), "out/all." + extension);
        const QByteArray input = testutil::readFile(gaps);

        QByteArray job;
        job += specialTaskLine(1, 50, QString(), part, all, type, name);
        job += specialTaskLine(2, 55, QString(), gaps, removed, type, name);
        job += specialTaskLine(3, 56, QStringLiteral("D          Find{{Wombat}}Replace{{Koala}}"), gaps, replaced, type,
                               name);
        job += jobEndLine();
        user.write("job.krj", job);

        QCOMPARE(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}), 0);
        QVERIFY2(user.logLines("run.log").contains(QStringLiteral("Conversion Successful")), qPrintable(user.log("run.log")));

        QString error;
        const QList<QStringList> read = m_office.paragraphs({gaps, all, removed, replaced}, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The input as the reader sees it: an empty and a blank line between.
        QCOMPARE(read[0].join(u'|'), (QStringList{"Kangaroo", "", "Wombat crossing", "", "Numbat end"}).join(u'|'));
        QCOMPARE(read[1].join(u'|'), (QStringList{"First line", "Extra line", "More"}).join(u'|'));
        QCOMPARE(read[2].join(u'|'), (QStringList{"Kangaroo", "Wombat crossing", "Numbat end"}).join(u'|'));
        QCOMPARE(read[3].join(u'|'), (QStringList{"Kangaroo", "", "Koala crossing", "", "Numbat end"}).join(u'|'));
        QCOMPARE(testutil::readFile(gaps), input);
        QCOMPARE(user.entries("out"), (QStringList{"all." + extension, "removed." + extension, "replaced." + extension}));
    }

    // Two runs that append documents to one document at the same time:
    // every part of both is there, once, each run's in its order.
    void twoRunsAppendingToOneDocumentKeepEveryPart()
    {
        QvimUser user;
        QvimUser other;
        user.copy(fixture("first.rtf"), "out/all.rtf");
        const QString all = user.path("out/all.rtf");
        for (const char* run : {"A", "B"}) {
            for (int i = 1; i <= 4; ++i)
                user.write(QStringLiteral("in/%1/part%2.rtf").arg(QLatin1String(run)).arg(i),
                           rtfDocument(QByteArray("Part ") + run + QByteArray::number(i) + "\\par"));
            user.write(QStringLiteral("%1.krj").arg(QLatin1String(run)),
                       specialTaskLine(1, 50, QString(), user.path(QStringLiteral("in/%1/*.rtf").arg(QLatin1String(run))),
                                       all, 5, QStringLiteral("RTF"))
                           + jobEndLine());
        }
        const auto [a, b] = user.runBeside({"/J", user.path("A.krj"), "/L", user.path("A.log"), "/P"}, other,
                                           {"/J", user.path("B.krj"), "/L", user.path("B.log"), "/P"});
        QVERIFY2(a == 0, qPrintable(user.log("A.log")));
        QVERIFY2(b == 0, qPrintable(user.log("B.log")));

        QString error;
        const QStringList read = m_office.paragraphs({all}, error).value(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(read.value(0), QStringLiteral("First line"));
        QStringList parts = read.mid(1);
        parts.removeAll(QString());
        QCOMPARE(parts.filter(QStringLiteral("Part A")),
                 (QStringList{"Part A1", "Part A2", "Part A3", "Part A4"}));
        QCOMPARE(parts.filter(QStringLiteral("Part B")),
                 (QStringList{"Part B1", "Part B2", "Part B3", "Part B4"}));
        QCOMPARE(parts.size(), 8);
        QCOMPARE(user.entries("out"), QStringList{"all.rtf"});
    }

    // A stop once a task that appends documents to one document has put
    // its first part in place ends the task as a whole: the document is as
    // it was before the task, the log says so in the task's row, and that
    // row, saved as a job (/B) and run again, appends every part once.
    void aStopEndsADocumentAppendTaskWhole()
    {
        QvimUser user;
        user.copy(fixture("first.rtf"), "out/all.rtf");
        const QString all = user.path("out/all.rtf");
        const QByteArray old = testutil::readFile(all);
        QStringList parts;
        for (int i = 1; i <= 8; ++i) {
            user.write(QStringLiteral("in/part%1.rtf").arg(i), rtfDocument("Part " + QByteArray::number(i) + "\\par"));
            parts << QStringLiteral("Part %1").arg(i);
        }
        const QString input = user.path("in/*.rtf");
        user.write("append.krj", specialTaskLine(1, 50, QString(), input, all, 5, QStringLiteral("RTF")) + jobEndLine());

        QProcess run;
        QVERIFY(user.start(run, {"/J", user.path("append.krj"), "/L", user.path("run.log"), "/B", user.path("failed.krj"), "/P"}));
        // The first part is in place once another file has the document's name.
        const auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(all).constData(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t oldFile = inode();
        QDeadlineTimer deadline(300000);
        while (inode() == oldFile && !deadline.hasExpired() && !run.waitForFinished(10)) {
        }
        QVERIFY2(run.state() == QProcess::Running, "the task ended before its first part was in place and it was stopped");
        ::kill(pid_t(run.processId()), SIGTERM);
        QVERIFY(run.waitForFinished(120000));
        QCOMPARE(run.exitCode(), 128 + SIGTERM);

        QVERIFY2(testutil::readFile(all) == old, "the document is not as it was before the task");
        QCOMPARE(user.entries("out"), QStringList{"all.rtf"});
        QVERIFY2(user.logLines("run.log").contains(
                     QStringLiteral("Job # 1  The run was stopped before this append task was complete; its output was "
                                    "left as it was before the task: %1 - %2")
                         .arg(all, input)),
                 qPrintable(user.log("run.log")));

        QCOMPARE(user.qvim({"/J", user.path("failed.krj"), "/P"}), 0);
        QString error;
        QStringList read = m_office.paragraphs({all}, error).value(0);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        read.removeAll(QString());
        QCOMPARE(read, QStringList{"First line"} + parts);
    }

    // A Unicode text going into a document is read through the office's
    // text import: every line end, whichever comes first and however they
    // mix, ends its line, so remove empty lines keeps each line whole and
    // takes out the empty one.
    void unicodeTextIntoADocumentKeepsEveryLine()
    {
        const QList<std::pair<const char*, QString>> cases{
            {"lf", QStringLiteral("first\nsecond\n\nthird\nfourth\n")},
            {"crlf", QStringLiteral("first\r\nsecond\r\n\r\nthird\r\nfourth\r\n")},
            {"cr", QStringLiteral("first\rsecond\r\rthird\rfourth\r")},
            {"mixed", QStringLiteral("first\nsecond\r\n\r\nthird\rfourth\n")},
        };
        QvimUser user;
        QVERIFY(QDir().mkpath(user.path("out")));
        QByteArray job;
        QStringList outputs;
        int number = 0;
        for (const auto& [name, text] : cases) {
            QByteArray bytes("\xFF\xFE", 2);
            for (const QChar c : text)
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            const QString input = user.write(QStringLiteral("in/%1.txt").arg(QLatin1String(name)), bytes);
            outputs << user.path(QStringLiteral("out/%1.rtf").arg(QLatin1String(name)));
            job += specialtest::jobLine({QString(), QString(), QString::number(++number), "S55", input, "6", "TXT",
                                         outputs.last(), "5", "RTF", QString()});
        }
        job += jobEndLine();
        user.write("job.krj", job);

        QVERIFY2(user.qvim({"/J", user.path("job.krj"), "/L", user.path("run.log"), "/P"}) == 0,
                 qPrintable(user.log("run.log")));
        QString error;
        const QList<QStringList> read = m_office.paragraphs(outputs, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (qsizetype i = 0; i < cases.size(); ++i)
            QVERIFY2(read[i] == (QStringList{"first", "second", "third", "fourth"}),
                     qPrintable(QLatin1String(cases[i].first) + QStringLiteral(": ") + read[i].join(u'|')));
    }
};

QTEST_GUILESS_MAIN(TestQvimSpecialDocuments)
#include "test_qvim_special_documents.moc"
