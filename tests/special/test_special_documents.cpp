// The document routes of the special processes against the installed
// LibreOffice: append with its page break and path headers, remove empty
// lines, search and replace in a document (every text of it, its comments
// kept). Outputs are read back with unrtf, an RTF reader of its own, with
// python's zipfile (a DOCX's comments), and through PDFs that an office
// process of the test's own makes of them. One job engine, and so one
// office engine, serves every case.
#include "SpecialDocumentsTest.h"
#include "SpecialTestSupport.h"

#include "core/FileTypes.h"
#include "core/clsConversionOptions.h"
#include "engine/ConversionItem.h"
#include "engine/SpecialProcess.h"
#include "engine/TextControlRoute.h"
#include "office/OfficeEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace officetest;
using namespace routetest;
using specialtest::specialItem;

namespace {

// The paragraphs of an RTF file as unrtf reads them.
QStringList rtfParagraphs(const QString& path)
{
    const ToolResult r = runTool(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    if (r.exitCode != 0)
        return {QStringLiteral("unrtf failed: ") + QString::fromLocal8Bit(r.err)};
    QStringList lines = QString::fromUtf8(r.out).split(u'\n');
    // Its header: comment lines, then a rule.
    while (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("-----")))
        lines.removeFirst();
    if (!lines.isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

// The RTF's text from `from` on: where a page break stands (\page, or a
// paragraph that starts a page, \pagebb) as "<page>".
QString rtfWithPageBreaks(const QString& path)
{
    QString rtf = QString::fromLatin1(testutil::readFile(path));
    static const QRegularExpression pageBreak(QStringLiteral("\\\\page(bb)?(?![a-z])"));
    return rtf.replace(pageBreak, QStringLiteral("<page>"));
}

// A DOCX of a paragraph, and one whose words carry a comment: "Plain
// start Wombat", "Input Wombat words" (the comment "Input remark").
QByteArray commentedDocx()
{
    return testutil::docxBytes(
        "<w:p><w:r><w:t>Plain start Wombat</w:t></w:r></w:p>"
        "<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:t>Input Wombat words</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
        "<w:r><w:commentReference w:id=\"0\"/></w:r></w:p>",
        "<Relationship Id=\"rIdComments\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" Target=\"comments.xml\"/>",
        {{QStringLiteral("word/comments.xml"),
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
          "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
          "<w:comment w:id=\"0\" w:author=\"Ann\" w:date=\"2024-05-01T10:00:00Z\" w:initials=\"A\">"
          "<w:p><w:r><w:t>Input remark</w:t></w:r></w:p></w:comment></w:comments>"}});
}

// The comments of a DOCX as python's zipfile and XML reader find them: the
// text of each, joined by "/", and "dangling <id>" for each mark of the
// text (a range's start or end, a reference) whose comment is missing.
QString docxComments(const QString& docx)
{
    static const char* const reader = R"(
import sys, zipfile
import xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
ids = {}
if 'word/comments.xml' in z.namelist():
    for c in ET.fromstring(z.read('word/comments.xml')).findall(W + 'comment'):
        ids[c.get(W + 'id')] = ''.join(t.text or '' for t in c.iter(W + 't'))
found = list(ids.values())
body = ET.fromstring(z.read('word/document.xml'))
for tag in ('commentRangeStart', 'commentRangeEnd', 'commentReference'):
    for mark in body.iter(W + tag):
        if mark.get(W + 'id') not in ids:
            found.append('dangling ' + mark.get(W + 'id'))
print('/'.join(found))
)";
    const ToolResult r = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(reader), docx});
    return r.exitCode == 0 ? QString::fromUtf8(r.out).trimmed() : QStringLiteral("the reader failed: ") + QString::fromUtf8(r.err);
}

} // namespace

class TestSpecialDocuments : public SpecialDocumentsTest
{
    Q_OBJECT

    OfficeConverter m_reader;

private slots:
    void appendToAMissingOutputWithBothOptions()
    {
        m_h->form.cbAddPageBrake = true;
        m_h->form.cbPlacePathAtTopOfEachFile = true;
        const QString in = write("append1/in/first.rtf", rtfDocument("Alpha content\\par"));
        const QString out = path("append1/out/all.rtf");   // its folder is made too
        clsConversionOptions item = specialItem(50, in, out, filetype::Rtf);

        QCOMPARE(run(item), 0);
        QCOMPARE(item.sErr, QStringLiteral("Successfully Processed."));
        QCOMPARE(rtfParagraphs(out), (QStringList{out, in, "Alpha content"}));
        const QString rtf = rtfWithPageBreaks(out);
        const qsizetype outAt = rtf.indexOf(out);
        const qsizetype pageAt = rtf.indexOf(QStringLiteral("<page>"));
        const qsizetype inAt = rtf.indexOf(in);
        QVERIFY2(outAt >= 0 && outAt < pageAt && pageAt < inAt, qPrintable(rtf));
        QCOMPARE(rtf.count(QStringLiteral("<page>")), 1);
        // The input itself is never changed.
        QCOMPARE(testutil::readFile(in), rtfDocument("Alpha content\\par"));

        // A second item finds the output's path already there.
        const QString second = write("append1/in/second.rtf", rtfDocument("Beta content\\par"));
        clsConversionOptions next = specialItem(50, second, out, filetype::Rtf);
        QCOMPARE(run(next), 0);
        QCOMPARE(rtfParagraphs(out), (QStringList{out, in, "Alpha content", second, "Beta content"}));
        QCOMPARE(rtfWithPageBreaks(out).count(QStringLiteral("<page>")), 2);
    }

    void appendWithoutOptions_data()
    {
        QTest::addColumn<bool>("pageBreak");
        QTest::addColumn<int>("breaks");
        QTest::newRow("no options") << false << 0;
        // Nothing to break away from in an empty output.
        QTest::newRow("page break, empty output") << true << 0;
    }

    void appendWithoutOptions()
    {
        QFETCH(bool, pageBreak);
        QFETCH(int, breaks);
        m_h->form.cbAddPageBrake = pageBreak;
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_').remove(u',');
        const QString in = write(tag + "/a.rtf", rtfDocument("Only\\par"));
        const QString out = path(tag + "/all.rtf");
        clsConversionOptions item = specialItem(50, in, out, filetype::Rtf);
        QCOMPARE(run(item), 0);
        QCOMPARE(rtfParagraphs(out), QStringList{"Only"});
        QCOMPARE(rtfWithPageBreaks(out).count(QStringLiteral("<page>")), breaks);
    }

    void appendOfAnInputThatCannotBeLoaded()
    {
        const QString in = write("append3/broken.doc", "not a document at all");
        clsConversionOptions item = specialItem(50, in, path("append3/all.doc"), filetype::Doc);
        // The input is what failed, with the office's reason; no output is made.
        QCOMPARE(run(item), -3);
        const QString message =
            " Unable to open input file. Check file format. Could be a sharing violation: (" + in + ") - ";
        QVERIFY2(item.sErr.startsWith(message) && item.sErr.size() > message.size(), qPrintable(item.sErr));
        QVERIFY(!QFileInfo::exists(path("append3/all.doc")));
    }

    void appendOntoAnOutputThatCannotBeLoadedLeavesIt()
    {
        const QString in = write("append4/a.rtf", rtfDocument("Fine\\par"));
        const QByteArray broken("not a document at all");
        const QString out = write("append4/all.doc", broken);
        clsConversionOptions item = specialItem(50, in, out, filetype::Doc);
        item.lOriginalFileType = filetype::Rtf;
        QCOMPARE(run(item), -2);
        QCOMPARE(testutil::readFile(out), broken);
    }

    void removeEmptyLinesKeepsTheOthersApart()
    {
        const QString in = write("remove/in.rtf", rtfDocument("{\\b First line}\\par\\par\\qc Third line\\par"));
        const QString out = path("remove/out.rtf");
        clsConversionOptions item = specialItem(55, in, out, filetype::Rtf);
        QCOMPARE(run(item), 0);
        QCOMPARE(rtfParagraphs(out), (QStringList{"First line", "Third line"}));
        // The lines kept keep their formatting: bold, and a centred paragraph.
        const QString rtf = QString::fromLatin1(testutil::readFile(out));
        QVERIFY2(rtf.contains(QRegularExpression(QStringLiteral("\\\\b(?![a-z])"))), qPrintable(rtf));
        QVERIFY2(rtf.contains(QStringLiteral("\\qc")), qPrintable(rtf));

        // Blank paragraphs and one of tabs go too; an empty document stays empty.
        const QString blanks = write("remove/blanks.rtf", rtfDocument("A\\par   \\par\\tab\\par B\\par\\par"));
        clsConversionOptions blankItem = specialItem(55, blanks, blanks, filetype::Rtf);
        QCOMPARE(run(blankItem), 0);
        QCOMPARE(rtfParagraphs(blanks).join(u'|'), QStringLiteral("A|B"));

        const QString empty = write("remove/empty.rtf", rtfDocument(""));
        clsConversionOptions emptyItem = specialItem(55, empty, path("remove/empty-out.rtf"), filetype::Rtf);
        QCOMPARE(run(emptyItem), 0);
        QCOMPARE(rtfParagraphs(path("remove/empty-out.rtf")), QStringList());
    }

    // A Unicode text going into a document goes through the office: every
    // line end of its style ends a paragraph, and no character moves.
    void unicodeTextIntoADocument_data()
    {
        QTest::addColumn<QString>("lineEnd");
        QTest::newRow("LF") << "\n";
        QTest::newRow("CR LF") << "\r\n";
        QTest::newRow("CR") << "\r";
    }

    void unicodeTextIntoADocument()
    {
        QFETCH(QString, lineEnd);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(u' ');
        const auto utf16 = [&](const QStringList& lines) {
            QByteArray bytes("\xFF\xFE", 2);
            for (const QChar c : QString(lines.join(lineEnd) + lineEnd))
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            return bytes;
        };
        const QString in = write("unicode-" + tag + "/in.txt",
                                 utf16({"Kangaroo", "", "Wombat crossing", "  ", "Numbat end"}));
        const QString removed = path("unicode-" + tag + "/removed.rtf");
        clsConversionOptions remove = specialItem(55, in, removed, filetype::Rtf);
        remove.lOriginalFileType = filetype::UnicodeText;
        QCOMPARE(run(remove), 0);
        QCOMPARE(rtfParagraphs(removed), (QStringList{"Kangaroo", "Wombat crossing", "Numbat end"}));

        const QString all = write("unicode-" + tag + "/all.rtf", rtfDocument("First line\\par"));
        const QString part = write("unicode-" + tag + "/part.txt", utf16({"Extra line", "More"}));
        clsConversionOptions append = specialItem(50, part, all, filetype::Rtf);
        append.lOriginalFileType = filetype::UnicodeText;
        QCOMPARE(run(append), 0);
        QCOMPARE(rtfParagraphs(all), (QStringList{"First line", "Extra line", "More"}));
    }

    // Fields show more text than the one place they take, and a table's
    // cells are texts of their own: neither may shift what is removed or
    // replaced. A blank paragraph that starts a page stays.
    void fieldsTablesAndPageBreaksStayWhole_data()
    {
        QTest::addColumn<QString>("input");   // a file name below the scratch folder or the corpus
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("fields") << "fields.rtf" << int(filetype::Rtf) << "Wombat" << "Koala";
        QTest::newRow("a table") << TESSAVIEW_CORPUS "/docx/tables.docx" << int(filetype::Docx) << "right" << "RIGHT";
    }

    void fieldsTablesAndPageBreaksStayWhole()
    {
        QFETCH(QString, input);
        QFETCH(int, type);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(u' ');
        if (!input.startsWith(u'/'))
            input = write(tag + "/" + input,
                          rtfDocument("Date {\\field{\\*\\fldinst DATE \\\\@ \"dddd d MMMM yyyy\"}{\\fldrslt Monday 1 "
                                      "January 2001}} here\\par\\par Wombat crossing\\par   \\par Last "
                                      "page\\par\\pard\\pagebb\\par Numbat end\\par"));
        QVERIFY(QDir().mkpath(path(tag)));
        const auto runInto = [&](int process, const QString& out, const QString& what, const QString& with) {
            clsConversionOptions item = specialItem(process, input, path(tag + "/" + out), filetype::Rtf);
            item.lOriginalFileType = type;
            item.bCaseSensitive = true;
            item.sFindString = what;
            item.sReplaceString = with;
            return run(item);
        };
        // The document as it is, saved as RTF by a search that finds nothing.
        QCOMPARE(runInto(56, "as-is.rtf", "no such text", "x"), 0);
        QCOMPARE(runInto(55, "removed.rtf", QString(), QString()), 0);
        QCOMPARE(runInto(56, "replaced.rtf", find, replacement), 0);
        const QStringList asIs = rtfParagraphs(path(tag + "/as-is.rtf"));

        QStringList expectedRemoved;
        for (const QString& line : asIs)
            if (!line.isEmpty())
                expectedRemoved << line;
        const QStringList removed = rtfParagraphs(path(tag + "/removed.rtf"));
        QStringList removedText = removed;
        removedText.removeAll(QString());
        QCOMPARE(removedText, expectedRemoved);
        // The page still breaks before the last line.
        QCOMPARE(rtfWithPageBreaks(path(tag + "/removed.rtf")).count(QStringLiteral("<page>")),
                 rtfWithPageBreaks(path(tag + "/as-is.rtf")).count(QStringLiteral("<page>")));

        QStringList expectedReplaced = asIs;
        expectedReplaced.replaceInStrings(find, replacement);
        QCOMPARE(rtfParagraphs(path(tag + "/replaced.rtf")), expectedReplaced);
        QVERIFY2(expectedReplaced != asIs, qPrintable(asIs.join(u'|')));

        // Appended, the document comes whole after what the output held.
        const QString all = write(tag + "/all.rtf", rtfDocument("First line\\par"));
        clsConversionOptions append = specialItem(50, input, all, filetype::Rtf);
        append.lOriginalFileType = type;
        QCOMPARE(run(append), 0);
        QCOMPARE(rtfParagraphs(all), QStringList{"First line"} + asIs);
    }

    // A line that holds nothing but a picture is no empty line, and an
    // appended document brings its pictures.
    void aPictureIsKept_data()
    {
        QTest::addColumn<int>("process");
        QTest::newRow("append") << 50;
        QTest::newRow("remove empty lines") << 55;
    }

    void aPictureIsKept()
    {
        QFETCH(int, process);
        const QString out = path(QStringLiteral("picture/%1.rtf").arg(process));
        QVERIFY(QDir().mkpath(path("picture")));
        clsConversionOptions item =
            specialItem(process, QStringLiteral(TESSAVIEW_CORPUS "/docx/tiny-picture.docx"), out, filetype::Rtf);
        item.lOriginalFileType = filetype::Docx;
        QCOMPARE(run(item), 0);
        const QByteArray rtf = testutil::readFile(out);
        QVERIFY2(rtf.contains("\\pict"), rtf.constData());
    }

    // A search and replace in a DOCX that holds comments, over words they
    // cover and words they do not: the output, a DOCX or an RTF, holds the
    // replacements, keeps each comment whole (no range or reference without
    // its comment, read from the DOCX, or from a DOCX the test's own office
    // makes of the RTF), and converts to PDF in an office of the test's
    // own (soffice) and through this program's text-control route.
    void aReplacedDocumentKeepsItsComments_data()
    {
        QTest::addColumn<QString>("input"); // a corpus file, or "" for the commented DOCX
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<QString>("comments");
        const QString corpus = QStringLiteral(TESSAVIEW_CORPUS "/docx/comments.docx");
        QTest::newRow("the words of a comment, DOCX")
            << corpus << "Ouch" << "Yikes" << int(filetype::Docx) << "A tachyon walks into a bar./Fin.";
        QTest::newRow("inside and outside a comment's words, DOCX")
            << QString() << "Wombat" << "Koala" << int(filetype::Docx) << "Input remark";
        QTest::newRow("inside and outside a comment's words, RTF")
            << QString() << "Wombat" << "Koala" << int(filetype::Rtf) << "Input remark";
    }

    void aReplacedDocumentKeepsItsComments()
    {
        QFETCH(QString, input);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(int, outputType);
        QFETCH(QString, comments);
        const QString folder = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        if (input.isEmpty())
            input = write(folder + "/in.docx", commentedDocx());
        const QString extension = outputType == filetype::Rtf ? QStringLiteral("rtf") : QStringLiteral("docx");
        const QString out = path(folder + "/out/replaced." + extension);
        QVERIFY(QDir().mkpath(path(folder + "/out")));
        clsConversionOptions item = specialItem(56, input, out, outputType);
        item.lOriginalFileType = filetype::Docx;
        item.bCaseSensitive = true;
        item.sFindString = find;
        item.sReplaceString = replacement;
        QVERIFY2(run(item) == 0, qPrintable(item.sErr));

        QString docx = out;
        if (outputType == filetype::Rtf) {
            const QString failed = m_reader.convert({out}, QStringLiteral("docx"), path(folder + "/docx"));
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            docx = path(folder + "/docx/replaced.docx");
        }
        QCOMPARE(docxComments(docx), comments);

        const QString failed = m_reader.convert({out}, QStringLiteral("pdf"), path(folder + "/soffice"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        clsConversionOptions ours;
        ours.sOriginalFile = out;
        ours.lOriginalFileType = outputType;
        ours.sTargetFile = path(folder + "/ours/replaced.pdf");
        ours.lTargetFileType = filetype::Pdf;
        ours.lConversionMethod = conversionmethod::TextControl;
        ours.sExtraParams = QStringLiteral("*^0^FALSE^75^100^0^0^0^^^^^^^^^^^^^^");
        QVERIFY(QDir().mkpath(path(folder + "/ours")));
        QVERIFY2(PerformConversionItem(m_h->engine, ours) == 0, qPrintable(ours.sErr));
        for (const QString& pdf : {path(folder + "/soffice/replaced.pdf"), ours.sTargetFile}) {
            const QString text = pdfText(pdf);
            QVERIFY2(text.contains(replacement) && !text.contains(find), qPrintable(pdf + ": " + text));
        }
    }

    // Search and replace in a document reaches every text of it, as the
    // office's own search does: paragraphs, table cells, the header and
    // footer, a footnote, a text box; in a document with comments too,
    // which is searched without the office's search. Read from a PDF the
    // test's own office makes of the output.
    void replaceReachesEveryTextOfADocument_data()
    {
        QTest::addColumn<QString>("input"); // a corpus file, or "" for an RTF of every kind of text
        QTest::addColumn<bool>("comment");  // the RTF holds a comment
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QStringList>("replaced");
        const QStringList everyText{"Koala head", "Koala foot", "Koala body", "Koala note", "Koala cell"};
        QTest::newRow("header, footer, footnote, table")
            << QString() << false << int(filetype::Rtf) << "Wombat" << everyText;
        QTest::newRow("header, footer, footnote, table, and a comment")
            << QString() << true << int(filetype::Rtf) << "Wombat" << everyText + QStringList{"Koala remarked"};
        QTest::newRow("a text box")
            << QStringLiteral(TESSAVIEW_CORPUS "/docx/text-box.docx") << false << int(filetype::Docx) << "Datum"
            << QStringList{"Koala plane"};
    }

    void replaceReachesEveryTextOfADocument()
    {
        QFETCH(QString, input);
        QFETCH(bool, comment);
        QFETCH(int, type);
        QFETCH(QString, find);
        QFETCH(QStringList, replaced);
        const QString folder = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^A-Za-z0-9]+"), "-");
        if (input.isEmpty())
            input = write(folder + "/in.rtf",
                          rtfDocument(QByteArray(comment ? "{\\*\\atrfstart 1}Wombat remarked{\\*\\atrfend 1}{\\*\\atnid A}"
                                                           "{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atnref 1}"
                                                           "\\pard\\plain A remark}\\par "
                                                         : "")
                                      + "{\\header\\pard Wombat head\\par}{\\footer\\pard Wombat foot\\par}"
                                        "Wombat body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Wombat note}\\par"
                                        "\\trowd\\cellx4000\\pard\\intbl Wombat cell\\cell\\row\\pard End\\par"));
        const QString out = path(folder + "/out/replaced.rtf");
        QVERIFY(QDir().mkpath(path(folder + "/out")));
        clsConversionOptions item = specialItem(56, input, out, filetype::Rtf);
        item.lOriginalFileType = type;
        item.bCaseSensitive = true;
        item.sFindString = find;
        item.sReplaceString = QStringLiteral("Koala");
        QVERIFY2(run(item) == 0, qPrintable(item.sErr));

        const QString failed = m_reader.convert({out}, QStringLiteral("pdf"), path(folder + "/pdf"));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QString text = pdfText(path(folder + "/pdf/replaced.pdf")).simplified();
        for (const QString& words : replaced)
            QVERIFY2(text.contains(words), qPrintable(words + " is not in: " + text));
        QVERIFY2(!text.contains(find), qPrintable(text));
        if (comment) {
            const QByteArray rtf = testutil::readFile(out);
            QVERIFY2(rtf.contains("A remark"), "the comment is not in the output");
        }
    }

    void replaceInDocument_data()
    {
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("backward scan") << true << "aa" << "X" << QByteArray("aaa\\par") << QStringList{"aX"};
        QTest::newRow("a replacement is not searched again")
            << true << "a" << "aa" << QByteArray("aaa\\par") << QStringList{"aaaaaa"};
        QTest::newRow("without case") << false << "abc" << "x" << QByteArray("ABC abc\\par") << QStringList{"x x"};
        QTest::newRow("with case") << true << "abc" << "x" << QByteArray("ABC abc\\par") << QStringList{"ABC x"};
        QTest::newRow("a coded line end splits the paragraph")
            << true << ";" << QStringLiteral("\u00A913\u00A9\u00A910\u00A9") << QByteArray("one;two\\par")
            << QStringList{"one", "two"};
        QTest::newRow("no match") << true << "zzz" << "x" << QByteArray("abc\\par") << QStringList{"abc"};
        // A comment's anchor before the place takes a place of its own in
        // the office, which the text does not show.
        QTest::newRow("over a line end, after a comment")
            << true << QStringLiteral("one\u00A913\u00A9\u00A910\u00A9two") << "X"
            << QByteArray("{\\*\\atrfstart 1}Noted{\\*\\atrfend 1}{\\*\\atnid A}{\\*\\atnauthor Ann}\\chatn"
                          "{\\*\\annotation{\\*\\atnref 1}\\pard\\plain A remark} one\\par two three\\par")
            << QStringList{"Noted X three"};
    }

    void replaceInDocument()
    {
        QFETCH(bool, caseSensitive);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, paragraphs);
        const QString in = write("replace/in.rtf", rtfDocument(body));
        const QString out = path("replace/out.rtf");
        QFile::remove(out);
        clsConversionOptions item = specialItem(56, in, out, filetype::Rtf);
        item.bCaseSensitive = caseSensitive;
        item.sFindString = find;
        item.sReplaceString = replacement;
        QCOMPARE(run(item), 0);
        QCOMPARE(item.sErr, QStringLiteral("Successfully Processed."));
        QCOMPARE(rtfParagraphs(out), paragraphs);
    }

    void replaceInAnEmptyDocumentStillWritesTheOutput()
    {
        const QString in = write("replace-empty/in.rtf", rtfDocument(""));
        const QString out = path("replace-empty/out.rtf");
        clsConversionOptions item = specialItem(56, in, out, filetype::Rtf);
        item.sFindString = QStringLiteral("a");
        QCOMPARE(run(item), 0);
        QVERIFY(QFileInfo(out).size() > 0);
        QCOMPARE(rtfParagraphs(out), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSpecialDocuments)
#include "test_special_documents.moc"
