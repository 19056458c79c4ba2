// The lines the real program writes to its /L log for a failure: the
// program's message, " - " and the reason, then " - " and the input, which
// the line names once. The reason is the user's: no place in the office's
// source code, no advice that does not fit the cause. Fixtures are made at
// test time.
#include "QvimUser.h"
#include "../office/OfficeTestSupport.h"
#include "TestPdf.h"

#include <QDir>
#include <QTest>

using testpdf::PageSpec;

namespace {

// The log's lines without its header and the time line.
QStringList reportLines(const QvimUser& user, const QString& log)
{
    QStringList lines;
    for (const QString& line : user.logLines(log)) {
        const QString text = line.trimmed();
        if (!text.startsWith(QLatin1String("---")) && !text.startsWith(QLatin1String("Date: "))
            && !text.startsWith(QLatin1String("Time to complete job: ")))
            lines << text;
    }
    return lines;
}

} // namespace

class TestQvimFailureLines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OFFICE_TEST_REQUIRE_OFFICE(); }

    // The line names the input once, at its end; the office's reason names
    // no place in its source code ("at ./sfx2/source/doc/...cxx:1924").
    void aFailedItemNamesItsInputOnce_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("type");
        QTest::addColumn<QString>("line"); // without " - <input>"
        QTest::newRow("a damaged DOCX")
            << "report.docx" << QByteArray("PK\x03\x04 no zip at all") << QStringList{}
            << "Invalid File Type or password specified for the Input File - The document is damaged and cannot be "
               "read.";
        QTest::newRow("a PDF read as a DOCX")
            << "report.docx" << testpdf::makePdf(1) << QStringList{"/F", "13"}
            << "Invalid File Type or password specified for the Input File - The file is not a word-processing "
               "document.";
        QTest::newRow("a PDF that is none")
            << "scan.pdf" << QByteArray("%PDF-1.4 and nothing else\n") << QStringList{}
            << "Unable to open the input file. - the document cannot be read: no objects found";
    }

    void aFailedItemNamesItsInputOnce()
    {
        QFETCH(QString, input);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, type);
        QFETCH(QString, line);
        QvimUser user;
        const QString in = user.write(QStringLiteral("in/") + input, bytes);
        QDir().mkpath(user.path("out"));
        const QString target = user.path(input.endsWith(QLatin1String(".pdf")) ? "out/scan.png" : "out/report.pdf");
        QCOMPARE(user.qvim(QStringList{"/S", in, "/T", target, "/L", user.path("run.log"), "/P"} + type), 252);
        QCOMPARE(reportLines(user, "run.log"), QStringList{"Job # 1  " + line + " - " + in});
    }

    // An output whose folder is a file, or lies below one.
    void anOutputFolderThatIsAFileIsNotAFolder_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("one output") << "notes.txt/report.pdf";
        QTest::newRow("a folder below it") << "notes.txt/sub/report.pdf";
        QTest::newRow("one output per input") << "notes.txt/*.pdf";
    }

    void anOutputFolderThatIsAFileIsNotAFolder()
    {
        QFETCH(QString, output);
        QvimUser user;
        const QString in = user.write("in/report.rtf", "{\\rtf1 Hello}");
        const QString file = user.write("notes.txt", "the user's notes\n");
        const QString input = output.contains(u'*') ? user.path("in/*.rtf") : in;
        QCOMPARE(user.qvim({"/S", input, "/T", user.path(output), "/L", user.path("run.log"), "/P"}), 253);
        QCOMPARE(reportLines(user, "run.log"),
                 (QStringList{"Output Folder " + file + " is not a folder.",
                              "Missing required or invalid command line argument(s)"}));
        QCOMPARE(testutil::readFile(file), QByteArray("the user's notes\n"));
    }

    // A job's tasks, which run unvalidated, name the file that stands where
    // the folder should be.
    void aJobWritingBelowAFileSaysItIsNotAFolder()
    {
        QvimUser user;
        const QString pdf = user.write("in/scan.pdf", testpdf::makePdf(1));
        const QString rtf = user.write("in/letter.rtf", "{\\rtf1 Hello}");
        const QString file = user.write("notes.txt", "the user's notes\n");
        const auto task = [&](int number, const QString& input, const char* inType, const char* inName,
                              const QString& output, const char* outType, const char* outName) -> QString {
            return QStringList{"*^0^FALSE^75^100^0^0^0^", "", QString::number(number), "C", input, inType, inName,
                               output, outType, outName, ""}
                       .join(u'\t')
                   + QStringLiteral("\t\r\n");
        };
        const QString job = task(1, pdf, "12", "PDF", file + "/scan.png", "8", "PNG")
                            + task(2, rtf, "5", "RTF", file + "/sub/letter.pdf", "12", "PDF")
                            + QStringLiteral("\t\t*\t\t\t\t\t\t\t\t\t\r\n");
        user.write("below.krj", job.toUtf8());
        QCOMPARE(user.qvim({"/J", user.path("below.krj"), "/L", user.path("run.log"), "/P"}), 252);
        const QStringList lines = reportLines(user, "run.log");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], "Job # 1  Unable to save output file. - Not a folder: " + file + " - " + pdf);
        QVERIFY2(lines[1].startsWith(QStringLiteral("Job # 2  File Save Error ")), qPrintable(lines[1]));
        QVERIFY2(lines[1].endsWith(" Not a folder: " + file + " - " + rtf), qPrintable(lines[1]));
        QCOMPARE(testutil::readFile(file), QByteArray("the user's notes\n"));
    }

    // A disk that fills up (a file-size limit on the program stands for
    // it) while the image writer saves a page: the system's reason, and no
    // advice to lower the resolution, which would not help.
    void aFullDiskIsNoMatterOfResolution()
    {
        QvimUser user;
        const PageSpec small{144, 144, 0, {}};
        const PageSpec large{612, 792, 0, {}};
        const QString pdf = user.write("in/mixed.pdf", testpdf::makePdf({small, large, small}));
        QDir().mkpath(user.path("out"));
        const QvimRun run = user.run({"/S", pdf, "/T", user.path("out/mixed.wmf"), "/1", "1-3", "/5", "150", "/L",
                                      user.path("run.log"), "/P"},
                                     limitFileSize);
        QCOMPARE(run.status, 252);
        QCOMPARE(reportLines(user, "run.log"),
                 QStringList{"Job # 1  Unable to save output file. - Unable to write " + user.path("out/mixed-00002.wmf")
                             + ": File too large - 1 of 3 pages were written; the item is incomplete. - " + pdf});
    }
};

QTEST_GUILESS_MAIN(TestQvimFailureLines)
#include "test_qvim_failure_lines.moc"
