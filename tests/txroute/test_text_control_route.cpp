// The text-control route against the installed LibreOffice, through the
// item runner and the task runner: every demo input type to PDF and PDF/A,
// the formatting overrides and the page counts they make, PDF security,
// images through the rasteriser, inputs that cannot be read, and an office
// that hangs or dies mid-batch.
// One job engine, and so one office engine, serves every case.
#include "../engine/EngineHarness.h"
#include "RouteTestSupport.h"

#include "core/clsConversionOptions.h"
#include "engine/ConversionItem.h"
#include "core/FileTypes.h"
#include "engine/TaskRunners.h"
#include "engine/TextControlRoute.h"
#include "jobs/FlexGrid.h"
#include "jobs/GridSetup.h"
#include "office/OfficeEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>

using namespace officetest;
using namespace routetest;

namespace {

// Drives the text-control route end to end against a real office process, checking each result
// with PDF and image tools run on the written files. The test class keeps one EngineHarness for
// the whole run, so each case shares one office engine, and one scratch folder. QTest calls
// initTestCase once, then init before each case: it restores first-run form settings and long
// office timeouts. A case sets fields on the harness form, builds items with makeItem or
// folderTask, and runs them through PerformConversionItem or PerformBlock. cleanupTestCase then
// checks that destroying the harness ends the office process.
const QString kDemo = QStringLiteral(TESSAVIEW_DEMO_DATA);
// Every item built by makeItem carries this same extra-parameter string, so the cases differ only
// in form settings and file types.
const QString kDefaultOptions = QStringLiteral("*^0^FALSE^75^100^0^0^0^^^^^^^^^^^^^^");

// Builds one single-file item for the text-control route; wildcard tasks start from it and add an
// action in folderTask.
clsConversionOptions makeItem(const QString& input, int inputType, const QString& output, int outputType)
{
    clsConversionOptions item;
    item.sOriginalFile = input;
    item.lOriginalFileType = inputType;
    item.sTargetFile = output;
    item.lTargetFileType = outputType;
    item.lConversionMethod = conversionmethod::TextControl;
    item.sExtraParams = kDefaultOptions;
    return item;
}

// Signal 0 delivers nothing and only asks whether the process exists; pids of zero or below are
// refused because kill would then address a process group or every process.
bool processAlive(pid_t pid)
{
    return pid > 0 && ::kill(pid, 0) == 0;
}

// Long enough that no office reads it within 50 ms.
QByteArray bigHtml()
{
    // 20000 paragraphs of roughly 36 bytes each make about 0.7 MB of HTML.
    QByteArray big("<html><body>");
    for (int i = 0; i < 20000; ++i)
        big += "<p>Line " + QByteArray::number(i) + " of a slow document</p>";
    return big + "</body></html>";
}

} // namespace

// Holds the harness in a unique_ptr so cleanupTestCase can destroy it and then watch the office
// process end.
class TestTextControlRoute : public QObject
{
    Q_OBJECT

    std::unique_ptr<EngineHarness> m_h;
    // Every output and generated input lives here; path and write resolve names inside it.
    ScratchFolder m_dir;

    QString path(const QString& name) const { return m_dir.path(name); }
    QString write(const QString& name, const QByteArray& bytes) const { return m_dir.write(name, bytes); }
    // The office engine reached through the harness's text controls; cases use it to set timeouts,
    // read the process id and write fixtures directly.
    OfficeEngine& office() { return m_h->engine.TextControls().Engine(); }

    // Returns the item runner's code: 0 on success, and the cases expect -2 when the input cannot
    // be opened and -3 when the item fails after loading.
    int convert(clsConversionOptions& item) { return PerformConversionItem(m_h->engine, item); }

    // A wildcard task of the text-control route over `inputs` into "out/".
    clsConversionOptions folderTask(const QString& inputs, int inputType, const QString& outputs)
    {
        // Both wildcard paths are resolved inside the scratch folder, and the target type is
        // always PDF.
        clsConversionOptions task = makeItem(path(inputs), inputType, path(outputs), filetype::Pdf);
        // Only wildcard tasks carry the action code "C"; single items from makeItem leave it
        // unset.
        task.sActionToDo = QStringLiteral("C");
        return task;
    }

    // A document protected by a password, written by the office itself.
    QString protectedDocument(const QString& name, OfficeOutputFormat format)
    {
        OfficeSaveOptions save;
        save.format = format;
        save.documentPassword = QStringLiteral("pw");
        // The RTF source is converted by the office engine directly, not through the route under
        // test, so the locked fixture does not depend on that route.
        const QString output = path(name);
        const QString source = write(name + QStringLiteral(".rtf"), rtfDocument("Locked away\\par"));
        const OfficeStatus status = office().convert(source, OfficeLoadOptions{}, output, save);
        // qFatal stops the whole run because QVERIFY can only be used in functions returning void,
        // and this helper returns a path.
        if (!status.ok())
            qFatal("cannot write %s: %s", qPrintable(output), qPrintable(status.message));
        return output;
    }

private slots:
    void initTestCase()
    {
        ROUTE_TEST_REQUIRE_OFFICE();
        // If a check here ends the case early, m_h stays null, which cleanupTestCase tests for.
        QVERIFY(m_dir.isValid());
        m_h = std::make_unique<EngineHarness>();
    }

    void init()
    {
        // Every case starts from the settings of a first run.
        m_h->startFromFirstRun();
        // The office object persists across cases and hangingOfficeIsCutOffAndTheNextItemRuns
        // lowers these limits to 50 ms, so each case restores 120 s for both.
        office().setLoadTimeout(120000);
        office().setSaveTimeout(120000);
    }

    void cleanupTestCase()
    {
        // Null only when initTestCase stopped before creating the harness.
        if (!m_h)
            return;
        // The office goes with the engine that owns it.
        const pid_t pid = office().processId();
        // QTest runs the slots in declaration order, and the last case converts with
        // bOptimizeForSpeed true, so an office is running here.
        QVERIFY(processAlive(pid));
        m_h.reset();
        QVERIFY(!processAlive(pid));
    }

    void demoInputsBecomePdf_data()
    {
        // Input and output types are filetype codes given as plain ints; the rows named PDF/A use
        // 14, which the PDF/A identification check expects to equal filetype::PdfA.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("inputType");
        QTest::addColumn<int>("outputType");
        // A phrase that must appear in the extracted PDF text; the 8-bit and UTF-16 rows use
        // non-ASCII characters to check the text encoding survives.
        QTest::addColumn<QString>("text");

        QTest::newRow("8-bit text") << "Sample Text.txt" << 1 << 12 << "Café au lait costs 2,50 €";
        QTest::newRow("UTF-16 text") << "Sample Unicode Text.txt" << 6 << 12 << "Καλημέρα κόσμε";
        QTest::newRow("HTML") << "Sample Web Page.html" << 4 << 12 << "The first list item mentions a lighthouse.";
        QTest::newRow("RTF") << "Sample Rich Text.rtf" << 5 << 12 << "A copper kettle sings on the stove.";
        QTest::newRow("DOC") << "Sample Word 97 Document.doc" << 9 << 12 << "This file is a DOC document made by LibreOffice.";
        QTest::newRow("DOCX") << "Sample Word Document.docx" << 13 << 12 << "An old clock ticks in the empty hallway.";
        QTest::newRow("XML as text") << "Sample Data.xml" << 10 << 12 << "The Orchard Keeper's Almanac";
        QTest::newRow("DOCX to PDF/A") << "Sample Word Document.docx" << 13 << 14 << "Second page of the DOCX sample.";
        QTest::newRow("text to PDF/A") << "Sample Text.txt" << 1 << 14 << "The blue heron waits by the harbour wall.";
    }

    void demoInputsBecomePdf()
    {
        QFETCH(QString, input);
        QFETCH(int, inputType);
        QFETCH(int, outputType);
        QFETCH(QString, text);

        // The output type is part of the name, so the DOCX rows write "demo/Sample Word
        // Document.docx-12.pdf" and "...-14.pdf" without overwriting each other.
        const QString output = path(QStringLiteral("demo/%1-%2.pdf").arg(input).arg(outputType));
        QDir().mkpath(path(QStringLiteral("demo")));
        clsConversionOptions item = makeItem(kDemo + u'/' + input, inputType, output, outputType);
        QCOMPARE(convert(item), 0);
        QCOMPARE(item.sErr, QString());
        // The route must leave the item's input type as given, even for XML read as text.
        QCOMPARE(item.lOriginalFileType, inputType);
        QVERIFY2(pdfText(output).contains(text), qPrintable(pdfText(output)));
        // PDF/A identification must be present for PdfA outputs and absent for plain PDF.
        QCOMPARE(hasPdfAIdentification(output), outputType == filetype::PdfA);
        // The demo input must still be in place after the conversion.
        QVERIFY(QFileInfo::exists(kDemo + u'/' + input));
    }

    void pageSizeMarginsAndFontFromTheOverrides_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("inputType");
        QTest::newRow("text, which brings no page layout") << "Sample Text.txt" << 1;
        QTest::newRow("DOCX, which brings its own") << "Sample Word Document.docx" << 13;
    }

    void pageSizeMarginsAndFontFromTheOverrides()
    {
        QFETCH(QString, input);
        QFETCH(int, inputType);
        // The route reads these form fields when the item runs, so they are set before convert.
        MainFormState& form = m_h->form;
        form.bOverridePageSettings = true;
        // Sizes are in twips, twenty to a point: 16838 / 20 = 841.9 and 11906 / 20 = 595.3 points,
        // the size checked below.
        form.lVyxPageWidth = 16838; // A4 landscape
        form.lVyxPageHeight = 11906;
        form.lVyxPageMarginL = 2880; // two inches
        form.lVyxPageMarginT = 720;
        form.lVyxPageMarginR = 0;
        form.lVyxPageMarginB = 720;
        form.bOverrideFontSettings = true;
        form.lVyxFontSize = 14;
        form.sVyxFontName = QStringLiteral("Liberation Mono");

        const QString output = path(QStringLiteral("page-%1.pdf").arg(inputType));
        clsConversionOptions item = makeItem(kDemo + u'/' + input, inputType, output, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        const QSizeF size = pdfPageSize(output);
        // One point of tolerance on each side of the page size.
        QVERIFY2(qAbs(size.width() - 841.9) < 1 && qAbs(size.height() - 595.3) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        const double left = firstWordLeft(output);
        // The left margin of 2880 twips is 144 points; the window from 143 up to 150 leaves room
        // for the glyph's own offset.
        QVERIFY2(left >= 143 && left < 150, qPrintable(QString::number(left)));
        const QString fonts = QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {output}).out);
        // Checked as the name appears in the font list, without the space.
        QVERIFY2(fonts.contains(QLatin1String("LiberationMono")), qPrintable(fonts));
    }

    // The space before and after paragraphs is 0 on this route unless the
    // settings file sets bOverrideTopBottomParagraphDistance to something
    // other than TRUE: sixty paragraphs with 30 points after each fill two
    // pages by default, and four with the spacing kept (as soffice lays
    // them out), read back by pdfinfo.
    void paragraphDistancesAreZeroUnlessTheSettingsKeepThem_data()
    {
        // zeroed is written into bOverrideTopBottomParagraphDistance; pages is the count pdfinfo
        // must report.
        QTest::addColumn<bool>("zeroed");
        QTest::addColumn<int>("pages");
        QTest::newRow("the default") << true << 2;
        QTest::newRow("the key FALSE") << false << 4;
    }

    void paragraphDistancesAreZeroUnlessTheSettingsKeepThem()
    {
        QFETCH(bool, zeroed);
        QFETCH(int, pages);
        QByteArray body;
        for (int i = 0; i < 60; ++i)
            body += "\\pard\\sa600 Paragraph " + QByteArray::number(i) + " of sixty\\par ";
        const QString input = write(QStringLiteral("sixty.rtf"), rtfDocument(body));
        // Confirms the first-run value is true, so the "default" row really tests the default.
        QVERIFY(m_h->form.bOverrideTopBottomParagraphDistance); // a first run's
        m_h->form.bOverrideTopBottomParagraphDistance = zeroed;
        // The bool goes into the name as 1 or 0, giving each row its own file.
        const QString output = path(QStringLiteral("sixty-%1.pdf").arg(zeroed));
        clsConversionOptions item = makeItem(input, filetype::Rtf, output, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        QCOMPARE(pdfInfoField(pdfInfo(output).out, QStringLiteral("Pages")).toInt(), pages);
    }

    void pageCountFieldsShowTheSavedPages_data()
    {
        QTest::addColumn<bool>("inFooter"); // "Page N of M" in the footer, else "Total pages: M" in the text
        QTest::addColumn<bool>("a5Page");
        QTest::addColumn<int>("fontSize");    // 0: the font group off
        QTest::addColumn<int>("lineSpacing"); // percent; 0: the paragraph group off

        QTest::newRow("RTF, no override") << false << false << 0 << 0;
        QTest::newRow("RTF, A5 page") << false << true << 0 << 0;
        QTest::newRow("RTF, 20 pt font") << false << false << 20 << 0;
        QTest::newRow("RTF, double line spacing") << false << false << 0 << 200;
        QTest::newRow("DOCX footer, no override") << true << false << 0 << 0;
        QTest::newRow("DOCX footer, A5 page and 16 pt font") << true << true << 16 << 0;
    }

    // A page-count field becomes the number of pages of the PDF written,
    // whatever the page, font and paragraph settings made of the document,
    // read back by pdftotext and pdfinfo.
    void pageCountFieldsShowTheSavedPages()
    {
        QFETCH(bool, inFooter);
        QFETCH(bool, a5Page);
        QFETCH(int, fontSize);
        QFETCH(int, lineSpacing);

        QByteArray body;
        // 300 paragraphs make sure the document runs past one page, which the count check
        // requires.
        for (int i = 0; i < 300; ++i)
            body += "Paragraph " + QByteArray::number(i) + " of a document whose pages are counted\\par ";
        // The cached field result is 1, so a field the route did not recompute would read 1 and
        // fail against a multi-page PDF.
        const QByteArray numPages = "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        QString input;
        int inputType = filetype::Rtf;
        if (inFooter) {
            // A Word document, as the office writes one, with the count in
            // its footer.
            const QString source = write(QStringLiteral("footer.rtf"), rtfDocument(
                "{\\footer\\pard Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of " + numPages + "\\par}" + body));
            // The DOCX is written by the office from the RTF, keeping the footer fields, and then
            // becomes the item's input.
            input = path(QStringLiteral("footer.docx"));
            OfficeSaveOptions save;
            save.format = OfficeOutputFormat::Docx;
            const OfficeStatus status = office().convert(source, OfficeLoadOptions{}, input, save);
            QVERIFY2(status.ok(), qPrintable(status.message));
            inputType = filetype::Docx;
        } else {
            input = write(QStringLiteral("total.rtf"), rtfDocument("Total pages: " + numPages + "\\par " + body));
        }

        MainFormState& form = m_h->form;
        form.bOverridePageSettings = a5Page;
        // The A5 size, 8391 by 11906 twips (about 419.6 by 595.3 points), is always written but
        // only applies when bOverridePageSettings is true.
        form.lVyxPageWidth = 8391;
        form.lVyxPageHeight = 11906;
        // A font size of 0 switches the font group off; the same holds for line spacing and the
        // paragraph group.
        form.bOverrideFontSettings = fontSize > 0;
        form.lVyxFontSize = fontSize;
        form.sVyxFontName = QStringLiteral("Liberation Serif");
        form.bOverrideParagraphSettings = lineSpacing > 0;
        form.lVyxLineSpacing = lineSpacing;

        // The data tag in the name gives each row its own PDF, for example "counted-RTF, A5
        // page.pdf".
        const QString output = path(QStringLiteral("counted-%1.pdf").arg(QTest::currentDataTag()));
        clsConversionOptions item = makeItem(input, inputType, output, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        const int pages = pdfInfoField(pdfInfo(output).out, QStringLiteral("Pages")).toInt();
        QVERIFY2(pages > 1, qPrintable(pdfInfo(output).out));
        const QString text = pdfText(output);
        if (inFooter) {
            // pdftotext ends each page with a form feed.
            const QStringList pageTexts = text.split(QLatin1Char('\f'));
            // At least, not exactly: splitting "p1\fp2\f" gives three pieces, the last one empty
            // after the final form feed.
            QVERIFY2(pageTexts.size() >= pages, qPrintable(text.left(2000)));
            static const QRegularExpression footer(QStringLiteral("Page \\d+ of \\d+"));
            for (int page = 1; page <= pages; ++page) {
                const QRegularExpressionMatch found = footer.match(pageTexts.at(page - 1));
                QVERIFY2(found.hasMatch(), qPrintable(pageTexts.at(page - 1).right(200)));
                // Every page must show its own number and the total of pages in the saved PDF.
                QCOMPARE(found.captured(0), QStringLiteral("Page %1 of %2").arg(page).arg(pages));
            }
        } else {
            static const QRegularExpression total(QStringLiteral("Total pages: (\\d+)"));
            const QRegularExpressionMatch found = total.match(text);
            QVERIFY2(found.hasMatch(), qPrintable(text.left(200)));
            // Capture group 1 holds the printed total, which must match pdfinfo's page count.
            QCOMPARE(found.captured(1).toInt(), pages);
        }
    }

    void maximumImageResolutionOfTheImageGroup_data()
    {
        QTest::addColumn<bool>("enforced");
        QTest::addColumn<int>("maximum");
        // The resolution expected on both axes of the single image in the PDF.
        QTest::addColumn<int>("ppi");
        // A picture of 400 ppi on the page.
        QTest::newRow("enforced, 30") << true << 30 << 30;
        QTest::newRow("enforced, 75") << true << 75 << 75;
        // With enforcement on, a maximum of 0 leaves the picture at its own 400 ppi.
        QTest::newRow("enforced, 0 keeps it") << true << 0 << 400;
        QTest::newRow("not enforced keeps it") << false << 30 << 400;
    }

    // "Sets the maximum resolution for all images in the document in dots
    // per inch when the document is saved", read back by pdfimages.
    void maximumImageResolutionOfTheImageGroup()
    {
        QFETCH(bool, enforced);
        QFETCH(int, maximum);
        QFETCH(int, ppi);
        MainFormState& form = m_h->form;
        form.bOverrideImageSettings = enforced;
        form.lImageMaxResolution = maximum;
        // 1600 by 1200 pixels over 4 by 3 inches gives the 400 ppi the rows start from.
        const QString input = write(QStringLiteral("picture.docx"), pictureDocx(1600, 1200, 4, 3));
        const QString output = path(QStringLiteral("picture-%1-%2.pdf").arg(enforced).arg(maximum));
        clsConversionOptions item = makeItem(input, filetype::Docx, output, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        // Exactly one image must be found, with equal horizontal and vertical resolution.
        QCOMPARE(pdfImageResolutions(output), (std::vector<std::pair<int, int>>{{ppi, ppi}}));
    }

    // The three steps share one form, so each one inherits the settings of the step before.
    void failingSettingsFailTheItemUntilThePageSizeIsSet()
    {
        MainFormState& form = m_h->form;
        form.bOverrideParagraphSettings = true;
        // The refusal message quotes this value, and the check below looks for it.
        form.lVyxAlignment = 9; // no such alignment
        const QString input = write(QStringLiteral("settings.rtf"), rtfDocument("Aligned oddly\\par"));

        // With the page group off the bad value ends the item.
        const QString refused = path(QStringLiteral("settings-refused.pdf"));
        clsConversionOptions item = makeItem(input, filetype::Rtf, refused, filetype::Pdf);
        // -3 marks a failure after loading, and no PDF may be left behind.
        QCOMPARE(convert(item), -3);
        QVERIFY2(item.sErr.contains(QLatin1String("9 is not a valid value")), qPrintable(item.sErr));
        QVERIFY(!QFileInfo::exists(refused));

        // Once the page group has set the page size, it is passed over.
        form.bOverridePageSettings = true;
        const QString passed = path(QStringLiteral("settings-passed.pdf"));
        item = makeItem(input, filetype::Rtf, passed, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        QVERIFY(pdfText(passed).contains(QStringLiteral("Aligned oddly")));

        // A margin the control refuses comes before that point.
        form.lVyxPageMarginL = -5;
        const QString margin = path(QStringLiteral("settings-margin.pdf"));
        item = makeItem(input, filetype::Rtf, margin, filetype::Pdf);
        QCOMPARE(convert(item), -3);
        // Only the fact of an error is checked here, not its wording.
        QVERIFY(!item.sErr.isEmpty());
        QVERIFY(!QFileInfo::exists(margin));
    }

    void pdfPasswordsAndPermissionsThenCleared()
    {
        MainFormState& form = m_h->form;
        form.bOverridePDFSettings = true;
        form.sVyxPDFUserPassword = QStringLiteral("open-pw");
        form.sVyxPDFMasterPassword = QStringLiteral("perm-pw");
        // The permission bits are added into one value; this case expects printing allowed and
        // copying and changes refused.
        form.lDocAccessPermissions = 128 + 4; // low-resolution printing, screen readers
        const QString input = kDemo + QStringLiteral("/Sample Rich Text.rtf");

        const QString secured = path(QStringLiteral("secured.pdf"));
        clsConversionOptions item = makeItem(input, filetype::Rtf, secured, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        // Without the open password, pdfinfo cannot read the file and exits with a non-zero code.
        QVERIFY(pdfInfo(secured).exitCode != 0); // no password, no opening
        const QString encrypted = pdfEncryption(secured, QStringLiteral("open-pw"));
        QVERIFY2(encrypted.startsWith(QLatin1String("yes")) && encrypted.contains(QLatin1String("print:yes"))
                     && encrypted.contains(QLatin1String("copy:no")) && encrypted.contains(QLatin1String("change:no")),
                 qPrintable(encrypted));

        // PDF/A cannot be encrypted: the item fails and says what to do.
        const QString archive = path(QStringLiteral("secured-a.pdf"));
        item = makeItem(input, filetype::Rtf, archive, filetype::PdfA);
        // Same -3 code as other post-load failures, and no partial file.
        QCOMPARE(convert(item), -3);
        QVERIFY2(item.sErr.contains(QLatin1String("plain PDF")), qPrintable(item.sErr));
        QVERIFY(!QFileInfo::exists(archive));

        // Switched off, the passwords do not reach the next document.
        form.bOverridePDFSettings = false;
        const QString open = path(QStringLiteral("open.pdf"));
        item = makeItem(input, filetype::Rtf, open, filetype::Pdf);
        QCOMPARE(convert(item), 0);
        // The same item settings now give an unencrypted file.
        QVERIFY2(pdfEncryption(open).startsWith(QLatin1String("no")), qPrintable(pdfEncryption(open)));
    }

    void documentBecomesPngPagesThroughTheRasteriser()
    {
        // The open password is for PDF outputs; the pages are still made.
        m_h->form.bOverridePDFSettings = true;
        m_h->form.sVyxPDFUserPassword = QStringLiteral("open-pw");
        QDir().mkpath(path(QStringLiteral("png")));
        // One name is given; the rasteriser writes one file per page with a five-digit number, as
        // in Sample-00001.png.
        const QString output = path(QStringLiteral("png/Sample.png"));
        clsConversionOptions item =
            makeItem(kDemo + QStringLiteral("/Sample Word Document.docx"), filetype::Docx, output, filetype::Png);
        QCOMPARE(convert(item), 0);
        // The target type stays PNG after the rasteriser has run.
        QCOMPARE(item.lTargetFileType, int(filetype::Png));
        // entryList sorts by name, and the demo DOCX makes exactly two pages.
        QCOMPARE(QDir(path(QStringLiteral("png"))).entryList(QDir::Files),
                 (QStringList{"Sample-00001.png", "Sample-00002.png"}));
        for (const QString& page : {QStringLiteral("png/Sample-00001.png"), QStringLiteral("png/Sample-00002.png")})
            QCOMPARE(identifiedFormat(path(page)), QStringLiteral("PNG"));
    }

    void protectedInputFailsWithTheInputText_data()
    {
        QTest::addColumn<int>("inputType");
        QTest::addColumn<int>("format");
        // The office format is stored as an int so it fits a QTest column and is cast back in the
        // case.
        QTest::newRow("DOCX") << 13 << int(OfficeOutputFormat::Docx);
        QTest::newRow("DOC, also tried as RTF") << 9 << int(OfficeOutputFormat::Doc);
    }

    void protectedInputFailsWithTheInputText()
    {
        QFETCH(int, inputType);
        QFETCH(int, format);
        const QString locked = protectedDocument(QStringLiteral("locked-%1").arg(inputType),
                                                 static_cast<OfficeOutputFormat>(format));
        // An input password given for the office route does not open it here.
        m_h->form.sInputFile_Password = QStringLiteral("pw");
        const QString output = path(QStringLiteral("locked-%1.pdf").arg(inputType));
        clsConversionOptions item = makeItem(locked, inputType, output, filetype::Pdf);
        // -2 is the code for an input that cannot be opened.
        QCOMPARE(convert(item), -2);
        // The whole message is compared exactly, including the two spaces after the colon and the
        // path given twice.
        QCOMPARE(item.sErr, QStringLiteral("Invalid File Type or password specified for the Input File:  ") + locked
                                + QStringLiteral(" - The document ") + locked
                                + QStringLiteral(" is protected by a password."));
        // The input type is reported as given, even though DOC inputs are also tried as RTF.
        QCOMPARE(item.lOriginalFileType, inputType);
        QVERIFY(!QFileInfo::exists(output));
    }

    void unreadableInputsFailAloneAndKeepTheTaskType()
    {
        // Two damaged DOC files and a good one: each damaged file is tried
        // as DOC and as RTF, and the next file starts from DOC again.
        const QByteArray docx = testutil::readFile(kDemo + QStringLiteral("/Sample Word Document.docx"));
        // a.doc holds plain text; b.doc is the first third of a DOCX, a cut-off file.
        write(QStringLiteral("mixed/a.doc"), "neither DOC nor RTF");
        write(QStringLiteral("mixed/b.doc"), docx.left(docx.size() / 3));
        QVERIFY(QFile::copy(kDemo + QStringLiteral("/Sample Word 97 Document.doc"), path(QStringLiteral("mixed/c.doc"))));
        clsConversionOptions task = folderTask(QStringLiteral("mixed/*.doc"), filetype::Doc, QStringLiteral("mixed-out/*.pdf"));
        // The block reports -2 because items failed, yet the good file is still converted.
        QCOMPARE(PerformBlock(m_h->engine, 1, task), -2);

        // One log row for each damaged file and none for the good one.
        QCOMPARE(m_h->logRows(), 2);
        for (int row = 1; row <= 2; ++row) {
            const FlexGrid& log = m_h->form.fgLog;
            // The log keeps the task's input type 9 for each failed row, not the RTF type of the
            // second attempt.
            QCOMPARE(log.TextMatrix(row, todocol::InputType), QStringLiteral("9"));
            QVERIFY2(log.TextMatrix(row, todocol::Status).startsWith(QLatin1String("Invalid File Type")),
                     qPrintable(log.TextMatrix(row, todocol::Status)));
        }
        QVERIFY(pdfText(path(QStringLiteral("mixed-out/c.pdf"))).contains(QStringLiteral("DOC document")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("mixed-out/a.pdf"))));
    }

    void hangingOfficeIsCutOffAndTheNextItemRuns()
    {
        const QString slow = write(QStringLiteral("slow.html"), bigHtml());
        const QString fine = kDemo + QStringLiteral("/Sample Rich Text.rtf");

        // Hung while loading: -2.
        clsConversionOptions warmUp = makeItem(fine, filetype::Rtf, path(QStringLiteral("warm.pdf")), filetype::Pdf);
        QCOMPARE(convert(warmUp), 0);
        const pid_t first = office().processId();
        office().setLoadTimeout(50);
        clsConversionOptions item = makeItem(slow, filetype::Html, path(QStringLiteral("slow-load.pdf")), filetype::Pdf);
        // A load cut off by the time limit counts as an input failure, -2.
        QCOMPARE(convert(item), -2);
        QVERIFY2(item.sErr.startsWith(QLatin1String("OpenFile - The office hung while loading"))
                     && item.sErr.contains(QLatin1String("time limit")),
                 qPrintable(item.sErr));
        // The hung office process is ended, not left running.
        QVERIFY(!processAlive(first));

        office().setLoadTimeout(120000);
        clsConversionOptions next = makeItem(fine, filetype::Rtf, path(QStringLiteral("after-load.pdf")), filetype::Pdf);
        QCOMPARE(convert(next), 0);
        QVERIFY(pdfText(next.sTargetFile).contains(QStringLiteral("A copper kettle")));
        const pid_t second = office().processId();
        // The next item starts a new office process on demand.
        QVERIFY(second != first && processAlive(second));

        // Hung after loading (settings or save): -3, and nothing written.
        QByteArray big;
        // 3000 paragraphs load within the restored 120 s load limit but take longer than a 50 ms
        // save limit.
        for (int i = 0; i < 3000; ++i)
            big += "Paragraph " + QByteArray::number(i) + " of a slow document\\par ";
        const QString slowRtf = write(QStringLiteral("slow.rtf"), rtfDocument(big));
        office().setSaveTimeout(50);
        item = makeItem(slowRtf, filetype::Rtf, path(QStringLiteral("slow-save.pdf")), filetype::Pdf);
        QCOMPARE(convert(item), -3);
        QVERIFY2(item.sErr.contains(QLatin1String("time limit")), qPrintable(item.sErr));
        QVERIFY(!QFileInfo::exists(item.sTargetFile));
        office().setSaveTimeout(120000);
        next = makeItem(fine, filetype::Rtf, path(QStringLiteral("after-save.pdf")), filetype::Pdf);
        QCOMPARE(convert(next), 0);
        // The office was replaced again after the save timeout.
        QVERIFY(office().processId() != second);
    }

    void officeKilledMidBatchTheNextItemsConvert()
    {
        for (const char* name : {"a", "b", "c"})
            write(QStringLiteral("batch/%1.rtf").arg(QLatin1String(name)),
                  rtfDocument("Batch item " + QByteArray(name) + "\\par"));
        pid_t killed = 0;
        // Before the second file, the office is killed.
        m_h->onDoEvents = [&] {
            if (killed == 0 && QFileInfo::exists(path(QStringLiteral("batch-out/a.pdf")))) {
                killed = office().processId();
                QVERIFY(::kill(killed, SIGKILL) == 0);
            }
        };
        clsConversionOptions task = folderTask(QStringLiteral("batch/*.rtf"), filetype::Rtf, QStringLiteral("batch-out/*.pdf"));
        // The block returns 0: the items after the kill still convert, with nothing logged.
        QCOMPARE(PerformBlock(m_h->engine, 1, task), 0);
        QVERIFY(killed > 0);
        QCOMPARE(m_h->logRows(), 0);
        for (const char* name : {"a", "b", "c"})
            QVERIFY(pdfText(path(QStringLiteral("batch-out/%1.pdf").arg(QLatin1String(name))))
                        .contains(QStringLiteral("Batch item %1").arg(QLatin1String(name))));
        QVERIFY(office().processId() != killed);
    }

    void withoutTheSpeedSettingTheOfficeQuitsAfterEachDocument()
    {
        m_h->form.bOptimizeForSpeed = false;
        clsConversionOptions item = makeItem(kDemo + QStringLiteral("/Sample Rich Text.rtf"), filetype::Rtf,
                                             path(QStringLiteral("unkept.pdf")), filetype::Pdf);
        QCOMPARE(convert(item), 0);
        // A process id of 0 means no office is running after the item.
        QCOMPARE(office().processId(), pid_t(0));

        m_h->form.bOptimizeForSpeed = true;
        // The same item is reused with only a new target.
        item.sTargetFile = path(QStringLiteral("kept.pdf"));
        QCOMPARE(convert(item), 0);
        QVERIFY(processAlive(office().processId()));
    }
};

// Runs the tests under a core application without a GUI; the moc include below is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestTextControlRoute)
#include "test_text_control_route.moc"
