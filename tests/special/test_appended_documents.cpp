// Documents appended whole against the installed LibreOffice: what a
// document begins with (a table, a nested table, a list, a heading, a page
// break), its page and section breaks, the comments of the output and of
// the input, an output that ends with a list, the page break after an
// output's last paragraph whatever comments it holds, lists numbered and
// bulleted as in the document on its own, and a wildcard task of three
// files. Each output is read back by readers of the test's own: the DOCX's
// XML through python's zipfile (paragraphs, tables, lists, breaks,
// sections, comments), and a PDF that an office process of the test's own
// makes of it, through pdfinfo (pages and their orientation) and pdftotext
// (each page's text, list numbers and bullets included, and where a word
// stands). One job engine, and so one office engine, serves every case.
#include "ProcessWatch.h"
#include "SpecialDocumentsTest.h"
#include "SpecialTestSupport.h"

#include "core/FileTypes.h"
#include "core/clsConversionOptions.h"
#include "engine/SpecialProcess.h"
#include "engine/TaskRunners.h"
#include "engine/TextControlRoute.h"
#include "office/OfficeEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <memory>

using namespace officetest;
using specialtest::specialItem;

namespace {

QByteArray paragraph(const QByteArray& text, const QByteArray& properties = {})
{
    return "<w:p>" + (properties.isEmpty() ? QByteArray() : "<w:pPr>" + properties + "</w:pPr>") + "<w:r><w:t>" + text
           + "</w:t></w:r></w:p>";
}

QByteArray table(const QList<QByteArray>& cells)
{
    QByteArray row;
    for (const QByteArray& cell : cells)
        row += "<w:tc><w:tcPr><w:tcW w:w=\"3000\" w:type=\"dxa\"/></w:tcPr>" + cell + "</w:tc>";
    QByteArray grid;
    for (qsizetype i = 0; i < cells.size(); ++i)
        grid += "<w:gridCol w:w=\"3000\"/>";
    return "<w:tbl><w:tblPr><w:tblW w:w=\"" + QByteArray::number(3000 * cells.size())
           + "\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>" + grid + "</w:tblGrid><w:tr>" + row + "</w:tr></w:tbl>";
}

const QByteArray kListItem = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
const QByteArray kPortraitA4 = "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>";
const QByteArray kLandscapeA4 = "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>";

// A DOCX of `body` on A4 pages, with a list (numId 1: numbered "1.",
// "2.", ..., or with `bullets` round bullets, each item indented half an
// inch) and comments (word/comments.xml) when given.
QByteArray docx(const QByteArray& body, const QByteArray& comments = {}, bool bullets = false)
{
    const QByteArray format = bullets ? "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xE2\x80\xA2\"/>"
                                      : "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>";
    QByteArray relationships =
        "<Relationship Id=\"rIdNumbering\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
        "Target=\"numbering.xml\"/>";
    testutil::ZipEntries parts{
        {QStringLiteral("word/numbering.xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
         "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
         + format + "<w:lvlJc w:val=\"left\"/>"
         "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
         "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"}};
    if (!comments.isEmpty()) {
        relationships += "<Relationship Id=\"rIdComments\" "
                         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments\" "
                         "Target=\"comments.xml\"/>";
        parts.append({QStringLiteral("word/comments.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<w:comments xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      + comments + "</w:comments>"});
    }
    return testutil::docxBytes(body + "<w:sectPr>" + kPortraitA4 + "</w:sectPr>", relationships, parts);
}

// A paragraph whose words `text` carry the comment `remark` (number `id`).
QByteArray commentedParagraph(const QByteArray& text, int id)
{
    const QByteArray n = QByteArray::number(id);
    return "<w:p><w:commentRangeStart w:id=\"" + n + "\"/><w:r><w:t>" + text + "</w:t></w:r><w:commentRangeEnd w:id=\""
           + n + "\"/><w:r><w:commentReference w:id=\"" + n + "\"/></w:r></w:p>";
}

// A list item of `text` and `commented`, whose second part carries the
// comment number `id`.
QByteArray commentedListEnd(const QByteArray& text, const QByteArray& commented, int id)
{
    const QByteArray n = QByteArray::number(id);
    return "<w:p><w:pPr>" + kListItem + "</w:pPr><w:r><w:t>" + text + "</w:t></w:r><w:commentRangeStart w:id=\"" + n
           + "\"/><w:r><w:t>" + commented + "</w:t></w:r><w:commentRangeEnd w:id=\"" + n
           + "\"/><w:r><w:commentReference w:id=\"" + n + "\"/></w:r></w:p>";
}

QByteArray comment(const QByteArray& remark, int id)
{
    return "<w:comment w:id=\"" + QByteArray::number(id)
           + "\" w:author=\"Ann\" w:date=\"2024-05-01T10:00:00Z\" w:initials=\"A\"><w:p><w:r><w:t>" + remark
           + "</w:t></w:r></w:p></w:comment>";
}

// A document with two comments that ends with a list item whose last word
// carries the second: "<p> line", "COMMENTED-RANGE-<p>" (the first
// comment's words), "1. <p>-LIST-1", "2. <p>-LIST-LAST".
QByteArray commentedList(const QByteArray& p)
{
    return docx(paragraph(p + " line") + commentedParagraph("COMMENTED-RANGE-" + p, 0) + paragraph(p + "-LIST-1", kListItem)
                    + commentedListEnd(p + "-LIST-", "LAST", 1),
                comment(p + " remark", 0) + comment(p + " last remark", 1));
}

// The inputs and outputs the cases start from, by name; empty for a name
// of none.
QByteArray fixture(const QString& name)
{
    if (name == QLatin1String("table-first.rtf"))
        return rtfDocument("\\trowd\\cellx3000\\cellx6000\\pard\\intbl Alpha cell\\cell Beta cell\\cell\\row"
                           "\\pard After the table\\par");
    if (name == QLatin1String("table-first.htm"))
        return "<html><body><table border=\"1\"><tr><td>Alpha cell</td><td>Beta cell</td></tr></table>"
               "<p>After the table</p></body></html>";
    if (name == QLatin1String("table-first.docx"))
        return docx(table({paragraph("Alpha cell"), paragraph("Beta cell")}) + paragraph("After the table"));
    if (name == QLatin1String("table-only.docx"))
        return docx(table({paragraph("Alpha cell"), paragraph("Beta cell")}));
    if (name == QLatin1String("table-last.docx"))
        return docx(paragraph("Before the table") + table({paragraph("Alpha cell"), paragraph("Beta cell")}));
    if (name == QLatin1String("nested.docx"))
        return docx(table({paragraph("Outer cell") + table({paragraph("Inner cell")}) + "<w:p/>",
                           paragraph("Side cell")}));
    if (name == QLatin1String("three-pages.docx"))
        return docx(paragraph("Page one") + paragraph("Page two", "<w:pageBreakBefore/>")
                    + "<w:p><w:r><w:br w:type=\"page\"/></w:r><w:r><w:t>Page three</w:t></w:r></w:p>");
    if (name == QLatin1String("three-sections.docx"))
        return docx(paragraph("Portrait one", "<w:sectPr>" + kPortraitA4 + "</w:sectPr>")
                    + paragraph("Landscape two", "<w:sectPr><w:type w:val=\"nextPage\"/>" + kLandscapeA4 + "</w:sectPr>")
                    + paragraph("Portrait three"));
    if (name == QLatin1String("break-first.docx"))
        return docx(paragraph("After a leading break", "<w:pageBreakBefore/>") + paragraph("Second line"));
    if (name == QLatin1String("list-first.docx"))
        return docx(paragraph("First item", kListItem) + paragraph("Second item", kListItem) + paragraph("Plain after"));
    if (name == QLatin1String("heading-first.htm"))
        return "<html><body><h1>Big heading</h1><p>Body line</p></body></html>";
    if (name == QLatin1String("commented.docx"))
        return docx(paragraph("Plain start") + commentedParagraph("Input words", 0), comment("Input remark", 0));
    if (name == QLatin1String("commented-first.docx"))
        return docx(commentedParagraph("First words", 0) + paragraph("Plain end"), comment("Input remark", 0));
    if (name == QLatin1String("plain.docx"))
        return docx(paragraph("Plain one") + paragraph("Plain two"));
    // Outputs that are there before the append.
    if (name == QLatin1String("target.docx"))
        return docx(paragraph("Target line"));
    if (name == QLatin1String("target-commented.docx"))
        return docx(paragraph("Target line") + commentedParagraph("Target words", 0), comment("Target remark", 0));
    if (name == QLatin1String("target-commented.rtf"))
        return rtfDocument("Target line\\par {\\*\\atrfstart 1}Target words{\\*\\atrfend 1}"
                           "{\\*\\atnid A}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atnref 1}\\pard\\plain "
                           "Target remark}\\par");
    if (name == QLatin1String("target-sections.docx"))
        return docx(paragraph("Target A4", "<w:sectPr>" + kPortraitA4 + "</w:sectPr>")
                    + paragraph("Target A5", "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"8391\" w:h=\"11906\"/>"
                                             "</w:sectPr>")
                    + paragraph("Target end"));
    if (name == QLatin1String("target-list.docx"))
        return docx(paragraph("Target line") + paragraph("Target item", kListItem)
                    + paragraph("Last target item", kListItem));
    // Lists of their own, each on numId 1 as the outputs' lists are.
    if (name == QLatin1String("numbered.docx"))
        return docx(paragraph("D-NUM-1", kListItem) + paragraph("D-NUM-2", kListItem));
    if (name == QLatin1String("bulleted.docx"))
        return docx(paragraph("D-BUL-1", kListItem) + paragraph("D-BUL-2", kListItem), {}, true);
    // Outputs with two comments that end with a list item, whose last word
    // carries the second comment.
    if (name == QLatin1String("target-commented-list.docx"))
        return commentedList("T");
    if (name == QLatin1String("1-commented-list.docx"))
        return commentedList("F1");
    if (name == QLatin1String("2-commented-list.docx"))
        return commentedList("F2");
    if (name == QLatin1String("3-numbered.docx"))
        return fixture(QStringLiteral("numbered.docx"));
    if (name == QLatin1String("target-bulleted.docx"))
        return docx(paragraph("Target line") + paragraph("T-BUL-1", kListItem) + paragraph("T-BUL-LAST", kListItem), {},
                    true);
    return QByteArray();
}

// What python's zipfile and XML reader find in a DOCX: one line per
// paragraph, in the order of the text, as "<table depth>|<marks>|<text>"
// (marks: B it starts a page, by a break of its own or one that ends the
// paragraph before it; L it is a list item; H a heading), a line
// "section|portrait" or "section|landscape" where a section ends, and a
// last line "comments|" with the text of each comment, joined by "/".
// Comment marks in the text without a comment to go with them show as
// "dangling comment".
const char* const kDocxReader = R"(
import sys, zipfile
import xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
names = z.namelist()
body = ET.fromstring(z.read('word/document.xml')).find(W + 'body')
lines = []
def on(el):
    return el is not None and el.get(W + 'val', 'true') not in ('false', '0')
def section(sect):
    size = sect.find(W + 'pgSz')
    wide = size is not None and int(size.get(W + 'w', '0')) > int(size.get(W + 'h', '0'))
    lines.append('section|' + ('landscape' if wide else 'portrait'))
pending = ['']
def paragraph(p, depth):
    marks = pending[0]
    pending[0] = ''
    ppr = p.find(W + 'pPr')
    text = ''
    for el in p.iter():
        if el.tag == W + 'br' and el.get(W + 'type') == 'page':
            if text == '':
                marks += 'B'
            else:
                pending[0] = 'B'
        if el.tag == W + 't' and el.text:
            text += el.text
            pending[0] = ''
    if ppr is not None:
        if on(ppr.find(W + 'pageBreakBefore')):
            marks += 'B'
        num = ppr.find(W + 'numPr')
        if num is not None and num.find(W + 'numId') is not None and num.find(W + 'numId').get(W + 'val') != '0':
            marks += 'L'
        style = ppr.find(W + 'pStyle')
        level = ppr.find(W + 'outlineLvl')
        if (style is not None and style.get(W + 'val', '').lower().startswith('heading')) or (level is not None and level.get(W + 'val') != '9'):
            marks += 'H'
    lines.append('%d|%s|%s' % (depth, ''.join(sorted(set(marks))), text))
    if ppr is not None and ppr.find(W + 'sectPr') is not None:
        section(ppr.find(W + 'sectPr'))
def walk(el, depth):
    for child in el:
        if child.tag == W + 'p':
            paragraph(child, depth)
        elif child.tag == W + 'tbl':
            for row in child.findall(W + 'tr'):
                for cell in row.findall(W + 'tc'):
                    walk(cell, depth + 1)
        elif child.tag == W + 'sdt':
            walk(child.find(W + 'sdtContent'), depth)
        elif child.tag == W + 'sectPr':
            section(child)
walk(body, 0)
comments = []
if 'word/comments.xml' in names:
    for c in ET.fromstring(z.read('word/comments.xml')).findall(W + 'comment'):
        comments.append(''.join(t.text or '' for t in c.iter(W + 't')))
marks = len(list(body.iter(W + 'commentReference')))
if marks > len(comments):
    comments.append('dangling comment')
lines.append('comments|' + '/'.join(comments))
print('\n'.join(lines))
)";

QStringList docxLines(const QString& docx)
{
    const ToolResult r = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(kDocxReader), docx});
    if (r.exitCode != 0)
        return {QStringLiteral("the reader failed: ") + QString::fromUtf8(r.err)};
    return QString::fromUtf8(r.out).trimmed().split(u'\n');
}

// A bullet, and the bullet of the Symbol font as a DOCX writes it (Word's
// own), which pdftotext gives as the character of its place in that font.
constexpr QChar kBullet(0x2022);
constexpr QChar kSymbolBullet(0xF0B7);

// Each page of a PDF as "portrait: <text>" or "landscape: <text>", its
// text's lines as pdftotext lays them out (the cells of a table row on one
// line) joined by " / ", blank ones left out, a bullet as one.
QStringList pdfPages(const QString& pdf)
{
    const QString count = pdfInfoField(pdfInfo(pdf).out, QStringLiteral("Pages"));
    const QString info = QString::fromUtf8(pdfInfo(pdf, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                         count}).out);
    static const QRegularExpression size(QStringLiteral("Page +\\d+ size: +([0-9.]+) x ([0-9.]+)"));
    QStringList orientations;
    for (auto m = size.globalMatch(info); m.hasNext();) {
        const auto found = m.next();
        orientations << (found.captured(1).toDouble() > found.captured(2).toDouble() ? QStringLiteral("landscape")
                                                                                     : QStringLiteral("portrait"));
    }
    const QStringList texts = QString::fromUtf8(runTool(QStringLiteral("pdftotext"),
                                                        {QStringLiteral("-layout"), pdf, QStringLiteral("-")}).out)
                                  .split(u'\f');
    QStringList pages;
    for (qsizetype i = 0; i < orientations.size(); ++i) {
        QStringList lines;
        for (const QString& line : texts.value(i).split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.simplified().replace(kSymbolBullet, kBullet);
        pages << orientations[i] + QStringLiteral(": ") + lines.join(QStringLiteral(" / "));
    }
    return pages;
}

// The left edge of the first word `text` on any page of a PDF, in points
// (-1 when there is none), as pdftotext -bbox gives it.
double wordLeft(const QString& pdf, const QString& text)
{
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto m = word.globalMatch(QString::fromUtf8(r.out)); m.hasNext();) {
        const auto found = m.next();
        if (found.captured(2) == text)
            return found.captured(1).toDouble();
    }
    return -1;
}

} // namespace

class TestAppendedDocuments : public SpecialDocumentsTest
{
    Q_OBJECT

    OfficeConverter m_reader;

    static int typeOf(const QString& file)
    {
        const QString suffix = QFileInfo(file).suffix();
        return suffix == QLatin1String("rtf") ? filetype::Rtf
             : suffix == QLatin1String("htm") ? filetype::Html
                                              : filetype::Docx;
    }

    // `document` as a DOCX: itself, or one the test's own office makes of it.
    QString asDocx(const QString& document)
    {
        if (document.endsWith(QLatin1String(".docx")))
            return document;
        const QString folder = QFileInfo(document).path() + QStringLiteral("/docx");
        const QString failed = m_reader.convert({document}, QStringLiteral("docx"), folder);
        return failed.isEmpty() ? QDir(folder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".docx"))
                                : failed;
    }

    // A folder name of the case's data tag.
    static QString caseFolder()
    {
        return QString::fromLatin1(QTest::currentDataTag()).toLower().replace(QRegularExpression("[^a-z0-9]+"), "-");
    }

    // `document` as a PDF the test's own office makes of it, or what failed.
    QString pdfOf(const QString& document, QString& failed)
    {
        const QString folder = QFileInfo(document).path() + QStringLiteral("/pdf");
        failed = m_reader.convert({document}, QStringLiteral("pdf"), folder);
        return QDir(folder).filePath(QFileInfo(document).completeBaseName() + QStringLiteral(".pdf"));
    }

    // The pages of `document` as a PDF the test's own office makes of it.
    QStringList pagesOf(const QString& document)
    {
        QString failed;
        const QString pdf = pdfOf(document, failed);
        return failed.isEmpty() ? pdfPages(pdf) : QStringList{failed};
    }

    // What the readers find in the output `out` that differs from its
    // paragraphs as the XML reader gives them (none given: not read) and
    // its pages; empty when nothing does.
    QString differences(const QString& out, const QStringList& paragraphs, const QStringList& pages)
    {
        QString found;
        if (!paragraphs.isEmpty()) {
            const QStringList read = docxLines(asDocx(out));
            if (read != paragraphs)
                found += "\n" + read.join(u'\n') + "\n-- expected --\n" + paragraphs.join(u'\n');
        }
        const QStringList read = pagesOf(out);
        if (read != pages)
            found += "\n" + read.join(u'\n') + "\n-- expected --\n" + pages.join(u'\n');
        return found;
    }

    // Writes the document `name` into `path`: an RTF one without a
    // fixture of its own is the DOCX of its name as the test's own office
    // saves it. Empty, or what failed.
    QString writeDocument(const QString& name, const QString& path)
    {
        if (const QByteArray bytes = fixture(name); !bytes.isEmpty()) {
            m_dir.write(QDir(m_dir.folder()).relativeFilePath(path), bytes);
            return QString();
        }
        if (!name.endsWith(QLatin1String(".rtf")))
            return QStringLiteral("no fixture ") + name;
        const QString made = QFileInfo(path).path() + QStringLiteral("/made");
        const QString docx = m_dir.write(QDir(m_dir.folder()).relativeFilePath(made) + u'/'
                                             + QFileInfo(name).completeBaseName() + QStringLiteral(".docx"),
                                         fixture(QFileInfo(name).completeBaseName() + QStringLiteral(".docx")));
        const QString failed = m_reader.convert({docx}, QStringLiteral("rtf"), made);
        if (!failed.isEmpty())
            return failed;
        if (!QFile::rename(QDir(made).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".rtf")), path))
            return QStringLiteral("cannot put the RTF output in place: ") + path;
        return QString();
    }

private slots:
    // Each input appended to an output that is not there yet ("", a DOCX)
    // or is there already (a DOCX or an RTF), with the check boxes named in
    // options: the output's paragraphs as the XML reader gives them (of an
    // RTF, those of a DOCX the test's own office makes of it), and its
    // pages. "{target}" and "{input}" stand for the two paths.
    void aDocumentIsAppendedWhole_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("options"); // "path", "break": the two check boxes
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QStringList>("pages");

        const QString noComments = QStringLiteral("comments|");
        const QString portrait = QStringLiteral("section|portrait");
        for (const QString& type : {QStringLiteral("rtf"), QStringLiteral("htm"), QStringLiteral("docx")}) {
            const QString input = QStringLiteral("table-first.") + type;
            QTest::newRow(qPrintable(input + " into a new output"))
                << input << QString() << ""
                << QStringList{"1||Alpha cell", "1||Beta cell", "0||After the table", portrait, noComments}
                << QStringList{"portrait: Alpha cell Beta cell / After the table"};
            QTest::newRow(qPrintable(input + " after a line"))
                << input << "target.docx" << ""
                << QStringList{"0||Target line", "1||Alpha cell", "1||Beta cell", "0||After the table", portrait,
                               noComments}
                << QStringList{"portrait: Target line / Alpha cell Beta cell / After the table"};
        }
        QTest::newRow("a table alone into a new output")
            << "table-only.docx" << QString() << ""
            << QStringList{"1||Alpha cell", "1||Beta cell", "0||", portrait, noComments}
            << QStringList{"portrait: Alpha cell Beta cell"};
        QTest::newRow("a table alone after a line")
            << "table-only.docx" << "target.docx" << ""
            << QStringList{"0||Target line", "1||Alpha cell", "1||Beta cell", "0||", portrait, noComments}
            << QStringList{"portrait: Target line / Alpha cell Beta cell"};
        QTest::newRow("a table at the end after a line")
            << "table-last.docx" << "target.docx" << ""
            << QStringList{"0||Target line", "0||Before the table", "1||Alpha cell", "1||Beta cell", "0||", portrait,
                           noComments}
            << QStringList{"portrait: Target line / Before the table / Alpha cell Beta cell"};
        QTest::newRow("a nested table after a line")
            << "nested.docx" << "target.docx" << ""
            << QStringList{"0||Target line", "1||Outer cell", "2||Inner cell", "1||", "1||Side cell", "0||", portrait,
                           noComments}
            << QStringList{"portrait: Target line / Outer cell Side cell / Inner cell"};
        QTest::newRow("the path over a table")
            << "table-first.docx" << "target.docx" << "path"
            << QStringList{"0||{target}", "0||Target line", "0||{input}", "1||Alpha cell", "1||Beta cell",
                           "0||After the table", portrait, noComments}
            << QStringList{"portrait: {target} / Target line / {input} / Alpha cell Beta cell / After the table"};
        QTest::newRow("three pages into a new output")
            << "three-pages.docx" << QString() << ""
            << QStringList{"0||Page one", "0|B|Page two", "0|B|Page three", portrait, noComments}
            << QStringList{"portrait: Page one", "portrait: Page two", "portrait: Page three"};
        QTest::newRow("three pages after a line")
            << "three-pages.docx" << "target.docx" << ""
            << QStringList{"0||Target line", "0||Page one", "0|B|Page two", "0|B|Page three", portrait, noComments}
            << QStringList{"portrait: Target line / Page one", "portrait: Page two", "portrait: Page three"};
        const QStringList sections{"0||Portrait one", "section|portrait", "0||Landscape two", "section|landscape",
                                   "0||Portrait three", portrait, noComments};
        QTest::newRow("three sections into a new output")
            << "three-sections.docx" << QString() << "" << sections
            << QStringList{"portrait: Portrait one", "landscape: Landscape two", "portrait: Portrait three"};
        QTest::newRow("three sections after a line")
            << "three-sections.docx" << "target.docx" << "" << QStringList{"0||Target line"} + sections
            << QStringList{"portrait: Target line / Portrait one", "landscape: Landscape two",
                           "portrait: Portrait three"};
        QTest::newRow("three sections after sections of the output")
            << "three-sections.docx" << "target-sections.docx" << "" << QStringList()
            << QStringList{"portrait: Target A4", "portrait: Target A5", "portrait: Target end / Portrait one",
                           "landscape: Landscape two", "portrait: Portrait three"};
        QTest::newRow("a leading page break after a line")
            << "break-first.docx" << "target.docx" << ""
            << QStringList{"0||Target line", "0|B|After a leading break", "0||Second line", portrait, noComments}
            << QStringList{"portrait: Target line", "portrait: After a leading break / Second line"};
        QTest::newRow("the path over a list, new output")
            << "list-first.docx" << QString() << "path"
            << QStringList{"0||{target}", "0||{input}", "0|L|First item", "0|L|Second item", "0||Plain after",
                           portrait, noComments}
            << QStringList{"portrait: {target} / {input} / 1. First item / 2. Second item / Plain after"};
        QTest::newRow("the path over a list, after a line")
            << "list-first.docx" << "target.docx" << "path"
            << QStringList{"0||{target}", "0||Target line", "0||{input}", "0|L|First item", "0|L|Second item",
                           "0||Plain after", portrait, noComments}
            << QStringList{"portrait: {target} / Target line / {input} / 1. First item / 2. Second item / Plain after"};
        QTest::newRow("the path over a heading")
            << "heading-first.htm" << "target.docx" << "path"
            << QStringList{"0||{target}", "0||Target line", "0||{input}", "0|H|Big heading", "0||Body line", portrait,
                           noComments}
            << QStringList{"portrait: {target} / Target line / {input} / Big heading / Body line"};
        QTest::newRow("after a list")
            << "plain.docx" << "target-list.docx" << ""
            << QStringList{"0||Target line", "0|L|Target item", "0|L|Last target item", "0||Plain one", "0||Plain two",
                           portrait, noComments}
            << QStringList{"portrait: Target line / 1. Target item / 2. Last target item / Plain one / Plain two"};
        QTest::newRow("onto an output with a comment")
            << "plain.docx" << "target-commented.docx" << ""
            << QStringList{"0||Target line", "0||Target words", "0||Plain one", "0||Plain two", portrait,
                           "comments|Target remark"}
            << QStringList{"portrait: Target line / Target words / Plain one / Plain two"};
        QTest::newRow("an input with a comment")
            << "commented.docx" << "target-commented.docx" << ""
            << QStringList{"0||Target line", "0||Target words", "0||Plain start", "0||Input words", portrait,
                           "comments|Target remark/Input remark"}
            << QStringList{"portrait: Target line / Target words / Plain start / Input words"};
        QTest::newRow("an input that starts with a comment's words")
            << "commented-first.docx" << "target-commented.docx" << ""
            << QStringList{"0||Target line", "0||Target words", "0||First words", "0||Plain end", portrait,
                           "comments|Target remark/Input remark"}
            << QStringList{"portrait: Target line / Target words / First words / Plain end"};
        QTest::newRow("an input with a comment into a new output")
            << "commented.docx" << QString() << ""
            << QStringList{"0||Plain start", "0||Input words", portrait, "comments|Input remark"}
            << QStringList{"portrait: Plain start / Input words"};
        QTest::newRow("onto an RTF output with a comment")
            << "plain.docx" << "target-commented.rtf" << ""
            << QStringList{"0||Target line", "0||Target words", "0||Plain one", "0||Plain two", portrait,
                           "comments|Target remark"}
            << QStringList{"portrait: Target line / Target words / Plain one / Plain two"};
        QTest::newRow("a page break before a table")
            << "table-first.docx" << "target.docx" << "break"
            << QStringList{"0||Target line", "1|B|Alpha cell", "1||Beta cell", "0||After the table", portrait,
                           noComments}
            << QStringList{"portrait: Target line", "portrait: Alpha cell Beta cell / After the table"};
        QTest::newRow("a page break and the path over a list")
            << "list-first.docx" << "target.docx" << "path break"
            << QStringList{"0||{target}", "0||Target line", "0|B|{input}", "0|L|First item", "0|L|Second item",
                           "0||Plain after", portrait, noComments}
            << QStringList{"portrait: {target} / Target line",
                           "portrait: {input} / 1. First item / 2. Second item / Plain after"};
        QTest::newRow("a page break before a document that starts with one")
            << "break-first.docx" << "target.docx" << "break"
            << QStringList{"0||Target line", "0|B|After a leading break", "0||Second line", portrait, noComments}
            << QStringList{"portrait: Target line", "portrait: After a leading break / Second line"};
    }

    void aDocumentIsAppendedWhole()
    {
        QFETCH(QString, input);
        QFETCH(QString, target);
        QFETCH(QString, options);
        QFETCH(QStringList, paragraphs);
        QFETCH(QStringList, pages);
        const QString folder = caseFolder();
        const QString in = write(folder + "/in/" + input, fixture(input));
        const QString type = target.isEmpty() ? QStringLiteral("docx") : QFileInfo(target).suffix();
        const QString out = path(folder + "/out/all." + type);
        if (!target.isEmpty()) {
            const QString failed = writeDocument(target, out);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        m_h->form.cbPlacePathAtTopOfEachFile = options.contains(QLatin1String("path"));
        m_h->form.cbAddPageBrake = options.contains(QLatin1String("break"));
        clsConversionOptions item = specialItem(50, in, out, typeOf(out));
        item.lOriginalFileType = typeOf(in);

        QVERIFY2(run(item) == 0, qPrintable(item.sErr));
        QCOMPARE(item.sErr, QStringLiteral("Successfully Processed."));
        paragraphs.replaceInStrings(QStringLiteral("{target}"), out).replaceInStrings(QStringLiteral("{input}"), in);
        pages.replaceInStrings(QStringLiteral("{target}"), out).replaceInStrings(QStringLiteral("{input}"), in);
        const QString differ = differences(out, paragraphs, pages);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }

    // An output that holds comments and ends with a list item keeps its
    // paragraphs letter for letter, and "Add a Page Break" puts the break
    // after its last paragraph, however many comments it holds and where.
    // The list a document brings is numbered as in the document on its
    // own, from 1, whatever list the output ends with (both are numId 1 in
    // their files), and a bulleted one keeps its bullets and its indent;
    // into a DOCX output as into an RTF one. Read back as the cases above
    // are, and each bulleted item's text stands its indent right of the
    // page's first word in the PDF (pdftotext -bbox).
    void theOutputsTextStaysAndListsAreTheirOwn_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("indented"); // words that stand a list's indent right of the first

        const QStringList head{"0||T line", "0||COMMENTED-RANGE-T", "0|L|T-LIST-1", "0|L|T-LIST-LAST"};
        const QStringList tail{"section|portrait", "comments|T remark/T last remark"};
        const QString page = QStringLiteral("portrait: T line / COMMENTED-RANGE-T / 1. T-LIST-1 / 2. T-LIST-LAST");
        const QString bullet = QStringLiteral("\u2022 ");
        for (const QString& type : {QStringLiteral("docx"), QStringLiteral("rtf")}) {
            const QString target = QStringLiteral("target-commented-list.") + type;
            QTest::newRow(qPrintable("a numbered list, " + type))
                << "numbered.docx" << target << "" << head + QStringList{"0|L|D-NUM-1", "0|L|D-NUM-2"} + tail
                << QStringList{page + " / 1. D-NUM-1 / 2. D-NUM-2"} << QStringList();
            QTest::newRow(qPrintable("a numbered list with a page break, " + type))
                << "numbered.docx" << target << "break" << head + QStringList{"0|BL|D-NUM-1", "0|L|D-NUM-2"} + tail
                << QStringList{page, "portrait: 1. D-NUM-1 / 2. D-NUM-2"} << QStringList();
            QTest::newRow(qPrintable("a bulleted list, " + type))
                << "bulleted.docx" << target << "" << head + QStringList{"0|L|D-BUL-1", "0|L|D-BUL-2"} + tail
                << QStringList{page + " / " + bullet + "D-BUL-1 / " + bullet + "D-BUL-2"}
                << QStringList{"D-BUL-1", "D-BUL-2"};
            QTest::newRow(qPrintable("a bulleted RTF list, " + type))
                << "bulleted.rtf" << target << "break" << head + QStringList{"0|BL|D-BUL-1", "0|L|D-BUL-2"} + tail
                << QStringList{page, "portrait: " + bullet + "D-BUL-1 / " + bullet + "D-BUL-2"}
                << QStringList{"D-BUL-1", "D-BUL-2"};
            QTest::newRow(qPrintable("a table with a page break, " + type))
                << "table-only.docx" << target << "break"
                << head + QStringList{"1|B|Alpha cell", "1||Beta cell", "0||"} + tail
                << QStringList{page, "portrait: Alpha cell Beta cell"} << QStringList();
        }
        QTest::newRow("a numbered list after a bulleted one")
            << "numbered.docx" << "target-bulleted.docx" << ""
            << QStringList{"0||Target line", "0|L|T-BUL-1", "0|L|T-BUL-LAST", "0|L|D-NUM-1", "0|L|D-NUM-2",
                           "section|portrait", "comments|"}
            << QStringList{"portrait: Target line / " + bullet + "T-BUL-1 / " + bullet + "T-BUL-LAST / 1. D-NUM-1 / "
                           "2. D-NUM-2"}
            << QStringList{"T-BUL-1", "T-BUL-LAST"};
    }

    void theOutputsTextStaysAndListsAreTheirOwn()
    {
        QFETCH(QString, input);
        QFETCH(QString, target);
        QFETCH(QString, options);
        QFETCH(QStringList, paragraphs);
        QFETCH(QStringList, pages);
        QFETCH(QStringList, indented);
        const QString folder = QStringLiteral("own-") + caseFolder();
        const QString in = path(folder + "/in/" + input);
        const QString out = path(folder + "/out/all." + QFileInfo(target).suffix());
        for (const auto& [name, file] : {std::pair{input, in}, std::pair{target, out}}) {
            const QString failed = writeDocument(name, file);
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
        }
        m_h->form.cbAddPageBrake = options.contains(QLatin1String("break"));
        clsConversionOptions item = specialItem(50, in, out, typeOf(out));
        item.lOriginalFileType = typeOf(in);

        QVERIFY2(run(item) == 0, qPrintable(item.sErr));
        const QString differ = differences(out, paragraphs, pages);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
        QString unread;
        const QString pdf = pdfOf(out, unread);
        QVERIFY2(unread.isEmpty(), qPrintable(unread));
        // The list's indent is half an inch (36 points), its bullet at a
        // quarter.
        const double margin = firstWordLeft(pdf);
        for (const QString& word : indented)
            QVERIFY2(wordLeft(pdf, word) - margin > 27, qPrintable(QStringLiteral("%1 stands %2 points right of the margin")
                                                                   .arg(word).arg(wordLeft(pdf, word) - margin)));
    }

    // A task that appends three files by a wildcard, the first two with
    // comments, each ending with a list item that holds one: each file's
    // paragraphs come out letter for letter, each list numbered on its own
    // from 1, and with "Add a Page Break" each file after the first starts
    // a page, right after the last paragraph of the one before.
    void aWildcardTaskKeepsEachFileWhole_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pageBreak");
        QTest::newRow("DOCX with page breaks") << "docx" << true;
        QTest::newRow("RTF with page breaks") << "rtf" << true;
        QTest::newRow("DOCX without") << "docx" << false;
    }

    void aWildcardTaskKeepsEachFileWhole()
    {
        QFETCH(QString, type);
        QFETCH(bool, pageBreak);
        const QString folder = QStringLiteral("wild-") + caseFolder();
        for (const char* name : {"1-commented-list.docx", "2-commented-list.docx", "3-numbered.docx"})
            write(folder + "/in/" + name, fixture(QLatin1String(name)));
        const QString out = path(folder + "/out/all." + type);
        m_h->form.cbAddPageBrake = pageBreak;
        clsConversionOptions task = specialItem(50, path(folder + "/in/*.docx"), out, typeOf(out));
        task.lOriginalFileType = filetype::Docx;

        QCOMPARE(PerformBlock(m_h->engine, 1, task), 0);
        QCOMPARE(m_h->logRows(), 0);
        const QString b = pageBreak ? QStringLiteral("B") : QString();
        const QStringList paragraphs{"0||F1 line", "0||COMMENTED-RANGE-F1", "0|L|F1-LIST-1", "0|L|F1-LIST-LAST",
                                     "0|" + b + "|F2 line", "0||COMMENTED-RANGE-F2", "0|L|F2-LIST-1",
                                     "0|L|F2-LIST-LAST", "0|" + b + "L|D-NUM-1", "0|L|D-NUM-2", "section|portrait",
                                     "comments|F1 remark/F1 last remark/F2 remark/F2 last remark"};
        const QStringList files{"F1 line / COMMENTED-RANGE-F1 / 1. F1-LIST-1 / 2. F1-LIST-LAST",
                                "F2 line / COMMENTED-RANGE-F2 / 1. F2-LIST-1 / 2. F2-LIST-LAST",
                                "1. D-NUM-1 / 2. D-NUM-2"};
        const QStringList pages = pageBreak ? QStringList{"portrait: " + files[0], "portrait: " + files[1],
                                                          "portrait: " + files[2]}
                                            : QStringList{"portrait: " + files.join(QStringLiteral(" / "))};
        const QString differ = differences(out, paragraphs, pages);
        QVERIFY2(differ.isEmpty(), qPrintable(differ));
    }

    // What is anchored at the very end of a document (the text box of the
    // corpus's text-box.docx, alone in its one empty paragraph) stays with
    // it, in the input as in the output: the paragraph put after a
    // document's last is one of its own, never one split off the last, and
    // an output's last paragraph that holds something is not where the
    // appended document goes. Read from the output's XML: the text outside
    // text boxes, and the text of the first text box.
    void whatIsAnchoredAtTheEndStays_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("texts");
        const QString box = QStringLiteral(TESSAVIEW_CORPUS "/docx/text-box.docx");
        QTest::newRow("in the input") << box << "target.docx" << "Target line";
        QTest::newRow("in the output") << "plain.docx" << box << "Plain one/Plain two";
    }

    void whatIsAnchoredAtTheEndStays()
    {
        QFETCH(QString, input);
        QFETCH(QString, target);
        QFETCH(QString, texts);
        const QString folder = QStringLiteral("anchored-") + caseFolder();
        if (!input.startsWith(u'/'))
            input = write(folder + "/in/" + input, fixture(input));
        const QString out = path(folder + "/all.docx");
        if (target.startsWith(u'/'))
            QVERIFY(QDir().mkpath(path(folder)) && QFile::copy(target, out));
        else
            write(folder + "/all.docx", fixture(target));
        clsConversionOptions item = specialItem(50, input, out, filetype::Docx);
        QVERIFY2(run(item) == 0, qPrintable(item.sErr));
        const ToolResult read = runTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile\n"
                            "import xml.etree.ElementTree as ET\n"
                            "W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'\n"
                            "body = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('word/document.xml'))\n"
                            "boxes = list(body.iter(W + 'txbxContent'))\n"
                            "inside = set(t for b in boxes for t in b.iter(W + 't'))\n"
                            "print('/'.join(t.text or '' for t in body.iter(W + 't') if t not in inside))\n"
                            "print(''.join(t.text or '' for t in boxes[0].iter(W + 't')) if boxes else 'no text box')"),
             out});
        QCOMPARE(QString::fromUtf8(read.out).trimmed(), texts + QStringLiteral("\nDatum plane"));
    }

    // An input the office fails on while it copies it (here: the office
    // ends) fails the item with the input named and the office's reason;
    // the output stays as it was, or is not made.
    void anInputThatCannotBeCopiedIsNamed_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("new output") << QString();
        QTest::newRow("existing output") << "target.docx";
    }

    void anInputThatCannotBeCopiedIsNamed()
    {
        QFETCH(QString, target);
        const QString folder = QStringLiteral("uncopied-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString in = write(folder + "/in/plain.docx", fixture(QStringLiteral("plain.docx")));
        const QString out = path(folder + "/out/all.docx");
        if (!target.isEmpty())
            write(folder + "/out/all.docx", fixture(target));
        const QByteArray before = testutil::readFile(out);

        // The office is ended when the input is about to be copied, which
        // comes right after the status bar's 50 percent.
        const MainFormHooks kept = m_h->form.hooks;
        OfficeEngine& office = m_h->engine.TextControls().Engine();
        m_h->form.hooks.SetStatusPanelText = [&](int panel, const QString& text) {
            kept.SetStatusPanelText(panel, text);
            if (!text.contains(QLatin1String("50 Percent")))
                return;
            const pid_t pid = office.processId();
            QVERIFY(pid > 0 && ::kill(pid, SIGKILL) == 0);
            testutil::ProcessEntry entry;
            QTRY_VERIFY_WITH_TIMEOUT(!testutil::readProcess(pid, entry) || entry.ended, 60000);
        };
        clsConversionOptions item = specialItem(50, in, out, filetype::Docx);
        const int code = run(item);
        m_h->form.hooks = kept;

        QCOMPARE(code, -3);
        const QString message =
            " Unable to open input file. Check file format. Could be a sharing violation: (" + in + ") - ";
        QVERIFY2(item.sErr.startsWith(message) && item.sErr.contains(QLatin1String("copying the document")),
                 qPrintable(item.sErr));
        QCOMPARE(testutil::readFile(out), before);
        QCOMPARE(QFileInfo::exists(out), !target.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAppendedDocuments)
#include "test_appended_documents.moc"
