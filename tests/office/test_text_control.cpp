// The text control against the installed LibreOffice: loading by format
// code, page, paragraph and font settings, PDF, PDF/A and security, plain
// text editing, pieces moved between controls, fields, and the failures a
// caller sees (raised errors and error events).
#include "office/OfficeEngine.h"
#include "textcontrol/TextControl.h"

#include "OfficeTestSupport.h"
#include "TestUtil.h"

#include <QMultiHash>
#include <QTest>

#include <csignal>
#include <memory>
#include <optional>

using namespace officetest;

namespace {

// One error event as the handler receives it, kept in the order the events arrive.
struct ErrorEvent
{
    int number = 0;
    QString text;
};

// The font table of a PDF as the pdffonts tool prints it, two header lines first.
QString PdfFonts(const QString& pdf)
{
    return QString::fromUtf8(runTool(QStringLiteral("pdffonts"), {pdf}).out);
}

// The top of each word of the first page, by the word, as pdftotext places
// it (points from the page's top).
QMultiHash<QString, double> WordTops(const QString& pdf)
{
    // -bbox writes each word with its box, -l 1 stops after the first page, and "-" sends it to
    // standard output.
    const ToolResult r = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-l"),
                                                               QStringLiteral("1"), pdf, QStringLiteral("-")});
    // Captures the yMin attribute, then the word's text; any attributes may stand around yMin.
    static const QRegularExpression word(QStringLiteral("<word [^>]*yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    // A multi-hash, as a word may appear more than once on the page.
    QMultiHash<QString, double> tops;
    for (auto m = word.globalMatch(QString::fromUtf8(r.out)); m.hasNext();) {
        const auto found = m.next();
        tops.insert(found.captured(2), found.captured(1).toDouble());
    }
    return tops;
}

} // namespace

class TestTextControl : public QObject
{
    Q_OBJECT

private:
    // The control is made on this engine, so it must go first; cleanupTestCase resets them in that
    // order.
    std::unique_ptr<OfficeEngine> m_engine;
    std::unique_ptr<TextControl> m_control;
    // Filled by the error handler set in initTestCase and emptied before every test.
    std::vector<ErrorEvent> m_events;
    ScratchFolder m_dir;

    QString path(const QString& name) const { return m_dir.path(name); }
    QString write(const QString& name, const QByteArray& bytes) { return m_dir.write(name, bytes); }

    // Runs a call that must raise; returns the error.
    template <typename Fn>
    std::optional<TextControlError> raised(Fn&& fn)
    {
        // Only a TextControlError is caught; nullopt means the call returned without raising, and
        // any other exception passes on.
        try {
            fn();
        } catch (const TextControlError& e) {
            return e;
        }
        return std::nullopt;
    }

    // Chooses the whole text by its length as DocumentText reads it, unlike SelectAll.
    void selectAll()
    {
        m_control->setSelectionStart(0);
        m_control->setSelectionLength(static_cast<int>(m_control->DocumentText().size()));
    }

private slots:
    void initTestCase()
    {
        // Without an office or the corpus files the whole test case is skipped.
        OFFICE_TEST_REQUIRE_OFFICE();
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("docx/tables.docx"), QStringLiteral("docx/tiny-picture.docx"));
        QVERIFY(m_dir.isValid());
        m_engine = OfficeEngine::Create();
        m_control = TextControl::Create(*m_engine);
        // Every event is recorded, and cancel is set for each of them.
        m_control->setErrorHandler([this](short number, const QString& text, bool& cancel) {
            m_events.push_back({number, text});
            cancel = true;
        });
        // The start values the program gives its control.
        m_control->setPageWidth(12240);
        m_control->setPageHeight(15840);
    }

    void init()
    {
        // Tests change these; each one starts again from the long time limits, plain PDF and empty
        // indexed settings.
        m_events.clear();
        m_engine->setLoadTimeout(120000);
        m_engine->setSaveTimeout(120000);
        m_control->setPdfMode(kPdfModePdf);
        // 10, 13 and 14 go back to 0, 11 and 12 to an empty string, so the passwords and
        // permissions of pdfPasswordsAndPermissions reach no later save.
        for (int index : {10, 11, 12, 13, 14})
            m_control->setIndexedSetting(index, index >= 13 || index == 10 ? QVariant(0) : QVariant(QString()));
    }

    void cleanupTestCase()
    {
        m_control.reset();
        m_engine.reset();
    }

    void loadByFormatCode_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // True when the PDF must have the control's letter page, false when the document's own A4
        // page must win.
        QTest::addColumn<bool>("letterPage");

        QTest::newRow("1 text UTF-8") << 1 << QByteArray("Text body caf\xC3\xA9\n") << "Text body café" << true;
        // The same words as the UTF-8 row, with é as one byte and a CR LF line end; both must read
        // as café.
        QTest::newRow("1 text Windows-1252") << 1 << QByteArray("Text body caf\xE9\r\n") << "Text body café" << true;
        QTest::newRow("2 text") << 2 << QByteArray("Second text code\n") << "Second text code" << true;
        // UTF-16 little-endian after the FF FE mark; the length 12 is given because the bytes hold
        // zeros, at the first of which the char pointer alone would stop.
        QTest::newRow("6 Unicode text") << 6 << QByteArray("\xFF\xFEU\0n\0i\0 \0\x16\x04", 12) << "Uni Ж" << true;
        QTest::newRow("11 CSS as text") << 11 << QByteArray("body { color: red; }\n") << "body { color: red; }" << true;
        // The markup stays as text rather than being read as a document.
        QTest::newRow("10 XML as text") << 10 << QByteArray("<?xml version=\"1.0\"?><a>Element text</a>") << "<a>Element text</a>" << true;
        QTest::newRow("4 HTML") << 4 << QByteArray("<html><body><p>Html <i>para</i></p></body></html>") << "Html para" << true;
        // A4 from the document itself: its own layout wins.
        QTest::newRow("5 RTF") << 5 << rtfDocument("\\paperw11906\\paperh16838 Rich body\\par") << "Rich body" << false;
    }

    void loadByFormatCode()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, letterPage);

        // Named by the data tag, so every row has a file of its own.
        const QString input = write(QStringLiteral("in-%1").arg(QTest::currentDataTag()), bytes);
        m_control->Load(input, 0, format);
        // The message reads the first event only when there is one.
        QVERIFY2(m_events.empty(), m_events.empty() ? "" : qPrintable(m_events.front().text));
        QVERIFY2(m_control->DocumentText().contains(expected), qPrintable(m_control->DocumentText()));

        const QString pdf = path(QStringLiteral("out-%1.pdf").arg(format));
        m_control->Save(pdf, 0, 12);
        // simplified() folds the PDF text's line breaks and runs of spaces, so the expected words
        // match across them.
        QVERIFY2(pdfText(pdf).simplified().contains(expected), qPrintable(pdfText(pdf)));
        const QSizeF page = pdfPageSize(pdf);
        if (letterPage) {
            QCOMPARE(qRound(page.width()), 612);
            QCOMPARE(qRound(page.height()), 792);
        } else {
            // A4 in points: 11906 / 20 = 595.3 rounds to 595 and 16838 / 20 = 841.9 to 842.
            QCOMPARE(qRound(page.width()), 595);
            QCOMPARE(qRound(page.height()), 842);
        }
    }

    // Every line end of a text file ends a paragraph, and positions in the
    // text are the document's: the piece selected at a position is the one
    // read there.
    void textLineEndsEndParagraphs_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("bytes");
        // A byte-order mark, then each UTF-16 unit low byte first: K, 0x004B, gives 4B 00.
        const auto utf16 = [](const QString& text) {
            QByteArray bytes("\xFF\xFE", 2);
            for (const QChar c : text)
                bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
            return bytes;
        };
        // Three line ends, each giving three rows; the text has an empty line and ends with a line
        // end.
        for (const auto& [name, end] : {std::pair{"LF", "\n"}, std::pair{"CR LF", "\r\n"}, std::pair{"CR", "\r"}}) {
            const QString text = QStringLiteral("Kangaroo%1%1Wombat crossing%1Numbat end%1").arg(QLatin1String(end));
            QTest::addRow("1 text, %s", name) << 1 << text.toUtf8();
            QTest::addRow("6 Unicode text, %s", name) << 6 << utf16(text);
            QTest::addRow("11 CSS as text, %s", name) << 11 << text.toUtf8();
        }
    }

    void textLineEndsEndParagraphs()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, bytes);
        m_control->Load(write(QStringLiteral("lines-%1.txt").arg(QTest::currentDataTag()), bytes), 0, format);
        QVERIFY2(m_events.empty(), m_events.empty() ? "" : qPrintable(m_events.front().text));
        const QString text = m_control->DocumentText();
        // Every line end becomes \n, the empty line stays an empty paragraph, and the final line
        // end adds none.
        QCOMPARE(text, QStringLiteral("Kangaroo\n\nWombat crossing\nNumbat end"));
        // A position counted in DocumentText must select the same word, so a CR LF counts as one
        // character here too.
        m_control->setSelectionStart(int(text.indexOf(QLatin1String("Numbat"))));
        m_control->setSelectionLength(6);
        QCOMPARE(m_control->SelectedText(), QStringLiteral("Numbat"));
    }

    void documentFormatsRoundTrip_data()
    {
        QTest::addColumn<int>("format");
        QTest::newRow("9 DOC") << 9;
        QTest::newRow("13 DOCX") << 13;
        QTest::newRow("5 RTF") << 5;
        QTest::newRow("4 HTML") << 4;
        QTest::newRow("10 XML") << 10;
        QTest::newRow("1 text") << 1;
        QTest::newRow("6 Unicode text") << 6;
    }

    void documentFormatsRoundTrip()
    {
        QFETCH(int, format);
        // The source is always RTF (5); only the save and the reload use the row's code.
        m_control->Load(write(QStringLiteral("round.rtf"), rtfDocument("Round trip words\\par")), 0, 5);
        const QString saved = path(QStringLiteral("round-%1").arg(format));
        m_control->Save(saved, 0, format);
        m_control->Load(saved, 0, format);
        QVERIFY2(m_events.empty(), m_events.empty() ? "" : qPrintable(m_events.front().text));
        QVERIFY2(m_control->DocumentText().contains(QLatin1String("Round trip words")), qPrintable(m_control->DocumentText()));
    }

    void pageSettingsAreApplied()
    {
        m_control->Load(write(QStringLiteral("page.rtf"), rtfDocument("Margin probe text\\par")), 0, 5);
        // The order the settings routine uses: margins, then height, width.
        m_control->setPageMarginLeft(2880);
        m_control->setPageMarginTop(1440);
        m_control->setPageMarginRight(720);
        m_control->setPageMarginBottom(720);
        // 11906 high and 16838 wide is A4 turned on its side.
        m_control->setPageHeight(11906);
        m_control->setPageWidth(16838);
        QCOMPARE(m_control->PageWidth(), 16838);
        QCOMPARE(m_control->PageHeight(), 11906);
        QCOMPARE(m_control->PageMarginLeft(), 2880);

        const QString pdf = path(QStringLiteral("page.pdf"));
        m_control->Save(pdf, 0, 12);
        const QSizeF page = pdfPageSize(pdf);
        QCOMPARE(qRound(page.width()), 842); // A4 landscape
        QCOMPARE(qRound(page.height()), 595);
        QVERIFY2(qAbs(firstWordLeft(pdf) - 144.0) < 2.0, qPrintable(QString::number(firstWordLeft(pdf))));
    }

    // The whole text chosen by its length, or by SelectAll, which does not
    // read the text to learn it.
    void paragraphAndFontOverridesCoverTheWholeText_data()
    {
        QTest::addColumn<bool>("byLength");
        QTest::newRow("by length") << true;
        QTest::newRow("SelectAll") << false;
    }

    void paragraphAndFontOverridesCoverTheWholeText()
    {
        QFETCH(bool, byLength);
        m_control->Load(write(QStringLiteral("fmt.rtf"), rtfDocument("First paragraph\\par Second paragraph\\par")), 0, 5);
        if (byLength) {
            selectAll();
        } else {
            m_control->SelectAll();
            // SelectAll must still report a selection from 0 over the whole text.
            QCOMPARE(m_control->SelectionStart(), 0);
            QCOMPARE(m_control->SelectionLength(), int(m_control->DocumentText().size()));
            QCOMPARE(m_control->SelectedText(), m_control->DocumentText());
        }
        m_control->setAlignment(2);
        m_control->setIndentL(720);
        m_control->setLineSpacing(150);
        m_control->setFontBold(1);
        m_control->setFontItalic(1);
        m_control->setFontSize(20);
        m_control->setFontName(QStringLiteral("Liberation Mono"));
        m_control->setForeColor(0x0000FF);
        m_control->setFrameLineWidth(20);
        m_control->setFrameStyle(16);

        // Read back at the last paragraph: the whole text took them.
        m_control->setSelectionStart(static_cast<int>(m_control->DocumentText().indexOf(QLatin1String("Second"))));
        QCOMPARE(m_control->Alignment(), 2);
        QCOMPARE(m_control->IndentL(), 720);
        QCOMPARE(m_control->LineSpacing(), 150);
        m_control->setSelectionLength(6);
        QCOMPARE(m_control->FontBold(), 1);
        QCOMPARE(m_control->FontItalic(), 1);
        QCOMPARE(m_control->FontSize(), 20);
        QCOMPARE(m_control->FontName(), QStringLiteral("Liberation Mono"));
        QCOMPARE(m_control->ForeColor(), 0x0000FF);
        QCOMPARE(m_control->FrameStyle(), 16);

        const QString pdf = path(QStringLiteral("fmt.pdf"));
        m_control->Save(pdf, 0, 12);
        const QString fonts = PdfFonts(pdf);
        // The font was embedded bold and italic, and no text stayed in Liberation Serif.
        QVERIFY2(fonts.contains(QLatin1String("LiberationMono-BoldItalic")), qPrintable(fonts));
        QVERIFY2(!fonts.contains(QLatin1String("LiberationSerif")), qPrintable(fonts));
    }

    // A text that starts with a table: the whole text's settings reach
    // every cell of it, and a text of nothing but a table can be read,
    // measured and written to, with the office still there afterwards.
    void textsThatStartWithATable_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QByteArray>("after");
        for (const QString& shape : kTableShapes)
            QTest::newRow(qPrintable(shape + QStringLiteral(" alone"))) << shape << QByteArray();
        // A table followed by a paragraph, besides every table shape alone.
        QTest::newRow("one-row, then a paragraph") << QStringLiteral("one-row") << QByteArray("After the table");
    }

    void textsThatStartWithATable()
    {
        QFETCH(QString, shape);
        QFETCH(QByteArray, after);
        m_control->Load(write(QStringLiteral("table.docx"), tableDocx(shape, after)), 0, 13);
        // The table's cells are not in DocumentText: the text is only what follows the table,
        // empty for a table alone.
        QCOMPARE(m_control->DocumentText(), QString::fromUtf8(after));
        // 11906 twips, the A4 width that the DOCX gives.
        QCOMPARE(m_control->PageWidth(), 11906); // the DOCX's own A4 page
        m_control->SelectAll();
        m_control->setIndentT(0);
        m_control->setIndentB(0);
        m_control->setFontName(QStringLiteral("Liberation Mono"));
        m_control->setFontBold(1);
        QCOMPARE(m_control->FontName(), QStringLiteral("Liberation Mono"));
        QVERIFY(m_events.empty());

        const QString pdf = path(QStringLiteral("table.pdf"));
        m_control->Save(pdf, 0, 12);
        const QString text = pdfText(pdf);
        for (const QString& cell : tableDocxTexts(shape) + QStringList{QString::fromUtf8(after)})
            QVERIFY2(text.contains(cell), qPrintable(text));
        // Every character of the page, the table's first, took the font.
        const QStringList fonts = PdfFonts(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY2(!fonts.isEmpty(), qPrintable(pdf));
        for (const QString& font : fonts)
            QVERIFY2(font.contains(QLatin1String("LiberationMono-Bold")), qPrintable(fonts.join(u'\n')));

        // A line put in at the caret comes after the table.
        m_control->setSelectionStart(-1);
        m_control->setSelectedText(QStringLiteral("\nTyped at the end"));
        QVERIFY(m_control->DocumentText().endsWith(QLatin1String("Typed at the end")));
        m_control->Save(pdf, 0, 12);
        const QMultiHash<QString, double> tops = WordTops(pdf);
        QVERIFY2(tops.contains(QStringLiteral("Typed")), qPrintable(pdfText(pdf)));
        for (const QString& cell : tableDocxTexts(shape)) {
            const QString first = cell.section(u' ', 0, 0);
            // yMin counts down from the page's top, so a larger top means the typed line sits
            // below each cell.
            QVERIFY2(tops.value(QStringLiteral("Typed")) > tops.value(first), qPrintable(cell));
        }
    }

    void formattingWithoutDocumentIsKept()
    {
        // A control with no document still keeps the settings given to it.
        const std::unique_ptr<TextControl> output = TextControl::Create(*m_engine);
        output->setFontSize(14);
        output->setAlignment(3);
        output->setFontName(QStringLiteral("Liberation Sans"));
        QCOMPARE(output->FontSize(), 14);
        QCOMPARE(output->Alignment(), 3);
        QCOMPARE(output->FontName(), QStringLiteral("Liberation Sans"));
        // An alignment of 7 is refused by raising, not by an event.
        const auto error = raised([&] { output->setAlignment(7); });
        QVERIFY(error);
        QCOMPARE(error->number, kErrInvalidValue);
    }

    void pdfModeAndFormat14WritePdfA()
    {
        m_control->Load(write(QStringLiteral("a.rtf"), rtfDocument("Archive me\\par")), 0, 5);
        const QString viaMode = path(QStringLiteral("mode.pdf"));
        m_control->setPdfMode(kPdfModePdfA);
        m_control->Save(viaMode, 0, 12);
        // The mode stays PDF/A after the save; it is set back to plain so that code 14 alone must
        // give PDF/A and code 12 must not.
        QCOMPARE(m_control->PdfMode(), kPdfModePdfA);
        m_control->setPdfMode(kPdfModePdf);
        const QString via14 = path(QStringLiteral("fourteen.pdf"));
        m_control->Save(via14, 0, 14);
        const QString plain = path(QStringLiteral("plain.pdf"));
        m_control->Save(plain, 0, 12);

        // pdfinfo -meta prints the XMP metadata, where a PDF/A file names its pdfaid schema.
        QVERIFY(pdfInfo(viaMode, {QStringLiteral("-meta")}).out.contains("pdfaid"));
        QVERIFY(pdfInfo(via14, {QStringLiteral("-meta")}).out.contains("pdfaid"));
        QVERIFY(!pdfInfo(plain, {QStringLiteral("-meta")}).out.contains("pdfaid"));
    }

    void pdfPasswordsAndPermissions()
    {
        m_control->Load(write(QStringLiteral("sec.rtf"), rtfDocument("Guarded text\\par")), 0, 5);
        m_control->setIndexedSetting(12, QStringLiteral("user-pw"));
        m_control->setIndexedSetting(11, QStringLiteral("master-pw"));
        m_control->setIndexedSetting(10, 128 + 4); // low-resolution printing, screen readers
        const QString pdf = path(QStringLiteral("sec.pdf"));
        m_control->Save(pdf, 0, 12);

        // Without the user password pdfinfo cannot open the file.
        QVERIFY(pdfInfo(pdf).exitCode != 0);
        const ToolResult info = pdfInfo(pdf, {QStringLiteral("-upw"), QStringLiteral("user-pw")});
        const QString encrypted = pdfInfoField(info.out, QStringLiteral("Encrypted"));
        QVERIFY2(encrypted.startsWith(QLatin1String("yes")), qPrintable(encrypted));
        // The permission value 132 set above gives printing but no copying.
        QVERIFY2(encrypted.contains(QLatin1String("print:yes")) && encrypted.contains(QLatin1String("copy:no")),
                 qPrintable(encrypted));
        QVERIFY(pdfText(pdf, QStringLiteral("user-pw")).contains(QStringLiteral("Guarded text")));

        // PDF/A cannot carry them: refused, with advice, and nothing written.
        const QString pdfa = path(QStringLiteral("sec-a.pdf"));
        // Code 14 with passwords set is refused with kErrRefused, and no file is made.
        const auto error = raised([&] { m_control->Save(pdfa, 0, 14); });
        QVERIFY(error);
        QCOMPARE(error->number, kErrRefused);
        QVERIFY2(error->description.contains(QLatin1String("plain PDF")), qPrintable(error->description));
        QVERIFY(!QFile::exists(pdfa));
    }

    void loadFailures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("raisedNumber");
        // A zero in either number column means nothing of that kind is expected.
        QTest::addColumn<int>("eventNumber");

        const QByteArray docx = testutil::readFile(QStringLiteral(TESSAVIEW_CORPUS "/docx/tables.docx"));
        // The empty name stands for absent.docx, never written: a missing file raises and sends no
        // event.
        QTest::newRow("missing file raises") << "" << QByteArray() << 13 << kErrFileNotFound << 0;
        // A DOCX cut to its first third is damaged; such input is reported by an event, not
        // raised.
        QTest::newRow("damaged DOCX reports 321") << "cut.docx" << docx.left(docx.size() / 3) << 13 << 0 << kErrInvalidFileType;
        QTest::newRow("text given as DOC reports 321") << "text.doc" << QByteArray("only text\n") << 9 << 0 << kErrInvalidFileType;
        QTest::newRow("PDF code reports 321") << "x.pdf" << QByteArray("%PDF-1.4\n") << 12 << 0 << kErrInvalidFileType;
        // 3 is no code Load knows, so it raises like any other invalid value.
        QTest::newRow("unknown code raises") << "x.txt" << QByteArray("x") << 3 << kErrInvalidValue << 0;
    }

    void loadFailures()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(int, raisedNumber);
        QFETCH(int, eventNumber);

        const QString input = file.isEmpty() ? path(QStringLiteral("absent.docx")) : write(file, bytes);
        const auto error = raised([&] { m_control->Load(input, 0, format); });
        QCOMPARE(error ? error->number : 0, raisedNumber);
        QCOMPARE(m_events.empty() ? 0 : m_events.front().number, eventNumber);
        if (eventNumber)
            QVERIFY(m_events.front().text.contains(input));
    }

    void officeThatCannotStartIsReported()
    {
        const std::unique_ptr<OfficeEngine> broken = OfficeEngine::Create();
        // /bin/false exits at once, so this engine's office never starts; the load sends exactly
        // one event, and the save raises the same number.
        broken->setProgram(QStringLiteral("/bin/false"));
        const std::unique_ptr<TextControl> control = TextControl::Create(*broken);
        std::vector<ErrorEvent> events;
        // This handler records but leaves cancel as it is.
        control->setErrorHandler([&](short number, const QString& text, bool&) { events.push_back({number, text}); });
        control->Load(write(QStringLiteral("nowhere.rtf"), rtfDocument("x\\par")), 0, 5);
        QCOMPARE(events.size(), size_t(1));
        QCOMPARE(events.front().number, kErrOfficeUnavailable);
        const auto error = raised([&] { control->Save(path(QStringLiteral("nowhere.pdf")), 0, 12); });
        QVERIFY(error);
        QCOMPARE(error->number, kErrOfficeUnavailable);
    }

    void protectedInputReports321()
    {
        // A protected DOCX made by the engine itself.
        const QString source = write(QStringLiteral("p.rtf"), rtfDocument("Locked\\par"));
        OfficeSaveOptions save;
        save.format = OfficeOutputFormat::Docx;
        save.documentPassword = QStringLiteral("pw");
        const QString locked = path(QStringLiteral("locked.docx"));
        // The engine's own convert writes the DOCX with a document password.
        QVERIFY(m_engine->convert(source, OfficeLoadOptions{}, locked, save).ok());

        m_control->Load(locked, 0, 13);
        QCOMPARE(m_events.size(), size_t(1));
        QCOMPARE(m_events.front().number, kErrInvalidFileType);
        QVERIFY2(m_events.front().text.contains(QLatin1String("password")), qPrintable(m_events.front().text));
    }

    void saveRefusesCodesItDoesNotWrite()
    {
        m_control->Load(write(QStringLiteral("codes.rtf"), rtfDocument("x\\par")), 0, 5);
        // 2 is read by Load (the "2 text" row), yet Save refuses it as it refuses the rest;
        // nothing is written for any of them.
        for (int code : {2, 3, 7, 8, 99}) {
            const QString out = path(QStringLiteral("code%1").arg(code));
            const auto error = raised([&] { m_control->Save(out, 0, code); });
            QVERIFY(error);
            QCOMPARE(error->number, kErrInvalidValue);
            QVERIFY(!QFile::exists(out));
        }
    }

    void plainTextEditing()
    {
        m_control->ClearDocument();
        QCOMPARE(m_control->DocumentText(), QString());
        m_control->setSelectedText(QStringLiteral("alpha beta gamma"));
        QCOMPARE(m_control->DocumentText(), QStringLiteral("alpha beta gamma"));
        // The caret ends after the inserted text: 16 is the length of "alpha beta gamma".
        QCOMPARE(m_control->SelectionStart(), 16);

        // Replace a word, insert lines at the start.
        m_control->setSelectionStart(6);
        m_control->setSelectionLength(4);
        QCOMPARE(m_control->SelectedText(), QStringLiteral("beta"));
        m_control->setSelectedText(QStringLiteral("BETA"));
        m_control->setSelectionStart(0);
        m_control->setSelectedText(QStringLiteral("/path/file.txt\r\n"));
        QCOMPARE(m_control->DocumentText(), QStringLiteral("/path/file.txt\nalpha BETA gamma"));
        // The CR LF was stored as one \n, so the caret sits after 14 + 1 = 15 characters.
        QCOMPARE(m_control->SelectionStart(), 15);

        // -1 puts the caret at the end.
        m_control->setSelectionStart(-1);
        m_control->setSelectedText(QStringLiteral(" end"));
        QVERIFY(m_control->DocumentText().endsWith(QLatin1String("gamma end")));

        const QString txt = path(QStringLiteral("edited.txt"));
        m_control->Save(txt, 0, 1);
        // Format 1 writes LF line ends and a final one after the last paragraph.
        QCOMPARE(testutil::readFile(txt), QByteArray("/path/file.txt\nalpha BETA gamma end\n"));

        // All of it replaced at once.
        m_control->SelectAll();
        m_control->setSelectedText(QStringLiteral("omega"));
        QCOMPARE(m_control->DocumentText(), QStringLiteral("omega"));
        // After the replacement nothing is left selected.
        QCOMPARE(m_control->SelectionLength(), 0);

        m_control->setDocumentText(QString());
        QCOMPARE(m_control->DocumentText(), QString());
    }

    void formattedPiecesMoveBetweenControls()
    {
        m_control->Load(write(QStringLiteral("piece.rtf"), rtfDocument("{\\b Bold piece} and plain\\par")), 0, 5);
        const std::unique_ptr<TextControl> output = TextControl::Create(*m_engine);
        output->setSelectedText(QStringLiteral("Head line\n"));
        selectAll();
        output->setSelectionStart(-1);
        // The piece travels as format 5, RTF, so its bold reaches the other control.
        output->InsertData(m_control->CopySelectionData(QString(), 5, true), 5, true);
        QVERIFY2(output->DocumentText().contains(QLatin1String("Head line\nBold piece and plain")),
                 qPrintable(output->DocumentText()));
        output->setSelectionStart(static_cast<int>(output->DocumentText().indexOf(QLatin1String("Bold"))));
        output->setSelectionLength(4);
        QCOMPARE(output->FontBold(), 1);

        const QString pdf = path(QStringLiteral("joined.pdf"));
        output->Save(pdf, 0, 12);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Bold piece and plain")));
    }

    // A document keeps its comments (one over a range of words) when it is
    // saved as a document; a PDF of it shows the words without them, and
    // the office lives through both.
    void commentsStayInDocumentsAndLeavePdfs()
    {
        m_control->Load(QStringLiteral(TESSAVIEW_CORPUS "/docx/comments.docx"), 0, 13);
        const QString docx = path(QStringLiteral("commented.docx"));
        m_control->Save(docx, 0, 13);
        // python3's zipfile reads the comments part straight out of the saved DOCX.
        const ToolResult read = runTool(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).read('word/comments.xml').decode())"),
             docx});
        QVERIFY2(read.exitCode == 0, read.err.constData());
        QVERIFY2(read.out.contains("A tachyon walks into a bar.") && read.out.contains("Fin."), read.out.constData());

        const QString pdf = path(QStringLiteral("commented.pdf"));
        m_control->Save(pdf, 0, 12);
        const QString text = pdfText(pdf);
        // "Ouch" is text of the document, "tachyon" text of a comment: the PDF has the one without
        // the other.
        QVERIFY2(text.contains(QLatin1String("Ouch")) && !text.contains(QLatin1String("tachyon")), qPrintable(text));
        QVERIFY(m_events.empty());
    }

    void pageCountFieldsBecomeText()
    {
        // Two pages, the second with a page-count field.
        m_control->Load(write(QStringLiteral("fields.rtf"),
                              rtfDocument("One\\page Total {\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}} pages\\par")), 0, 5);
        QCOMPARE(m_control->PageCount(), 2);
        // Under scope 1 the page-count field is found; under scope 0, below, none is.
        m_control->setFieldScope(1);
        // Starting from id 0 gives the first field; 0 comes back when none follows.
        const int id = m_control->NextFieldId(0, -32768);
        QVERIFY(id > 0);
        QVERIFY(m_control->FieldData(id).startsWith(QLatin1String("NUMPAGES")));
        m_control->setCurrentFieldId(id);
        // The field's stored result of 9 is replaced by the real count of 2.
        m_control->setCurrentFieldText(QString::number(m_control->PageCount()));
        QCOMPARE(m_control->NextFieldId(id, -32768), 0);
        QVERIFY2(m_control->DocumentText().contains(QLatin1String("Total 2 pages")), qPrintable(m_control->DocumentText()));

        m_control->setFieldScope(0);
        QCOMPARE(m_control->NextFieldId(0, -32768), 0);
    }

    // The page count of a long document is the pages a save writes: right
    // after the load, when the office may not have laid all of it out, and
    // after a new page size, whose pages are not laid out yet. Several
    // loads, as a count taken too early is wrong only now and then.
    void pageCountIsThePagesSaved()
    {
        QByteArray body;
        // 1500 paragraphs, well over the 20 letter pages the count must pass.
        for (int i = 0; i < 1500; ++i)
            body += "Paragraph " + QByteArray::number(i) + " of a long document with words enough to fill a line\\par ";
        const QString input = write(QStringLiteral("long.rtf"), rtfDocument(body));
        const QString pdf = path(QStringLiteral("long.pdf"));
        // The page count that a PDF save really writes, as pdfinfo reports it, compared as text.
        auto savedPages = [&] {
            m_control->Save(pdf, 0, 12);
            return pdfInfoField(pdfInfo(pdf).out, QStringLiteral("Pages"));
        };
        for (int load = 0; load < 4; ++load) {
            m_control->Load(input, 0, 5);
            const int letter = m_control->PageCount();
            QVERIFY2(letter > 20, qPrintable(QString::number(letter)));
            QCOMPARE(QString::number(letter), savedPages());

            // 8391 by 11906 twips is about 419.6 by 595.3 points, an A5 page, so the same text
            // needs more pages.
            m_control->setPageWidth(8391); // A5
            m_control->setPageHeight(11906);
            const int a5 = m_control->PageCount();
            QVERIFY2(a5 > letter, qPrintable(QStringLiteral("%1 A5 pages, %2 letter pages").arg(a5).arg(letter)));
            QCOMPARE(QString::number(a5), savedPages());
            // Cleared so that the next load starts from an empty control.
            m_control->ClearDocument();
        }
    }

    void dropDownFieldsGiveTheirChoice()
    {
        // A Word drop-down form field with the second entry chosen.
        m_control->Load(write(QStringLiteral("drop.rtf"), rtfDocument(
            "Pick {\\field{\\*\\fldinst {FORMDROPDOWN {\\*\\formfield{\\fftype2\\ffres1\\ffdefres0"
            "{\\*\\ffname Choice}{\\*\\ffl Alpha}{\\*\\ffl Beta}}}}}{\\fldrslt Beta}} here\\par")), 0, 5);
        // Under scope 0 this form field is found, unlike the page-count field.
        m_control->setFieldScope(0);
        const int id = m_control->NextFieldId(0, -32768);
        QVERIFY(id > 0);
        // The field's data is split at tabs: part 0 is the field's kind, part 4 the chosen entry.
        const QStringList parts = m_control->FieldData(id).split(QLatin1Char('\t'));
        QVERIFY2(parts.size() >= 5, qPrintable(parts.join(QLatin1Char('|'))));
        QCOMPARE(parts[0], QStringLiteral("FORMDROPDOWN"));
        QCOMPARE(parts[4], QStringLiteral("w:listEntry w:val=\"Beta\""));
        m_control->setCurrentFieldId(id);
        m_control->setCurrentFieldText(QStringLiteral("Beta"));
        QVERIFY2(m_control->DocumentText().contains(QLatin1String("Pick Beta here")), qPrintable(m_control->DocumentText()));
    }

    void htmlImagesEmbedOnRequest()
    {
        m_control->Load(QStringLiteral(TESSAVIEW_CORPUS "/docx/tiny-picture.docx"), 0, 13);
        QVERIFY(m_control->ObjectQuery(0, 4) > 0);
        // Set only for this HTML save and set back after it, so other saves keep their pictures as
        // before.
        m_control->setImageEmbedMode(1);
        const QString html = path(QStringLiteral("embedded.html"));
        m_control->Save(html, 0, 4);
        m_control->setImageEmbedMode(0);
        QVERIFY(testutil::readFile(html).contains("data:image/"));
    }

    void officeFailuresReachTheCaller()
    {
        // A load that takes longer than its limit is reported, not raised,
        // so that callers do not try it again.
        // Large enough that no office loads it within the limit, however
        // fast the machine.
        QByteArray big("<html><body>");
        // 30000 paragraphs, with a load limit of 50 milliseconds below.
        for (int i = 0; i < 30000; ++i)
            big += "<p>Line " + QByteArray::number(i) + " of a slow document</p>";
        const QString slow = write(QStringLiteral("slow.html"), big + "</body></html>");
        m_engine->setLoadTimeout(50);
        m_control->Load(slow, 0, 4);
        QCOMPARE(m_events.size(), size_t(1));
        QCOMPARE(m_events.front().number, kErrOfficeTimedOut);
        // A timed-out load arrives as an event whose text names the loading.
        QVERIFY(m_events.front().text.contains(QLatin1String("loading")));

        // A document lost with a killed office: saving raises, and says why.
        m_engine->setLoadTimeout(120000);
        m_control->Load(write(QStringLiteral("lost.rtf"), rtfDocument("Soon lost\\par")), 0, 5);
        // The office process is killed under the loaded document; the save must raise
        // kErrOfficeStopped and write nothing.
        QVERIFY(::kill(m_engine->processId(), SIGKILL) == 0);
        const auto error = raised([&] { m_control->Save(path(QStringLiteral("lost.pdf")), 0, 12); });
        QVERIFY(error);
        QCOMPARE(error->number, kErrOfficeStopped);
        QVERIFY(!QFile::exists(path(QStringLiteral("lost.pdf"))));

        // A save that hangs: the message names the time limit.
        m_control->Load(write(QStringLiteral("hang.html"), big), 0, 4);
        m_engine->setSaveTimeout(50);
        const auto timeout = raised([&] { m_control->Save(path(QStringLiteral("hang.pdf")), 0, 12); });
        QVERIFY(timeout);
        QCOMPARE(timeout->number, kErrOfficeTimedOut);
        QVERIFY(timeout->description.contains(QLatin1String("time limit")));
        // A second save of the same document must time out with the same message.
        const auto again = raised([&] { m_control->Save(path(QStringLiteral("hang.pdf")), 0, 12); });
        QVERIFY(again);
        QVERIFY2(again->description.contains(QLatin1String("time limit")), qPrintable(again->description));

        // The next document converts.
        m_engine->setSaveTimeout(120000);
        m_control->Load(write(QStringLiteral("after.rtf"), rtfDocument("After the failures\\par")), 0, 5);
        m_control->Save(path(QStringLiteral("after.pdf")), 0, 12);
        QVERIFY(pdfText(path(QStringLiteral("after.pdf"))).contains(QStringLiteral("After the failures")));
    }
};

QTEST_GUILESS_MAIN(TestTextControl)
#include "test_text_control.moc"
