// The real program converting documents through the Word route (/M 1): the
// control's library loaded at run time, each document type to PDF, a PDF
// rendered into page images, files named as documents that hold none
// failed on the command line and in a job, binary files under text names
// failed by both routes, the input's password on the command line, a PDF
// password that the route cannot honour refused, and no office of the
// program's left when it ends.
#include "../office/OfficeTestSupport.h"
#include "QvimUser.h"
#include "TestUtil.h"

#include "office/OfficeEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace officetest;
using testutil::Descendants;

namespace {

const QString kDemo = QStringLiteral(TESSAVIEW_DEMO_DATA);

using User = QvimUser;

} // namespace

class TestQvimWord : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { OFFICE_TEST_REQUIRE_OFFICE(); }

    void documentsToPdf_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("DOCX") << "Sample Word Document.docx" << "An old clock ticks in the empty hallway.";
        QTest::newRow("DOC") << "Sample Word 97 Document.doc" << "Seven swans glide across the mill pond.";
        QTest::newRow("RTF") << "Sample Rich Text.rtf" << "A copper kettle sings on the stove.";
        QTest::newRow("HTML") << "Sample Web Page.html" << "The first list item mentions a lighthouse.";
        QTest::newRow("text") << "Sample Text.txt" << "The blue heron waits by the harbour wall.";
        QTest::newRow("Unicode text") << "Sample Unicode Text.txt" << "UTF-16 little-endian with a byte-order mark.";
        QTest::newRow("XML") << "Sample Data.xml" << "The Orchard Keeper's Almanac";
    }

    void documentsToPdf()
    {
        QFETCH(QString, input);
        QFETCH(QString, phrase);
        User user;
        user.copy(kDemo + u'/' + input, QStringLiteral("in/") + input);
        const QString pdf = user.path(QStringLiteral("out/") + QFileInfo(input).completeBaseName() + ".pdf");
        Descendants* processes = nullptr;
        const int status = user.qvim({"/S", user.path("in/" + input), "/T", pdf, "/C", "12", "/M", "1", "/P"}, &processes);
        QVERIFY2(status == 0, user.lastStderr().constData());
        QVERIFY2(pdfText(pdf).contains(phrase), qPrintable(pdfText(pdf)));
        // The office the control started is gone with the program.
        QVERIFY(processes->count() > 0);
        QCOMPARE(processes->stillRunning(), QList<qint64>());
    }

    void pagesOfADocumentAsImages()
    {
        User user;
        user.copy(kDemo + "/Sample Word Document.docx", QStringLiteral("in/a.docx"));
        const int status = user.qvim({"/S", user.path("in/a.docx"), "/T", user.path("out/page.png"), "/5", "60",
                                      "/M", "1", "/L", user.path("run.log"), "/P"});
        QVERIFY2(status == 0, qPrintable(user.log("run.log")));
        // The demo document has two pages; the temporary PDF is gone.
        QCOMPARE(QDir(user.path("out")).entryList(QDir::Files),
                 (QStringList{"page-00001.png", "page-00002.png"}));
        for (const QString& page : {QStringLiteral("page-00001.png"), QStringLiteral("page-00002.png")}) {
            const ToolResult id = runTool(QStringLiteral("identify"), {"-format", "%m", user.path("out/" + page)});
            QCOMPARE(QString::fromLatin1(id.out), QStringLiteral("PNG"));
        }
    }

    void bothRoutesInOneRunLeaveNoOffice()
    {
        User user;
        user.copy(kDemo + "/Sample Word Document.docx", QStringLiteral("in/a.docx"));
        user.copy(kDemo + "/Sample Rich Text.rtf", QStringLiteral("in/b.rtf"));
        // A job of two tasks: the text control, then the Word route ("M").
        const QString row = QStringLiteral("*^0^FALSE^75^100^0^0^0^\t%1\t%2\tC\t%3\t%4\t\t%5\t12\tpdf\t\t\r\n");
        const QByteArray job = (row.arg("D", "1", user.path("in/a.docx"), "13", user.path("out/a.pdf"))
                                + row.arg("DM", "2", user.path("in/b.rtf"), "5", user.path("out/b.pdf"))
                                + QStringLiteral("\t\t*\t\t\t\t\t\t\t\t\t\r\n"))
                                   .toUtf8();
        QVERIFY(testutil::writeFile(user.path("both.KRJ"), job));
        Descendants* processes = nullptr;
        const int status = user.qvim({"/J", user.path("both.KRJ"), "/L", user.path("both.log"), "/P"}, &processes);
        QVERIFY2(status == 0, qPrintable(user.log("both.log")));
        QVERIFY(pdfText(user.path("out/a.pdf")).contains(QStringLiteral("An old clock ticks")));
        QVERIFY(pdfText(user.path("out/b.pdf")).contains(QStringLiteral("A copper kettle")));
        QCOMPARE(processes->stillRunning(), QList<qint64>());
    }

    void aFileThatIsNoDocumentFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");     // /F; empty: by the name
        QTest::addColumn<QString>("notWhat");  // what the text control says the file is not
        const QByteArray pdf = textOnlyPdf("Hello from a PDF");
        const QByteArray line("A plain text line\r\n");
        const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
        const QString document = QStringLiteral("a word-processing document");
        QTest::newRow("PDF as DOCX") << "report.docx" << pdf << "" << document;
        QTest::newRow("text line as DOCX") << "line.docx" << line << "" << document;
        QTest::newRow("text line as DOC") << "line.doc" << line << "" << document;
        QTest::newRow("text line as RTF") << "line.rtf" << line << "" << document;
        // Bytes that no text has are not read as text either, which would
        // make pages of stray characters.
        QTest::newRow("PDF as text") << "report.txt" << pdf << "1" << "text";
        QTest::newRow("picture as text") << "picture.txt" << png << "1" << "text";
        QTest::newRow("PDF as HTML") << "report.html" << pdf << "4" << "HTML";
        QTest::newRow("PDF as XML") << "report.xml" << pdf << "10" << "XML";
    }

    // A file whose name says it is a word-processing document but that
    // holds none, or a binary file under a text, HTML or XML name, fails on
    // the Word route as a document the word processor cannot open, and on
    // the text control's as no file of its type, to a PDF and to page
    // images alike; nothing is written, and the input stays as it was.
    void aFileThatIsNoDocumentFails()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QFETCH(QString, notWhat);
        User user;
        const QString in = user.write(QStringLiteral("in/") + name, bytes);
        QDir().mkpath(user.path("out"));
        const QStringList typed = type.isEmpty() ? QStringList() : QStringList{"/F", type};
        for (const bool word : {true, false}) {
            for (const QString& output : {QStringLiteral("out.pdf"), QStringLiteral("out.png")}) {
                const QString log = QStringLiteral("run-%1-%2.log").arg(word).arg(output);
                QCOMPARE(user.qvim(QStringList{"/S", in, "/T", user.path("out/" + output), "/C",
                                               output.endsWith(".png") ? "8" : "12", "/L", user.path(log), "/P"}
                                   + typed + (word ? QStringList{"/M", "1"} : QStringList())),
                         252);
                const QString reason =
                    word ? QStringLiteral("Failed to Convert. Unable to open file. Could be a password or network "
                                          "access issue")
                         : "Invalid File Type or password specified for the Input File - The file is not " + notWhat
                               + u'.';
                QVERIFY2(user.logLines(log).contains("Job # 1  " + reason + " - " + in), qPrintable(user.log(log)));
                QCOMPARE(user.entries("out"), QStringList());
            }
        }
        QCOMPARE(testutil::readFile(in), bytes);
    }

    // A job of the Word route: the documents convert, and each file that
    // holds no document is one failed task of the log, with nothing
    // written for it.
    void aJobWithFilesThatAreNoDocument()
    {
        User user;
        user.copy(kDemo + "/Sample Word Document.docx", QStringLiteral("in/good.docx"));
        user.copy(kDemo + "/Sample Text.txt", QStringLiteral("in/notes.txt"));
        const QString pdfAsDocx = user.write(QStringLiteral("in/report.docx"), textOnlyPdf("Hello from a PDF"));
        const QString lineAsDoc = user.write(QStringLiteral("in/line.doc"), "A plain text line\r\n");
        QDir().mkpath(user.path("out"));
        const QString row = QStringLiteral("*^0^FALSE^75^100^0^0^0^\tM\t%1\tC\t%2\t%3\t\t%4\t12\tpdf\t\t\r\n");
        const QByteArray job = (row.arg("1", user.path("in/good.docx"), "13", user.path("out/good.pdf"))
                                + row.arg("2", pdfAsDocx, "13", user.path("out/report.pdf"))
                                + row.arg("3", lineAsDoc, "9", user.path("out/line.pdf"))
                                + row.arg("4", user.path("in/notes.txt"), "1", user.path("out/notes.pdf")))
                                   .toUtf8();
        QVERIFY(testutil::writeFile(user.path("word.KRJ"), job));
        QCOMPARE(user.qvim({"/J", user.path("word.KRJ"), "/L", user.path("job.log"), "/P"}), 252);

        const QString failed = QStringLiteral("  Failed to Convert. Unable to open file. Could be a password or network "
                                              "access issue - ");
        const QStringList jobLines = user.logLines("job.log").filter(QStringLiteral("Job # "));
        QCOMPARE(jobLines, (QStringList{"Job # 2" + failed + pdfAsDocx, "Job # 3" + failed + lineAsDoc}));
        QCOMPARE(user.entries("out"), (QStringList{"good.pdf", "notes.pdf"}));
        QVERIFY(pdfText(user.path("out/good.pdf")).contains(QStringLiteral("An old clock ticks in the empty hallway.")));
        QVERIFY(pdfText(user.path("out/notes.pdf")).contains(QStringLiteral("The blue heron waits by the harbour wall.")));
    }

    void theInputsPassword()
    {
        User user;
        QDir().mkpath(user.path("in"));
        // A protected DOCX, made by an office of the test's own.
        {
            const std::unique_ptr<OfficeEngine> engine = OfficeEngine::Create();
            OfficeSaveOptions save;
            save.format = OfficeOutputFormat::Docx;
            save.documentPassword = QStringLiteral("right-pw");
            const OfficeStatus made =
                engine->convert(kDemo + "/Sample Rich Text.rtf", OfficeLoadOptions{}, user.path("in/locked.docx"), save);
            QVERIFY2(made.ok(), qPrintable(made.message));
        }
        const QString pdf = user.path("out/locked.pdf");
        QCOMPARE(user.qvim({"/S", user.path("in/locked.docx"), "/T", pdf, "/C", "12", "/M", "1", "/Z", "wrong-pw",
                            "/L", user.path("wrong.log"), "/P"}),
                 252);
        const QString log = user.log("wrong.log");
        QVERIFY2(log.contains(QStringLiteral("Job # 1  Failed to Convert. Unable to open file. Could be a password or "
                                             "network access issue - ")
                              + user.path("in/locked.docx")),
                 qPrintable(log));
        QVERIFY(!QFileInfo::exists(pdf));

        QCOMPARE(user.qvim({"/S", user.path("in/locked.docx"), "/T", pdf, "/C", "12", "/M", "1", "/Z", "right-pw", "/P"}), 0);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("A copper kettle sings on the stove.")));
    }

    // The Word route writes no PDF password: a PDF it would write while a
    // password is asked for (/W, or the settings file's) is refused rather
    // than written open to all; its page images need none, and the text
    // control writes the protected PDF.
    void aPdfPasswordIsNotDroppedOnTheWordRoute()
    {
        User user;
        user.copy(kDemo + "/Sample Word Document.docx", QStringLiteral("in/a.docx"));
        const QString docx = user.path("in/a.docx");
        QDir().mkpath(user.path("out"));
        const QString pdf = user.path("out/a.pdf");
        const QString refusal = QStringLiteral(
            ": the Word route (conversion method 1) writes PDFs without a password, so this PDF would open without "
            "one. Convert it with another method, or leave out the PDF passwords.");

        QCOMPARE(user.qvim({"/S", docx, "/T", pdf, "/C", "12", "/M", "1", "/W", "secret", "/L", user.path("w.log"),
                            "/P"}),
                 253);
        QVERIFY2(user.logLines("w.log").contains("PDF Document Open Password" + refusal), qPrintable(user.log("w.log")));
        QVERIFY(!QFileInfo::exists(pdf));

        // A job's Word-route task under the settings file's permissions
        // password fails; the same task by the text control is protected.
        user.write(QStringLiteral("owner.ini"),
                   "[frmMain]\r\nbOverridePDFSettings=TRUE\r\nsVyxPDFMasterPassword=owner\r\n");
        const QString row = QStringLiteral("*^0^FALSE^75^100^0^0^0^\t%1\t1\tC\t%2\t13\tDOCX\t%3\t12\tpdf\t\t\r\n");
        user.write(QStringLiteral("word.KRJ"), (row.arg("M", docx, pdf) + QStringLiteral("\t\t*\t\t\t\t\t\t\t\t\t\r\n")).toUtf8());
        QCOMPARE(user.qvim({"/J", user.path("word.KRJ"), "/I", user.path("owner.ini"), "/L", user.path("job.log"), "/P"}),
                 252);
        QVERIFY2(user.logLines("job.log").contains("Job # 1  PDF Permissions Password" + refusal + " - " + docx),
                 qPrintable(user.log("job.log")));
        QVERIFY(!QFileInfo::exists(pdf));
        user.write(QStringLiteral("text.KRJ"), (row.arg(QString(), docx, pdf) + QStringLiteral("\t\t*\t\t\t\t\t\t\t\t\t\r\n")).toUtf8());
        QCOMPARE(user.qvim({"/J", user.path("text.KRJ"), "/I", user.path("owner.ini"), "/P"}), 0);
        QVERIFY(pdfInfoField(pdfInfo(pdf).out, QStringLiteral("Encrypted")).startsWith(QLatin1String("yes")));

        // Page images of the Word route are made as ever.
        QCOMPARE(user.qvim({"/S", docx, "/T", user.path("out/a.png"), "/C", "8", "/M", "1", "/W", "secret", "/P"}), 0);
        QVERIFY(QFileInfo::exists(user.path("out/a-00001.png")));
    }
};

QTEST_GUILESS_MAIN(TestQvimWord)
#include "test_qvim_word.moc"
