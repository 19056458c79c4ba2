// The real program converting documents from its command line: a batch
// with a damaged DOCX goes on to the next file, and so does one with a
// document that takes its office past the memory budget, on either route,
// one office or the pool; /W encrypts a plain PDF output and is refused for
// PDF/A, passwords longer than readers take and page margins that leave no
// room for text are refused, and no office process of the program's
// outlives it; a font enforced by its family alone is of a readable size;
// documents that are nothing but a table convert, and so does a batch of
// HTML pages with tables, run after run. The program runs as a user with
// folders of its own.
#include "RouteTestSupport.h"
#include "QvimUser.h"
#include "TestUtil.h"
#include "ZipFile.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace officetest;
using namespace routetest;

namespace {

const QString kDemo = QStringLiteral(TESSAVIEW_DEMO_DATA);

using User = QvimUser;

using testutil::Descendants;

} // namespace

class TestQvimDocuments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ROUTE_TEST_REQUIRE_OFFICE();
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("docx/tables.docx"), QStringLiteral("html/crypto.html"));
    }

    void batchGoesOnPastADamagedDocumentAndLeavesNoOffice()
    {
        User user;
        const QString docx = kDemo + QStringLiteral("/Sample Word Document.docx");
        user.copy(docx, QStringLiteral("in/b-good.docx"));
        user.copy(QStringLiteral(TESSAVIEW_CORPUS "/docx/tables.docx"), QStringLiteral("in/c-tables.docx"));
        const QByteArray bytes = testutil::readFile(docx);
        QDir().mkpath(user.path(QStringLiteral("in")));
        QVERIFY(testutil::writeFile(user.path(QStringLiteral("in/a-damaged.docx")), bytes.left(bytes.size() / 3)));

        Descendants* processes = nullptr;
        const int status = user.qvim({"/S", user.path("in") + "/*.docx", "/T", user.path("out") + "/*.pdf", "/C", "12",
                                      "/W", "secret", "/L", user.path("run.log"), "/P"},
                                     &processes);
        QCOMPARE(status, 252);

        // The damaged file is named with a clear reason; the others converted.
        const QString log = user.log(QStringLiteral("run.log"));
        QVERIFY2(log.contains(QStringLiteral("Job # 1  Invalid File Type or password specified for the Input File - ")),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(" - ") + user.path("in/a-damaged.docx") + QStringLiteral("\n")), qPrintable(log));
        QVERIFY(!QFileInfo::exists(user.path("out/a-damaged.pdf")));
        for (const QString& name : {QStringLiteral("b-good"), QStringLiteral("c-tables")}) {
            const QString pdf = user.path(QStringLiteral("out/%1.pdf").arg(name));
            QVERIFY2(pdfEncryption(pdf, QStringLiteral("secret")).startsWith(QLatin1String("yes")), qPrintable(name));
            QVERIFY(!hasPdfAIdentification(pdf));
        }
        QVERIFY(pdfText(user.path("out/b-good.pdf"), QStringLiteral("secret")).contains(QStringLiteral("An old clock ticks")));

        // The office it started is gone with it.
        QVERIFY(processes && processes->count() > 0);
        QCOMPARE(processes->stillRunning(), QList<qint64>());
    }

    // Every line end of a text file starts a line of its PDF, whichever
    // comes first and however they mix; a CR LF pair is one line end.
    void textLineEndsEachStartALineOfThePdf()
    {
        struct Case
        {
            const char* name;
            QByteArray bytes;
            QStringList lines;
        };
        const QStringList four{"first", "second", "third", "fourth"};
        const auto utf16 = [](const QByteArray& text) {
            QByteArray bytes("\xFF\xFE", 2);
            for (const char c : text)
                bytes.append(c).append('\0');
            return bytes;
        };
        const QList<Case> cases{
            {"lf", "first\nsecond\nthird\nfourth\n", four},
            {"crlf", "first\r\nsecond\r\nthird\r\nfourth\r\n", four},
            {"cr", "first\rsecond\rthird\rfourth\r", four},
            {"lf-first", "first\nsecond\r\nthird\rfourth\n", four},
            {"crlf-first", "first\r\nsecond\nthird\rfourth\r\n", four},
            {"cr-first", "first\rsecond\r\nthird\nfourth", four},
            {"wide-lf-first", utf16("first\nsecond\r\nthird\rfourth\n"), four},
            {"crlf-blank", "first\r\n\r\nsecond\r\n", {"first", "", "second"}},
            {"lf-blank-crlf", "first\n\nsecond\r\nthird\r\n", {"first", "", "second", "third"}},
        };
        User user;
        for (const Case& c : cases)
            user.write(QStringLiteral("in/%1.txt").arg(QLatin1String(c.name)), c.bytes);
        QCOMPARE(user.qvim({"/S", user.path("in") + "/*.txt", "/T", user.path("out") + "/*.pdf", "/C", "12", "/L",
                            user.path("run.log"), "/P"}),
                 0);
        // The lines of the page as pdftotext places them, an empty line
        // where the text leaves a line's height free.
        const auto pageLines = [&](const char* name) {
            const ToolResult r = runTool(QStringLiteral("pdftotext"),
                                         {QStringLiteral("-bbox"), user.path(QStringLiteral("out/%1.pdf").arg(QLatin1String(name))),
                                          QStringLiteral("-")});
            static const QRegularExpression word(QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
            QList<std::pair<double, QString>> rows;
            for (auto m = word.globalMatch(QString::fromUtf8(r.out)); m.hasNext();) {
                const auto found = m.next();
                const double y = found.captured(1).toDouble();
                if (rows.isEmpty() || qAbs(rows.last().first - y) > 1)
                    rows.append({y, found.captured(2)});
                else
                    rows.last().second += u' ' + found.captured(2);
            }
            return rows;
        };
        const auto reference = pageLines("lf");
        QCOMPARE(reference.size(), 4);
        const double pitch = reference[1].first - reference[0].first;
        QVERIFY(pitch > 5);
        for (const Case& c : cases) {
            QStringList lines;
            for (const auto& [y, text] : pageLines(c.name)) {
                const int row = qRound((y - reference[0].first) / pitch);
                while (lines.size() < row)
                    lines << QString();
                lines << text;
            }
            QVERIFY2(lines == c.lines, qPrintable(QLatin1String(c.name) + QStringLiteral(": ") + lines.join(u'|')));
        }
    }

    // Documents that are a table and nothing else, of the shapes that once
    // ended the office, convert on the default route as PDF and as PDF/A,
    // in one batch and with the text of every cell.
    void tablesConvertOnTheDefaultRoute_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("PDF") << QStringLiteral("12");
        QTest::newRow("PDF/A") << QStringLiteral("14");
    }

    void tablesConvertOnTheDefaultRoute()
    {
        QFETCH(QString, type);
        User user;
        for (const QString& shape : kTableShapes)
            user.write(QStringLiteral("in/%1.docx").arg(shape), tableDocx(shape));
        QCOMPARE(user.qvim({"/S", user.path("in") + "/*.docx", "/T", user.path("out") + "/*.pdf", "/C", type, "/L",
                            user.path("run.log"), "/P"}),
                 0);
        for (const QString& shape : kTableShapes) {
            const QString pdf = user.path(QStringLiteral("out/%1.pdf").arg(shape));
            const QString text = pdfText(pdf);
            for (const QString& cell : tableDocxTexts(shape))
                QVERIFY2(text.contains(cell), qPrintable(shape + QStringLiteral(": ") + text));
            QCOMPARE(hasPdfAIdentification(pdf), type == QLatin1String("14"));
        }
    }

    // A batch of HTML pages with tables, one of them a long real-world page
    // of a reference, converts every time it runs, each page with its
    // text.
    void htmlPagesWithTablesConvertInABatch()
    {
        User user;
        user.copy(QStringLiteral(TESSAVIEW_CORPUS "/html/crypto.html"), QStringLiteral("in/b-reference.html"));
        const auto page = [](const QByteArray& title, const QByteArray& cell) -> QByteArray {
            QByteArray rows;
            for (int i = 1; i <= 20; ++i)
                rows += "<tr><td>" + cell + " " + QByteArray::number(i) + "</td><td>" + QByteArray::number(i * 7)
                        + "</td><td><input type=\"checkbox\" checked> kept</td></tr>";
            return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1><p>Figures of the "
                   "year.</p><table border=\"1\" width=\"100%\"><tr><th>Item</th><th>Value</th><th>State</th></tr>"
                   + rows + "</table><p>End of the page.</p></body></html>";
        };
        user.write(QStringLiteral("in/a-report.html"), page("Quarterly report", "Lighthouse"));
        user.write(QStringLiteral("in/c-figures.html"), page("Yearly figures", "Windmill"));
        const QList<std::pair<QString, QString>> expected{{QStringLiteral("a-report"), QStringLiteral("Lighthouse 20")},
                                                          {QStringLiteral("b-reference"), QStringLiteral("createHash")},
                                                          {QStringLiteral("c-figures"), QStringLiteral("Windmill 20")}};
        for (int run = 1; run <= 3; ++run) {
            QDir(user.path(QStringLiteral("out"))).removeRecursively();
            const int status = user.qvim({"/S", user.path("in") + "/*.html", "/T", user.path("out") + "/*.pdf", "/C",
                                          "12", "/L", user.path("html.log"), "/P"});
            QVERIFY2(status == 0, qPrintable(QStringLiteral("run %1: ").arg(run) + user.log(QStringLiteral("html.log"))));
            for (const auto& [name, text] : expected)
                QVERIFY2(pdfText(user.path(QStringLiteral("out/%1.pdf").arg(name))).contains(text),
                         qPrintable(QStringLiteral("run %1: %2").arg(run).arg(name)));
        }
    }

    void batchGoesOnPastADocumentThatTakesTheOfficePastItsMemory_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("pool");
        QTest::newRow("text control, the pool") << "0" << true;
        QTest::newRow("text control, one office") << "0" << false;
        QTest::newRow("Word-conversion control, the pool") << "1" << true;
        QTest::newRow("Word-conversion control, one office") << "1" << false;
    }

    // A small DOCX that needs far more memory than the budget (400 MB here,
    // set by TESSAVIEW_OFFICE_MEMORY_BUDGET) fails alone with that reason,
    // or with the load's time limit where a busy machine reaches that
    // first; the documents around it convert, and no office outlives the
    // run.
    void batchGoesOnPastADocumentThatTakesTheOfficePastItsMemory()
    {
        QFETCH(QString, method);
        QFETCH(bool, pool);
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Word Document.docx"), QStringLiteral("in/a-good.docx"));
        const QString hungry = user.write(QStringLiteral("in/b-hungry.docx"), testutil::memoryHungryDocx());
        user.copy(QStringLiteral(TESSAVIEW_CORPUS "/docx/tables.docx"), QStringLiteral("in/c-tables.docx"));
        if (!pool)
            user.write(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"),
                       "[frmMain]\r\nbOptimizeForSpeed=FALSE\r\n");

        qputenv("TESSAVIEW_OFFICE_MEMORY_BUDGET", "400M");
        Descendants* processes = nullptr;
        const int status = user.qvim({"/S", user.path("in") + "/*.docx", "/T", user.path("out") + "/*.pdf", "/C", "12",
                                      "/M", method, "/L", user.path("run.log"), "/P"},
                                     &processes);
        qunsetenv("TESSAVIEW_OFFICE_MEMORY_BUDGET");
        QCOMPARE(status, 252);

        const QStringList lines = user.logLines(QStringLiteral("run.log")).filter(QStringLiteral("Job #"));
        QVERIFY2(lines.size() == 1, qPrintable(lines.join(u'\n')));
        QVERIFY2(stoppedAtAnOfficeLimit(lines[0], QStringLiteral("400 MB"), hungry), qPrintable(lines[0]));
        QVERIFY(!QFileInfo::exists(user.path("out/b-hungry.pdf")));
        QVERIFY(pdfText(user.path("out/a-good.pdf")).contains(QStringLiteral("An old clock ticks")));
        QVERIFY(pdfInfoField(pdfInfo(user.path("out/c-tables.pdf")).out, QStringLiteral("Pages")).toInt() >= 1);

        QVERIFY(processes && processes->count() > 0);
        QCOMPARE(processes->stillRunning(), QList<qint64>());
    }

    // /W gives the open password, the settings file the permissions
    // password and the permissions; the PDF is encrypted with AES-256.
    void encryptedWithAes256AndThePermissionsOfTheSettings()
    {
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Rich Text.rtf"), QStringLiteral("in/a.rtf"));
        // Low-resolution printing, screen readers, filling in forms.
        user.write(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"),
                   "[frmMain]\r\nbOverridePDFSettings=TRUE\r\nsVyxPDFMasterPassword=perm-secret\r\n"
                   "lDocAccessPermissions=134\r\n");
        const QString pdf = user.path("out/a.pdf");
        QCOMPARE(user.qvim({"/S", user.path("in/a.rtf"), "/T", pdf, "/C", "12", "/W", "open-secret", "/P"}), 0);
        QVERIFY(pdfInfo(pdf).exitCode != 0);
        QCOMPARE(pdfEncryption(pdf, QStringLiteral("open-secret")),
                 QStringLiteral("yes (print:yes copy:no change:no addNotes:no algorithm:AES-256)"));
        QCOMPARE(pdfInfo(pdf, {QStringLiteral("-opw"), QStringLiteral("perm-secret")}).exitCode, 0);
        QVERIFY(pdfText(pdf, QStringLiteral("open-secret")).contains(QStringLiteral("Rich")));
    }

    // A failing run with both passwords: neither shows in the log file, on
    // standard error, in the job file of the failed items or in the name of
    // any file the program or its office made in the temporary folder.
    void passwordsStayOutOfEveryReport()
    {
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Word Document.docx"), QStringLiteral("in/b-good.docx"));
        const QByteArray docx = testutil::readFile(kDemo + QStringLiteral("/Sample Word Document.docx"));
        user.write(QStringLiteral("in/a-damaged.docx"), docx.left(docx.size() / 3));
        const QString openPassword = QStringLiteral("pdf-open-6Qz");
        const QString inputPassword = QStringLiteral("input-pw-9Xk");
        QProcess process;
        QVERIFY(user.start(process, {"/S", user.path("in/*.docx"), "/T", user.path("out/*.pdf"), "/C", "12", "/W",
                                     openPassword, "/Z", inputPassword, "/L", user.path("run.log"), "/V", "/B",
                                     user.path("failed.KRJ"), "/P"}));
        QSet<QString> names;
        QDeadlineTimer deadline(120000);
        while (!process.waitForFinished(5) && !deadline.hasExpired()) {
            QDirIterator it(user.path("tmp"), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                names.insert(it.next());
        }
        QCOMPARE(process.exitCode(), 252);
        QVERIFY(!names.isEmpty());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        const QString log = user.log(QStringLiteral("run.log"));
        const QString failed = user.log(QStringLiteral("failed.KRJ"));
        QVERIFY2(log.contains(user.path("in/a-damaged.docx")), qPrintable(log));
        QVERIFY2(err.contains(user.path("in/a-damaged.docx")), qPrintable(err));
        QVERIFY2(failed.contains(user.path("in/a-damaged.docx")), qPrintable(failed));
        QVERIFY(pdfEncryption(user.path("out/b-good.pdf"), openPassword).startsWith(QLatin1String("yes")));
        for (const QString& password : {openPassword, inputPassword}) {
            QVERIFY2(!log.contains(password), qPrintable(log));
            QVERIFY2(!err.contains(password), qPrintable(err));
            QVERIFY2(!failed.contains(password), qPrintable(failed));
            for (const QString& name : std::as_const(names))
                QVERIFY2(!name.contains(password), qPrintable(name));
        }
        QCOMPARE(user.entries("tmp"), QStringList{});
    }

    // Readers take the first 127 bytes of UTF-8 of a password: /W and the
    // settings file's permissions password of that length open the PDF
    // (read back by MuPDF, whose tool takes a password whole), and neither
    // opens it cut by one byte.
    void pdfPasswordsOfWhatReadersTakeOpenThePdf()
    {
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Rich Text.rtf"), QStringLiteral("in/a.rtf"));
        const QString open = QString(63, QChar(0xE9)) + u'a';
        const QString permissions = QString(127, u'p');
        user.write(QStringLiteral("limits.ini"), "[frmMain]\r\nsVyxPDFMasterPassword=" + permissions.toUtf8() + "\r\n");
        const QString pdf = user.path("out/a.pdf");
        QCOMPARE(user.qvim({"/S", user.path("in/a.rtf"), "/T", pdf, "/C", "12", "/W", open, "/I",
                            user.path("limits.ini"), "/P"}),
                 0);
        for (const QString& password : {open, permissions}) {
            QVERIFY(mutoolText(pdf, password).contains(QStringLiteral("Rich Text")));
            QVERIFY(mutoolText(pdf, password.chopped(1)).startsWith(QLatin1String("<mutool failed")));
        }
    }

    // Longer passwords are refused before any document: the log says which
    // and the limit, nothing is written, no office starts.
    void pdfPasswordsLongerThanReadersTakeAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("reason");
        const QString openTooLong = QStringLiteral(
            "PDF Document Open Password: %1 bytes (UTF-8) are too long; PDF readers use at most 127 bytes of a "
            "password, so the PDF would not open with it. Enter a shorter password with /W, in the PDF security "
            "settings or as sVyxPDFUserPassword in the settings file.");
        QTest::newRow("/W of 130 letters") << QStringList{"/W", QString(130, u'w')} << QByteArray()
                                           << openTooLong.arg(130);
        QTest::newRow("/W of 64 accents") << QStringList{"/W", QString(64, QChar(0xE9))} << QByteArray()
                                          << openTooLong.arg(128);
        QTest::newRow("open password of the settings file")
            << QStringList{} << QByteArray("bOverridePDFSettings=TRUE\r\nsVyxPDFUserPassword=" + QByteArray(128, 'u'))
            << openTooLong.arg(128);
        QTest::newRow("permissions password of the settings file")
            << QStringList{"/W", "open"} << QByteArray("sVyxPDFMasterPassword=" + QByteArray(130, 'm'))
            << QStringLiteral("PDF Permissions Password: 130 bytes (UTF-8) are too long; PDF readers use at most 127 "
                              "bytes of a password, so the PDF would not open with it. Enter a shorter password in "
                              "the PDF security settings or as sVyxPDFMasterPassword in the settings file.");
    }

    void pdfPasswordsLongerThanReadersTakeAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, settings);
        QFETCH(QString, reason);
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Rich Text.rtf"), QStringLiteral("in/a.rtf"));
        user.write(QStringLiteral("limits.ini"), "[frmMain]\r\n" + settings + "\r\n");
        Descendants* processes = nullptr;
        QCOMPARE(user.qvim(QStringList{"/S", user.path("in/a.rtf"), "/T", user.path("out/a.pdf"), "/C", "12", "/I",
                                       user.path("limits.ini"), "/L", user.path("refused.log"), "/P"}
                               + arguments,
                           &processes),
                 253);
        QVERIFY2(user.logLines(QStringLiteral("refused.log")).contains(reason), qPrintable(user.log("refused.log")));
        QVERIFY(!QFileInfo::exists(user.path("out/a.pdf")));
        QVERIFY2(processes->count() == 0, qPrintable(processes->programs()));
    }

    // Page margins that leave no room for text, from the settings file of
    // /I: the run is refused with the setting named rather than writing
    // blank pages, a job's task fails with it, and margins that leave room
    // convert the text.
    void pageMarginsThatLeaveNoRoomAreRefused_data()
    {
        QTest::addColumn<QByteArray>("margins");
        QTest::addColumn<QString>("reason");   // empty: converts
        const QString correct = QStringLiteral(" Correct the page settings in Page Setup or in the settings file.");
        QTest::newRow("left and right") << QByteArray("lVyxPageMarginL=6200\r\nlVyxPageMarginR=6200")
                                        << QStringLiteral("Page Setup: the left and right margins (lVyxPageMarginL "
                                                          "6200 + lVyxPageMarginR 6200 twips) leave no room for text "
                                                          "on a page 12240 twips wide (lVyxPageWidth).")
                                               + correct;
        QTest::newRow("top and bottom") << QByteArray("lVyxPageMarginT=8000\r\nlVyxPageMarginB=8000")
                                        << QStringLiteral("Page Setup: the top and bottom margins (lVyxPageMarginT "
                                                          "8000 + lVyxPageMarginB 8000 twips) leave no room for text "
                                                          "on a page 15840 twips high (lVyxPageHeight).")
                                               + correct;
        QTest::newRow("wide margins that leave room")
            << QByteArray("lVyxPageMarginL=5000\r\nlVyxPageMarginR=5000\r\nlVyxPageMarginT=7000\r\nlVyxPageMarginB=7000")
            << QString();
    }

    void pageMarginsThatLeaveNoRoomAreRefused()
    {
        QFETCH(QByteArray, margins);
        QFETCH(QString, reason);
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Rich Text.rtf"), QStringLiteral("in/a.rtf"));
        user.write(QStringLiteral("limits.ini"), "[frmMain]\r\nbOverridePageSettings=TRUE\r\nlVyxPageWidth=12240\r\n"
                                                 "lVyxPageHeight=15840\r\n" + margins + "\r\n");
        const QString pdf = user.path("out/a.pdf");
        const QStringList settings{"/I", user.path("limits.ini"), "/P"};
        Descendants* processes = nullptr;
        const int status = user.qvim(QStringList{"/S", user.path("in/a.rtf"), "/T", pdf, "/C", "12", "/L",
                                                 user.path("task.log")}
                                         + settings,
                                     &processes);
        if (reason.isEmpty()) {
            QCOMPARE(status, 0);
            // Narrow lines: one word is the test.
            QVERIFY(pdfText(pdf).contains(QStringLiteral("Rich")));
            return;
        }
        QCOMPARE(status, 253);
        QVERIFY2(user.logLines(QStringLiteral("task.log")).contains(reason), qPrintable(user.log("task.log")));
        QVERIFY(!QFileInfo::exists(pdf));
        QVERIFY2(processes->count() == 0, qPrintable(processes->programs()));

        // The same task in a job file: it fails with the reason.
        const QString job = user.write(QStringLiteral("job.KRJ"),
                                       "*^0^FALSE^75^100^0^0^0^\t\t1\tC\t" + user.path("in/a.rtf").toUtf8()
                                           + "\t5\tRTF\t" + pdf.toUtf8() + "\t12\tpdf\t\t\r\n");
        QCOMPARE(user.qvim(QStringList{"/J", job, "/L", user.path("job.log")} + settings), 252);
        QVERIFY2(user.logLines(QStringLiteral("job.log")).contains(QStringLiteral("Job # 1  ") + reason + QStringLiteral(" - ")
                                                                      + user.path("in/a.rtf")),
                 qPrintable(user.log("job.log")));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    // A font enforced with its family alone writes text of a readable size
    // (12 pt), also where the settings hold the size of 1 point older
    // sessions wrote back; a size chosen is kept. pdftotext gives each
    // word's box, DejaVu Serif's 1.3 times its size high.
    void fontEnforcedByItsFamilyAloneIsReadable_data()
    {
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<double>("points");
        QTest::newRow("no size") << QByteArray() << 12.0;
        QTest::newRow("the size older sessions wrote") << QByteArray("lVyxFontSize=1\r\n") << 12.0;
        QTest::newRow("a size chosen") << QByteArray("lVyxFontSize=20\r\n") << 20.0;
    }

    void fontEnforcedByItsFamilyAloneIsReadable()
    {
        QFETCH(QByteArray, size);
        QFETCH(double, points);
        User user;
        user.copy(QStringLiteral(TESSAVIEW_CORPUS "/docx/single-paragraph.docx"), QStringLiteral("in/a.docx"));
        user.write(QStringLiteral("config/Kestrova, Inc/Tessaview/QVIM_SearchHistory.INI"),
                   "[frmMain]\r\nbOverrideFontSettings=TRUE\r\nsVyxFontName=DejaVu Serif\r\n" + size);
        const QString pdf = user.path("out/a.pdf");
        QCOMPARE(user.qvim({"/S", user.path("in/a.docx"), "/T", pdf, "/C", "12", "/P"}), 0);
        const ToolResult fonts = runTool(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.out.contains("DejaVuSerif"), fonts.out.constData());
        const ToolResult boxes = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        static const QRegularExpression word(
            QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        int words = 0;
        for (auto m = word.globalMatch(QString::fromUtf8(boxes.out)); m.hasNext();) {
            const auto found = m.next();
            const double high = found.captured(2).toDouble() - found.captured(1).toDouble();
            QVERIFY2(qAbs(high / points - 1.3) < 0.1,
                     qPrintable(QStringLiteral("\"%1\" is %2 pt high").arg(found.captured(3)).arg(high)));
            ++words;
        }
        QVERIFY2(words > 3, boxes.out.constData());
    }

    void passwordForAPdfAOutputIsRefused()
    {
        User user;
        user.copy(kDemo + QStringLiteral("/Sample Rich Text.rtf"), QStringLiteral("in/a.rtf"));
        Descendants* processes = nullptr;
        QCOMPARE(user.qvim({"/S", user.path("in/a.rtf"), "/T", user.path("out/a.pdf"), "/W", "secret", "/L",
                            user.path("refused.log"), "/P"},
                           &processes),
                 253);
        const QString log = user.log(QStringLiteral("refused.log"));
        QVERIFY2(log.contains(QLatin1String("PDF/A")) && log.contains(QLatin1String("/C 12")), qPrintable(log));
        QVERIFY(!QFileInfo::exists(user.path("out/a.pdf")));
        // Refused before any document: no office was started.
        QVERIFY2(processes->count() == 0, qPrintable(processes->programs()));
    }
};

QTEST_GUILESS_MAIN(TestQvimDocuments)
#include "test_qvim_documents.moc"
