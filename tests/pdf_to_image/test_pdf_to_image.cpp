// The PDF-to-image step: which pages, the file names, one multi-page TIFF,
// the re-save through an ImageSaver, the option limits, Pause, and each
// result code. Images are read back with ImageMagick and tiffinfo.
#include "ImageProbe.h"
#include "TestPdf.h"
#include "TestUtil.h"
#include "engine/ConversionItem.h"
#include "engine/ImageSaver.h"
#include "engine/PdfToImage.h"
#include "pdf2bmp/pdf2bmp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using testpdf::PageSpec;

namespace {

// Target type codes for lTargetFileType: writesJpegBmpTiffDirectly shows 1, 2 and 3 written by the
// rasteriser without the saver, and resavesOtherTypes shows 4 to 11, PNG among them, handed to the
// ImageSaver hook.
constexpr int kJpeg = 1;
constexpr int kBmp = 2;
constexpr int kTiff = 3;
constexpr int kPng = 8;

// Records what it is asked to save and writes a small marker file. Pages
// come on several threads at once, each into a file of its own beside its
// output.
class FakeImageSaver : public ImageSaver
{
public:
    // One recorded save request: the path asked for, the type and quality passed on, and the size
    // of the image given.
    struct Call {
        QString path;
        int type = 0;
        int quality = 0;
        int width = 0;
        int height = 0;
    };
    // Makes every save fail.
    bool fail = false;
    int failPage = 0; // refuses the page of this number (told by its colour)
    bool failOnTheFile = false; // the refusal is the file's (a full disk), not the image's

    // The request is recorded before any refusal, so a refused page still shows in calls(). The
    // lock covers only the append, because pages arrive on several threads. A refusal fills error
    // and onTheFile and returns false; otherwise the marker text is written to path and that
    // write's result is returned.
    bool save(const RasterImage& image, const QString& path, int imageType, int quality,
              QString* error, bool* onTheFile) override
    {
        {
            QMutexLocker lock(&m_mutex);
            m_calls.append({path, imageType, quality, image.width, image.height});
        }
        if (fail || (failPage > 0 && isPage(image, failPage))) {
            *error = QStringLiteral("refused");
            *onTheFile = failOnTheFile;
            return false;
        }
        return testutil::writeFile(path, "saved by the fake");
    }

    // Returns a copy taken under the lock, so the test reads a list no concurrent save can change.
    // m_mutex is mutable so this const method can lock it.
    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

private:
    // The page's middle shows its colour.
    static bool isPage(const RasterImage& image, int page)
    {
        const testpdf::Rgb colour = testpdf::PageColour(page);
        // Byte offset of the middle pixel in row-major RGB with three bytes a pixel: for a 100 by
        // 130 image it is (65 × 100 + 50) × 3 = 19650.
        const std::size_t at = (std::size_t(image.height / 2) * std::size_t(image.width) + std::size_t(image.width / 2)) * 3;
        // Each channel may differ from the page colour by up to 8.
        const auto near = [](int value, int wanted) { return std::abs(value - wanted) <= 8; };
        // The size check rejects an image whose buffer ends before the middle pixel, before any
        // byte is read.
        return at + 2 < image.rgb.size() && near(image.rgb[at], colour.r) && near(image.rgb[at + 1], colour.g)
               && near(image.rgb[at + 2], colour.b);
    }

    mutable QMutex m_mutex;
    QList<Call> m_calls;
};

// Path of a file in the pdf folder of the corpus named by TESSAVIEW_CORPUS; initTestCase requires
// the two files that opening_data uses.
QString corpus(const char* name)
{
    return QStringLiteral(TESSAVIEW_CORPUS "/pdf/") + QLatin1String(name);
}

// Whether any file descriptor of this process still refers to file.
bool isOpen(const QString& file)
{
    // The canonical path is used because each /proc/self/fd entry is a link to the resolved file;
    // the check relies on Linux's /proc.
    const QString wanted = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    const QStringList entries = fds.entryList(QDir::System | QDir::NoDotAndDotDot);
    for (const QString& fd : entries) {
        if (QFileInfo(fds.filePath(fd)).symLinkTarget() == wanted)
            return true;
    }
    return false;
}

QStringList filesIn(const QString& folder)
{
    // QDir::Hidden lists dot-named files too, so a temporary file left by a save would show in
    // every listing compared; names come sorted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test runs PerformConversionItemPDFtoImageDLL on an item and checks the returned code, the
// item's error text and target, and the files left in m_out.
class TestPdfToImage : public QObject
{
    Q_OBJECT

private:
    // Holds the generated PDFs for the whole run and the out folder that each test writes into.
    QTemporaryDir m_dir;
    QString m_out; // emptied before each test

    // Path of the generated PDF with that many pages, made in initTestCase.
    QString input(int pages) const { return m_dir.filePath(QStringLiteral("in-%1.pdf").arg(pages)); }
    QString out(const QString& name) const { return m_out + QLatin1Char('/') + name; }

    // Builds an item that writes target inside m_out, with quality 75 and resolution 20. At 20 the
    // generated page is drawn 170 by 220 pixels, as singleFileTiff expects.
    PdfToImageItem item(const QString& pdf, const QString& target, int type, const QString& pages) const
    {
        PdfToImageItem it;
        it.sOriginalFile = pdf;
        it.sTargetFile = out(target);
        it.lTargetFileType = type;
        it.sPages = pages;
        it.lQuality = 75;
        it.lResolution = 20;
        return it;
    }

private slots:
    void initTestCase()
    {
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/libreoffice-writer-password.pdf"),
                                 QStringLiteral("pdf/unreadablemetadata.pdf"));
        QVERIFY(m_dir.isValid());
        // Documents of 0, 1, 2, 3 and 12 pages: the empty one serves documentWithoutPagesSaysSo,
        // and the 12-page one gives pause and the five-digit names more pages.
        for (const int pages : {0, 1, 2, 3, 12})
            QVERIFY(testpdf::writePdf(input(pages), testpdf::makePdf(pages)));
        PageSpec inch{72, 72, 0};
        // A 72 by 72 point page is one inch square, so limitsOptions can read the resolution as
        // the pixel size.
        QVERIFY(testpdf::writePdf(m_dir.filePath(QStringLiteral("inch.pdf")), testpdf::makePdf({inch})));
        // Two pages with a page tree that the opening test's "poppler fallback" row expects to
        // convert.
        QVERIFY(testpdf::writePdf(m_dir.filePath(QStringLiteral("poppler-only.pdf")),
                                  testpdf::makePdf(std::vector<PageSpec>(2), testpdf::kLoopKidFirst)));
        // Both encrypted copies of the 3-page PDF share an owner password. restricted.pdf has an
        // empty user password and opens without one; secret.pdf needs the user password that its
        // row in opening_data gives.
        QVERIFY(testpdf::encryptPdf(input(3), m_dir.filePath(QStringLiteral("restricted.pdf")), "", "boss"));
        QVERIFY(testpdf::encryptPdf(input(3), m_dir.filePath(QStringLiteral("secret.pdf")), "open sesame", "boss"));
        // Text that is no PDF, for the open failure.
        QVERIFY(testutil::writeFile(m_dir.filePath(QStringLiteral("garbage.pdf")), "no PDF at all\n"));
        m_out = m_dir.filePath(QStringLiteral("out"));
        // The library is set up once before any conversion and shut down in cleanupTestCase.
        pdf_init();
    }

    void init()
    {
        // Every test compares the full listing of m_out, so the folder starts empty.
        QDir(m_out).removeRecursively();
        QVERIFY(QDir().mkpath(m_out));
    }

    void cleanupTestCase() { pdf_done(); }

    void namesPageFiles_data()
    {
        QTest::addColumn<int>("documentPages");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("files"); // "name=page", in name order
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("lastTarget");
        const QStringList firstThree = {"doc-00001.bmp=1", "doc-00002.bmp=2", "doc-00003.bmp=3"};
        // Star, empty and blank texts all mean every page. With several pages, each file gets a
        // five-digit page number before the extension.
        QTest::newRow("star") << 3 << "*" << "doc.bmp" << firstThree << 0 << "doc-00003.bmp";
        QTest::newRow("empty") << 3 << "" << "doc.bmp" << firstThree << 0 << "doc-00003.bmp";
        QTest::newRow("blanks") << 3 << "   " << "doc.bmp" << firstThree << 0 << "doc-00003.bmp";
        // When a single page is written, it keeps the target name unchanged.
        QTest::newRow("one-page document") << 1 << "*" << "doc.bmp" << QStringList{"doc.bmp=1"} << 0 << "doc.bmp";
        QTest::newRow("one page") << 3 << "3" << "doc.bmp" << QStringList{"doc.bmp=3"} << 0 << "doc.bmp";
        QTest::newRow("five digits") << 12 << "12,11" << "doc.bmp"
                                     << QStringList{"doc-00011.bmp=11", "doc-00012.bmp=12"} << 0 << "doc-00012.bmp";
        QTest::newRow("range past the end") << 2 << "1-3" << "doc.bmp"
                                            << QStringList{"doc-00001.bmp=1", "doc-00002.bmp=2"} << 0 << "doc-00002.bmp";
        // Two entries name the files with suffixes even when one is past the end.
        QTest::newRow("list past the end") << 3 << "3,7" << "doc.bmp" << QStringList{"doc-00003.bmp=3"} << 0
                                           << "doc-00003.bmp";
        // Without an extension, the number is simply appended.
        QTest::newRow("no extension") << 3 << "1,2" << "doc" << QStringList{"doc-00001=1", "doc-00002=2"} << 0
                                      << "doc-00002";
        // Only the last dot starts the extension, so "my.doc" keeps its dot.
        QTest::newRow("dots in the name") << 2 << "*" << "my.doc.bmp"
                                          << QStringList{"my.doc-00001.bmp=1", "my.doc-00002.bmp=2"} << 0
                                          << "my.doc-00002.bmp";
        // Nothing written is a failure, not a success without files.
        QTest::newRow("only past the end") << 3 << "9" << "doc.bmp" << QStringList{} << kPdfToImageSaveFailed
                                           << "doc.bmp";
    }

    void namesPageFiles()
    {
        QFETCH(int, documentPages);
        QFETCH(QString, pages);
        QFETCH(QString, target);
        QFETCH(QStringList, files);
        QFETCH(int, err);
        QFETCH(QString, lastTarget);
        PdfToImageItem it = item(input(documentPages), target, kBmp, pages);
        // The item carries the same code as the return. Its target becomes the last file written,
        // or stays the given target when none is written.
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), err);
        QCOMPARE(it.lErr, err);
        QCOMPARE(it.sErr, err ? QStringLiteral("Unable to save output file. - no page of the range is in the document")
                              : QString());
        QCOMPARE(it.sTargetFile, out(lastTarget));
        QStringList names;
        // Each entry is "name=page": the part before = is the file name, and the part after it is
        // the page that file must show.
        for (const QString& f : std::as_const(files))
            names.append(f.section(QLatin1Char('='), 0, 0));
        // Comparing the whole sorted listing also proves that no other file, hidden ones included,
        // was left.
        QCOMPARE(filesIn(m_out), names);
        for (const QString& f : std::as_const(files))
            QVERIFY2(probe::showsPage(out(f.section(QLatin1Char('='), 0, 0)), f.section(QLatin1Char('='), 1).toInt()),
                     qPrintable(f));
    }

    // A page list with an entry that names no page is refused as a whole,
    // its reason naming the entry, though other entries name pages the
    // document has.
    void rejectsInvalidRanges_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("reason");
        QTest::newRow("open end") << "5-" << "\"5-\" lacks a page on one side of its \"-\"";
        QTest::newRow("open start") << "-5" << "\"-5\" lacks a page on one side of its \"-\"";
        QTest::newRow("lone dash") << "2,-" << "\"-\" lacks a page on one side of its \"-\"";
        QTest::newRow("overflow") << "99999999999" << "\"99999999999\" is larger than any page number";
        QTest::newRow("range overflow") << "1-99999999999" << "\"1-99999999999\" is larger than any page number";
        QTest::newRow("empty entry") << "2,,4" << "an entry is empty (two commas in a row, or one at either end)";
        QTest::newRow("comma at the end") << "2," << "an entry is empty (two commas in a row, or one at either end)";
        QTest::newRow("page 0") << "2,0,5" << "\"0\" names page 0; pages count from 1";
        QTest::newRow("range from 0") << "0-2" << "\"0-2\" names page 0; pages count from 1";
        QTest::newRow("two dashes") << "1-2-3" << "\"1-2-3\" holds more than one \"-\"";
        QTest::newRow("letters only") << "abc" << "it names no page";
    }

    void rejectsInvalidRanges()
    {
        QFETCH(QString, pages);
        QFETCH(QString, reason);
        // BMP and TIFF, both with lSingleFile set, must refuse the text before writing anything
        // and must close the PDF. "2,,4" and "1-2-3", which ParseRangeString takes as page 0, are
        // refused here with their own reasons.
        for (const int type : {kBmp, kTiff}) {
            PdfToImageItem it = item(input(3), QStringLiteral("doc.bmp"), type, pages);
            it.lSingleFile = 1;
            QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), kPdfToImageSaveFailed);
            QCOMPARE(it.sErr, QStringLiteral("Invalid page range: ") + pages + QStringLiteral(" - ") + reason);
            QVERIFY(filesIn(m_out).isEmpty());
            QVERIFY(!isOpen(input(3)));
        }
    }

    // A PDF whose page tree holds no page says so, whether every page or a
    // range was asked for: no range was wrong.
    void documentWithoutPagesSaysSo_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::newRow("every page") << "*";
        QTest::newRow("a range") << "1-3";
    }

    void documentWithoutPagesSaysSo()
    {
        QFETCH(QString, pages);
        // Both types are checked, and only a nonzero code and the closing reason are required.
        for (const int type : {kBmp, kTiff}) {
            PdfToImageItem it = item(input(0), QStringLiteral("doc.bmp"), type, pages);
            QVERIFY(PerformConversionItemPDFtoImageDLL(it, {}) != 0);
            QVERIFY2(it.sErr.endsWith(QLatin1String(" - the document has no pages")), qPrintable(it.sErr));
            QVERIFY(filesIn(m_out).isEmpty());
            QVERIFY(!isOpen(input(0)));
        }
    }

    void writesJpegBmpTiffDirectly_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("magickFormat");
        QTest::newRow("jpeg") << kJpeg << "jpg" << probe::kJpegSignature << "JPEG";
        QTest::newRow("bmp") << kBmp << "bmp" << probe::kBmpSignature << "BMP3";
        QTest::newRow("tiff") << kTiff << "tif" << probe::kTiffSignature << "TIFF";
    }

    void writesJpegBmpTiffDirectly()
    {
        QFETCH(int, type);
        QFETCH(QString, extension);
        QFETCH(QByteArray, signature);
        QFETCH(QString, magickFormat);
        // The saver is given but must stay unused, because these types are written by the
        // rasteriser itself.
        FakeImageSaver saver;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        PdfToImageItem it = item(input(2), QStringLiteral("doc.") + extension, type, QStringLiteral("*"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), 0);
        QVERIFY(saver.calls().isEmpty());
        for (int page = 1; page <= 2; ++page) {
            // Page numbers 1 and 2 fit the padded name doc-0000N.
            const QString file = out(QStringLiteral("doc-0000%1.").arg(page) + extension);
            // Each file is checked three ways: by its leading signature bytes, by the format
            // ImageMagick reads, and by the page colour. Each TIFF must hold one page.
            QVERIFY(probe::hasSignature(file, signature));
            QCOMPARE(probe::format(file), magickFormat);
            QVERIFY(probe::showsPage(file, page));
            if (type == kTiff)
                QCOMPARE(probe::tiffPageCount(file), 1);
        }
    }

    void resavesOtherTypes_data()
    {
        QTest::addColumn<int>("type");
        for (int type = 4; type <= 11; ++type)
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }

    void resavesOtherTypes()
    {
        QFETCH(int, type);
        FakeImageSaver saver;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        // Only the width is set to 100; the saver should get the height from the page's
        // proportions, 130.
        PdfToImageItem it = item(input(2), QStringLiteral("doc.img"), type, QStringLiteral("*"));
        it.lQuality = 60;
        it.lWidth = 100;
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), 0);
        const QList<FakeImageSaver::Call> calls = saver.calls();
        QCOMPARE(calls.size(), 2);
        for (const FakeImageSaver::Call& call : calls) {
            // A file of its own beside the output, put under the page's name
            // once complete.
            QCOMPARE(QFileInfo(call.path).absolutePath(), m_out);
            // The name begins with a dot, so the save goes to a hidden file in the output folder
            // and not to the final name.
            QVERIFY(QFileInfo(call.path).fileName().startsWith(QLatin1Char('.')));
            QCOMPARE(call.type, type);
            QCOMPARE(call.quality, 60);
            QCOMPARE(QSize(call.width, call.height), QSize(100, 130));
        }
        // Only the saver writes these files; no BMP is left under their names.
        QCOMPARE(filesIn(m_out), (QStringList{QStringLiteral("doc-00001.img"), QStringLiteral("doc-00002.img")}));
        // Reading back the fake's text proves that each final file is the saver's output put under
        // the page's name, not a separate write.
        for (const QString& file : filesIn(m_out))
            QCOMPARE(probe::head(out(file), 100), QByteArray("saved by the fake"));
    }

    // A lower resolution helps an image the writer could not save, not a
    // file it could not write.
    void saverFailureEndsTheItem_data()
    {
        QTest::addColumn<bool>("onTheFile");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("the image") << false << kPdfToImageSaveImageFailed
                                   << "Unable to save image. Try a lower resolution. - refused";
        QTest::newRow("its file (a full disk)") << true << kPdfToImageSaveFailed
                                                << "Unable to save output file. - refused";
    }

    void saverFailureEndsTheItem()
    {
        QFETCH(bool, onTheFile);
        QFETCH(int, code);
        QFETCH(QString, text);
        FakeImageSaver saver;
        // Every page is refused, so the first refusal ends the item even while other pages are
        // being drawn.
        saver.fail = true;
        saver.failOnTheFile = onTheFile;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        PdfToImageItem it = item(input(3), QStringLiteral("doc.png"), kPng, QStringLiteral("*"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), code);
        QCOMPARE(it.sErr, text);
        // At least one request reached the saver, so the failure came from the saver and not from
        // an earlier step.
        QVERIFY(!saver.calls().isEmpty());
        // Pages drawn meanwhile on other threads leave nothing behind.
        QCOMPARE(filesIn(m_out), QStringList());
        QVERIFY(!isOpen(input(3)));

        // Without any saver hook a PNG cannot be written, and this is reported as an image
        // failure.
        PdfToImageItem noSaver = item(input(3), QStringLiteral("doc.png"), kPng, QStringLiteral("2"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(noSaver, {}), kPdfToImageSaveImageFailed);
    }

    // The pages before a failure stay, and the text says the item is not
    // whole: how many pages of how many were written.
    void failureAfterPagesSaysHowManyWereWritten()
    {
        FakeImageSaver saver;
        // Page 3 is recognised by its colour, so the refusal hits it whichever thread draws it.
        saver.failPage = 3;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        // For 1-4 of 12 pages, pages 1 and 2 are saved and page 3 is refused, so the count reads 2
        // of 4.
        PdfToImageItem it = item(input(12), QStringLiteral("doc.png"), kPng, QStringLiteral("1-4"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), kPdfToImageSaveImageFailed);
        QCOMPARE(it.sErr, QStringLiteral("Unable to save image. Try a lower resolution. - refused - 2 of 4 pages "
                                         "were written; the item is incomplete."));
        // Page 4, drawn beside page 3 on another thread, is not kept.
        QCOMPARE(filesIn(m_out), (QStringList{QStringLiteral("doc-00001.png"), QStringLiteral("doc-00002.png")}));
    }

    // A page tree that leads back to itself before its second page and
    // counts the loop as a third: MuPDF loads page 1 only, poppler draws
    // page 2, and page 3, which the tree does not hold, fails the item with
    // a reason that says so; the pages before it stay.
    void pageTheTreeLacksNamesTheReason()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("lost-page.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf(std::vector<PageSpec>(2), {1, "2 0 R", true})));
        PdfToImageItem it = item(pdf, QStringLiteral("doc.bmp"), kBmp, QStringLiteral("*"));
        // A page the tree lacks is a save failure, not an open failure, and it is reported only
        // after pages 1 and 2 are written.
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), kPdfToImageSaveFailed);
        QCOMPARE(it.sErr, QStringLiteral("Unable to save output file. - page 3 is not in the document: its page tree "
                                         "holds 2 pages, though the document says it has 3 - 2 of 3 pages were "
                                         "written; the item is incomplete."));
        QCOMPARE(filesIn(m_out), (QStringList{QStringLiteral("doc-00001.bmp"), QStringLiteral("doc-00002.bmp")}));
        for (int page = 1; page <= 2; ++page)
            QVERIFY(probe::showsPage(out(QStringLiteral("doc-0000%1.bmp").arg(page)), page));
    }

    // No page file is written over the PDF, nor over the document the PDF
    // was rendered from, whatever name leads to it.
    void pageFilesNeverReplaceTheInput_data()
    {
        QTest::addColumn<bool>("renderedDocument");
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("readAs"); // the spelling the item names it by
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("incomplete");
        // The PDF itself is named doc-00002.bmp, the name page 2 would get, so the item stops at
        // page 2 with only page 1 written.
        QTest::newRow("the PDF") << false << "doc-00002.bmp" << "doc-00002.bmp" << QStringList{"doc-00001.bmp"}
                                 << " - 1 of 3 pages were written; the item is incomplete.";
        // link.pdf is a symbolic link to that file, so names must be compared after links are
        // resolved.
        QTest::newRow("the PDF through a link") << false << "doc-00002.bmp" << "link.pdf"
                                                << QStringList{"doc-00001.bmp"}
                                                << " - 1 of 3 pages were written; the item is incomplete.";
        // The source document has page 1's name, so nothing is written and no count of written
        // pages is added to the reason.
        QTest::newRow("the document") << true << "doc-00001.bmp" << "doc-00001.bmp" << QStringList{} << "";
        // The ./ and sub/../ spellings still lead to doc-00003.bmp, so page 3 stops the item after
        // pages 1 and 2.
        QTest::newRow("the document, spelt otherwise") << true << "doc-00003.bmp" << "./doc-00003.bmp"
                                                       << QStringList{"doc-00001.bmp", "doc-00002.bmp"}
                                                       << " - 2 of 3 pages were written; the item is incomplete.";
    }

    void pageFilesNeverReplaceTheInput()
    {
        QFETCH(bool, renderedDocument);
        QFETCH(QString, inputName);
        QFETCH(QString, readAs);
        QFETCH(QStringList, written);
        QFETCH(QString, incomplete);
        // A rendered document can be any bytes; only that its content stays unchanged matters.
        const QByteArray original = renderedDocument ? QByteArray("the user's document") : testpdf::makePdf(3);
        QVERIFY(testutil::writeFile(out(inputName), original));
        if (readAs == QLatin1String("link.pdf"))
            QVERIFY(QFile::link(out(inputName), out(readAs)));
        PdfToImageItem it = item(renderedDocument ? input(3) : out(readAs), QStringLiteral("doc.bmp"), kBmp,
                                 QStringLiteral("*"));
        // sSourceFile is spelt through sub/.., which names an existing path only because sub is
        // created below, before the conversion.
        if (renderedDocument)
            it.sSourceFile = m_out + QStringLiteral("/sub/../") + readAs;
        QDir().mkpath(out(QStringLiteral("sub")));

        // The reason names the input by its path in m_out, whatever spelling the item used.
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), kConversionOntoInput);

        QCOMPARE(it.sErr, QStringLiteral("Input and Output File are the same. Cannot convert a file onto itself. - ")
                              + out(inputName) + incomplete);
        // The input's bytes must be untouched.
        QCOMPARE(testutil::readFile(out(inputName)), original);
        // page.mid(4, 5) reads the five digits after "doc-"; for example, doc-00002.bmp gives 2.
        for (const QString& page : written)
            QVERIFY2(probe::showsPage(out(page), page.mid(4, 5).toInt()), qPrintable(page));
        QStringList files = filesIn(m_out);
        // The input and the link are not outputs, so they are removed from the list before
        // comparing.
        files.removeAll(inputName);
        files.removeAll(QStringLiteral("link.pdf"));
        QCOMPARE(files, written);
    }

    // A successful re-save clears the code of a folder problem, as any later
    // code replaces it.
    void resaveClearsEarlierCode()
    {
        FakeImageSaver saver;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        PdfToImageItem it = item(input(1), QStringLiteral("doc.png"), kPng, QStringLiteral("*"));
        // A code and text set before the run must be cleared by a successful run.
        it.lErr = -99;
        it.sErr = QStringLiteral("earlier");
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), 0);
        QCOMPARE(it.sErr, QString());
    }

    void singleFileTiff_data()
    {
        QTest::addColumn<int>("documentPages");
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QList<int>>("frames");
        QTest::newRow("star") << 3 << "*" << QList<int>{1, 2, 3};
        QTest::newRow("empty") << 3 << "" << QList<int>{1, 2, 3};
        QTest::newRow("one page") << 3 << "2" << QList<int>{2};
        QTest::newRow("list") << 3 << "1,3" << QList<int>{1, 3};
        // 3-2 still gives the frames in ascending order, 2 then 3.
        QTest::newRow("high-low range") << 3 << "3-2" << QList<int>{2, 3};
        // A range past the end stops at the last page.
        QTest::newRow("range past the end") << 3 << "2-9" << QList<int>{2, 3};
        QTest::newRow("one-page document") << 1 << "*" << QList<int>{1};
        // When no page is in range, or none is named, no file is written and the item fails.
        QTest::newRow("only past the end") << 3 << "9" << QList<int>{};
        QTest::newRow("letters only") << 3 << "abc" << QList<int>{};
    }

    void singleFileTiff()
    {
        QFETCH(int, documentPages);
        QFETCH(QString, pages);
        QFETCH(QList<int>, frames);
        PdfToImageItem it = item(input(documentPages), QStringLiteral("doc.tif"), kTiff, pages);
        it.lSingleFile = 1;
        it.lWidth = 300; // the single file is always drawn at the resolution
        // Kept so the test can check that the single file gets no page suffix.
        const QString target = it.sTargetFile;
        const int err = PerformConversionItemPDFtoImageDLL(it, {});
        QCOMPARE(it.sTargetFile, target);
        if (frames.isEmpty()) {
            QCOMPARE(err, kPdfToImageSaveFailed);
            QVERIFY(filesIn(m_out).isEmpty());
            return;
        }
        QCOMPARE(err, 0);
        QCOMPARE(filesIn(m_out), QStringList{QStringLiteral("doc.tif")});
        QCOMPARE(probe::tiffPageCount(target), int(frames.size()));
        for (int i = 0; i < frames.size(); ++i) {
            // Every frame is 170 by 220, the page at resolution 20, although lWidth asked for 300.
            QCOMPARE(probe::size(target, i), QSize(170, 220));
            // Frame i must show page frames[i].
            QVERIFY2(probe::showsPage(target, frames[i], i), qPrintable(QString::number(i)));
        }
    }

    void limitsOptions_data()
    {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("quality");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("savedQuality");
        QTest::newRow("resolution 0 is 150") << 0 << 75 << 0 << 150 << 75;
        QTest::newRow("resolution 10000 is 1000") << 10000 << 75 << 0 << 1000 << 75;
        QTest::newRow("resolution 2000 passes") << 2000 << 75 << 0 << 2000 << 75;
        QTest::newRow("negative resolution passes and fails") << -5 << 75 << kPdfToImageSaveFailed << 0 << 0;
        QTest::newRow("quality 0 is 100") << 72 << 0 << 0 << 72 << 100;
        QTest::newRow("quality 101 is 100") << 72 << 101 << 0 << 72 << 100;
        QTest::newRow("quality 1 passes") << 72 << 1 << 0 << 72 << 1;
    }

    void limitsOptions()
    {
        QFETCH(int, resolution);
        QFETCH(int, quality);
        QFETCH(int, err);
        QFETCH(int, pixels);
        QFETCH(int, savedQuality);
        FakeImageSaver saver;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        // The inch-square page makes width and height equal to the resolution in use, so pixels is
        // the resolution after limiting.
        PdfToImageItem it = item(m_dir.filePath(QStringLiteral("inch.pdf")), QStringLiteral("doc.png"), kPng,
                                 QStringLiteral("*"));
        it.lResolution = resolution;
        it.lQuality = quality;
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), err);
        // A failing row leaves nothing in the saver to compare.
        if (err)
            return;
        // One page gives one save call, and its quality shows how the quality value was limited.
        QCOMPARE(saver.calls().size(), 1);
        QCOMPARE(QSize(saver.calls()[0].width, saver.calls()[0].height), QSize(pixels, pixels));
        QCOMPARE(saver.calls()[0].quality, savedQuality);
    }

    void jpegGetsTheQuality()
    {
        PdfToImageItem it = item(input(1), QStringLiteral("doc.jpg"), kJpeg, QStringLiteral("*"));
        // Quality 0 should reach the JPEG as 100; ImageMagick's %Q reports the quality of the
        // written file.
        it.lQuality = 0;
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), 0);
        QCOMPARE(probe::identify(it.sTargetFile, QStringLiteral("%Q")), QStringLiteral("100"));
    }

    // A page too large to hold fails instead of exhausting memory.
    void refusesHugePages_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("single");
        QTest::newRow("bmp") << kBmp << 0;
        QTest::newRow("tiff") << kTiff << 0;
        QTest::newRow("png") << kPng << 0;
        QTest::newRow("tiff single file") << kTiff << 1;
    }

    void refusesHugePages()
    {
        QFETCH(int, type);
        QFETCH(int, single);
        FakeImageSaver saver;
        PdfToImageHooks hooks;
        hooks.imageSaver = &saver;
        PdfToImageItem it = item(input(2), QStringLiteral("doc.img"), type, QStringLiteral("*"));
        it.lSingleFile = single;
        // 20000 × 20000 is 400,000,000 pixels, over the 250,000,000 limit named in the expected
        // reason.
        it.lWidth = 20000;
        it.lHeight = 20000;
        // The 170 by 220 size at resolution 20 means an 8.5 by 11 inch page, which at 5000 becomes
        // 42500 × 55000, about 2.3 thousand million pixels, so the single file is refused too.
        it.lResolution = 5000; // the single file ignores the size
        // The refusal comes before anything is saved: no file, no saver call, and the PDF is
        // closed.
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), kPdfToImageLoadImageFailed);
        QVERIFY2(it.sErr.startsWith(QStringLiteral("Unable to load image. Try a lower resolution. - the page would be "))
                     && it.sErr.endsWith(QStringLiteral(" pixels, more than 250000000 in all")),
                 qPrintable(it.sErr));
        QVERIFY(filesIn(m_out).isEmpty());
        QVERIFY(saver.calls().isEmpty());
        QVERIFY(!isOpen(input(2)));
    }

    void opening_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("reason"); // the rasteriser's, after the message
        // Reason texts shared by several rows; each is looked for inside the message.
        const QString password = QStringLiteral("the password does not open the document");
        const QString needed = QStringLiteral("the document needs a password: give it with /Z");
        QTest::newRow("missing") << m_dir.filePath(QStringLiteral("none.pdf")) << "" << kPdfToImageOpenFailed
                                 << "No such file or directory";
        QTest::newRow("not a pdf") << m_dir.filePath(QStringLiteral("garbage.pdf")) << "" << kPdfToImageOpenFailed
                                   << "the document cannot be read: no objects found";
        QTest::newRow("corpus encrypted") << corpus("libreoffice-writer-password.pdf") << "" << kPdfToImageOpenFailed
                                          << needed;
        // The reason is empty, so for this row only the message prefix is checked.
        QTest::newRow("corpus page tree lost") << corpus("unreadablemetadata.pdf") << "" << kPdfToImageOpenFailed
                                               << "";
        QTest::newRow("wrong password") << m_dir.filePath(QStringLiteral("secret.pdf")) << "guess"
                                        << kPdfToImageOpenFailed << password;
        QTest::newRow("right password") << m_dir.filePath(QStringLiteral("secret.pdf")) << "open sesame" << 0 << "";
        QTest::newRow("empty user password") << m_dir.filePath(QStringLiteral("restricted.pdf")) << "" << 0 << "";
        QTest::newRow("poppler fallback") << m_dir.filePath(QStringLiteral("poppler-only.pdf")) << "" << 0 << "";
    }

    void opening()
    {
        QFETCH(QString, pdf);
        QFETCH(QString, password);
        QFETCH(int, err);
        QFETCH(QString, reason);
        PdfToImageItem it = item(pdf, QStringLiteral("doc.jpg"), kJpeg, QStringLiteral("*"));
        it.sPassword = password;
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), err);
        if (err) {
            QVERIFY2(it.sErr.startsWith(QStringLiteral("Unable to open the input file. - ")) && it.sErr.contains(reason),
                     qPrintable(it.sErr));
            QVERIFY(filesIn(m_out).isEmpty());
            return;
        }
        const QStringList files = filesIn(m_out);
        // Every PDF that opens here has at least two pages, and the files sort in page order, so
        // file i must show page i + 1.
        QVERIFY(files.size() >= 2);
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(probe::showsPage(out(files[i]), i + 1));
        // The document must be closed once the item returns.
        QVERIFY(!isOpen(pdf));
    }

    void createsTheOutputFolder()
    {
        // Both missing folder levels must be created; the single page keeps the plain name.
        PdfToImageItem it = item(input(1), QStringLiteral("new/deeper/doc.bmp"), kBmp, QStringLiteral("*"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), 0);
        QVERIFY(probe::showsPage(out(QStringLiteral("new/deeper/doc.bmp")), 1));
    }

    // The folder's code is replaced by the page's failure.
    void outputFolderThatCannotBeMade()
    {
        // A file named blocker stands where the folder would have to be made.
        QVERIFY(testutil::writeFile(out(QStringLiteral("blocker")), "a file"));
        PdfToImageItem it = item(input(2), QStringLiteral("blocker/doc.bmp"), kBmp, QStringLiteral("*"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, {}), kPdfToImageSaveFailed);
        // A file stands where the folder would be: the reason names it.
        QCOMPARE(it.sErr, QStringLiteral("Unable to save output file. - Not a folder: ") + out(QStringLiteral("blocker")));
        // Only the blocker is left, because no page was written.
        QCOMPARE(filesIn(m_out), QStringList{QStringLiteral("blocker")});
    }

    // A Pause stops before the next page, on one thread or several (those
    // drawn ahead are not kept): the files are the document's first pages,
    // each whole. A multi-page TIFF paused is not written at all.
    void pause_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("single");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("pagesBeforePause");
        QTest::addColumn<int>("filesWritten");
        QTest::newRow("before the first page") << kBmp << 0 << 4 << 0 << 0;
        QTest::newRow("after the first page") << kBmp << 0 << 1 << 1 << 1;
        QTest::newRow("after two tiff pages") << kTiff << 0 << 1 << 2 << 2;
        QTest::newRow("after the first page, four threads") << kBmp << 0 << 4 << 1 << 1;
        QTest::newRow("single file before it starts") << kTiff << 1 << 4 << 0 << 0;
        QTest::newRow("single file after its first page") << kTiff << 1 << 4 << 2 << 0;
    }

    void pause()
    {
        QFETCH(int, type);
        QFETCH(int, single);
        QFETCH(int, threads);
        QFETCH(int, pagesBeforePause);
        QFETCH(int, filesWritten);
        int asked = 0;
        PdfToImageHooks hooks;
        // Counts its calls: it answers true to the first pagesBeforePause calls and false from
        // then on, so with 0 the very first call already asks for a Pause.
        hooks.stillRunning = [&] { return asked++ < pagesBeforePause; };
        PdfToImageItem it = item(input(12), QStringLiteral("doc.img"), type, QStringLiteral("*"));
        it.lSingleFile = single;
        it.lResolution = 200; // slow enough that a Pause meets pages not begun yet
        // The thread count is set for this conversion only and is set back to 0 before any check,
        // so a failing check cannot leave it set for later tests.
        pdf_set_thread_count(threads);
        const int result = PerformConversionItemPDFtoImageDLL(it, hooks);
        pdf_set_thread_count(0);
        // A Pause is not an error: the code is 0 and bPaused is set.
        QCOMPARE(result, 0);
        QVERIFY(it.bPaused);
        const QStringList files = filesIn(m_out);
        QCOMPARE(files.size(), filesWritten);
        // The files must be the first pages in order, for example doc-00001.img; arg(i + 1, 5, 10,
        // '0') pads the number to five digits.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(files[i], QStringLiteral("doc-%1.img").arg(i + 1, 5, 10, QLatin1Char('0')));
        QVERIFY(!isOpen(input(12)));
    }

    void reportsProgress()
    {
        QStringList texts;
        PdfToImageHooks hooks;
        hooks.progress = [&](const QString& text) { texts.append(text); };
        PdfToImageItem it = item(input(3), QStringLiteral("doc.bmp"), kBmp, QStringLiteral("2-3"));
        QCOMPARE(PerformConversionItemPDFtoImageDLL(it, hooks), 0);
        // Progress counts the pages converted, so pages 2 and 3 are reported as [1] and [2], each
        // followed by the input path.
        QCOMPARE(texts, (QStringList{QStringLiteral("[1] ") + input(3), QStringLiteral("[2] ") + input(3)}));
    }

    // Only files this run made are touched: numbered files in the temporary
    // folder belong to someone else.
    void leavesTheTemporaryFolderAlone()
    {
        QTemporaryDir temp;
        const QStringList others = {QStringLiteral("12345"), QStringLiteral("12345.tmp"), QStringLiteral("abc")};
        for (const QString& name : others)
            QVERIFY(testutil::writeFile(temp.filePath(name), "other"));
        // TMPDIR points temporary files at this folder and is restored before any check, so a
        // failure cannot leave it changed.
        const QByteArray saved = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        PdfToImageItem it = item(input(2), QStringLiteral("doc.bmp"), kBmp, QStringLiteral("*"));
        const int err = PerformConversionItemPDFtoImageDLL(it, {});
        qputenv("TMPDIR", saved);
        QCOMPARE(err, 0);
        // The three files of others are still there, and nothing is added.
        QCOMPARE(filesIn(temp.path()), QStringList({QStringLiteral("12345"), QStringLiteral("12345.tmp"),
                                                     QStringLiteral("abc")}));
        QCOMPARE(filesIn(m_out), QStringList({QStringLiteral("doc-00001.bmp"), QStringLiteral("doc-00002.bmp")}));
    }

    void pageFilePath_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/out/doc.png" << 1 << "/out/doc-00001.png";
        QTest::newRow("two digits") << "/out/doc.png" << 12 << "/out/doc-00012.png";
        // Numbers longer than five digits are not cut: 123456 gives -123456.
        QTest::newRow("six digits") << "/out/doc.png" << 123456 << "/out/doc-123456.png";
        QTest::newRow("no extension") << "/out/doc" << 3 << "/out/doc-00003";
        // A dot in the folder name is not an extension, so /out.d/doc gets the number at the end.
        QTest::newRow("dotted folder") << "/out.d/doc" << 3 << "/out.d/doc-00003";
        // Without a folder, the result stays a relative path.
        QTest::newRow("no folder") << "doc.tif" << 2 << "doc-00002.tif";
    }

    void pageFilePath()
    {
        QFETCH(QString, target);
        QFETCH(int, page);
        QFETCH(QString, expected);
        QCOMPARE(PageFilePath(target, page), expected);
    }
};

// The tests run without a GUI application; the moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(TestPdfToImage)
#include "test_pdf_to_image.moc"
