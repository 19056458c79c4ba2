#pragma once
// Helpers of the office tests: the skip rule, and the independent readers
// (pdfinfo, pdftotext, an office process of the test's own) that check
// what the office wrote.
#include "TestUtil.h"
#include "ZipFile.h"
#include "imagefile/ImageFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <QTest>

#include <vector>

namespace officetest {

// Whether `row`, a log row of a run, fails `document` because its office
// was stopped at one of its limits while loading it: past its memory budget
// (`budget` as the row names it, "400 MB"), or at its time limit where a
// busy machine made the load slower than that. Which one comes first
// depends on the machine; either fails the document alone.
inline bool stoppedAtAnOfficeLimit(const QString& row, const QString& budget, const QString& document)
{
    const QRegularExpression reason(
        QStringLiteral("The office (used more than %1 of memory while loading it and was stopped|hung while loading "
                       "it and was stopped after the time limit of [0-9]+ seconds)\\. - %2$")
            .arg(QRegularExpression::escape(budget), QRegularExpression::escape(document)));
    return reason.match(row).hasMatch();
}

// LibreOffice tests may be skipped only where LibreOffice is missing, and
// never on CI.
inline bool officeAvailable(QString& why)
{
    if (QFile::exists(QStringLiteral("/usr/bin/soffice")))
        return true;
    why = QStringLiteral("LibreOffice (/usr/bin/soffice) is not installed");
    return false;
}

#define OFFICE_TEST_REQUIRE_OFFICE()                                              \
    do {                                                                          \
        QString why_;                                                             \
        if (!officetest::officeAvailable(why_)) {                                 \
            if (qEnvironmentVariableIsSet("CI"))                                  \
                QFAIL(qPrintable(why_ + QStringLiteral(" (required on CI)")));    \
            QSKIP(qPrintable(why_));                                              \
        }                                                                         \
    } while (false)

// A folder of the test's own for inputs and outputs, removed at the end.
class ScratchFolder
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes the file, making its folders first.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).path());
        if (!testutil::writeFile(p, bytes))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }

private:
    QTemporaryDir m_dir;
};

// A small RTF document around `body` (RTF control words allowed).
inline QByteArray rtfDocument(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\f0\\fs24 " + body + "}";
}

// An RTF document of `paragraphs` paragraphs that name it by `number`:
// enough of them keep an office busy for a moment.
inline QByteArray numberedRtf(int number, int paragraphs)
{
    QByteArray body;
    for (int i = 0; i < paragraphs; ++i)
        body += "Document " + QByteArray::number(number) + " paragraph " + QByteArray::number(i)
                + " with words enough to lay out\\par ";
    return rtfDocument(body);
}

// An HTML document of many paragraphs, long enough to keep the office busy
// for a while.
inline QByteArray bigHtml(int paragraphs)
{
    QByteArray html("<html><body>");
    for (int i = 0; i < paragraphs; ++i)
        html += "<p>Paragraph " + QByteArray::number(i) + " of a long document that keeps the office busy</p>\n";
    return html + "</body></html>";
}

// A one-page PDF whose bytes are all printable text (no compressed
// stream), showing `line`: a file that a text reader would take for text.
inline QByteArray textOnlyPdf(const QByteArray& line)
{
    const QByteArray content = "BT /F1 12 Tf 20 100 Td (" + line + ") Tj ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QByteArray xref = "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype i = 0; i < objects.size(); ++i) {
        xref += QByteArray::number(pdf.size()).rightJustified(10, '0') + " 00000 n \n";
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const QByteArray start = QByteArray::number(pdf.size());
    return pdf + xref + "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + start + "\n%%EOF\n";
}

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolResult runTool(const QString& program, const QStringList& args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The text of a PDF as pdftotext reads it, or a marker when it fails.
inline QString pdfText(const QString& pdf, const QString& password = QString())
{
    QStringList args;
    if (!password.isEmpty())
        args << QStringLiteral("-upw") << password;
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdf << QStringLiteral("-");
    const ToolResult r = runTool(QStringLiteral("pdftotext"), args);
    if (r.exitCode != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromUtf8(r.err));
    return QString::fromUtf8(r.out);
}

// The text of a PDF as MuPDF's mutool reads it, opened with `password`, or
// a marker when it fails. poppler's tools take only the first 32 characters
// of a password given on their command line; mutool takes it whole.
inline QString mutoolText(const QString& pdf, const QString& password)
{
    const ToolResult r = runTool(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"),
                                                           QStringLiteral("-F"), QStringLiteral("txt"),
                                                           QStringLiteral("-o"), QStringLiteral("-"),
                                                           QStringLiteral("-p"), password, pdf});
    if (r.exitCode != 0)
        return QStringLiteral("<mutool failed: %1>").arg(QString::fromUtf8(r.err));
    return QString::fromUtf8(r.out);
}

inline ToolResult pdfInfo(const QString& pdf, const QStringList& extra = {})
{
    return runTool(QStringLiteral("pdfinfo"), QStringList(extra) << pdf);
}

// One "Key: value" line of pdfinfo's report.
inline QString pdfInfoField(const QByteArray& report, const QString& key)
{
    const QStringList lines = QString::fromUtf8(report).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).trimmed();
    }
    return {};
}

// Page size of the first page as pdfinfo reports it, in points.
inline QSizeF pdfPageSize(const QString& pdf)
{
    const QString field = pdfInfoField(pdfInfo(pdf).out, QStringLiteral("Page size"));
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(field);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// Left edge of the first word on the first page, in points.
inline double firstWordLeft(const QString& pdf)
{
    const ToolResult r = runTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                  QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\""));
    const auto m = word.match(QString::fromUtf8(r.out));
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// A DOCX with one photograph-like JPEG picture of `width` x `height` pixels
// shown at `shownWidthInches` x `shownHeightInches`; `cropSides` (a fraction
// of its width) is cut off its left and right alike.
inline QByteArray pictureDocx(int width, int height, double shownWidthInches, double shownHeightInches,
                              double cropSides = 0)
{
    RasterImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgb[(size_t(y) * width + x) * 3];
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = std::uint8_t(((x / 40 + y / 40) % 2) * 200);
        }
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("picture.jpg"));
    if (!SaveRasterImage(image, jpeg, ImageTypeJpeg, 80))
        qFatal("cannot write the picture");

    constexpr double kEmuPerInch = 914400;
    const QByteArray cx = QByteArray::number(qRound64(shownWidthInches * kEmuPerInch));
    const QByteArray cy = QByteArray::number(qRound64(shownHeightInches * kEmuPerInch));
    const QByteArray crop = QByteArray::number(qRound(cropSides * 100000));
    const QByteArray relationships =
        "<Relationship Id=\"rIdPicture\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
        "Target=\"media/picture.jpg\"/>";
    const QByteArray body =
        "<w:p><w:r><w:t>Before the picture</w:t></w:r></w:p>"
        "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>"
        "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic>"
        "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
        "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"picture.jpg\"/><pic:cNvPicPr/></pic:nvPicPr>"
        "<pic:blipFill><a:blip r:embed=\"rIdPicture\"/><a:srcRect l=\"" + crop + "\" r=\"" + crop + "\"/>"
        "<a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
        "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy + "\"/></a:xfrm>"
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>"
        "</wp:inline></w:drawing></w:r></w:p>"
        "<w:p><w:r><w:t>After the picture</w:t></w:r></w:p>";
    return testutil::docxBytes(body, relationships,
                               {{QStringLiteral("word/media/picture.jpg"), testutil::readFile(jpeg)}});
}

// The resolution of each picture of a PDF on its page, as pdfimages gives
// it (x-ppi, y-ppi), soft masks left out.
inline std::vector<std::pair<int, int>> pdfImageResolutions(const QString& pdf)
{
    const ToolResult r = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    std::vector<std::pair<int, int>> found;
    const QStringList lines = QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() >= 14 && f[2] == QLatin1String("image"))
            found.emplace_back(f[12].toInt(), f[13].toInt());
    }
    return found;
}

// The table shapes of real-world documents that once ended the office when
// their table was the whole text: a row that starts past the grid's first
// column (w:gridBefore), a table of one row, and a list in a cell.
inline const QStringList kTableShapes{QStringLiteral("grid-before"), QStringLiteral("one-row"),
                                      QStringLiteral("list-in-cell")};

// The texts of the cells of a tableDocx of `shape`, in reading order.
inline QStringList tableDocxTexts(const QString& shape)
{
    if (shape == QLatin1String("grid-before"))
        return {"Alpha cell", "Beta cell", "Gamma cell", "Delta cell", "Epsilon cell"};
    if (shape == QLatin1String("one-row"))
        return {"Alpha cell", "Beta cell", "Gamma cell"};
    return {"Alpha cell", "First item", "Second item"};
}

// A DOCX of an A4 page whose text starts with a table of `shape`
// (kTableShapes) and ends with it, or with the paragraph `after` when one
// is given.
inline QByteArray tableDocx(const QString& shape, const QByteArray& after = {})
{
    const auto paragraph = [](const QByteArray& text, const QByteArray& properties = {}) -> QByteArray {
        return "<w:p>" + properties + "<w:r><w:t>" + text + "</w:t></w:r></w:p>";
    };
    const auto cell = [](const QByteArray& content, int span = 1) -> QByteArray {
        return "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(2000 * span) + "\" w:type=\"dxa\"/>"
               + (span > 1 ? "<w:gridSpan w:val=\"" + QByteArray::number(span) + "\"/>" : QByteArray())
               + "</w:tcPr>" + content + "</w:tc>";
    };
    const QStringList texts = tableDocxTexts(shape);
    QList<QByteArray> p;
    for (const QString& text : texts)
        p << paragraph(text.toUtf8());
    QByteArray rows;
    QByteArray relationships;
    testutil::ZipEntries parts;
    if (shape == QLatin1String("grid-before")) {
        rows = "<w:tr>" + cell(p[0]) + cell(p[1]) + cell(p[2]) + "</w:tr>"
               "<w:tr><w:trPr><w:gridBefore w:val=\"1\"/><w:wBefore w:w=\"2000\" w:type=\"dxa\"/></w:trPr>"
               + cell(p[3]) + cell(p[4]) + "</w:tr>";
    } else if (shape == QLatin1String("one-row")) {
        rows = "<w:tr>" + cell(p[0]) + cell(p[1]) + cell(p[2]) + "</w:tr>";
    } else {
        const QByteArray item = "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr>";
        rows = "<w:tr>" + cell(p[0]) + cell(paragraph(texts[1].toUtf8(), item) + paragraph(texts[2].toUtf8(), item), 2)
               + "</w:tr>";
        relationships = "<Relationship Id=\"rIdNumbering\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
                        "Target=\"numbering.xml\"/>";
        parts.append({QStringLiteral("word/numbering.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                      "<w:numbering xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
                      "<w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/><w:lvlJc w:val=\"left\"/>"
                      "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
                      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num></w:numbering>"});
    }
    const QByteArray table = "<w:tbl><w:tblPr><w:tblW w:w=\"6000\" w:type=\"dxa\"/></w:tblPr><w:tblGrid>"
                             "<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
                             + rows + "</w:tbl>";
    const QByteArray a4Page = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    return testutil::docxBytes(table + (after.isEmpty() ? QByteArray() : paragraph(after)) + a4Page, relationships,
                               parts);
}

// The office's command-line converter with a profile of its own.
class OfficeConverter
{
public:
    // Converts `files` into `folder` as `format` ("doc", or a filter such as
    // "txt:Text (encoded):UTF8,LF,,,false"); "" or what failed.
    QString convert(const QStringList& files, const QString& format, const QString& folder) const
    {
        QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_profile.path()).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         format, QStringLiteral("--outdir"), folder};
        const ToolResult r = runTool(QStringLiteral("soffice"), args + files, 300000);
        if (r.exitCode != 0)
            return QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(r.err);
        for (const QString& file : files) {
            const QString made = QDir(folder).filePath(QFileInfo(file).completeBaseName() + u'.'
                                                       + format.section(u':', 0, 0));
            if (!QFileInfo(made).isFile())
                return QStringLiteral("soffice made no ") + made + QStringLiteral(": ") + QString::fromLocal8Bit(r.err);
        }
        return QString();
    }

    // The paragraphs of each document as the office's text export gives
    // them, each without the blanks around it, the empty ones at the end
    // left out.
    QList<QStringList> paragraphs(const QStringList& files, QString& error) const
    {
        QTemporaryDir folder;
        error = convert(files, QStringLiteral("txt:Text (encoded):UTF8,LF,,,false"), folder.path());
        QList<QStringList> all;
        for (const QString& file : files) {
            const QString text = QString::fromUtf8(
                testutil::readFile(QDir(folder.path()).filePath(QFileInfo(file).completeBaseName() + ".txt")));
            QStringList lines = text.split(u'\n');
            for (QString& line : lines)
                line = line.trimmed();
            while (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            all << lines;
        }
        return all;
    }

private:
    QTemporaryDir m_profile;
};

} // namespace officetest
