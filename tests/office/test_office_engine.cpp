// The office engine against the installed LibreOffice: every input type to
// PDF, PDF/A, PDF security, document outputs, protected inputs, damaged
// inputs, an office that hangs or is killed, and clean shutdown.
#include "base/OwnedTempFolder.h"
#include "office/OfficeEngine.h"
#include "office/OfficeProfiles.h"

#include "OfficeTestSupport.h"
#include "TestUtil.h"
#include "ZipFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <map>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace officetest;

// The three engine enums are declared as metatypes so they can be data-table columns:
// QTest::addColumn and QFETCH only take types the meta-type system knows.
Q_DECLARE_METATYPE(OfficeInputFormat)
Q_DECLARE_METATYPE(OfficeOutputFormat)
Q_DECLARE_METATYPE(OfficeFailure)

namespace {

// One paragraph of RTF.
QByteArray Rtf(const QByteArray& text)
{
    // Appends the paragraph mark so each call gives one paragraph inside rtfDocument's header.
    // Callers pass RTF, so a backslash in the text starts a control word; documentOutputs relies
    // on this for its \'e9 escape.
    return rtfDocument(text + "\\par");
}

// Encodes as UTF-16 little-endian behind the FF FE byte-order mark, low byte first for each UTF-16
// code unit of the QString. Example: U+0416 becomes the bytes 16 04. A character outside the basic
// plane comes out as its two surrogate units.
QByteArray Utf16WithBom(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}


// Liveness is read from /proc, so this works on Linux only. A pid of 0 or below, which processId
// gives when no office runs, counts as not running without any lookup.
bool ProcessExists(pid_t pid)
{
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

// One engine and one scratch folder serve every test in turn. Tests that kill the office or lower
// a limit rely on the engine starting a fresh office on its next call, and on init putting the
// timeouts back.
class TestOfficeEngine : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase with keep-alive on, so one office process is reused across
    // conversions until a test kills it. Destroyed in cleanupTestCase, whose checks depend on this
    // being its only owner.
    std::unique_ptr<OfficeEngine> m_engine;
    // All tests put their inputs and outputs in this one folder for the whole run. They pick
    // distinct names or overwrite on purpose, and the folder is removed when the test object goes.
    ScratchFolder m_dir;

    QString path(const QString& name) const { return m_dir.path(name); }
    QString write(const QString& name, const QByteArray& bytes) { return m_dir.write(name, bytes); }

    // A document of the given format holding `text`, made by the engine
    // from an RTF file.
    QString makeDocument(const QString& name, OfficeOutputFormat format, const QByteArray& text,
                         const QString& password = QString())
    {
        // The source is always RTF so the text may hold RTF escapes. The engine's own export then
        // makes every other format from it, password-protected DOCX and DOC included.
        const QString rtf = write(name + QStringLiteral(".src.rtf"), Rtf(text));
        OfficeSaveOptions save;
        save.format = format;
        save.documentPassword = password;
        const OfficeStatus status = m_engine->convert(rtf, OfficeLoadOptions{}, path(name), save);
        // qFatal rather than QVERIFY: this helper returns a path, and QVERIFY's early return would
        // hand the caller an empty one.
        if (!status.ok())
            qFatal("cannot make %s: %s", qPrintable(name), qPrintable(status.message));
        return path(name);
    }

    QStringList leftoverTempFiles() const
    {
        // The engine's temporary names begin with a dot, so QDir::Hidden is needed to list them.
        // Only the top of the scratch folder is searched.
        return QDir(m_dir.folder()).entryList({QStringLiteral(".*.tessaview-*")}, QDir::Files | QDir::Hidden);
    }

    // Two minutes for both load and save. init calls this before every test, and tests that shrink
    // a timeout call it again before their next conversion so the fresh office is not stopped
    // early.
    void restoreTimeouts()
    {
        m_engine->setLoadTimeout(120000);
        m_engine->setSaveTimeout(120000);
    }

private slots:
    // Skips only where soffice is missing and not on CI (the macro fails on CI), and needs the
    // corpus files the data tables read. Starting the office here keeps start-up out of the first
    // test, and a pid above 0 shows a process was made.
    void initTestCase()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("docx/single-paragraph.docx"), QStringLiteral("docx/tables.docx"));
        QVERIFY(m_dir.isValid());
        m_engine = OfficeEngine::Create();
        m_engine->setKeepAlive(true);
        const OfficeStatus status = m_engine->start();
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(m_engine->processId() > 0);
    }

    void cleanupTestCase()
    {
        // Nothing to check when initTestCase skipped before it made the engine.
        if (!m_engine)
            return;
        // Destroying the engine leaves no office of ours running.
        QVERIFY(m_engine->start().ok());
        // Earlier tests may have killed the office, so start() makes sure one runs. Its pid is
        // then the one that must vanish when the engine is destroyed.
        const pid_t pid = m_engine->processId();
        QVERIFY(ProcessExists(pid));
        // Destroying the engine must end its office before reset returns, because the very next
        // line checks for the process.
        m_engine.reset();
        QVERIFY2(!ProcessExists(pid), "the office outlived its engine");
        // An office that agreed to quit is ended without its tidying; its
        // profile goes all the same.
        const QStringList profiles = OwnedTempFoldersOfThisProcess(kOfficeProfileKind);
        // OwnedTempFoldersOfThisProcess lists the office profile folders this process still owns.
        // Any entry means a profile outlived its office.
        QVERIFY2(profiles.isEmpty(), qPrintable(profiles.join(QLatin1Char(' '))));

        // Offices killed on the way left no pipe sockets behind.
        const QStringList sockets = QDir(QStringLiteral("/tmp")).entryList(
            {QStringLiteral("OSL_PIPE_%1_tessaview_%2_*").arg(::geteuid()).arg(QCoreApplication::applicationPid())},
            QDir::System | QDir::Hidden | QDir::AllEntries);
        // The pattern puts in the effective uid and this process's pid, so only sockets of this
        // run's offices match. QDir::System is needed for sockets to be listed.
        QVERIFY2(sockets.isEmpty(), qPrintable(sockets.join(QLatin1Char(' '))));
    }

    // Runs before each test function, so a limit lowered by the previous test never carries over.
    void init() { restoreTimeouts(); }

    void inputToPdf_data()
    {
        // Each row gives the input's name, its bytes, the format to load it as, and a phrase the
        // PDF must contain.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OfficeInputFormat>("format");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text UTF-8") << "utf8.txt" << QByteArray("Plain caf\xC3\xA9 text\nsecond line\n")
                                    << OfficeInputFormat::Text << QStringLiteral("Plain café text");
        // Bytes 0x80 and 0xEF are not valid UTF-8 here. The expected "€" and "ï" show the text
        // load must read them as Windows-1252 rather than reject the file.
        QTest::newRow("text Windows-1252") << "ansi.txt" << QByteArray("Price 5 \x80, na\xEFve\r\n")
                                           << OfficeInputFormat::Text << QStringLiteral("Price 5 €, naïve");
        // Cyrillic Zhe and é stored as UTF-16 with a BOM; the load has to find the encoding from
        // the mark.
        QTest::newRow("text UTF-16 with BOM") << "wide.txt" << Utf16WithBom(QStringLiteral("Wide \u0416\u00E9 text\r\n"))
                                              << OfficeInputFormat::Text << QStringLiteral("Wide Жé text");
        QTest::newRow("HTML") << "page.html"
                              << QByteArray("<html><head><title>t</title></head><body><h1>Heading one</h1>"
                                            "<p>Body of the <b>page</b></p></body></html>")
                              << OfficeInputFormat::Html << QStringLiteral("Body of the page");
        QTest::newRow("RTF") << "doc.rtf" << Rtf("Rich text body") << OfficeInputFormat::WordProcessing
                             << QStringLiteral("Rich text body");
        // An HTML file under a .doc name, loaded as word processing: the content, not the
        // extension, must decide how it is read.
        QTest::newRow("HTML saved as a document") << "web.doc" << QByteArray("<html><body><p>Web page as doc</p></body></html>")
                                                  << OfficeInputFormat::WordProcessing << QStringLiteral("Web page as doc");
        // Loaded as XML text, the markup itself is the text, so the tags must appear in the PDF.
        QTest::newRow("XML as text") << "data.xml" << QByteArray("<?xml version=\"1.0\"?><items><item>Alpha</item></items>")
                                     << OfficeInputFormat::Xml << QStringLiteral("<item>Alpha</item>");
        // Made by the engine in the test body: empty bytes name the format.
        QTest::newRow("DOCX") << "made.docx" << QByteArray() << OfficeInputFormat::WordProcessing
                              << QStringLiteral("Made as DOCX");
        QTest::newRow("DOC") << "made.doc" << QByteArray() << OfficeInputFormat::WordProcessing
                             << QStringLiteral("Made as DOC");
        QTest::newRow("Word 2003 XML") << "made.xml" << QByteArray() << OfficeInputFormat::Xml
                                       << QStringLiteral("Made as XML");
    }

    void inputToPdf()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(OfficeInputFormat, format);
        QFETCH(QString, expected);

        QString input;
        // Empty bytes mark the rows whose input the engine makes from the expected text.
        if (!bytes.isEmpty()) {
            input = write(file, bytes);
        } else {
            // The extension picks the format the engine makes: ".docx", then ".doc", and anything
            // else (here "made.xml") becomes Word 2003 XML.
            const OfficeOutputFormat out = file.endsWith(QLatin1String(".docx")) ? OfficeOutputFormat::Docx
                                         : file.endsWith(QLatin1String(".doc"))  ? OfficeOutputFormat::Doc
                                                                                 : OfficeOutputFormat::Xml;
            input = makeDocument(file, out, expected.toUtf8());
        }
        OfficeLoadOptions load;
        load.format = format;
        const QString pdf = path(file + QStringLiteral(".pdf"));
        const OfficeStatus status = m_engine->convert(input, load, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        const QString text = pdfText(pdf);
        // simplified() folds the PDF's line breaks and runs of spaces, so the phrase matches
        // whatever the layout.
        QVERIFY2(text.simplified().contains(expected), qPrintable(text));
        // A finished conversion must leave none of the engine's hidden temporary files in the
        // scratch folder.
        QVERIFY(leftoverTempFiles().isEmpty());
    }

    // Documents open in one office at the same time, one closed between
    // the saves of the others: each saves its own text, whichever frame of
    // the office shows it.
    void documentsOpenTogetherEachSaveTheirOwn()
    {
        OfficeLoadOptions load;
        load.format = OfficeInputFormat::WordProcessing;
        // Erasing an entry destroys its OfficeDocument, which closes that document while the
        // others stay open in the same office.
        std::map<QString, std::unique_ptr<OfficeDocument>> open;
        const auto openOne = [&](const QString& name) {
            const QString input = makeDocument(name + QStringLiteral(".docx"), OfficeOutputFormat::Docx,
                                               "Text of " + name.toUtf8());
            OfficeStatus status;
            // A null document means the load failed; status then holds the reason shown by the
            // check.
            open[name] = m_engine->load(input, load, status);
            QVERIFY2(open[name], qPrintable(status.message));
        };
        const auto saveOne = [&](const QString& name, const QString& as) {
            const QString pdf = path(as + QStringLiteral(".pdf"));
            const OfficeStatus status = open[name]->save(pdf, OfficeSaveOptions{});
            QVERIFY2(status.ok(), qPrintable(status.message));
            // Compared whole, not as a substring, so text from any other open document in the PDF
            // would fail it.
            QCOMPARE(pdfText(pdf).simplified(), QStringLiteral("Text of ") + name);
        };
        openOne(QStringLiteral("first"));
        openOne(QStringLiteral("second"));
        // The steps interleave: second is saved while first is open, first closes, third opens,
        // and second is saved again after each change. Each save is checked after other documents
        // have opened and closed around it.
        saveOne(QStringLiteral("second"), QStringLiteral("second-1"));
        open.erase(QStringLiteral("first"));
        openOne(QStringLiteral("third"));
        saveOne(QStringLiteral("third"), QStringLiteral("third-1"));
        saveOne(QStringLiteral("second"), QStringLiteral("second-2"));
        open.erase(QStringLiteral("third"));
        openOne(QStringLiteral("fourth"));
        saveOne(QStringLiteral("fourth"), QStringLiteral("fourth-1"));
        saveOne(QStringLiteral("second"), QStringLiteral("second-3"));
    }

    void documentOutputs_data()
    {
        // Each row names an output format, its file, the bytes the file must begin with, and the
        // input format to read it back as.
        QTest::addColumn<OfficeOutputFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<OfficeInputFormat>("readBackAs");

        QTest::newRow("DOC") << OfficeOutputFormat::Doc << "out.doc" << QByteArray("\xD0\xCF\x11\xE0", 4) << OfficeInputFormat::WordProcessing;
        // DOCX, DOCM and ODT share the ZIP signature, so for them only the read-back shows the
        // text came through.
        QTest::newRow("DOCX") << OfficeOutputFormat::Docx << "out.docx" << QByteArray("PK\x03\x04") << OfficeInputFormat::WordProcessing;
        QTest::newRow("DOCM") << OfficeOutputFormat::Docm << "out.docm" << QByteArray("PK\x03\x04") << OfficeInputFormat::WordProcessing;
        QTest::newRow("ODT") << OfficeOutputFormat::Odt << "out.odt" << QByteArray("PK\x03\x04") << OfficeInputFormat::WordProcessing;
        QTest::newRow("RTF") << OfficeOutputFormat::Rtf << "out.rtf" << QByteArray("{\\rtf") << OfficeInputFormat::WordProcessing;
        QTest::newRow("HTML") << OfficeOutputFormat::Html << "out.html" << QByteArray("<!DOCTYPE") << OfficeInputFormat::Html;
        // Plain text output must be UTF-8 with no byte-order mark, since the file has to begin
        // with the text itself.
        QTest::newRow("text") << OfficeOutputFormat::Text << "out.txt" << QByteArray("Output caf\xC3\xA9") << OfficeInputFormat::Text;
        // Unicode text must be UTF-16 little-endian behind its BOM: FF FE, then 'O' 00 'u' 00.
        QTest::newRow("Unicode text") << OfficeOutputFormat::UnicodeText << "out16.txt" << QByteArray("\xFF\xFEO\0u\0", 6) << OfficeInputFormat::Text;
        QTest::newRow("XML") << OfficeOutputFormat::Xml << "out.xml" << QByteArray("<?xml") << OfficeInputFormat::Xml;
    }

    void documentOutputs()
    {
        QFETCH(OfficeOutputFormat, format);
        QFETCH(QString, file);
        QFETCH(QByteArray, signature);
        QFETCH(OfficeInputFormat, readBackAs);

        // \'e9 is RTF's hex escape, which the read-back below expects as é, so the accent must
        // survive the export and the load.
        const QString out = makeDocument(file, format, "Output caf\\'e9 words");
        const QByteArray bytes = testutil::readFile(out);
        // On failure the first 40 bytes are printed in hex to show what was written instead.
        QVERIFY2(bytes.startsWith(signature), bytes.left(40).toHex().constData());

        // Read back by the engine: the text survived the round trip.
        OfficeLoadOptions load;
        load.format = readBackAs;
        const QString pdf = out + QStringLiteral(".pdf");
        const OfficeStatus status = m_engine->convert(out, load, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        // pdfText runs a second time only to print the text when the check fails.
        QVERIFY2(pdfText(pdf).contains(QStringLiteral("Output café words")), qPrintable(pdfText(pdf)));
    }

    void pdfA()
    {
        const QString input = write(QStringLiteral("pdfa.rtf"), Rtf("Archived text"));
        OfficeSaveOptions save;
        // PDF/A is the only change from the plain PDF made further down from the same input.
        save.pdf.pdfA = true;
        const QString pdf = path(QStringLiteral("pdfa.pdf"));
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, save);
        QVERIFY2(status.ok(), qPrintable(status.message));
        const ToolResult meta = pdfInfo(pdf, {QStringLiteral("-meta")});
        QCOMPARE(meta.exitCode, 0);
        // XMP metadata may give the PDF/A identification as elements or as attributes, so both
        // spellings are accepted; part 2 with conformance B is required.
        QVERIFY2(meta.out.contains("pdfaid:part>2<") || meta.out.contains("pdfaid:part=\"2\""), meta.out.constData());
        QVERIFY2(meta.out.contains("pdfaid:conformance>B<") || meta.out.contains("pdfaid:conformance=\"B\""), meta.out.constData());
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Archived text")));

        // A plain PDF carries no PDF/A identification.
        const QString plain = path(QStringLiteral("plain.pdf"));
        QVERIFY(m_engine->convert(input, OfficeLoadOptions{}, plain, OfficeSaveOptions{}).ok());
        QVERIFY(!pdfInfo(plain, {QStringLiteral("-meta")}).out.contains("pdfaid"));
    }

    void pdfSecurity_data()
    {
        // Each row's expected permissions have up to three space-separated parts: printing,
        // copying, and a rest that must appear in pdfinfo's Encrypted field exactly as written,
        // spaces included.
        QTest::addColumn<QString>("openPassword");
        QTest::addColumn<QString>("permissionPassword");
        QTest::addColumn<int>("printing");
        QTest::addColumn<bool>("copying");
        QTest::addColumn<int>("changes");
        QTest::addColumn<QString>("expectedPermissions");
        QTest::addColumn<QString>("output");

        QTest::newRow("open password only") << "open-me" << "" << 2 << true << 0 << "print:yes copy:yes change:yes addNotes:yes" << "secret.pdf";
        QTest::newRow("restricted, no print, no copy") << "open-me" << "owner-pw" << 0 << false << 4 << "print:no copy:no change:yes" << "secret.pdf";
        QTest::newRow("restricted without open password") << "" << "owner-pw" << 2 << false << 4 << "print:yes copy:no" << "secret.pdf";
        QTest::newRow("no changes") << "open-me" << "owner-pw" << 1 << true << 0 << "print:yes copy:yes change:no addNotes:no" << "secret.pdf";
        QTest::newRow("comments and form fields") << "open-me" << "owner-pw" << 2 << true << 3 << "print:yes copy:yes change:no addNotes:yes" << "secret.pdf";
        // Any name is the user's to choose, whatever the engine calls its
        // own files.
        QTest::newRow("an output named encrypted.pdf") << "open-me" << "" << 2 << true << 0 << "print:yes copy:yes" << "encrypted.pdf";
    }

    void pdfSecurity()
    {
        QFETCH(QString, openPassword);
        QFETCH(QString, permissionPassword);
        QFETCH(int, printing);
        QFETCH(bool, copying);
        QFETCH(int, changes);
        QFETCH(QString, expectedPermissions);
        QFETCH(QString, output);

        // Every row writes secret.rtf, and all rows but the last write secret.pdf, each over the
        // previous row's file.
        const QString input = write(QStringLiteral("secret.rtf"), Rtf("Secret body"));
        OfficeSaveOptions save;
        save.pdf.changes = changes;
        save.pdf.openPassword = openPassword;
        save.pdf.permissionPassword = permissionPassword;
        save.pdf.printing = printing;
        save.pdf.allowCopying = copying;
        const QString pdf = path(output);
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, save);
        QVERIFY2(status.ok(), qPrintable(status.message));

        if (!openPassword.isEmpty())
            QVERIFY(pdfInfo(pdf).exitCode != 0); // no way in without the password
        // -upw opens the file as its user. With no open password, the file opens without one.
        QStringList args;
        if (!openPassword.isEmpty())
            args << QStringLiteral("-upw") << openPassword;
        const ToolResult info = pdfInfo(pdf, args);
        QCOMPARE(info.exitCode, 0);
        const QString encrypted = pdfInfoField(info.out, QStringLiteral("Encrypted"));
        QVERIFY2(encrypted.startsWith(QLatin1String("yes")), qPrintable(encrypted));
        // Every row, with or without an open password, must be encrypted with AES-256.
        QVERIFY2(encrypted.contains(QLatin1String("algorithm:AES-256")), qPrintable(encrypted));
        // section(' ', 2) keeps everything from the third part on, so "change:yes addNotes:yes" is
        // searched as one phrase. Rows with only two parts give an empty rest and skip that check.
        const QString expectedChange = expectedPermissions.section(QLatin1Char(' '), 2);
        QVERIFY2(encrypted.contains(expectedPermissions.section(QLatin1Char(' '), 0, 0)), qPrintable(encrypted));
        QVERIFY2(encrypted.contains(expectedPermissions.section(QLatin1Char(' '), 1, 1)), qPrintable(encrypted));
        if (!expectedChange.isEmpty())
            QVERIFY2(encrypted.contains(expectedChange), qPrintable(encrypted));
        // An empty password makes pdfText pass none, which fits the row without an open password.
        QVERIFY(pdfText(pdf, openPassword).contains(QStringLiteral("Secret body")));
    }

    // Every maximum resolution takes effect: the export's own reduction
    // (above 50 dpi) and the pictures made smaller before it (below), read
    // back by pdfimages. 0 keeps each picture as it is.
    void maximumImageResolution_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("cropped");
        QTest::addColumn<int>("ppi");
        // A 1600 x 1200 picture shown at 4 x 3 inches: 400 ppi.
        QTest::newRow("0 keeps the picture") << 0 << false << 400;
        // A maximum above the picture's own 400 ppi leaves it unchanged.
        QTest::newRow("above the picture's") << 600 << false << 400;
        QTest::newRow("300") << 300 << false << 300;
        QTest::newRow("90") << 90 << false << 90;
        QTest::newRow("51") << 51 << false << 51;
        // 51 and 50 sit on either side of the point where, by the test's own account, the export's
        // reduction gives way to pictures shrunk before it.
        QTest::newRow("50") << 50 << false << 50;
        QTest::newRow("30") << 30 << false << 30;
        QTest::newRow("1") << 1 << false << 1;
        // The cropped rows show the crop is kept when a picture is shrunk: the part shown again
        // comes to 400 ppi, 800 pixels over 2 inches.
        QTest::newRow("cropped, 0") << 0 << true << 400;
        QTest::newRow("cropped, 30") << 30 << true << 30;
        QTest::newRow("cropped, 90") << 90 << true << 90;
    }

    void maximumImageResolution()
    {
        QFETCH(int, maximum);
        QFETCH(bool, cropped);
        QFETCH(int, ppi);
        // Cropped: the middle half, 800 x 1200 pixels shown at 2 x 3 inches.
        const QString input = write(QStringLiteral("picture%1.docx").arg(cropped),
                                    cropped ? pictureDocx(1600, 1200, 2, 3, 0.25) : pictureDocx(1600, 1200, 4, 3));
        // 0 means no maximum.
        OfficeSaveOptions save;
        save.pdf.maxImageResolution = maximum;
        // The file name carries the maximum and the crop flag, so every row writes its own PDF.
        const QString pdf = path(QStringLiteral("picture-%1-%2.pdf").arg(maximum).arg(cropped));
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, save);
        QVERIFY2(status.ok(), qPrintable(status.message));
        // Exactly one picture must be listed, at the expected resolution both across and down;
        // soft masks are already left out by pdfImageResolutions.
        QCOMPARE(pdfImageResolutions(pdf), (std::vector<std::pair<int, int>>{{ppi, ppi}}));
        // Text after the picture shows that the page lays out past it.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("After the picture")));
    }

    // Pictures are made smaller for one export alone: the next save of the
    // same document has them as they were.
    void reducedPicturesComeBackForTheNextSave()
    {
        const QString input = write(QStringLiteral("picture-again.docx"), pictureDocx(1600, 1200, 4, 3));
        OfficeStatus status;
        // Loaded once and saved three times, so every save starts from the same open document.
        std::unique_ptr<OfficeDocument> doc = m_engine->load(input, OfficeLoadOptions{}, status);
        QVERIFY2(doc, qPrintable(status.message));
        OfficeSaveOptions save;
        // The 0 sits between 10 and 20 on purpose. If the reduction to 10 ppi had stayed in the
        // document, the save with no maximum would show 10 instead of 400.
        for (const int maximum : {10, 0, 20}) {
            save.pdf.maxImageResolution = maximum;
            const QString pdf = path(QStringLiteral("picture-again-%1.pdf").arg(maximum));
            status = doc->save(pdf, save);
            QVERIFY2(status.ok(), qPrintable(status.message));
            // No maximum keeps the picture's own 400 ppi: 1600 pixels over 4 inches.
            const int ppi = maximum ? maximum : 400;
            QCOMPARE(pdfImageResolutions(pdf), (std::vector<std::pair<int, int>>{{ppi, ppi}}));
        }
    }

    // Readers take the first 127 bytes of UTF-8 of a password: a password of
    // that length opens the PDF, all of it (one byte fewer does not), and a
    // longer one is refused before anything is written.
    void passwordsUpToWhatReadersTake_data()
    {
        QTest::addColumn<QString>("openPassword");
        QTest::addColumn<QString>("permissionPassword");
        QTest::addColumn<bool>("refused");
        // 63 é characters take 126 bytes of UTF-8. One more ASCII letter makes 127 bytes, one more
        // é makes 128.
        const QString accents63 = QString(63, QChar(0xE9));   // two bytes each
        QTest::newRow("open, 127 bytes") << accents63 + u'a' << "" << false;
        // 127 ASCII letters are 127 bytes, the most allowed.
        QTest::newRow("permissions, 127 bytes") << "open" << QString(127, u'p') << false;
        QTest::newRow("open, 128 bytes") << accents63 + QChar(0xE9) << "" << true;
        // 130 bytes: the limit holds for the permission password too.
        QTest::newRow("permissions, 130 bytes") << "open" << QString(130, u'p') << true;
    }

    void passwordsUpToWhatReadersTake()
    {
        QFETCH(QString, openPassword);
        QFETCH(QString, permissionPassword);
        QFETCH(bool, refused);
        const QString input = write(QStringLiteral("long.rtf"), Rtf("Long password body"));
        // A file already at the output path must survive a refusal untouched.
        const QString pdf = write(QStringLiteral("long.pdf"), "old content");
        OfficeSaveOptions save;
        save.pdf.openPassword = openPassword;
        save.pdf.permissionPassword = permissionPassword;
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, save);
        // A refusal comes before anything is written, so the old file keeps its bytes and no
        // temporary file is left.
        if (refused) {
            QCOMPARE(status.failure, OfficeFailure::Refused);
            QVERIFY2(status.message.contains(QLatin1String("at most 127 bytes")), qPrintable(status.message));
            QCOMPARE(testutil::readFile(pdf), QByteArray("old content"));
            QVERIFY(leftoverTempFiles().isEmpty());
            return;
        }
        QVERIFY2(status.ok(), qPrintable(status.message));
        // The permissions password is not the open one: it opens the file
        // only as its owner's.
        const QString password = permissionPassword.isEmpty() ? openPassword : permissionPassword;
        // mutool gets the whole password, so success shows the full length, and not a cut-down
        // prefix, opens the file.
        const QString text = mutoolText(pdf, password);
        QVERIFY2(text.contains(QStringLiteral("Long password body")), qPrintable(text));
        // chopped(1) drops the last character (one or two bytes). A reader that used fewer bytes
        // than the whole password would open the file anyway and fail this check.
        QVERIFY(mutoolText(pdf, password.chopped(1)).startsWith(QLatin1String("<mutool failed")));
    }

    void pdfAWithPasswordIsRefused()
    {
        const QString input = write(QStringLiteral("refused.rtf"), Rtf("Refused"));
        const QString pdf = write(QStringLiteral("refused.pdf"), "old content");
        OfficeSaveOptions save;
        save.pdf.pdfA = true;
        save.pdf.openPassword = QStringLiteral("pw");
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, save);
        // PDF/A with an open password is refused outright, with a message pointing to a plain PDF,
        // and the old file stays as it was.
        QCOMPARE(status.failure, OfficeFailure::Refused);
        QVERIFY2(status.message.contains(QLatin1String("plain PDF")), qPrintable(status.message));
        QCOMPARE(testutil::readFile(pdf), QByteArray("old content"));
        QVERIFY(leftoverTempFiles().isEmpty());
    }

    void protectedInput_data()
    {
        // Rows for the two formats the engine can protect with a document password.
        QTest::addColumn<OfficeOutputFormat>("format");
        QTest::addColumn<QString>("file");
        QTest::newRow("DOCX") << OfficeOutputFormat::Docx << "locked.docx";
        QTest::newRow("DOC") << OfficeOutputFormat::Doc << "locked.doc";
    }

    void protectedInput()
    {
        QFETCH(OfficeOutputFormat, format);
        QFETCH(QString, file);

        const QString input = makeDocument(file, format, "Protected words", QStringLiteral("right-pw"));
        // The words must not appear in the raw bytes, showing the file is really encrypted.
        QVERIFY(!testutil::readFile(input).contains("Protected words"));
        const QString pdf = path(file + QStringLiteral(".pdf"));

        OfficeLoadOptions load;
        // Default load options carry no password.
        OfficeStatus status = m_engine->convert(input, load, pdf, OfficeSaveOptions{});
        QCOMPARE(status.failure, OfficeFailure::PasswordRequired);
        // No failure may create the output file.
        QVERIFY(!QFile::exists(pdf));

        // At once: an office that asked again would hang until its time
        // limit and fail as hung.
        load.password = QStringLiteral("wrong-pw");
        status = m_engine->convert(input, load, pdf, OfficeSaveOptions{});
        QCOMPARE(status.failure, OfficeFailure::WrongPassword);
        QVERIFY(!QFile::exists(pdf));

        load.password = QStringLiteral("right-pw");
        // The same load options as the failed tries, now with the password the document was made
        // with.
        status = m_engine->convert(input, load, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Protected words")));
    }

    // Reuses the DOCX and DOC rows of protectedInput.
    void passwordForAnUnprotectedDocumentIsIgnored_data() { protectedInput_data(); }

    void passwordForAnUnprotectedDocumentIsIgnored()
    {
        QFETCH(OfficeOutputFormat, format);
        QFETCH(QString, file);
        // Callers may always pass a password, protected document or not,
        // and no output of an unprotected one is protected by it.
        const QString input = makeDocument(QStringLiteral("open-") + file, format, "Open words");
        OfficeLoadOptions load;
        // An arbitrary password with punctuation, which the unprotected document has to ignore.
        load.password = QStringLiteral("!%blotched&~");
        OfficeStatus status;
        std::unique_ptr<OfficeDocument> doc = m_engine->load(input, load, status);
        QVERIFY2(doc, qPrintable(status.message));
        const QString pdf = path(QStringLiteral("open-") + file + QStringLiteral(".pdf"));
        status = doc->save(pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Open words")));
        // Both saves go to the same name, each over the last. Converting it back with no password
        // shows the output is not protected.
        for (OfficeOutputFormat output : {OfficeOutputFormat::Doc, OfficeOutputFormat::Odt}) {
            OfficeSaveOptions save;
            save.format = output;
            const QString out = path(QStringLiteral("open-again-") + file);
            QVERIFY(doc->save(out, save).ok());
            // The PDF made above is overwritten in each round.
            QVERIFY(m_engine->convert(out, OfficeLoadOptions{}, pdf, OfficeSaveOptions{}).ok());
            QVERIFY(pdfText(pdf).contains(QStringLiteral("Open words")));
        }
    }

    void aProtectedDocumentsDocOutputIsNotProtectedUnlessAsked()
    {
        const QString input = makeDocument(QStringLiteral("secret.doc"), OfficeOutputFormat::Doc, "Secret words",
                                           QStringLiteral("pw"));
        OfficeLoadOptions load;
        load.password = QStringLiteral("pw");
        OfficeStatus status;
        std::unique_ptr<OfficeDocument> doc = m_engine->load(input, load, status);
        QVERIFY2(doc, qPrintable(status.message));
        OfficeSaveOptions save;
        save.format = OfficeOutputFormat::Doc;
        const QString out = path(QStringLiteral("secret-copy.doc"));
        QVERIFY(doc->save(out, save).ok());
        // The document is closed before its copy is read back, so the office loads the copy
        // afresh.
        doc.reset();
        const QString pdf = path(QStringLiteral("secret-copy.pdf"));
        // Default load options give no password, so success shows the copy was saved unprotected.
        status = m_engine->convert(out, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Secret words")));
    }

    void unreadableInputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<OfficeFailure>("failure");

        // Read when the table is built. Half the bytes drops the file's end, where a ZIP keeps its
        // directory.
        QByteArray docx = testutil::readFile(QStringLiteral(TESSAVIEW_CORPUS "/docx/single-paragraph.docx"));
        QTest::newRow("truncated DOCX") << "cut.docx" << docx.left(docx.size() / 2) << OfficeFailure::WrongFormat;
        // Starts with the ZIP signature, but nothing after it is a ZIP.
        QTest::newRow("garbage DOCX") << "garbage.docx" << QByteArray("PK\x03\x04 this is no zip at all") << OfficeFailure::WrongFormat;
        QTest::newRow("plain text given as a document") << "text.doc" << QByteArray("just some text\n") << OfficeFailure::WrongFormat;
        // An empty name makes the test use a path it never writes.
        QTest::newRow("missing file") << "" << QByteArray() << OfficeFailure::FileNotFound;
    }

    void unreadableInputs()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(OfficeFailure, failure);

        const QString input = file.isEmpty() ? path(QStringLiteral("no-such-file.docx")) : write(file, bytes);
        // The data tag names the PDF, so each row has its own output path.
        const QString pdf = path(QTest::currentDataTag() + QStringLiteral(".pdf"));
        OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QCOMPARE(status.failure, failure);
        // The message must name the input so a batch report can tell which document failed.
        QVERIFY2(status.message.contains(input), qPrintable(status.message));
        QVERIFY(!QFile::exists(pdf));

        // The batch goes on: the next document converts.
        const QString next = write(QStringLiteral("next.rtf"), Rtf("Next document"));
        // The same output path, which the failed conversion left absent.
        status = m_engine->convert(next, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Next document")));
    }

    void filesOfAnotherKindAreNoDocument_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        // The names claim word-processing formats so that only the content shows the kind: an
        // uncompressed text-only PDF that looks like text, a compressed PDF from the corpus, and a
        // plain text line.
        QTest::newRow("PDF") << "report.docx" << textOnlyPdf("Hello from a PDF");
        QTest::newRow("compressed PDF")
            << "real.doc" << testutil::readFile(QStringLiteral(TESSAVIEW_CORPUS "/pdf/minimal-document.pdf"));
        QTest::newRow("plain text") << "line.rtf" << QByteArray("A plain text line\n");
    }

    // A word-processing load takes only what the office reads as a text
    // document: a PDF is not loaded as a drawing, nor text as plain text.
    void filesOfAnotherKindAreNoDocument()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        const QString input = write(file, bytes);
        const QString pdf = path(QTest::currentDataTag() + QStringLiteral("-other.pdf"));
        // Default load options, which the expected message shows are read as a word-processing
        // load.
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QCOMPARE(status.failure, OfficeFailure::WrongFormat);
        // The message is compared exactly, input path included.
        QCOMPARE(status.message, QStringLiteral("The file %1 is not a word-processing document.").arg(input));
        QVERIFY(!QFile::exists(pdf));
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("message");
        // A path with no program behind it must fail before any process starts.
        QTest::newRow("missing program") << "/nonexistent/soffice.bin" << "cannot be run";
        // A program that starts but exits at once with code 1; the message has to report that
        // code.
        QTest::newRow("program that ends at once") << "/bin/false" << "exit code 1";
    }

    void startFailures()
    {
        QFETCH(QString, program);
        QFETCH(QString, message);
        // An engine of its own that never reaches an office.
        const std::unique_ptr<OfficeEngine> broken = OfficeEngine::Create();
        // The engine is pointed at a program that is no office before anything starts.
        broken->setProgram(program);
        const OfficeStatus status = broken->convert(write(QStringLiteral("never.rtf"), Rtf("never")), OfficeLoadOptions{},
                                                   path(QStringLiteral("never.pdf")), OfficeSaveOptions{});
        QCOMPARE(status.failure, OfficeFailure::StartFailed);
        QVERIFY2(status.message.contains(message), qPrintable(status.message));
        // A failed start leaves no process id behind.
        QCOMPARE(broken->processId(), pid_t(0));
        QVERIFY(!QFile::exists(path(QStringLiteral("never.pdf"))));
    }

    void officeKilledBetweenItems()
    {
        const QString a = write(QStringLiteral("batch-a.rtf"), Rtf("Batch item A"));
        const QString b = write(QStringLiteral("batch-b.rtf"), Rtf("Batch item B"));
        QVERIFY(m_engine->convert(a, OfficeLoadOptions{}, path(QStringLiteral("batch-a.pdf")), OfficeSaveOptions{}).ok());

        const pid_t pid = m_engine->processId();
        QVERIFY(pid > 0);
        // SIGKILL gives the office no chance to tell the engine, which finds out only on its next
        // call.
        QCOMPARE(::kill(pid, SIGKILL), 0);

        const OfficeStatus status = m_engine->convert(b, OfficeLoadOptions{}, path(QStringLiteral("batch-b.pdf")), OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(path(QStringLiteral("batch-b.pdf"))).contains(QStringLiteral("Batch item B")));
        // A new pid shows the second item ran on a new office.
        QVERIFY(m_engine->processId() != pid);
        QVERIFY(!ProcessExists(pid));
    }

    void memoryBudgetStopsTheOfficeOnOneDocument_data()
    {
        // Rows stop the office either while it loads the document or while it saves it.
        QTest::addColumn<bool>("whileSaving");
        QTest::newRow("loading") << false;
        QTest::newRow("saving") << true;
    }

    // An office that passes its memory budget on a document is ended by
    // its pid; that document fails alone with a reason that names it, and
    // the documents before and after it convert.
    void memoryBudgetStopsTheOfficeOnOneDocument()
    {
        QFETCH(bool, whileSaving);
        // The engine's normal budget, put back by the scope guard however the test ends.
        const qint64 budget = m_engine->memoryBudget();
        QVERIFY(budget > 0);
        const auto restore = qScopeGuard([&] { m_engine->setMemoryBudget(budget); });
        const QString before = write(QStringLiteral("memory-a.rtf"), Rtf("Before the hungry document"));
        const QString after = write(QStringLiteral("memory-c.rtf"), Rtf("After the hungry document"));
        QVERIFY(m_engine->convert(before, OfficeLoadOptions{}, path(QStringLiteral("memory-a.pdf")), OfficeSaveOptions{}).ok());
        const pid_t pid = m_engine->processId();

        // 400 << 20 bytes is 400 MiB, which the message gives as "400 MB".
        const qint64 small = qint64(400) << 20;
        QString hungry;
        OfficeStatus status;
        if (whileSaving) {
            // Loaded within the budget; the save, long enough to be
            // watched, finds the office past a budget lowered under what
            // it holds.
            hungry = write(QStringLiteral("memory-b.rtf"), numberedRtf(2, 20000));
            // numberedRtf(2, 20000) has 20 000 paragraphs, so the save lasts long enough to be
            // watched against the budget.
            std::unique_ptr<OfficeDocument> doc = m_engine->load(hungry, OfficeLoadOptions{}, status);
            QVERIFY2(doc, qPrintable(status.message));
            // 1 << 20 bytes is 1 MiB, below what the office holds with the document loaded, so the
            // budget stops it during the save; the message says "1 MB".
            m_engine->setMemoryBudget(qint64(1) << 20);
            status = doc->save(path(QStringLiteral("memory-b.pdf")), OfficeSaveOptions{});
            // The document is lost together with its office.
            QVERIFY(!doc->isOpen());
            QVERIFY2(status.message.contains(QStringLiteral("1 MB of memory on the document ") + hungry),
                     qPrintable(status.message));
            // Put back at once so the next conversion does not meet the 1 MiB budget; the scope
            // guard covers the early returns.
            m_engine->setMemoryBudget(budget);
        } else {
            hungry = write(QStringLiteral("memory-b.docx"), testutil::memoryHungryDocx());
            // The file is under 1 MiB, so passing 400 MiB comes from what loading it builds, not
            // from its size.
            QVERIFY(QFileInfo(hungry).size() < 1024 * 1024);
            m_engine->setMemoryBudget(small);
            status = m_engine->convert(hungry, OfficeLoadOptions{}, path(QStringLiteral("memory-b.pdf")), OfficeSaveOptions{});
            QVERIFY2(status.message.contains(QStringLiteral("used more than 400 MB of memory while loading ") + hungry),
                     qPrintable(status.message));
        }
        QCOMPARE(status.failure, OfficeFailure::MemoryExceeded);
        QVERIFY(status.officeStopped());
        // The office was ended by its pid, so it is gone, not just idle.
        QVERIFY(!ProcessExists(pid));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("memory-b.pdf"))));

        // The next document converts on a fresh office, within the budget.
        status = m_engine->convert(after, OfficeLoadOptions{}, path(QStringLiteral("memory-c.pdf")), OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(path(QStringLiteral("memory-c.pdf"))).contains(QStringLiteral("After the hungry document")));
        // A new pid shows the next document ran on a new office.
        QVERIFY(m_engine->processId() != pid);
    }

    // A call that writes to the pipe of an office killed a moment ago must
    // fail as the office's death, not end this process by SIGPIPE (seen
    // once in a kill test: a race that no test can force).
    void brokenPipeEndsOnlyTheCall()
    {
        // Started first so the engine has set up its pipe handling. sigaction with a null new
        // action only reads the current disposition, which must be to ignore SIGPIPE, so a write
        // to a closed pipe returns an error instead of ending the process.
        QVERIFY(m_engine->start().ok());
        struct sigaction action {};
        QCOMPARE(::sigaction(SIGPIPE, nullptr, &action), 0);
        QVERIFY(action.sa_handler == SIG_IGN);
    }

    void officeKilledDuringLoad()
    {
        // 20 000 paragraphs of HTML keep the load going past the 700 ms at which the killer thread
        // strikes.
        const QString big = write(QStringLiteral("big.html"), bigHtml(20000));
        QVERIFY(m_engine->start().ok());
        const pid_t pid = m_engine->processId();
        // The pid is captured by value, and the thread runs while convert blocks this one. It is
        // joined before any check, so it has finished whatever the outcome.
        std::thread killer([pid] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            ::kill(pid, SIGKILL);
        });
        OfficeLoadOptions load;
        load.format = OfficeInputFormat::Html;
        const QString pdf = path(QStringLiteral("big.pdf"));
        OfficeStatus status = m_engine->convert(big, load, pdf, OfficeSaveOptions{});
        killer.join();
        QCOMPARE(status.failure, OfficeFailure::OfficeDied);
        // The status must name the signal: 9 is SIGKILL.
        QVERIFY2(status.message.contains(QLatin1String("signal 9")), qPrintable(status.message));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(leftoverTempFiles().isEmpty());

        const QString next = write(QStringLiteral("after-kill.rtf"), Rtf("After the kill"));
        status = m_engine->convert(next, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(pdfText(pdf).contains(QStringLiteral("After the kill")));
    }

    // An office killed at any moment of a save leaves nothing in the output
    // folder: it writes into a private folder that goes with everything in
    // it. The kills come from the watchdog at points spread over the time
    // a save of this document takes; a save that ends before its kill (the
    // machine was busier for the first) is tried again with half the time,
    // so every point ends in a kill.
    void officeKilledDuringSaveLeavesNothingInTheOutputFolder()
    {
        const QString big = write(QStringLiteral("kill-save.html"), bigHtml(3000));
        OfficeLoadOptions load;
        load.format = OfficeInputFormat::Html;
        ScratchFolder output;
        // The "previous output" at the output path must survive every killed save; keep.txt stands
        // in for other files of the user's.
        const QString pdf = output.write(QStringLiteral("out.pdf"), "previous output");
        output.write(QStringLiteral("keep.txt"), "the user's");
        // The folder's entries before any save. After each try the listing must hold the same
        // names.
        const QStringList before = QDir(output.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // The private folders are made here. The office keeps the
        // temporary folder it was started with.
        ScratchFolder temp;
        // TMPDIR is changed only around the saves below and then put back exactly, or unset again
        // if it was unset.
        const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
        const QByteArray savedTemp = qgetenv("TMPDIR");

        OfficeStatus status;
        std::unique_ptr<OfficeDocument> doc = m_engine->load(big, load, status);
        QVERIFY2(doc, qPrintable(status.message));
        QElapsedTimer clock;
        clock.start();
        // An untimed save measures how long this document takes, so the kill points can be
        // fractions of that time. The file is then removed so the folder lists as before.
        status = doc->save(output.path(QStringLiteral("timed.pdf")), OfficeSaveOptions{});
        const qint64 saveMs = clock.elapsed();
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(QFile::remove(output.path(QStringLiteral("timed.pdf"))));
        doc.reset();

        int kills = 0;
        // Six fractions of the measured time, from 5% to 80%. With a 2000 ms save, the first try
        // at 0.05 gets a 100 ms save timeout.
        for (const double at : {0.05, 0.2, 0.35, 0.5, 0.65, 0.8}) {
            bool killed = false;
            // Each try that ends without a kill halves the timeout, never below 1 ms, for at most
            // 10 tries: 100, 50, 25, 12, 6, 3, 1, 1, 1, 1 ms.
            for (int timeout = std::max<int>(1, int(saveMs * at)), tries = 0; !killed && tries < 10;
                 timeout = std::max(1, timeout / 2), ++tries) {
                // A fresh load on each try, since a killed save loses the document with its
                // office.
                doc = m_engine->load(big, load, status);
                QVERIFY2(doc, qPrintable(status.message));
                const pid_t pid = m_engine->processId();
                m_engine->setSaveTimeout(timeout);
                // TMPDIR points at the test's folder only for the save, so the private folder the
                // engine makes lands there and can be checked empty afterwards.
                qputenv("TMPDIR", QFile::encodeName(temp.folder()));
                status = doc->save(pdf, OfficeSaveOptions{});
                if (hadTemp)
                    qputenv("TMPDIR", savedTemp);
                else
                    qunsetenv("TMPDIR");
                // Put back before the checks, so the next load runs under the normal limits.
                restoreTimeouts();
                if (status.ok()) {
                    // Faster than the first save: it ended before the kill.
                    QCOMPARE(pdfInfo(pdf).exitCode, 0);
                    // A save that finished put a real PDF at out.pdf, so the old content is
                    // written back for the next try to compare against.
                    output.write(QStringLiteral("out.pdf"), "previous output");
                } else {
                    QVERIFY2(status.failure == OfficeFailure::SaveTimeout, qPrintable(status.message));
                    QVERIFY(!ProcessExists(pid));
                    // The killed save must have left the existing output as it was.
                    QCOMPARE(testutil::readFile(pdf), QByteArray("previous output"));
                    killed = true;
                }
                // Whatever the outcome, the output folder lists the same names as before and the
                // private folders are gone.
                QCOMPARE(QDir(output.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
                QCOMPARE(QDir(temp.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         QStringList{});
            }
            kills += killed ? 1 : 0;
        }
        // All six points ended in a kill within their ten tries.
        QCOMPARE(kills, 6);
    }

    // While the office writes, the output folder holds only what was there;
    // an office that dies after writing leaves its files in its own folder,
    // which goes, and the finished file is moved into place.
    void officeWritesIntoAPrivateFolder()
    {
        const QString input = write(QStringLiteral("private.rtf"), Rtf("Written in private"));
        ScratchFolder output;
        const QString pdf = output.write(QStringLiteral("out.pdf"), "previous output");
        QStringList seen;
        QString privateFolder;
        pid_t killed = 0;
        // The hook gets the private folder the office writes into. Since the conversion still
        // succeeds after the kill, the hook runs once the office has written its file there.
        m_engine->setSaveHook([&](const QString& folder) {
            privateFolder = folder;
            // At that moment the output folder must still hold only the earlier out.pdf.
            seen = QDir(output.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            // What an office killed in the middle of its store leaves.
            testutil::writeFile(folder + QStringLiteral("/.~lock.out.pdf#"), "lock");
            // A lock file and a partial file like the ones a killed office leaves, which must go
            // with the folder.
            testutil::writeFile(folder + QStringLiteral("/lu12345abcd.tmp"), "partial");
            // The office is killed from inside the hook, after it wrote and before the file is
            // moved into place.
            killed = m_engine->processId();
            ::kill(killed, SIGKILL);
        });
        OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        // Cleared right away so later conversions run without the hook.
        m_engine->setSaveHook({});
        QVERIFY2(status.ok(), qPrintable(status.message));
        // Only the earlier file was there while the office wrote.
        QCOMPARE(seen, QStringList{QStringLiteral("out.pdf")});
        // The private folder lies outside the output folder and is gone after the call.
        QVERIFY(!privateFolder.startsWith(output.folder()));
        QVERIFY(!QFileInfo::exists(privateFolder));
        QCOMPARE(QDir(output.folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("out.pdf")});
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Written in private")));

        // The next save runs on a fresh office.
        status = m_engine->convert(input, OfficeLoadOptions{}, output.path(QStringLiteral("again.pdf")), OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        // The killed office was noticed and replaced.
        QVERIFY(m_engine->processId() != killed);
    }

    void watchdogStopsHungOffice_data()
    {
        QTest::addColumn<bool>("whileSaving");
        QTest::newRow("loading") << false;
        QTest::newRow("saving") << true;
    }

    // The watchdog's limit is a base plus a time per megabyte of the
    // document it was loaded from: an office that hangs on a small document
    // is stopped soon, on a large one only after the larger limit.
    // An engine that goes while its office hangs, and that office is then
    // killed (as a stop signal's action kills it), ends all the same: the
    // calls it was making fail with the office's end, and none of their
    // failures passes out of it (which would end the program).
    void anEngineGoesWhileItsOfficeIsKilled()
    {
        const QString input = write(QStringLiteral("frame.rtf"), Rtf("Shown in the office's frame"));
        // An engine of its own, so destroying it here leaves m_engine untouched.
        std::unique_ptr<OfficeEngine> engine = OfficeEngine::Create();
        engine->setKeepAlive(true);
        const OfficeStatus status = engine->convert(input, OfficeLoadOptions{}, path(QStringLiteral("frame.pdf")),
                                                    OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        const pid_t pid = engine->processId();
        QVERIFY(pid > 0);
        // SIGSTOP freezes the office, so it answers nothing while the engine is being destroyed.
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        // Killed one second later, while reset() is still waiting on it.
        std::thread killer([pid] {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            ::kill(pid, SIGKILL);
        });
        // The destructor must return, with no exception leaving it, once the office dies.
        engine.reset();
        killer.join();
        QVERIFY(!ProcessExists(pid));
    }

    void watchdogLimitGrowsWithTheDocument_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("limitMs");
        // 10 KiB: the 400 ms base plus 2000 × 10/1024 ≈ 19.5 ms gives the expected 419, with the
        // fraction dropped.
        QTest::newRow("small") << 10 * 1024 << 419;
        // 2 MiB: 400 + 2 × 2000 = 4400 ms.
        QTest::newRow("two megabytes") << 2 * 1024 * 1024 << 4400;
    }

    void watchdogLimitGrowsWithTheDocument()
    {
        QFETCH(int, bytes);
        QFETCH(int, limitMs);
        // The arithmetic is checked on its own first, then the same limit against a real hang.
        QCOMPARE((OfficeTimeLimit{400, 2000}.forBytes(bytes)), limitMs);
        // Padded with RTF paragraphs until it is at least `bytes` long, so the file's size picks
        // the limit.
        QByteArray text = "{\\rtf1\\ansi ";
        while (text.size() < bytes)
            text += "Words to pad the document with\\par ";
        text += "}";
        const QString input = write(QStringLiteral("sized.rtf"), text);
        // Save limit of a 400 ms base plus 2000 ms per megabyte, the same figures as the check
        // above.
        m_engine->setSaveTimeLimit({400, 2000});
        OfficeStatus status;
        const std::unique_ptr<OfficeDocument> doc = m_engine->load(input, OfficeLoadOptions{}, status);
        QVERIFY2(doc, qPrintable(status.message));
        const pid_t pid = m_engine->processId();
        ::kill(pid, SIGSTOP); // hangs it
        QElapsedTimer timer;
        timer.start();
        // A frozen office cannot finish, so only the watchdog can end this save.
        status = doc->save(path(QStringLiteral("sized.pdf")), OfficeSaveOptions{});
        const qint64 took = timer.elapsed();
        QCOMPARE(status.failure, OfficeFailure::SaveTimeout);
        // Not stopped before its limit, and stopped at this document's.
        QVERIFY2(took >= limitMs, qPrintable(QString::number(took)));
        // The message rounds the limit up to whole seconds: 419 ms reads 1 second, 4400 ms reads
        // 5.
        const QString limit = QStringLiteral("the time limit of %1 seconds.").arg((limitMs + 999) / 1000);
        QVERIFY2(status.message.endsWith(limit), qPrintable(status.message));
        QVERIFY(!ProcessExists(pid));
    }

    void watchdogStopsHungOffice()
    {
        QFETCH(bool, whileSaving);
        // A document large enough that the office cannot finish within the
        // tiny limit stands in for one that hangs it.
        const QString big = write(QStringLiteral("slow.html"), bigHtml(3000));
        // The existing output a stopped office must leave as it was.
        const QString pdf = write(QStringLiteral("slow.pdf"), "previous output");
        // Started first so pid is the office that will be stopped.
        QVERIFY(m_engine->start().ok());
        const pid_t pid = m_engine->processId();

        OfficeLoadOptions load;
        load.format = OfficeInputFormat::Html;
        OfficeStatus status;
        if (whileSaving) {
            std::unique_ptr<OfficeDocument> doc = m_engine->load(big, load, status);
            QVERIFY2(doc, qPrintable(status.message));
            // Lowered to 50 ms only after the load, so the load itself finished under the normal
            // limit.
            m_engine->setSaveTimeout(50);
            status = doc->save(pdf, OfficeSaveOptions{});
            QCOMPARE(status.failure, OfficeFailure::SaveTimeout);
            QVERIFY(!doc->isOpen());
            // A second save of the lost document fails at once as DocumentLost rather than
            // starting over.
            QCOMPARE(doc->save(pdf, OfficeSaveOptions{}).failure, OfficeFailure::DocumentLost);
        } else {
            // A 50 ms load limit, far too short for 3000 paragraphs.
            m_engine->setLoadTimeout(50);
            status = m_engine->convert(big, load, pdf, OfficeSaveOptions{});
            QCOMPARE(status.failure, OfficeFailure::LoadTimeout);
        }
        // The message names the stage that ran out of time.
        QVERIFY2(status.message.contains(whileSaving ? QLatin1String("saving") : QLatin1String("loading")),
                 qPrintable(status.message));
        QVERIFY(!ProcessExists(pid));
        QCOMPARE(testutil::readFile(pdf), QByteArray("previous output"));
        QVERIFY(leftoverTempFiles().isEmpty());

        // The next conversion runs on a fresh office.
        restoreTimeouts();
        // Under the normal limits the same document converts.
        status = m_engine->convert(big, load, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        QVERIFY(m_engine->processId() != pid);
        // Paragraphs are numbered from 0, so 2999 is the last of bigHtml(3000): the whole document
        // came through.
        QVERIFY(pdfText(pdf).contains(QStringLiteral("Paragraph 2999")));
    }

    void withoutKeepAliveTheOfficeQuitsAfterEachConversion()
    {
        const QString input = write(QStringLiteral("once.rtf"), Rtf("Started once"));
        // Turning keep-alive off ends the running office at once, as the pid of 0 on the next line
        // shows.
        m_engine->setKeepAlive(false);
        QCOMPARE(m_engine->processId(), pid_t(0));
        for (int i = 0; i < 2; ++i) {
            const QString pdf = path(QStringLiteral("once%1.pdf").arg(i));
            const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
            QVERIFY2(status.ok(), qPrintable(status.message));
            // No office remains after each conversion.
            QCOMPARE(m_engine->processId(), pid_t(0));
            QVERIFY(pdfText(pdf).contains(QStringLiteral("Started once")));
        }
        // A failed load quits it as well.
        OfficeStatus status = m_engine->convert(write(QStringLiteral("bad.docx"), "PK\x03\x04 broken"), OfficeLoadOptions{},
                                                path(QStringLiteral("bad.pdf")), OfficeSaveOptions{});
        QCOMPARE(status.failure, OfficeFailure::WrongFormat);
        QCOMPARE(m_engine->processId(), pid_t(0));
        // Keep-alive back on for the tests that follow.
        m_engine->setKeepAlive(true);
    }

    void saveRefusesWhatTheFormatCannotCarry()
    {
        const QString input = write(QStringLiteral("plain.rtf"), Rtf("No password here"));
        OfficeSaveOptions save;
        // RTF cannot carry a document password, so the save is refused before any file is made.
        save.format = OfficeOutputFormat::Rtf;
        save.documentPassword = QStringLiteral("pw");
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, path(QStringLiteral("pw.rtf")), save);
        QCOMPARE(status.failure, OfficeFailure::Refused);
        QVERIFY(!QFile::exists(path(QStringLiteral("pw.rtf"))));

        // An output folder that does not exist gives SaveFailed, not Refused.
        const OfficeStatus noFolder = m_engine->convert(input, OfficeLoadOptions{}, path(QStringLiteral("missing/out.pdf")),
                                                        OfficeSaveOptions{});
        QCOMPARE(noFolder.failure, OfficeFailure::SaveFailed);
        QVERIFY2(noFolder.message.contains(QLatin1String("does not exist")), qPrintable(noFolder.message));
    }

    void corpusDocxToPdf_data()
    {
        QTest::addColumn<QString>("input");
        const QDir corpus(QStringLiteral(TESSAVIEW_CORPUS "/docx"));
        // Sorted by name so the rows come in a stable order. The QVERIFY fails the data function
        // if the corpus has no DOCX.
        const QStringList files = corpus.entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
        QVERIFY(!files.isEmpty());
        // Each row is tagged with its file name.
        for (const QString& f : files)
            QTest::newRow(qPrintable(f)) << corpus.filePath(f);
    }

    void corpusDocxToPdf()
    {
        QFETCH(QString, input);
        // The ".corpus.pdf" ending keeps these outputs apart from other tests' PDFs in the shared
        // folder.
        const QString pdf = path(QFileInfo(input).completeBaseName() + QStringLiteral(".corpus.pdf"));
        const OfficeStatus status = m_engine->convert(input, OfficeLoadOptions{}, pdf, OfficeSaveOptions{});
        QVERIFY2(status.ok(), qPrintable(status.message));
        const ToolResult info = pdfInfo(pdf);
        QVERIFY2(info.exitCode == 0, info.err.constData());
        // At least one page, as pdfinfo counts them.
        QVERIFY(pdfInfoField(info.out, QStringLiteral("Pages")).toInt() >= 1);
    }
};

// A QCoreApplication without GUI; its applicationPid is part of the pipe socket names checked in
// cleanupTestCase.
QTEST_GUILESS_MAIN(TestOfficeEngine)
#include "test_office_engine.moc"
