// The Word-conversion control through its library (libquaystone.so, loaded
// as the program loads it and called by dispatch id) against the installed
// LibreOffice: every input type to PDF and to the document formats, files
// named as documents that are none refused and documents under other names
// converted, passwords on the way in and out, conversions onto the source and over an
// old output, one office kept while OptimizeForSpeed asks for it, a killed
// office replaced, and none left when the control goes.
#include "ControlTestSupport.h"

#include "control/QuaystoneIds.h"
#include "dispatch/Dispatch.h"

#include <QTest>

#include <csignal>
#include <thread>
#include <unistd.h>

using namespace officetest;
using namespace controltest;
namespace id = quaystone::dispid;

namespace {

// Folder of sample inputs, fixed at build time; every sample is reached as kDemo plus "/" plus its
// file name.
const QString kDemo = QStringLiteral(TESSAVIEW_DEMO_DATA);

} // namespace

// One control is made in initTestCase and shared by every slot, so the slots run in order against
// one office. A slot that changes a property such as OptimizeForSpeed or a password puts it back,
// or later slots and cleanupTestCase would see the change.
class TestQuaystoneOffice : public QObject
{
    Q_OBJECT

private:
    // Kept apart from the control so that CanUnloadNow can still be asked after the control has
    // been reset in cleanupTestCase.
    std::shared_ptr<DispatchLibrary> m_library;
    // A unique_ptr, so cleanupTestCase can end the control at a chosen moment with reset() and
    // then check that no office process is left.
    std::unique_ptr<DispatchClient> m_control;
    // Also set as TMPDIR in initTestCase, so temporary files made under TMPDIR land in this
    // folder, where leftovers() and the "Del*.DOC" check can see them.
    ScratchFolder m_dir;
    // Each OnError event as "code:text", filled by the Advise callback and cleared by init() and
    // by convert().
    QStringList m_events;

    QString path(const QString& name) const { return m_dir.path(name); }

    // Clears the events first, so a check that follows sees only the events of this one
    // conversion. The arguments go in the order source, target, type. In these tests 0 means
    // success and -10 means any failure.
    int convert(const QString& source, const QString& target, int type)
    {
        m_events.clear();
        return m_control->Call(id::OpenWordSaveAs, {source, target, type}).toInt();
    }

    // The text of the last error, which the tests compare with the text carried by the OnError
    // event.
    QString errorString() { return m_control->Get(id::ErrorString).toString(); }

    // Lists the files at the top of the scratch folder, hidden ones included so that dot-prefixed
    // temporaries are counted, and drops the expected names. Subfolders such as nodoc are not
    // searched.
    QStringList leftovers(const QStringList& expected) const
    {
        QStringList files = QDir(m_dir.folder()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& e : expected)
            files.removeAll(e);
        return files;
    }

private slots:
    void initTestCase()
    {
        OFFICE_TEST_REQUIRE_OFFICE();
        QVERIFY(m_dir.isValid());
        // Set before the library is opened, so everything the control does later already sees the
        // scratch folder as its temporary folder.
        qputenv("TMPDIR", m_dir.folder().toUtf8());
        QString error;
        m_library = DispatchLibrary::Open(QStringLiteral(QUAYSTONE_LIBRARY_PATH), error);
        // Open returns null on failure and fills error, which is shown as the reason.
        QVERIFY2(m_library, qPrintable(error));
        m_control = m_library->CreateObject(QStringLiteral(QUAYSTONE_PROGID));
        // Gives the control its starting properties the way a hosting program loads them, before
        // any property is read or put.
        m_control->Load({{"msStateFile", "/usr/QSTX.INI"}, {"bUseStateFile", true}});
        // Only OnError is recorded, formatted as "code:text", so a check can compare it with
        // "-10:" plus errorString().
        m_control->Advise([this](int dispid, const QVariantList& args) {
            if (dispid == id::OnError)
                m_events << QStringLiteral("%1:%2").arg(args.value(0).toInt()).arg(args.value(1).toString());
        });
        // While an object from the library is alive, it must refuse to unload; cleanupTestCase
        // checks the opposite after the reset.
        QVERIFY(!m_library->CanUnloadNow());

        // One office for the whole executable.
        m_control->Put(id::OptimizeForSpeed, true);
        // Read back, to prove that the put took effect before any slot counts office processes.
        QVERIFY(m_control->Get(id::OptimizeForSpeed).toBool());
    }

    void cleanupTestCase()
    {
        // If initTestCase stopped before the control existed, for example because the library did
        // not open, there is nothing to end.
        if (!m_control)
            return;
        // The control's own end quits its office, with OptimizeForSpeed
        // still on.
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("last.pdf"), 17), 0);
        // With OptimizeForSpeed on, one conversion leaves exactly one office running, so the empty
        // list after the reset shows that ending the control quits that office.
        QCOMPARE(officeProcesses().size(), 1);
        m_control.reset();
        QCOMPARE(officeProcesses(), QList<qint64>());
        QVERIFY(m_library->CanUnloadNow());
    }

    // Also runs before each data row, so events left by an earlier row never leak into the next
    // one.
    void init() { m_events.clear(); }

    void versionAndBuild()
    {
        QVERIFY(m_control->Call(id::WordIsInstalled).toBool());
        QCOMPARE(m_control->Get(id::WordVersion).toDouble(), 16.0);
        // The build is the last number of LibreOffice's own version.
        const ToolResult version = runTool(QStringLiteral(TESSAVIEW_LO_PROGRAM_DIR "/soffice.bin"), {"--version"});
        const QRegularExpression number(QStringLiteral("LibreOffice [0-9.]*\\.([0-9]+) "));
        const auto match = number.match(QString::fromUtf8(version.out));
        QVERIFY2(match.hasMatch(), version.out.constData());
        QCOMPARE(m_control->Get(id::WordBuild).toInt(), match.captured(1).toInt());
    }

    void inputsAndOutputs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        const QList<QPair<QString, QString>> inputs = {
            {"Sample Word Document.docx", "An old clock ticks in the empty hallway."},
            {"Sample Word 97 Document.doc", "Seven swans glide across the mill pond."},
            {"Sample Rich Text.rtf", "A copper kettle sings on the stove."},
            {"Sample Web Page.html", "The first list item mentions a lighthouse."},
            {"Sample Text.txt", "The blue heron waits by the harbour wall."},
            {"Sample Unicode Text.txt", "UTF-16 little-endian with a byte-order mark."},
        };
        // Pairs of save type and file extension; together with the six inputs they make 30 rows,
        // named like "Sample Text.txt to rtf".
        const QList<QPair<int, QString>> outputs = {{17, "pdf"}, {12, "docx"}, {0, "doc"}, {6, "rtf"}, {23, "odt"}};
        for (const auto& [input, phrase] : inputs)
            for (const auto& [type, extension] : outputs)
                QTest::addRow("%s to %s", qPrintable(input), qPrintable(extension)) << input << phrase << type << extension;
    }

    void inputsAndOutputs()
    {
        QFETCH(QString, input);
        QFETCH(QString, phrase);
        QFETCH(int, type);
        QFETCH(QString, extension);
        // The type number goes into the name, so no two rows share an output: "Sample Word
        // Document.docx" with type 12 becomes "Sample Word Document-12.docx". completeBaseName
        // drops only the last suffix.
        const QString out = path(QFileInfo(input).completeBaseName() + QStringLiteral("-%1.").arg(type) + extension);
        QCOMPARE(convert(kDemo + u'/' + input, out, type), 0);
        // A conversion that succeeds must raise no OnError event.
        QVERIFY(m_events.isEmpty());
        const QString text = outputText(out);
        // On failure, only the first 400 characters of the text are shown.
        QVERIFY2(text.contains(phrase), qPrintable(text.left(400)));
    }

    void charactersOfTextInputs_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("phrase");
        // Characters outside ASCII must survive each way of reading text: Windows-1252 for the
        // euro sign and accents, UTF-16 with a byte-order mark for the Greek text, and an XML
        // file.
        QTest::newRow("Windows-1252") << "Sample Text.txt" << QStringLiteral("Café au lait costs 2,50 €");
        QTest::newRow("UTF-16 with its mark") << "Sample Unicode Text.txt" << QStringLiteral("Καλημέρα κόσμε");
        QTest::newRow("XML") << "Sample Data.xml" << QStringLiteral("The Orchard Keeper's Almanac");
    }

    void charactersOfTextInputs()
    {
        QFETCH(QString, input);
        QFETCH(QString, phrase);
        // The data tag in the name keeps the PDFs of the rows apart.
        const QString pdf = path(QStringLiteral("chars-") + QTest::currentDataTag() + QStringLiteral(".pdf"));
        QCOMPARE(convert(kDemo + u'/' + input, pdf, 17), 0);
        QVERIFY2(pdfText(pdf).contains(phrase), qPrintable(pdfText(pdf)));
    }

    void moreDocumentFormats_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("entry");     // zip entry to look into, or ""
        QTest::addColumn<QByteArray>("marker"); // what that entry or the bytes hold
        QTest::newRow("13 DOCM") << 13 << "out.docm" << "[Content_Types].xml" << QByteArray("macroEnabled");
        QTest::newRow("23 ODT") << 23 << "out.odt" << "mimetype" << QByteArray("application/vnd.oasis.opendocument.text");
        QTest::newRow("2 text") << 2 << "out.txt" << "" << QByteArray("An old clock ticks");
        // The size is given, so both bytes of the UTF-16 little-endian byte-order mark are kept as
        // the marker.
        QTest::newRow("7 Unicode text") << 7 << "out16.txt" << "" << QByteArray("\xFF\xFE", 2);
        QTest::newRow("8 HTML") << 8 << "out.html" << "" << QByteArray("<html");
        QTest::newRow("16 DOCX") << 16 << "out16.docx" << "[Content_Types].xml" << QByteArray("wordprocessingml.document.main");
    }

    void moreDocumentFormats()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(QString, entry);
        QFETCH(QByteArray, marker);
        QCOMPARE(convert(kDemo + "/Sample Word Document.docx", path(file), type), 0);
        // For zip formats the marker is looked for in one named entry, and for the others in the
        // raw bytes; after that, the text must also read back from the output.
        const QByteArray bytes = entry.isEmpty() ? testutil::readFile(path(file)) : zipEntry(path(file), entry);
        QVERIFY2(bytes.contains(marker), bytes.left(200).constData());
        QVERIFY(outputText(path(file)).contains(QLatin1String("An old clock ticks")));
    }

    void anUnsupportedFormatIsRefused()
    {
        // An output with known bytes already stands at the target, to show that a refused format
        // leaves it as it was.
        const QString out = m_dir.write(QStringLiteral("kept.xps"), "previous output");
        QCOMPARE(convert(kDemo + "/Sample Word Document.docx", out, 18), -10);
        QVERIFY2(errorString().contains(QLatin1String("save format 18 is not offered")), qPrintable(errorString()));
        // Exactly one event is raised, and it carries the same code and text as ErrorString.
        QCOMPARE(m_events, QStringList{"-10:" + errorString()});
        QCOMPARE(testutil::readFile(out), QByteArray("previous output"));
    }

    void filesThatAreNoDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Each row gives a name that claims a document type together with bytes that are not such
        // a document: a PDF, a plain line, nothing at all, or half a real DOCX.
        const QByteArray pdf = textOnlyPdf("Hello from a PDF");
        const QByteArray line("A plain text line\n");
        const QByteArray docx = testutil::readFile(QStringLiteral(TESSAVIEW_CORPUS "/docx/tables.docx"));
        QTest::newRow("PDF as DOCX") << "report.docx" << pdf;
        QTest::newRow("compressed PDF as DOCX")
            << "real.docx" << testutil::readFile(QStringLiteral(TESSAVIEW_CORPUS "/pdf/minimal-document.pdf"));
        QTest::newRow("PDF as DOC") << "report.doc" << pdf;
        QTest::newRow("PDF as RTF") << "report.rtf" << pdf;
        QTest::newRow("PDF as HTML") << "report.html" << pdf;
        QTest::newRow("PDF as text") << "report.txt" << pdf;
        QTest::newRow("PDF as XML") << "report.xml" << pdf;
        QTest::newRow("text line as DOCX") << "line.docx" << line;
        QTest::newRow("text line as DOC") << "line.doc" << line;
        QTest::newRow("text line as RTF") << "line.rtf" << line;
        QTest::newRow("text line as DOCM") << "line.docm" << line;
        // A name with no extension, which is refused like the named types.
        QTest::newRow("text under a name of no text type") << "notes" << line;
        QTest::newRow("empty DOCX") << "empty.docx" << QByteArray();
        // The first half of a real DOCX: a zip that stops in the middle.
        QTest::newRow("truncated DOCX") << "cut.docx" << docx.left(docx.size() / 2);
    }

    // A file named as a document that is none is refused as one the word
    // processor cannot open, and nothing is written: only a text type is
    // read as plain text.
    void filesThatAreNoDocument()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString in = m_dir.write(QStringLiteral("nodoc/") + name, bytes);
        // Each row gets its own output folder, so an empty listing proves that this row left
        // nothing, not even a hidden temporary file.
        const QString outFolder = path(QStringLiteral("nodoc-out/") + QTest::currentDataTag());
        QDir().mkpath(outFolder);
        QCOMPARE(convert(in, outFolder + QStringLiteral("/out.pdf"), 17), -10);
        QCOMPARE(errorString(), QStringLiteral("Unable to open file. Could be a password or network access issue"));
        QCOMPARE(m_events, QStringList{"-10:" + errorString()});
        QCOMPARE(QDir(outFolder).entryList(QDir::Files | QDir::Hidden), QStringList());
        // The input is left byte for byte as it was.
        QCOMPARE(testutil::readFile(in), bytes);
    }

    void documentsUnderAnotherName_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("RTF as DOCX") << "Sample Rich Text.rtf" << "rich.docx" << "A copper kettle sings on the stove.";
        QTest::newRow("DOCX as DOC") << "Sample Word Document.docx" << "word.doc" << "An old clock ticks in the empty hallway.";
        QTest::newRow("DOC as DOCX") << "Sample Word 97 Document.doc" << "old.docx" << "Seven swans glide across the mill pond.";
        QTest::newRow("web page as DOC") << "Sample Web Page.html" << "page.doc" << "The first list item mentions a lighthouse.";
        QTest::newRow("DOCX under a name of no known type") << "Sample Word Document.docx" << "word.bak"
                                                            << "An old clock ticks in the empty hallway.";
        QTest::newRow("text as a log") << "Sample Text.txt" << "text.log" << "The blue heron waits by the harbour wall.";
    }

    // What a file holds decides: a document under another document's name,
    // or a text under another text type's name, converts as what it is.
    void documentsUnderAnotherName()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QString, phrase);
        const QString in = path(QStringLiteral("renamed-") + name);
        // QFile::copy does not overwrite an existing file, so an earlier file of this name is
        // removed first.
        QFile::remove(in);
        QVERIFY(QFile::copy(kDemo + u'/' + input, in));
        // The PDF is named after the renamed input, for example "renamed-rich.docx.pdf".
        const QString pdf = in + QStringLiteral(".pdf");
        QCOMPARE(convert(in, pdf, 17), 0);
        QVERIFY(m_events.isEmpty());
        QVERIFY2(pdfText(pdf).contains(phrase), qPrintable(pdfText(pdf)));
    }

    void passwords_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("DOCX") << 12 << "locked.docx";
        QTest::newRow("DOC") << 0 << "locked.doc";
    }

    void passwords()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        // Written with an open password...
        m_control->Put(id::OutputFile_PassWord, QStringLiteral("right-pw"));
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path(file), type), 0);
        m_control->Put(id::OutputFile_PassWord, QString());
        const QByteArray locked = testutil::readFile(path(file));
        // The DOCX row expects this signature too, so a protected DOCX is no zip.
        QVERIFY(locked.startsWith("\xD0\xCF\x11\xE0")); // encrypted: no zip, no plain text
        QVERIFY(!outputText(path(file)).contains(QLatin1String("A copper kettle")));
        // Whether a file is protected is judged from the file itself, with no password given.
        QVERIFY(m_control->Call(id::WordDocIsPasswordProtected, {path(file)}).toBool());

        // ...opened with it, and with nothing else.
        const QString pdf = path(file + QStringLiteral(".pdf"));
        // A wrong password and an empty one must fail in the same way, with one event and no PDF
        // written.
        for (const QString& wrong : {QStringLiteral("wrong-pw"), QString()}) {
            m_control->Put(id::InputFile_PassWord, wrong);
            QCOMPARE(convert(path(file), pdf, 17), -10);
            QCOMPARE(errorString(), QStringLiteral("Unable to open file. Could be a password or network access issue"));
            QCOMPARE(m_events, QStringList{"-10:" + errorString()});
            QVERIFY(!QFile::exists(pdf));
        }
        m_control->Put(id::InputFile_PassWord, QStringLiteral("right-pw"));
        QCOMPARE(convert(path(file), pdf, 17), 0);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("A copper kettle sings on the stove.")));
        // Cleared, so that later conversions of unprotected files are not given this password.
        m_control->Put(id::InputFile_PassWord, QString());
        // An unprotected file answers false.
        QVERIFY(!m_control->Call(id::WordDocIsPasswordProtected, {QString(kDemo + "/Sample Rich Text.rtf")}).toBool());
    }

    void conversionOntoTheSource()
    {
        const QString docx = path(QStringLiteral("inplace.docx"));
        QVERIFY(QFile::copy(kDemo + "/Sample Word Document.docx", docx));
        const QByteArray original = testutil::readFile(docx);

        // A failed store (no password fits RTF) leaves the source as it was
        // and nothing beside it.
        const QString rtf = path(QStringLiteral("inplace.rtf"));
        QVERIFY(QFile::copy(kDemo + "/Sample Rich Text.rtf", rtf));
        m_control->Put(id::OutputFile_PassWord, QStringLiteral("pw"));
        // The source is also the target; because RTF cannot hold a password, storing fails and the
        // source must be kept.
        QCOMPARE(convert(rtf, rtf, 6), -10);
        m_control->Put(id::OutputFile_PassWord, QString());
        QVERIFY2(errorString().contains(QLatin1String("cannot be protected")), qPrintable(errorString()));
        QCOMPARE(testutil::readFile(rtf), testutil::readFile(kDemo + "/Sample Rich Text.rtf"));
        // Type 99 is no known format, so the conversion fails with -10 and the DOCX is kept
        // unchanged.
        QCOMPARE(convert(docx, docx, 99), -10);
        QCOMPARE(testutil::readFile(docx), original);
        // Only the two sources remain under "inplace" names, so neither failure left a partial
        // output or a copy beside them.
        QCOMPARE(leftovers({}).filter(QStringLiteral("inplace")), (QStringList{"inplace.docx", "inplace.rtf"}));
        QCOMPARE(leftovers({}).filter(QStringLiteral(".tessaview-")), QStringList());

        // A conversion that works replaces it: the DOCX becomes a PDF.
        QCOMPARE(convert(docx, docx, 17), 0);
        QVERIFY(testutil::readFile(docx).startsWith("%PDF"));
        QVERIFY(pdfText(docx).contains(QStringLiteral("An old clock ticks")));
        QCOMPARE(leftovers({}).filter(QStringLiteral(".tessaview-")), QStringList());
    }

    void anOldOutputSurvivesAFailedConversion()
    {
        const QString out = m_dir.write(QStringLiteral("old.pdf"), "previous output");
        // The file begins with the zip signature but is no zip, so it fails only once it is
        // opened.
        const QString damaged = m_dir.write(QStringLiteral("damaged.docx"), "PK\x03\x04 no zip at all");
        QCOMPARE(convert(damaged, out, 17), -10);
        QCOMPARE(testutil::readFile(out), QByteArray("previous output"));
        QCOMPARE(leftovers({}).filter(QStringLiteral(".tessaview-")), QStringList());
    }

    void testSaveAsPdf()
    {
        QCOMPARE(m_control->Call(id::TestSaveAsPDF).toInt(), 0);
        QVERIFY(m_events.isEmpty());
        // The self-test must leave no "Del*.DOC" file in the scratch folder, which is the
        // temporary folder here.
        QCOMPARE(QDir(m_dir.folder()).entryList({QStringLiteral("Del*.DOC")}, QDir::Files), QStringList());
    }

    void oneOfficeWhileOptimizeForSpeed()
    {
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("speed1.pdf"), 17), 0);
        const QList<qint64> first = officeProcesses();
        QCOMPARE(first.size(), 1);
        QCOMPARE(convert(kDemo + "/Sample Word Document.docx", path("speed2.pdf"), 17), 0);
        // The same process ids after a second conversion show that the office was reused, not
        // started again.
        QCOMPARE(officeProcesses(), first);

        // Off: the office goes now, and each conversion has one of its own.
        m_control->Put(id::OptimizeForSpeed, false);
        // Turning the setting off quits the shared office at once, and a conversion made
        // afterwards leaves none running.
        QCOMPARE(officeProcesses(), QList<qint64>());
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("speed3.pdf"), 17), 0);
        QCOMPARE(officeProcesses(), QList<qint64>());
        QVERIFY(pdfText(path("speed3.pdf")).contains(QStringLiteral("A copper kettle")));
        // Turned back on, because later slots and cleanupTestCase expect one shared office.
        m_control->Put(id::OptimizeForSpeed, true);
    }

    void aKilledOfficeIsReplaced()
    {
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("before-kill.pdf"), 17), 0);
        const QList<qint64> before = officeProcesses();
        QCOMPARE(before.size(), 1);
        // SIGKILL gives the office no chance to end itself cleanly, so the next conversion must
        // notice that it has died and start another.
        QCOMPARE(::kill(pid_t(before.first()), SIGKILL), 0);

        QCOMPARE(convert(kDemo + "/Sample Word Document.docx", path("after-kill.pdf"), 17), 0);
        QVERIFY(pdfText(path("after-kill.pdf")).contains(QStringLiteral("An old clock ticks")));
        const QList<qint64> after = officeProcesses();
        QCOMPARE(after.size(), 1);
        // A different process id proves that a new office was started, not that the old one
        // survived.
        QVERIFY(after.first() != before.first());
    }

    void anOfficeKilledDuringAConversionIsAFailure()
    {
        // A large HTML input, meant to keep the conversion running past the killer's 700 ms delay.
        const QString big = m_dir.write(QStringLiteral("big.html"), bigHtml(20000));
        // A first conversion starts the office, so that there is a process id to kill.
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("warm.pdf"), 17), 0);
        const QList<qint64> office = officeProcesses();
        QCOMPARE(office.size(), 1);
        std::thread killer([pid = pid_t(office.first())] {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            ::kill(pid, SIGKILL);
        });
        const int result = convert(big, path("big.pdf"), 17);
        // The thread is joined before any check, because a failing QCOMPARE returns from the slot,
        // and destroying a thread that can still be joined calls std::terminate.
        killer.join();
        QCOMPARE(result, -10);
        // The office that died mid-conversion shows up as exactly one error event and no output
        // file.
        QCOMPARE(m_events.size(), 1);
        QVERIFY(!QFile::exists(path("big.pdf")));

        // The next conversion must work again with a new office.
        QCOMPARE(convert(kDemo + "/Sample Rich Text.rtf", path("after.pdf"), 17), 0);
        QVERIFY(pdfText(path("after.pdf")).contains(QStringLiteral("A copper kettle")));
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestQuaystoneOffice)
#include "test_quaystone_office.moc"
