// The conversion item: which route runs with what, the temporary PDF, and
// the post-steps (time stamps, move, delete) after a success.
#include "EngineHarness.h"
#include "TestUtil.h"

#include "core/FileTimes.h"
#include "core/TemporaryFile.h"
#include "engine/ConversionItem.h"
#include "core/FileTypes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <unistd.h>

namespace {

// Routes that record each call and write what the test asks for.
class FakeRoutes : public ConversionRoutes
{
public:
    // The Word and text routes differ only in the label that render records, so a test's expected
    // call list shows which route the item chose.
    int ConvertViaWordControl(JobEngine&, clsConversionOptions& item) override
    {
        return render(QStringLiteral("word"), item);
    }
    int ConvertViaTextControl(JobEngine&, clsConversionOptions& item) override
    {
        return render(QStringLiteral("text"), item);
    }
    // Stands in for the rasteriser. It records the call, then either raises, or sets the engine's
    // interrupted flag and writes each requested file, adding every path it wrote to written.
    int PerformConversionItemPDFtoImageDLL(JobEngine& engine, clsConversionOptions& item,
                                           QStringList& written) override
    {
        calls << describe(QStringLiteral("raster"), item);
        if (rasterThrows)
            throw std::runtime_error("raster broke");
        // Set before the route returns, so the post-steps see an item cut short by Pause;
        // postSteps relies on this to keep the input and skip the time stamps.
        engine.bItemInterrupted = rasterInterrupted;
        // Files are written in the QMap's key order, not the order the test listed them, and each
        // one lands in written, even one aimed at the input.
        for (auto it = rasterWrites.cbegin(); it != rasterWrites.cend(); ++it) {
            testutil::writeFile(it.key(), it.value());
            written << it.key();
        }
        // Stored in lErr and also returned, so a caller reading either one sees the same code.
        item.lErr = rasterResult;
        return item.lErr;
    }

    // Each entry has the form route:input->target@type, built by describe; the tests compare the
    // whole list.
    QStringList calls;
    QStringList temporaries; // the temporary PDFs the routes were given, as they were then
    // The value that the Word and text routes put in lErr and return.
    int renderResult = 0;
    // When set, render still writes its target before raising, so there is a temporary PDF for the
    // engine to clean up.
    bool renderThrows = false;
    int rasterResult = 0;
    bool rasterThrows = false;
    bool rasterInterrupted = false;
    // Path to bytes for the rasteriser to write; an empty value still creates the file, as an
    // empty page.
    QMap<QString, QByteArray> rasterWrites;

private:
    // A temporary PDF shows as "temp(<output name>)".
    static QString name(const QString& path)
    {
        // Inputs and outputs show as bare file names, so expected calls need no folder.
        if (!bIsTemporaryPdf(path))
            return QFileInfo(path).fileName();
        const QString file = QFileInfo(path).fileName();
        // Drops the temporary suffix and the nine characters before it, leaving the output's file
        // name; the temporary for out.jpg shows as temp(out.jpg).
        return QStringLiteral("temp(%1)").arg(file.left(file.size() - kTemporaryPdfSuffix.size() - 9));
    }
    QString describe(const QString& route, const clsConversionOptions& item)
    {
        // Both ends are checked because the temporary PDF is the office route's target and the
        // rasteriser's source; whether it exists at that moment is recorded with it.
        for (const QString& path : {item.sOriginalFile, item.sTargetFile})
            if (bIsTemporaryPdf(path))
                temporaries << QStringLiteral("%1 %2").arg(path, QFileInfo(path).isFile() ? "exists" : "missing");
        // The number after @ is lTargetFileType as the route received it, which can differ from
        // the output type the item asked for.
        return QStringLiteral("%1:%2->%3@%4")
            .arg(route, name(item.sOriginalFile), name(item.sTargetFile))
            .arg(item.lTargetFileType);
    }
    int render(const QString& route, clsConversionOptions& item)
    {
        // Recorded before anything can raise, so a raising route still shows in calls.
        calls << describe(route, item);
        // Written before the throw check, so even a raising render leaves a file at its target.
        testutil::writeFile(item.sTargetFile, "%PDF-1.4 rendered");
        if (renderThrows)
            throw std::runtime_error("office broke");
        item.lErr = renderResult;
        return item.lErr;
    }
};

// Builds an item whose conversion method defaults to 2, the method the text-engine rows use.
clsConversionOptions makeItem(const QString& input, int inputType, const QString& output, int outputType,
                              int method = 2)
{
    clsConversionOptions item;
    item.sOriginalFile = input;
    item.lOriginalFileType = inputType;
    item.lConversionMethod = method;
    item.sTargetFile = output;
    item.lTargetFileType = outputType;
    return item;
}

QDateTime oldTime()
{
    // A fixed UTC time far from now, so an output whose modified time equals it can only have been
    // stamped from the input.
    return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
}

} // namespace

class TestConversionItem : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the input type, method, output type and the exact calls expected. The input
    // is always named in.pdf whatever its type, since the fakes never open it.
    void routes_data()
    {
        QTest::addColumn<int>("inputType");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("calls");
        // A PDF input goes to the rasteriser alone, with no render step.
        QTest::newRow("PDF input: rasteriser only")
            << filetype::Pdf << 1 << filetype::Png << "out.png" << QStringList{"raster:in.pdf->out.png@8"};
        // An image from an office input takes two steps. The Word route renders into a temporary
        // PDF, then the rasteriser turns that into the real output; the render step gets a
        // different type number from the final one.
        QTest::newRow("office to image")
            << filetype::Docx << 1 << filetype::Jpeg << "out.jpg"
            << QStringList{"word:in.pdf->temp(out.jpg)@17", "raster:temp(out.jpg)->out.jpg@1"};
        // PDF/A output takes a single Word call straight to the output path, with a type number
        // different from the PdfA one requested.
        QTest::newRow("office to PDF/A writes a plain PDF at the output")
            << filetype::Docx << 1 << filetype::PdfA << "out.pdf" << QStringList{"word:in.pdf->out.pdf@17"};
        // The text engine is handed one type number for PDF and another for PDF/A, while the Word
        // route above got the same number for PDF/A as for its image step; an image through the
        // text engine uses the PDF number.
        QTest::newRow("text engine to PDF") << filetype::Rtf << 2 << filetype::Pdf << "out.pdf"
                                            << QStringList{"text:in.pdf->out.pdf@12"};
        QTest::newRow("text engine to PDF/A") << filetype::Rtf << 2 << filetype::PdfA << "out.pdf"
                                              << QStringList{"text:in.pdf->out.pdf@14"};
        QTest::newRow("text engine to image")
            << filetype::Rtf << 2 << filetype::Tiff << "out.tif"
            << QStringList{"text:in.pdf->temp(out.tif)@12", "raster:temp(out.tif)->out.tif@3"};
    }

    void routes()
    {
        QFETCH(int, inputType);
        QFETCH(int, method);
        QFETCH(int, outputType);
        QFETCH(QString, output);
        QFETCH(QStringList, calls);
        QTemporaryDir dir;
        EngineHarness h;
        FakeRoutes routes;
        h.engine.routes = &routes;
        // The method comes from the row rather than makeItem's default.
        clsConversionOptions item = makeItem(dir.filePath("in.pdf"), inputType, dir.filePath(output), outputType, method);

        // Every row expects success, since the fake routes return zero unless told otherwise.
        QCOMPARE(PerformConversionItem(h.engine, item), 0);

        // The item must come back with its own paths and type, even though the routes were handed
        // the temporary PDF and other type numbers.
        QCOMPARE(routes.calls, calls);
        QCOMPARE(item.sOriginalFile, dir.filePath("in.pdf"));
        QCOMPARE(item.sTargetFile, dir.filePath(output));
        QCOMPARE(item.lTargetFileType, outputType);
        // The temporary PDF is one file of the program's own, there while
        // the routes run, gone afterwards; nothing is left beside the output.
        routes.temporaries.removeDuplicates();
        // Two calls mean a temporary PDF was used. After duplicates are removed a single entry
        // remains, so both routes saw the same path and both found it existing.
        if (calls.size() == 2) {
            QCOMPARE(routes.temporaries.size(), 1);
            const QString temporary = routes.temporaries[0].section(u' ', 0, 0);
            QCOMPARE(routes.temporaries[0].section(u' ', 1), QStringLiteral("exists"));
            // The temporary lives in the program's temp folder, not beside the output.
            QCOMPARE(QFileInfo(temporary).path(), ProgramTempFolder());
            QVERIFY(!QFileInfo::exists(temporary));
        }
        // No file named after the output with the temporary suffix added may be left either.
        QVERIFY(!QFileInfo::exists(dir.filePath(output) + kTemporaryPdfSuffix));
        // Hidden files are listed too, so a leftover dot-file also fails. in.pdf was never
        // created, so only the output should remain.
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(output);
        QCOMPARE(left, QStringList{});
    }

    // No route is asked to read or write a type it has no number for: the
    // item fails with the file and the types expected, never the number.
    void typesNoRouteTakesAreRefused_data()
    {
        QTest::addColumn<int>("inputType");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<QString>("message");   // empty: the routes run
        const QString input = QStringLiteral("Invalid Input File type specified. %1: the file's type is not one the "
                                             "task's input type covers. Expected one of the input file types: TXT, "
                                             "HTM, RTF, DOC, XML, CSS, DOCX, PDF");
        // kUnsetNumber and a number past the table fail the same way under the text engine.
        QTest::newRow("unknown input, text engine") << kUnsetNumber << 2 << filetype::Pdf << input;
        QTest::newRow("input number out of the table") << 77 << 2 << filetype::Png << input;
        // PdfA given as the input type is refused like an unknown type.
        QTest::newRow("PDF/A is no input") << filetype::PdfA << 2 << filetype::Png << input;
        // With method 1 an unknown input is not refused; the row expects the routes to run.
        QTest::newRow("unknown input, Word route opens it") << kUnsetNumber << 1 << filetype::Pdf << QString();
        // An unset output type has its own message, with no file path in it.
        QTest::newRow("unknown output") << filetype::Rtf << 2 << kUnsetNumber
                                        << QStringLiteral("Invalid Output File type specified");
        QTest::newRow("known types") << filetype::Docx << 2 << filetype::Tiff << QString();
    }

    void typesNoRouteTakesAreRefused()
    {
        QFETCH(int, inputType);
        QFETCH(int, method);
        QFETCH(int, outputType);
        QFETCH(QString, message);
        QTemporaryDir dir;
        EngineHarness h;
        FakeRoutes routes;
        h.engine.routes = &routes;
        // The input does not exist and ends in .odt; only the type numbers decide whether it is
        // refused.
        clsConversionOptions item = makeItem(dir.filePath("in.odt"), inputType, dir.filePath("out.x"), outputType, method);

        const int result = PerformConversionItem(h.engine, item);
        if (message.isEmpty()) {
            QCOMPARE(result, 0);
            QVERIFY(!routes.calls.isEmpty());
            return;
        }
        // A refused item returns kUnconvertibleType and never reaches a route, and its message
        // names the input through %1.
        QCOMPARE(result, kUnconvertibleType);
        QVERIFY(routes.calls.isEmpty());
        QCOMPARE(item.sErr, message.arg(dir.filePath("in.odt")));
    }

    // An output name near the length limit still gets a temporary PDF.
    void longOutputNameToImage()
    {
        QTemporaryDir dir;
        EngineHarness h;
        FakeRoutes routes;
        h.engine.routes = &routes;
        // 120 copies of U+00E9 take two UTF-8 bytes each, 240 bytes, and .png makes the name 244
        // bytes.
        const QString output = dir.filePath(QString(120, QChar(0xE9)) + QStringLiteral(".png")); // 244 bytes
        clsConversionOptions item = makeItem(dir.filePath("in.docx"), filetype::Docx, output, filetype::Png);
        QCOMPARE(PerformConversionItem(h.engine, item), 0);
        QCOMPARE(routes.calls.size(), 2);
        // Duplicates are not removed here, so the two entries are one per route: the Word route's
        // target and the rasteriser's source were both a temporary PDF.
        QCOMPARE(routes.temporaries.size(), 2);
    }

    void temporaryPdfIsRemovedOnEveryPath_data()
    {
        QTest::addColumn<int>("renderResult");
        QTest::addColumn<bool>("renderThrows");
        QTest::addColumn<int>("rasterResult");
        QTest::addColumn<bool>("rasterThrows");
        QTest::addColumn<int>("expected");
        // Failure codes pass through unchanged. In the raising rows, expected is never compared,
        // because the exception skips the QCOMPARE.
        QTest::newRow("render fails") << -3 << false << 0 << false << -3;
        QTest::newRow("rasteriser fails") << 0 << false << -13 << false << -13;
        QTest::newRow("render raises") << 0 << true << 0 << false << 0;
        QTest::newRow("rasteriser raises") << 0 << false << 0 << true << 0;
    }

    void temporaryPdfIsRemovedOnEveryPath()
    {
        QFETCH(int, renderResult);
        QFETCH(bool, renderThrows);
        QFETCH(int, rasterResult);
        QFETCH(bool, rasterThrows);
        QFETCH(int, expected);
        QTemporaryDir dir;
        EngineHarness h;
        FakeRoutes routes;
        routes.renderResult = renderResult;
        routes.renderThrows = renderThrows;
        routes.rasterResult = rasterResult;
        routes.rasterThrows = rasterThrows;
        h.engine.routes = &routes;
        clsConversionOptions item =
            makeItem(dir.filePath("in.docx"), filetype::Docx, dir.filePath("out.png"), filetype::Png, 1);

        bool raised = false;
        // The QCOMPARE sits inside try, so a raising route lands in catch and the cleanup checks
        // below still run.
        try {
            QCOMPARE(PerformConversionItem(h.engine, item), expected);
        } catch (const std::runtime_error&) {
            raised = true;
        }
        // Exactly the rows that ask a fake to raise must raise; a failure code alone must not.
        QCOMPARE(raised, renderThrows || rasterThrows);
        // Guards the loop below, which would pass without checking anything on an empty list.
        QVERIFY(!routes.temporaries.isEmpty());
        // Each recorded temporary, whatever state it was seen in, must be gone on every path, the
        // raising ones included.
        for (const QString& temporary : std::as_const(routes.temporaries))
            QVERIFY2(!QFileInfo::exists(temporary.section(u' ', 0, 0)), qPrintable(temporary));
        // The item's paths and type are restored even when a route raised.
        QCOMPARE(item.sTargetFile, dir.filePath("out.png"));
        QCOMPARE(item.sOriginalFile, dir.filePath("in.docx"));
        QCOMPARE(item.lTargetFileType, int(filetype::Png));
    }

    // Every spelling of the input as the output is the input; each route
    // is refused before it runs, but the office's own conversion in place.
    void outputThatIsTheInputIsRefused_data()
    {
        QTest::addColumn<int>("inputType");
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("outputType");
        QTest::addColumn<QString>("output"); // below the folder; "link" and "hard" are links to in.dat
        QTest::addColumn<bool>("refused");
        // Each route is paired with every spelling below, 24 rows in all. Only the Word route to
        // PDF, which converts in place, may go ahead.
        const struct {
            const char* name;
            int inputType;
            int method;
            int outputType;
            bool refused;
        } routes[] = {
            {"PDF to image", filetype::Pdf, 2, filetype::Png, true},
            {"text engine to PDF", filetype::Docx, 2, filetype::Pdf, true},
            {"text engine to PDF/A", filetype::Docx, 2, filetype::PdfA, true},
            {"text engine to image", filetype::Docx, 2, filetype::Tiff, true},
            {"office to image", filetype::Docx, 1, filetype::Jpeg, true},
            {"office to PDF, in place", filetype::Docx, 1, filetype::Pdf, false},
        };
        // Four ways to name in.dat: the path itself, a path through sub/.. with a doubled slash, a
        // symbolic link and a hard link, both links made in the test body.
        const char* spellings[][2] = {{"same path", "in.dat"},
                                      {"another spelling", "./sub/..//in.dat"},
                                      {"symbolic link", "link"},
                                      {"hard link", "hard"}};
        for (const auto& r : routes)
            for (const auto& spelling : spellings)
                QTest::addRow("%s, %s", r.name, spelling[0])
                    << r.inputType << r.method << r.outputType << QString::fromLatin1(spelling[1]) << r.refused;
    }

    void outputThatIsTheInputIsRefused()
    {
        QFETCH(int, inputType);
        QFETCH(int, method);
        QFETCH(int, outputType);
        QFETCH(QString, output);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString input = dir.filePath("in.dat");
        QVERIFY(testutil::writeFile(input, "the user's document"));
        // sub must exist for ./sub/..//in.dat to resolve to the input.
        QVERIFY(QDir().mkpath(dir.filePath("sub")));
        QVERIFY(QFile::link(input, dir.filePath("link")));
        // A hard link needs the POSIX link call, which takes the paths in their encoded local
        // form.
        QVERIFY(::link(QFile::encodeName(input).constData(), QFile::encodeName(dir.filePath("hard")).constData()) == 0);
        EngineHarness h;
        FakeRoutes routes;
        h.engine.routes = &routes;
        // Deletion after processing is switched on, so an item wrongly accepted would remove the
        // document; the read at the end shows it survived.
        h.form.bDeleteOriginalFileAfterProcessing = true;
        // Joined by hand so that the spelling reaches the engine exactly as written.
        clsConversionOptions item = makeItem(input, inputType, dir.path() + u'/' + output, outputType, method);

        const int result = PerformConversionItem(h.engine, item);

        // The in-place Word conversion still makes its single route call.
        if (!refused) {
            QCOMPARE(result, 0);
            QCOMPARE(routes.calls.size(), 1);
            return;
        }
        // A refusal puts kConversionOntoInput in both the result and lErr, and calls no route.
        QCOMPARE(result, kConversionOntoInput);
        QCOMPARE(item.lErr, kConversionOntoInput);
        QCOMPARE(item.sErr, QStringLiteral("Input and Output File are the same. Cannot convert a file onto itself."));
        QCOMPARE(routes.calls, QStringList{});
        QCOMPARE(testutil::readFile(input), QByteArray("the user's document"));
    }

    void postSteps_data()
    {
        QTest::addColumn<bool>("retain");
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QStringList>("outputs");   // "name=bytes"; "@in" writes onto the input
        QTest::addColumn<int>("rasterResult");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<QString>("inputEnds");     // "kept", "moved" or "deleted"

        // Two pages of one byte each.
        const QStringList pages{"p-00001.png=x", "p-00002.png=y"};
        QTest::newRow("time stamps on every page") << true << false << false << pages << 0 << false << "kept";
        QTest::newRow("moved into the mirrored folder") << false << true << false << pages << 0 << false << "moved";
        QTest::newRow("deleted") << false << false << true << pages << 0 << false << "deleted";
        // One empty page is enough to keep the input, even with move and delete both on.
        QTest::newRow("an empty page keeps the input")
            << false << true << true << QStringList{"p-00001.png=x", "p-00002.png="} << 0 << false << "kept";
        QTest::newRow("nothing written keeps the input") << false << true << true << QStringList{} << 0 << false
                                                         << "kept";
        // The write goes through another spelling of the input path, so the output is the input
        // and the delete is skipped.
        QTest::newRow("output that is the input keeps it")
            << false << false << true << QStringList{"@in=new"} << 0 << false << "kept";
        // A failure code keeps the input and, with stamping on, leaves the pages unstamped.
        QTest::newRow("a failed item keeps the input") << true << true << true << pages << -13 << false << "kept";
        QTest::newRow("an item cut short by Pause keeps the input")
            << true << true << true << pages << 0 << true << "kept";
    }

    void postSteps()
    {
        QFETCH(bool, retain);
        QFETCH(bool, move);
        QFETCH(bool, remove);
        QFETCH(QStringList, outputs);
        QFETCH(int, rasterResult);
        QFETCH(bool, interrupted);
        QFETCH(QString, inputEnds);
        QTemporaryDir dir;
        const QString input = dir.filePath("in/sub/p.pdf");
        QDir().mkpath(dir.filePath("in/sub"));
        QDir().mkpath(dir.filePath("out"));
        QVERIFY(testutil::writeFile(input, "%PDF"));
        // Gives the input oldTime for all three times; the test requires a false result from
        // SetFileTimes before going on.
        QVERIFY(!SetFileTimes(input, oldTime(), oldTime(), oldTime(), true));

        EngineHarness h;
        FakeRoutes routes;
        routes.rasterResult = rasterResult;
        routes.rasterInterrupted = interrupted;
        QStringList written;
        for (const QString& spec : outputs) {
            const QString name = spec.section(u'=', 0, 0);
            // @in becomes in/sub/../sub/p.pdf, another spelling of the input. It is left out of
            // written, so the time check skips it.
            const QString path = name == "@in" ? dir.filePath("in/sub/../sub/p.pdf") : dir.filePath("out/" + name);
            routes.rasterWrites[path] = spec.section(u'=', 1).toLatin1();
            if (name != "@in")
                written << path;
        }
        h.engine.routes = &routes;
        h.form.bRetainInputFileTimeStamp = retain;
        h.form.bMoveOriginalFileAfterProcessing = move;
        // Given without a trailing slash; a successful move adds one to the form's value.
        h.form.sMoveFileToFolder = dir.filePath("done");
        h.form.bDeleteOriginalFileAfterProcessing = remove;
        clsConversionOptions item = makeItem(input, filetype::Pdf, dir.filePath("out/p.png"), filetype::Png);
        // The sub folder is mirrored under the move folder, which gives done/sub/p.pdf.
        item.sSubFolder = QStringLiteral("sub/");

        // The engine returns the rasteriser's code unchanged.
        QCOMPARE(PerformConversionItem(h.engine, item), rasterResult);

        const QString moved = dir.filePath("done/sub/p.pdf");
        // The input is either kept or moved, never both; if it was deleted, it is in neither
        // place.
        QCOMPARE(QFileInfo::exists(input), inputEnds == "kept");
        QCOMPARE(QFileInfo::exists(moved), inputEnds == "moved");
        if (move && inputEnds == "moved")
            QCOMPARE(h.form.sMoveFileToFolder, dir.filePath("done") + u'/');
        // Pages are stamped only when stamping was asked for and the item succeeded without
        // interruption; every written page is checked either way.
        const bool stamped = retain && rasterResult == 0 && !interrupted;
        for (const QString& path : written) {
            QCOMPARE(QFileInfo(path).lastModified().toUTC() == oldTime(), stamped);
        }
    }

    void pdfPagesBecomeImagesWithTheInputsTimes()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("in/Sample.pdf");
        QDir().mkpath(dir.filePath("in"));
        // Copies a real PDF from the demo data. No fake routes are installed, so the engine's own
        // rasteriser renders it.
        QVERIFY(QFile::copy(QStringLiteral(TESSAVIEW_DEMO_DATA "/Sample PDF Document.pdf"), input));
        QVERIFY(!SetFileTimes(input, oldTime(), oldTime(), oldTime(), true));
        EngineHarness h;
        h.form.bRunning = true;
        h.form.bRetainInputFileTimeStamp = true;
        h.form.bMoveOriginalFileAfterProcessing = true;
        h.form.sMoveFileToFolder = dir.filePath("done");
        clsConversionOptions item = makeItem(input, filetype::Pdf, dir.filePath("out/Sample.png"), filetype::Png);
        // The rasteriser options travel in sExtraParams; the test expects exactly two pages from
        // them.
        item.sExtraParams = QStringLiteral("1-2^0^FALSE^75^50^0^0^0^");

        QCOMPARE(PerformConversionItem(h.engine, item), 0);

        // Pages are named after the output with a five-digit page number, and each must be a real
        // PNG carrying the input's modified time.
        for (const char* page : {"out/Sample-00001.png", "out/Sample-00002.png"}) {
            const QString path = dir.filePath(QString::fromLatin1(page));
            QCOMPARE(identifiedFormat(path), QStringLiteral("PNG"));
            QCOMPARE(QFileInfo(path).lastModified().toUTC(), oldTime());
        }
        QVERIFY(!QFileInfo::exists(dir.filePath("out/Sample-00003.png")));
        // With move on, the input leaves in/ for done/, with no sub folder since the item has
        // none.
        QVERIFY(!QFileInfo::exists(input));
        QVERIFY(QFileInfo::exists(dir.filePath("done/Sample.pdf")));
        QCOMPARE(item.sTargetFile, dir.filePath("out/Sample.png"));
    }

    void unreadablePdfFailsAndStays()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath("broken.pdf");
        // Only the header looks like a PDF; the body has no objects to read.
        QVERIFY(testutil::writeFile(input, "%PDF-1.4\nthis is no PDF at all\n"));
        EngineHarness h;
        h.form.bRunning = true;
        h.form.bDeleteOriginalFileAfterProcessing = true;
        clsConversionOptions item = makeItem(input, filetype::Pdf, dir.filePath("broken.png"), filetype::Png);
        item.sExtraParams = QStringLiteral("1-2^0^FALSE^75^50^0^0^0^");

        // The open failure returns -10, and the reader's reason is added to the message after " -
        // ".
        QCOMPARE(PerformConversionItem(h.engine, item), -10);
        QCOMPARE(item.sErr, QStringLiteral("Unable to open the input file. - the document cannot be read: no objects found"));
        // Delete was on, yet the failed item leaves the input in place.
        QVERIFY(QFileInfo::exists(input));
    }
};

// Runs without a GUI; the moc include supplies the Q_OBJECT code for this file's test class.
QTEST_GUILESS_MAIN(TestConversionItem)
#include "test_conversion_item.moc"
