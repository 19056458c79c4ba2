// The rasteriser: opening (passwords, damaged files, the poppler fallback),
// page sizes, the BMP, JPEG and multi-page TIFF files it writes, and its
// failures. Images are read back with ImageMagick and tiffinfo.
#include "ImageProbe.h"
#include "TestPdf.h"
#include "TestUtil.h"
#include "imagefile/ImageFile.h"
#include "pdf2bmp/pdf2bmp.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using testpdf::PageSpec;

namespace {

// Builds the path of a file in the shared PDF corpus from the directory the build passes in
// TESSAVIEW_CORPUS.
QString corpus(const char* name)
{
    return QStringLiteral(TESSAVIEW_CORPUS "/pdf/") + QLatin1String(name);
}

// The rasteriser's C functions take 8-bit paths, so each QString goes through QFile::encodeName,
// the local file-name encoding, before its constData() is passed on.
QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

// Opens path, returning the handle; fails the test when it cannot.
int openOrFail(const QString& path)
{
    // Returns the handle when the open succeeds and the open's own result code otherwise, so
    // callers take only a value above zero as a handle and can pass the code on unchanged, as
    // saveTiff and savePageFiles do; both passwords are given empty.
    int handle = 0;
    const int result = pdf_open_file(local(path).constData(), "", "", &handle);
    return result == PDF2BMP_OK ? handle : result;
}

// Sets the rasteriser's thread count for one scope.
struct Threads {
    // The count set here holds for every call made until the destructor puts it back to 0, the
    // value that the tests setting it by hand also return to, so a count never carries over into
    // the next test.
    explicit Threads(int n) { pdf_set_thread_count(n); }
    ~Threads() { pdf_set_thread_count(0); }
};

// Opens pdf, writes the listed pages into one TIFF at out and closes the handle again; width and
// height go in as 0, so the size follows dpi. If the open fails, its code comes back in place of
// pdf_save_tiff's result.
int saveTiff(const QString& pdf, const QList<int>& pages, int compression, bool append, const QString& out,
             int threads = 4, int dpi = 50)
{
    const int handle = openOrFail(pdf);
    if (handle <= 0)
        return handle;
    // The thread count is set only after a successful open, and `use` puts it back when the
    // function returns, after the handle is closed.
    Threads use(threads);
    Pdf2BmpTiffOptions options;
    options.compression = compression;
    options.append = append;
    const int result = pdf_save_tiff(handle, pages.constData(), int(pages.size()), 0, 0, dpi, options,
                                     local(out).constData());
    pdf_close_file(handle);
    return result;
}

// One file per page into folder as page-N.ext; what the call said, the
// entries in place in the order they came, and whether it stopped early.
struct PageFilesRun {
    // pdf_save_page_files's result, or the open's code when the open failed and nothing was drawn.
    int result = 0;
    // Indices into the pages list, not page numbers, in the order the library reported each file
    // in place.
    QList<int> written;
    // Filled by the call through its last argument; it stays false when the run went to its end.
    bool stopped = false;
    QString reason; // pdf_last_error() of the call
};

// The index the library passes to path and written is the entry's position in pages, so for pages
// {3, 1} index 0 is page-3. adjust runs after the defaults are set, so it can replace any of them;
// a test that replaces written leaves run.written empty.
PageFilesRun savePageFiles(const QString& pdf, const QList<int>& pages, const QString& folder, int format,
                           const QString& ext, int threads, const std::function<void(Pdf2BmpPageFiles&)>& adjust = {})
{
    PageFilesRun run;
    const int handle = openOrFail(pdf);
    if (handle <= 0) {
        run.result = handle;
        return run;
    }
    // The paths are built before the call and captured by reference, so the path callback only
    // indexes a vector that outlives the call, whichever thread asks.
    std::vector<std::string> paths;
    for (const int page : pages)
        paths.push_back(local(QStringLiteral("%1/page-%2.%3").arg(folder).arg(page).arg(ext)).toStdString());
    Pdf2BmpPageFiles job;
    job.pages = Pdf2BmpPageList(pages.constData(), int(pages.size()));
    job.path = [&paths](int i) { return paths[i]; };
    job.dpi = 50;
    job.format = format;
    // Each index is appended as the library reports its file in place, so run.written shows the
    // order the files arrived in.
    job.written = [&](int i) { run.written << i; };
    if (adjust)
        adjust(job);
    // The count is set last, after adjust, so nothing an adjust does can change it.
    Threads use(threads);
    run.result = pdf_save_page_files(handle, job, nullptr, &run.stopped);
    // The reason is read straight after the call; tests also read pdf_last_error after this helper
    // has closed the handle and expect the same text, so the reason outlives pdf_close_file.
    run.reason = QString::fromUtf8(pdf_last_error());
    pdf_close_file(handle);
    return run;
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover temporary file would show up in every comparison;
    // sorting by name makes the list independent of the order the files were made in.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Black where the page is dark, white elsewhere: the middle of every test
// page is a dark block of colour, its lower left corner paper.
bool showsBlackAndWhitePage(const QString& file, int frame)
{
    // The tolerance is 0 at both spots, so any grey fails, and an unreadable frame gives an
    // invalid size and fails before a pixel is read. On a 612 × 792 frame the two spots are (306,
    // 396) and (1, 790).
    const QSize s = probe::size(file, frame);
    return s.isValid() && probe::near(probe::pixel(file, s.width() / 2, s.height() / 2, frame), {0, 0, 0}, 0)
        && probe::near(probe::pixel(file, 1, s.height() - 2, frame), {255, 255, 255}, 0);
}

} // namespace

// QtTest runs each _data function after initTestCase, so the rows may use the paths set there;
// every generated file lives in m_dir and goes with it.
class TestPdf2Bmp : public QObject
{
    Q_OBJECT

private:
    // The temporary folder holding every PDF and image the tests write; initTestCase checks that
    // it was made.
    QTemporaryDir m_dir;
    QString m_threePages;   // letter pages 1..3
    QString m_popplerOnly;  // first kid loops: MuPDF refuses, poppler reads; page 2 turned
    QString m_lastViaPoppler; // loop before page 3: MuPDF loads pages 1 and 2 only
    QString m_lastMissing;  // page 3 is a loop: nobody can load it
    QString m_emptyUserPassword;
    QString m_userPassword; // user "open sesame", owner "boss"
    QString m_takenForEncrypted; // three plain pages MuPDF takes for encrypted

    // Names a file inside m_dir; many tests reuse one name, each overwriting the file of the one
    // before.
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // The two corpus files read by the "corpus encrypted" and "corpus page tree lost" rows of
        // opensAndCountsPages.
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/libreoffice-writer-password.pdf"),
                                 QStringLiteral("pdf/unreadablemetadata.pdf"));
        QVERIFY(m_dir.isValid());
        // pdf_init must succeed before any other rasteriser call; cleanupTestCase pairs it with
        // pdf_done.
        QCOMPARE(pdf_init(), PDF2BMP_OK);
        m_threePages = path(QStringLiteral("three.pdf"));
        // m_threePages must be written before the two encrypted copies below, which are made from
        // it.
        QVERIFY(testpdf::writePdf(m_threePages, testpdf::makePdf(3)));
        PageSpec turned;
        turned.rotate = 90;
        m_popplerOnly = path(QStringLiteral("poppler-only.pdf"));
        // The second page is turned 90 degrees; turnedPageKeepsItsContent relies on that to test
        // poppler's rotation without writing this file again.
        QVERIFY(testpdf::writePdf(m_popplerOnly,
                                  testpdf::makePdf({PageSpec(), turned}, testpdf::kLoopKidFirst)));
        m_lastViaPoppler = path(QStringLiteral("last-via-poppler.pdf"));
        QVERIFY(testpdf::writePdf(m_lastViaPoppler,
                                  testpdf::makePdf(std::vector<PageSpec>(3), {2, "2 0 R", false})));
        m_lastMissing = path(QStringLiteral("last-missing.pdf"));
        QVERIFY(testpdf::writePdf(m_lastMissing,
                                  testpdf::makePdf(std::vector<PageSpec>(2), {2, "2 0 R", true})));
        m_emptyUserPassword = path(QStringLiteral("restricted.pdf"));
        QVERIFY(testpdf::encryptPdf(m_threePages, m_emptyUserPassword, "", "boss"));
        m_userPassword = path(QStringLiteral("secret.pdf"));
        QVERIFY(testpdf::encryptPdf(m_threePages, m_userPassword, "open sesame", "boss"));
        // The "not a pdf" row finds this file by its name, garbage.pdf.
        QVERIFY(testutil::writeFile(path(QStringLiteral("garbage.pdf")), "this is no PDF\n"));
        m_takenForEncrypted = path(QStringLiteral("taken-for-encrypted.pdf"));
        QVERIFY(testpdf::writePdf(m_takenForEncrypted, testpdf::makePdf(std::vector<PageSpec>(3), {}, -1,
                                                                        testpdf::kBrokenEncryption)));
    }

    // Ends the library once every test has run; no call is made after it.
    void cleanupTestCase() { pdf_done(); }

    // A page that would take minutes to draw is cut off at its time limit
    // and fails alone, however it is drawn (a page alone, page files on
    // several threads, a multi-page TIFF): no other renderer gets it,
    // nothing is left at its output, and the file's honest page is drawn.
    // MuPDF stops a content stream that paints the page again and again
    // itself; an image decoder that never asks whether to stop is cut off
    // with its helper.
    void hostilePageIsCutOffAtItsTimeLimit_data()
    {
        QTest::addColumn<bool>("endlessImage");
        QTest::newRow("paints the page 250,000 times") << false;
        QTest::newRow("an image decoder that never ends") << true;
    }

    void hostilePageIsCutOffAtItsTimeLimit()
    {
        QFETCH(bool, endlessImage);
        // The row tag goes into the file name, so the two rows never overwrite each other's PDF.
        const QString pdf = path(QStringLiteral("hostile-%1.pdf").arg(QTest::currentDataTag()));
        const PageSpec hostile = endlessImage ? testpdf::endlessImagePage() : testpdf::hostilePage(250000);
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({hostile, PageSpec()})));
        // 0.3 s and 0.1 s per megapixel: 0.4 s for a letter page at 72 dpi.
        pdf_set_page_time_limit(300, 100);
        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        const QString bmp = path(QStringLiteral("hostile-1.bmp"));
        // At 72 dpi with width and height 0 the page is 612 × 792 pixels, the size the reason
        // quotes.
        const int result = pdf_save_page(handle, 1, 0, 0, 72, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData());
        const QString reason = QString::fromUtf8(pdf_last_error());
        QCOMPARE(result, int(PDF2BMP_ERR_TIME_LIMIT));
        QCOMPARE(reason, QStringLiteral("page 1 took longer than 0.4 seconds to draw (the limit of a page of "
                                        "612 x 792 pixels) and was cut off"));
        // The BMP must not exist at all: a page cut off leaves neither a partial file nor an empty
        // one.
        QVERIFY(!QFile::exists(bmp));
        // Page 2 is drawn through the same handle after the cut-off, so the handle stays usable
        // after a page fails at its limit.
        const QString second = path(QStringLiteral("hostile-2.bmp"));
        QCOMPARE(pdf_save_page(handle, 2, 0, 0, 72, 75, PDF2BMP_FORMAT_BMP, local(second).constData()),
                 int(PDF2BMP_OK));
        QVERIFY(probe::showsPage(second, 2));
        pdf_close_file(handle);

        const QString tiff = path(QStringLiteral("hostile.tif"));
        // The list is {2, 1} on two threads at 72 dpi: the good page comes first, yet the whole
        // TIFF fails and no file is written.
        QCOMPARE(saveTiff(pdf, {2, 1}, 0, false, tiff, 2, 72), int(PDF2BMP_ERR_TIME_LIMIT));
        QVERIFY(!QFile::exists(tiff));
        const QString folder = path(QStringLiteral("hostile-pages-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        // The same {2, 1} list as page files: page 2's file, finished before the failure, stays,
        // and page 1 leaves nothing.
        const PageFilesRun run = savePageFiles(pdf, {2, 1}, folder, PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"), 2);
        QCOMPARE(run.result, int(PDF2BMP_ERR_TIME_LIMIT));
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page-2.bmp")});
        // Puts back a limit of 10 s plus 2 s per megapixel, in the same milliseconds as above, for
        // the tests that follow.
        pdf_set_page_time_limit(10000, 2000);
    }

    // A page that needs more memory to be drawn than a page may take fails
    // with that reason, alone and beside other pages (where it is drawn
    // again alone first), and so does one whose image alone is larger; the
    // next page is drawn.
    void pageOverTheMemoryBudgetFails()
    {
        const QString pdf = path(QStringLiteral("huge-image.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({testpdf::hugeJbig2Page(), PageSpec()})));
        // 256 << 20 is 256 megabytes of 2^20 bytes each, the figure both reasons quote.
        pdf_set_memory_budget(std::size_t{256} << 20);
        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        const QString bmp = path(QStringLiteral("huge-1.bmp"));
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 72, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()),
                 int(PDF2BMP_ERR_MEMORY));
        QCOMPARE(QString::fromUtf8(pdf_last_error()),
                 QStringLiteral("page 1 cannot be drawn within the 256 MB of memory a page may take"));
        QVERIFY(!QFile::exists(bmp));
        // Asking for 10000 × 10000 pixels at 3 bytes each means 300,000,000 bytes, about 286 MB,
        // which the reason reports against the 256 MB budget.
        QCOMPARE(pdf_save_page(handle, 2, 10000, 10000, 72, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()),
                 int(PDF2BMP_ERR_MEMORY));
        QCOMPARE(QString::fromUtf8(pdf_last_error()),
                 QStringLiteral("page 2 would take 286 MB for its image, more than the 256 MB of memory a page may "
                                "take"));
        // The same page 2 at its normal size fits the budget, so the handle still draws after two
        // memory failures.
        const QString second = path(QStringLiteral("huge-2.bmp"));
        QCOMPARE(pdf_save_page(handle, 2, 0, 0, 72, 75, PDF2BMP_FORMAT_BMP, local(second).constData()),
                 int(PDF2BMP_OK));
        QVERIFY(probe::showsPage(second, 2));
        pdf_close_file(handle);

        const QString folder = path(QStringLiteral("huge-pages"));
        QVERIFY(QDir().mkpath(folder));
        // Four threads on the list {2, 1}: page 1 fails again for memory, and page 2's file, put
        // in place before it, stays.
        const PageFilesRun run = savePageFiles(pdf, {2, 1}, folder, PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"), 4);
        // The budget is cleared before the checks, so a failing check cannot leave a 256 MB budget
        // in force for later tests.
        pdf_set_memory_budget(0);
        QCOMPARE(run.result, int(PDF2BMP_ERR_MEMORY));
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page-2.bmp")});
    }

    // A page whose save would take a little more than the memory a page
    // may take says how much, in megabytes that are not the limit's: the
    // one rounded up, the other down, where both would round alike.
    void saveOverTheBudgetSaysHowMuch_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<qint64>("needed");
        QTest::addColumn<QString>("reason");
        // One megabyte of 2^20 bytes, the unit the reasons print.
        const qint64 mb = qint64{1} << 20;
        // 256 MB plus one byte of need prints as 257 (rounded up) against a budget of 256, so a
        // single byte over still shows as a different number.
        QTest::newRow("a byte over a whole budget")
            << 256 * mb << 256 * mb + 1
            << "page 1 would take 257 MB to be saved as J2K, more than the 256 MB of memory a page may take";
        // A budget of 313.2 MB and a need of 313.4 MB lie in the same megabyte; the budget rounded
        // down gives 313 and the need rounded up gives 314.
        QTest::newRow("both near the same megabyte")
            << 313 * mb + mb / 5 << 313 * mb + mb * 2 / 5
            << "page 1 would take 314 MB to be saved as J2K, more than the 313 MB of memory a page may take";
        // Whole megabytes on both sides come out as they are: 300 against 256.
        QTest::newRow("megabytes apart")
            << 256 * mb << 300 * mb
            << "page 1 would take 300 MB to be saved as J2K, more than the 256 MB of memory a page may take";
    }

    void saveOverTheBudgetSaysHowMuch()
    {
        QFETCH(qint64, budget);
        QFETCH(qint64, needed);
        QFETCH(QString, reason);
        const QString pdf = path(QStringLiteral("one-page.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf(1)));
        // Each row sets its own budget; 0 is put back after the call.
        pdf_set_memory_budget(static_cast<std::size_t>(budget));
        bool saved = false;
        // PDF2BMP_FORMAT_CALLER leaves the writing to job.save; saving.bytes and saving.as tell
        // the library what that save costs and what name the reason gives the format.
        const PageFilesRun run = savePageFiles(pdf, {1}, m_dir.path(), PDF2BMP_FORMAT_CALLER, QStringLiteral("j2k"), 1,
                                               [&](Pdf2BmpPageFiles& job) {
                                                   // The save only records that it ran, so the test can
                                                   // check that the budget refused the page before any
                                                   // writing.
                                                   job.save = [&](const RasterImage&, const std::string&, std::string*) {
                                                       saved = true;
                                                       return true;
                                                   };
                                                   // What the save takes beside the page's image.
                                                   job.saving.bytes = [needed](long long pixels) {
                                                       // Subtracting 3 bytes a pixel, the size of the RGB
                                                       // image as pageSize checks it, makes image and save
                                                       // together come to exactly needed bytes.
                                                       return static_cast<std::size_t>(needed - 3 * pixels);
                                                   };
                                                   // The name that appears in the reason as "saved as
                                                   // J2K".
                                                   job.saving.as = "J2K";
                                               });
        // Cleared before the checks, so a failure here leaves no budget for later tests.
        pdf_set_memory_budget(0);
        QCOMPARE(run.result, int(PDF2BMP_ERR_CALLER_SAVE));
        QCOMPARE(run.reason, reason);
        QVERIFY(!saved);
    }

    // A document whose page tree says it holds two thousand million pages
    // and holds one: the list of all its pages costs nothing, the page it
    // has is drawn, and the first it lacks fails the call with a reason
    // that says so; a multi-page TIFF of them is not written.
    void pageTreeThatClaimsTooManyPages()
    {
        // The page count the generated page tree claims; the document itself holds one page.
        constexpr int kClaimed = 1410065407;
        const QString pdf = path(QStringLiteral("claims-too-many.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({PageSpec()}, {}, kClaimed)));
        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        // The count returned is the tree's claim, not the number of pages found in it.
        QCOMPARE(pdf_get_page_count(handle), kClaimed);
        const QString reason = QStringLiteral("page 2 is not in the document: its page tree holds 1 page, though the "
                                              "document says it has %1").arg(kClaimed);
        const QString folder = path(QStringLiteral("claimed-pages"));
        QVERIFY(QDir().mkpath(folder));
        // The same expectations hold on one thread and on four.
        for (const int threads : {1, 4}) {
            Threads use(threads);
            Pdf2BmpPageFiles job;
            // One entry for every claimed page; the path callback names index i page i + 1, which
            // holds because the range starts at page 1.
            job.pages.append(1, kClaimed);
            job.path = [&folder](int i) { return local(QStringLiteral("%1/page-%2.bmp").arg(folder).arg(i + 1)).toStdString(); };
            job.dpi = 50;
            int written = 0;
            // The third argument receives how many files were put in place, one here; no stop flag
            // is asked for.
            QCOMPARE(pdf_save_page_files(handle, job, &written, nullptr), int(PDF2BMP_ERR_RENDER));
            QCOMPARE(QString::fromUtf8(pdf_last_error()), reason);
            QCOMPARE(written, 1);
            QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page-1.bmp")});
            QVERIFY(probe::showsPage(folder + QStringLiteral("/page-1.bmp"), 1));

            const QString tiff = path(QStringLiteral("claimed.tif"));
            // The same page list as a multi-page TIFF, with no keepGoing and no stop flag, fails
            // with the same reason and writes nothing.
            QCOMPARE(pdf_save_tiff(handle, job.pages, 0, 0, 50, Pdf2BmpTiffOptions(), local(tiff).constData(), {}, {},
                                   nullptr),
                     int(PDF2BMP_ERR_RENDER));
            QCOMPARE(QString::fromUtf8(pdf_last_error()), reason);
            QVERIFY(!QFile::exists(tiff));
        }
        pdf_close_file(handle);
    }

    // A page tree that names, in a page's place, an object the document
    // does not hold: MuPDF would draw an empty page for it. The pages before
    // it are drawn, and it fails with a reason that says so, however it is
    // drawn: nothing of it is written. A tree that holds no page at all is a
    // document without pages.
    void pageTheTreeDoesNotHold()
    {
        const QString pdf = path(QStringLiteral("missing-kid.pdf"));
        // One real page and a tree entry for a second that names object 99, which the document
        // lacks; the page count below comes out as 2.
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({PageSpec()}, {1, "99 0 R", true})));
        const QString reason = QStringLiteral("page 2 is not in the document: its page tree names object 99 for it, "
                                              "which the document does not hold");
        for (const int threads : {1, 4}) {
            const QString folder = path(QStringLiteral("missing-kid-%1").arg(threads));
            QVERIFY(QDir().mkpath(folder));
            // The list {1, 2}: page 1 is drawn and put in place, then page 2 fails the call.
            const PageFilesRun run = savePageFiles(pdf, {1, 2}, folder, PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"), threads);
            QCOMPARE(run.result, int(PDF2BMP_ERR_RENDER));
            QCOMPARE(QString::fromUtf8(pdf_last_error()), reason);
            // Only index 0, page 1, was reported in place, on one thread and on four.
            QCOMPARE(run.written, QList<int>{0});
            QCOMPARE(filesIn(folder), QStringList{QStringLiteral("page-1.bmp")});
            QVERIFY(probe::showsPage(folder + QStringLiteral("/page-1.bmp"), 1));
        }
        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        // The count includes the entry the tree names but the document cannot supply.
        QCOMPARE(pdf_get_page_count(handle), 2);
        const QString bmp = path(QStringLiteral("missing-kid-2.bmp"));
        QCOMPARE(pdf_save_page(handle, 2, 0, 0, 50, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()),
                 int(PDF2BMP_ERR_RENDER));
        QCOMPARE(QString::fromUtf8(pdf_last_error()), reason);
        QVERIFY(!QFile::exists(bmp));
        pdf_close_file(handle);
        const QString tiff = path(QStringLiteral("missing-kid.tif"));
        // As a multi-page TIFF of pages 1 and 2 the whole file fails and is not left behind.
        QCOMPARE(saveTiff(pdf, {1, 2}, 0, false, tiff), int(PDF2BMP_ERR_RENDER));
        QVERIFY(!QFile::exists(tiff));

        const QString none = path(QStringLiteral("no-kid-held.pdf"));
        // A tree whose only entry names a missing object holds no page, so the open itself fails.
        QVERIFY(testpdf::writePdf(none, testpdf::makePdf(std::vector<PageSpec>(), {0, "99 0 R", true})));
        int noneHandle = 0;
        QCOMPARE(pdf_open_file(local(none).constData(), "", "", &noneHandle), int(PDF2BMP_ERR_OPEN));
        QCOMPARE(QString::fromUtf8(pdf_last_error()), QStringLiteral("the document has no pages"));
    }

    // A page that MuPDF cannot decode (a JBIG2 image refining an
    // intermediate region: it warns and leaves the page white) is drawn by
    // poppler, as pdftoppm draws it, alone and among other pages; the page
    // beside it stays MuPDF's.
    void pageMuPdfCannotDecodeIsDrawnByPoppler()
    {
        const QString pdf = path(QStringLiteral("refined-jbig2.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({testpdf::refinedJbig2Page(), PageSpec()})));
        bool ok = false;
        // pdftoppm draws page 1 at 50 dpi to PNG under the prefix refined-pdftoppm, adding "-1"
        // for the page, the file read back below.
        probe::run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                QStringLiteral("-png"), pdf, path(QStringLiteral("refined-pdftoppm"))},
                   &ok);
        QVERIFY(ok);
        const QString expected = path(QStringLiteral("refined-pdftoppm-1.png"));
        // More than one colour proves the reference is not a blank page, so matching it shows that
        // the image really was decoded.
        QVERIFY(probe::colourCount(expected) > 1);

        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        const QString bmp = path(QStringLiteral("refined-1.bmp"));
        // Drawn at the same 50 dpi as the reference, so both images have the same size and can be
        // compared pixel by pixel.
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 50, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()), int(PDF2BMP_OK));
        pdf_close_file(handle);
        // Not a single pixel may differ from pdftoppm's rendering.
        QCOMPARE(probe::differingPixels(bmp, expected), 0LL);

        const QString folder = path(QStringLiteral("refined-pages"));
        QVERIFY(QDir().mkpath(folder));
        // Two threads draw pages 1 and 2 together; page 1 must still match poppler's rendering and
        // page 2 show its own content.
        const PageFilesRun run = savePageFiles(pdf, {1, 2}, folder, PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"), 2);
        QCOMPARE(run.result, int(PDF2BMP_OK));
        QCOMPARE(probe::differingPixels(folder + QStringLiteral("/page-1.bmp"), expected), 0LL);
        QVERIFY(probe::showsPage(folder + QStringLiteral("/page-2.bmp"), 2));
    }

    // A blank page whose content stream says it is longer than it is:
    // MuPDF reads it whole all the same (poppler complains), and the page
    // is written as the blank page it is.
    void blankPageMuPdfReadsWholeStaysBlank()
    {
        PageSpec blank;
        blank.content = "% nothing to draw\n";
        blank.lengthError = 10;
        const QString pdf = path(QStringLiteral("blank-wrong-length.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({blank})));
        const int handle = openOrFail(pdf);
        QVERIFY(handle > 0);
        const QString bmp = path(QStringLiteral("blank-wrong-length.bmp"));
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 50, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()), int(PDF2BMP_OK));
        pdf_close_file(handle);
        // A single colour in the whole image, and that colour pure white.
        QCOMPARE(probe::colourCount(bmp), 1);
        QVERIFY(probe::near(probe::pixel(bmp, 10, 10), {255, 255, 255}, 0));
    }

    // A stop that cannot wait cuts the page being drawn off at once, however
    // long it would take, and puts nothing of it in place; the pages before
    // it stay.
    void cutOffEndsThePageBeingDrawn()
    {
        const QString pdf = path(QStringLiteral("cut-off.pdf"));
        QVERIFY(testpdf::writePdf(pdf, testpdf::makePdf({PageSpec(), testpdf::endlessImagePage()})));
        for (const int threads : {1, 2}) {
            QTemporaryDir folder;
            // Atomic because written and cutOff may be called from different threads.
            std::atomic<bool> firstInPlace = false;
            const PageFilesRun run = savePageFiles(pdf, {1, 2}, folder.path(), PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"),
                                                   threads, [&](Pdf2BmpPageFiles& job) {
                                                       // Replacing written means run.written stays empty
                                                       // here; firstInPlace turns true once page 1's file
                                                       // is in place.
                                                       job.written = [&](int) { firstInPlace = true; };
                                                       // Asked while page 2's endless image is drawn, this
                                                       // answers true as soon as page 1 is in place, so
                                                       // page 2 is ended then.
                                                       job.cutOff = [&] { return firstInPlace.load(); };
                                                   });
            // Had the stop waited, the page would have failed at its time
            // limit instead.
            QCOMPARE(run.result, int(PDF2BMP_OK));
            // The stop is reported through the flag; the call's result stays PDF2BMP_OK.
            QVERIFY(run.stopped);
            QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("page-1.bmp")});
        }
    }

    void opensAndCountsPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("pages");
        QTest::newRow("plain") << m_threePages << QByteArray() << int(PDF2BMP_OK) << 3;
        // MuPDF refuses this file and poppler reads it, finding its two pages.
        QTest::newRow("mupdf refuses, poppler reads") << m_popplerOnly << QByteArray() << int(PDF2BMP_OK) << 2;
        // Three pages are counted though MuPDF loads only the first two.
        QTest::newRow("one page only poppler loads") << m_lastViaPoppler << QByteArray() << int(PDF2BMP_OK) << 3;
        QTest::newRow("empty user password") << m_emptyUserPassword << QByteArray() << int(PDF2BMP_OK) << 3;
        QTest::newRow("user password given") << m_userPassword << QByteArray("open sesame") << int(PDF2BMP_OK) << 3;
        // The owner password, given in the first password argument, opens a file locked by a user
        // password as well.
        QTest::newRow("owner password given") << m_userPassword << QByteArray("boss") << int(PDF2BMP_OK) << 3;
        // No password for a file that needs one gives PDF2BMP_ERR_PASSWORD, not an open failure.
        QTest::newRow("user password missing") << m_userPassword << QByteArray() << int(PDF2BMP_ERR_PASSWORD) << 0;
        QTest::newRow("user password wrong") << m_userPassword << QByteArray("guess") << int(PDF2BMP_ERR_PASSWORD) << 0;
        // poppler reads it, as the plain file it is.
        QTest::newRow("plain, taken for encrypted") << m_takenForEncrypted << QByteArray() << int(PDF2BMP_OK) << 3;
        QTest::newRow("corpus encrypted") << corpus("libreoffice-writer-password.pdf") << QByteArray()
                                          << int(PDF2BMP_ERR_PASSWORD) << 0;
        // Its page tree object is gone: neither library finds a page.
        QTest::newRow("corpus page tree lost") << corpus("unreadablemetadata.pdf") << QByteArray()
                                               << int(PDF2BMP_ERR_OPEN) << 0;
        // A file that is no PDF fails to open rather than being read as empty.
        QTest::newRow("not a pdf") << path(QStringLiteral("garbage.pdf")) << QByteArray() << int(PDF2BMP_ERR_OPEN) << 0;
        // A path where no file exists gives the same open failure.
        QTest::newRow("missing") << path(QStringLiteral("nothing.pdf")) << QByteArray() << int(PDF2BMP_ERR_OPEN) << 0;
    }

    void opensAndCountsPages()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, password);
        QFETCH(int, result);
        QFETCH(int, pages);
        int handle = 0;
        // The row's password goes in the first argument and the second stays empty, in the owner
        // row as in the others.
        QCOMPARE(pdf_open_file(local(file).constData(), password.constData(), "", &handle), result);
        // A password given that does not fit is wrong; none given is missing.
        if (result == PDF2BMP_ERR_PASSWORD)
            QCOMPARE(QString::fromUtf8(pdf_last_error()),
                     password.isEmpty() ? QStringLiteral("the document needs a password")
                                        : QStringLiteral("the password does not open the document"));
        // A failed open hands out no handle, so the count is not asked for.
        if (result != PDF2BMP_OK)
            return;
        QVERIFY(handle > 0);
        QCOMPARE(pdf_get_page_count(handle), pages);
        pdf_close_file(handle);
        // Once closed, the same handle number is refused with PDF2BMP_ERR_HANDLE.
        QCOMPARE(pdf_get_page_count(handle), int(PDF2BMP_ERR_HANDLE));
    }

    void savesBmpAndJpegPages_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("magickFormat");
        QTest::addColumn<QString>("file");
        // ImageMagick reports the BMP format written here as BMP3.
        QTest::newRow("bmp") << int(PDF2BMP_FORMAT_BMP) << probe::kBmpSignature << "BMP3" << m_threePages;
        QTest::newRow("jpeg") << int(PDF2BMP_FORMAT_JPEG) << probe::kJpegSignature << "JPEG" << m_threePages;
        // A JPEG of a document only poppler reads takes the same path to the file as one drawn by
        // MuPDF.
        QTest::newRow("jpeg through poppler") << int(PDF2BMP_FORMAT_JPEG) << probe::kJpegSignature << "JPEG"
                                              << m_popplerOnly;
        QTest::newRow("bmp of a plain file taken for encrypted") << int(PDF2BMP_FORMAT_BMP) << probe::kBmpSignature
                                                                 << "BMP3" << m_takenForEncrypted;
    }

    void savesBmpAndJpegPages()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, signature);
        QFETCH(QString, magickFormat);
        QFETCH(QString, file);
        const int handle = openOrFail(file);
        QVERIFY(handle > 0);
        for (int page = 1; page <= pdf_get_page_count(handle); ++page) {
            // The output name has no extension, so only the format argument decides what is
            // written, and the signature check confirms it.
            const QString out = path(QStringLiteral("%1-%2-%3").arg(QTest::currentDataTag()).arg(page).arg(format));
            // 100 dpi with JPEG quality 90; width and height 0 let the size follow dpi.
            QCOMPARE(pdf_save_page(handle, page, 0, 0, 100, 90, format, local(out).constData()), int(PDF2BMP_OK));
            QVERIFY(probe::hasSignature(out, signature));
            QCOMPARE(probe::format(out), magickFormat);
            // On failure the message names the file that did not show its page.
            QVERIFY2(probe::showsPage(out, page), qPrintable(out));
        }
        pdf_close_file(handle);
    }

    void recordsResolution()
    {
        const int handle = openOrFail(m_threePages);
        const QString jpeg = path(QStringLiteral("dpi.jpg"));
        const QString bmp = path(QStringLiteral("dpi.bmp"));
        // Both files come from the same page at 150 dpi, so only the way each format stores
        // resolution differs.
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 150, 75, PDF2BMP_FORMAT_JPEG, local(jpeg).constData()), int(PDF2BMP_OK));
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 150, 75, PDF2BMP_FORMAT_BMP, local(bmp).constData()), int(PDF2BMP_OK));
        pdf_close_file(handle);
        // The JPEG records 150 in both directions, in pixels per inch.
        QCOMPARE(probe::identify(jpeg, QStringLiteral("%x %y %U")), QStringLiteral("150 150 PixelsPerInch"));
        // 612 × 150 / 72 = 1275 and 792 × 150 / 72 = 1650.
        QCOMPARE(probe::size(jpeg), QSize(1275, 1650));
        // BMP keeps pixels per metre: 150 dpi is 5906.
        QCOMPARE(probe::identify(bmp, QStringLiteral("%[fx:round(resolution.x*100)]")), QStringLiteral("5906"));
    }

    void jpegQualityIsApplied()
    {
        const int handle = openOrFail(m_threePages);
        const QString low = path(QStringLiteral("q10.jpg"));
        const QString high = path(QStringLiteral("q95.jpg"));
        // Quality 10 and quality 95 of the same page.
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 100, 10, PDF2BMP_FORMAT_JPEG, local(low).constData()), int(PDF2BMP_OK));
        QCOMPARE(pdf_save_page(handle, 1, 0, 0, 100, 95, PDF2BMP_FORMAT_JPEG, local(high).constData()), int(PDF2BMP_OK));
        pdf_close_file(handle);
        // %Q is ImageMagick's estimate of a JPEG's quality; both values come back as they were
        // asked for.
        QCOMPARE(probe::identify(low, QStringLiteral("%Q")), QStringLiteral("10"));
        QCOMPARE(probe::identify(high, QStringLiteral("%Q")), QStringLiteral("95"));
        // The lower quality must give the smaller file.
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
    }

    void pageSize_data()
    {
        QTest::addColumn<double>("pageWidth");
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<int>("rotate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QSize>("expected");
        // At 72 dpi one point is one pixel: 612 × 792.
        QTest::newRow("72 dpi") << 612.0 << 792.0 << 0 << 0 << 0 << 72 << QSize(612, 792);
        // 612 × 150 / 72 = 1275 and 792 × 150 / 72 = 1650.
        QTest::newRow("150 dpi") << 612.0 << 792.0 << 0 << 0 << 0 << 150 << QSize(1275, 1650);
        // 595 × 100 / 72 = 826.4 gives 827 and 842 × 100 / 72 = 1169.4 gives 1170: both sides
        // round up.
        QTest::newRow("a4 rounds up") << 595.0 << 842.0 << 0 << 0 << 0 << 100 << QSize(827, 1170);
        // A width of 306 alone gives a height of 792 × 306 / 612 = 396.
        QTest::newRow("width keeps aspect") << 612.0 << 792.0 << 0 << 306 << 0 << 100 << QSize(306, 396);
        // A height of 198 alone gives a width of 612 × 198 / 792 = 153.
        QTest::newRow("height keeps aspect") << 612.0 << 792.0 << 0 << 0 << 198 << 100 << QSize(153, 198);
        // Width and height both given are used as they stand, whatever the page's proportions.
        QTest::newRow("both stretch") << 612.0 << 792.0 << 0 << 200 << 100 << 100 << QSize(200, 100);
        // dpi -5 is accepted once a width is given, though refusesBadCalls refuses negative dpi
        // when no size is given.
        QTest::newRow("size ignores dpi") << 612.0 << 792.0 << 0 << 306 << 0 << -5 << QSize(306, 396);
        // A page turned 90 degrees swaps its sides: 792 × 612 at 72 dpi.
        QTest::newRow("turned page") << 612.0 << 792.0 << 90 << 0 << 0 << 72 << QSize(792, 612);
    }

    void pageSize()
    {
        QFETCH(double, pageWidth);
        QFETCH(double, pageHeight);
        QFETCH(int, rotate);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dpi);
        QFETCH(QSize, expected);
        // Width, height and turn in points and degrees; the remaining fields keep their defaults.
        PageSpec spec{pageWidth, pageHeight, rotate};
        // Every row overwrites the same size.pdf.
        const QString file = path(QStringLiteral("size.pdf"));
        QVERIFY(testpdf::writePdf(file, testpdf::makePdf({spec})));
        const int handle = openOrFail(file);
        QVERIFY(handle > 0);
        RasterImage image;
        // pdf_render_page fills a RasterImage in memory; no file is written.
        QCOMPARE(pdf_render_page(handle, 1, width, height, dpi, &image), int(PDF2BMP_OK));
        pdf_close_file(handle);
        QCOMPARE(QSize(image.width, image.height), expected);
        // Three bytes a pixel: a 612 × 792 image holds 1,455,112 bytes.
        QCOMPARE(image.rgb.size(), size_t(expected.width()) * expected.height() * 3);
    }

    // A page turned clockwise shows its upper-left corner at the upper
    // right, from MuPDF and from poppler alike.
    void turnedPageKeepsItsContent_data()
    {
        QTest::addColumn<QString>("file");
        // This row writes turned.pdf in the test itself.
        QTest::newRow("mupdf") << path(QStringLiteral("turned.pdf"));
        QTest::newRow("poppler") << m_popplerOnly;
    }

    void turnedPageKeepsItsContent()
    {
        QFETCH(QString, file);
        PageSpec turned;
        turned.rotate = 90;
        // The poppler-only file was made in initTestCase with the same two pages; writing it here
        // would give a plain file MuPDF reads.
        if (file != m_popplerOnly)
            QVERIFY(testpdf::writePdf(file, testpdf::makePdf({PageSpec(), turned})));
        const int handle = openOrFail(file);
        const QString out = path(QStringLiteral("turned-%1.bmp").arg(QTest::currentDataTag()));
        QCOMPARE(pdf_save_page(handle, 2, 0, 0, 72, 75, PDF2BMP_FORMAT_BMP, local(out).constData()), int(PDF2BMP_OK));
        pdf_close_file(handle);
        // Page 2, 612 × 792 points, turned and drawn at 72 dpi, is 792 × 612 pixels.
        QCOMPARE(probe::size(out), QSize(792, 612));
        // 40 pixels in from the upper right is dark and 40 in from the upper left is paper; a
        // tolerance of 4 allows small colour differences between the two libraries.
        QVERIFY(probe::near(probe::pixel(out, 792 - 40, 40), {0, 0, 0}, 4));
        QVERIFY(probe::near(probe::pixel(out, 40, 40), {255, 255, 255}, 4));
        QVERIFY(probe::showsPage(out, 2));
    }

    void multiPageTiffHoldsPagesInOrder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("threads");
        QTest::newRow("all, one thread") << m_threePages << QList<int>{1, 2, 3} << 1;
        QTest::newRow("all, four threads") << m_threePages << QList<int>{1, 2, 3} << 4;
        // An out-of-order list {3, 1}: frame 0 must hold page 3 and frame 1 page 1.
        QTest::newRow("list out of order") << m_threePages << QList<int>{3, 1} << 4;
        QTest::newRow("poppler document") << m_popplerOnly << QList<int>{1, 2} << 4;
        // Pages 1 and 2 come from MuPDF and page 3 from poppler within one multi-page run.
        QTest::newRow("workers hand a page to poppler") << m_lastViaPoppler << QList<int>{1, 2, 3} << 4;
    }

    void multiPageTiffHoldsPagesInOrder()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, pages);
        QFETCH(int, threads);
        const int handle = openOrFail(file);
        QVERIFY(handle > 0);
        const QString out = path(QStringLiteral("pages-%1.tif").arg(QTest::currentDataTag()));
        // Set by hand here and put back to 0 straight after the call, before any check can return.
        pdf_set_thread_count(threads);
        // Width and height 0, 50 dpi and JPEG quality 75 for the pages of one TIFF.
        const int result = pdf_save_page_list(handle, pages.constData(), int(pages.size()), 0, 0, 50, 75,
                                              local(out).constData());
        pdf_set_thread_count(0);
        pdf_close_file(handle);
        QCOMPARE(result, int(PDF2BMP_OK));
        QVERIFY(probe::hasSignature(out, probe::kTiffSignature));
        // One frame for each list entry, repeats and order included.
        QCOMPARE(probe::tiffPageCount(out), int(pages.size()));
        // Frame i must show pages[i], so the file follows the list, not page order.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY2(probe::showsPage(out, pages[i], i), qPrintable(QStringLiteral("frame %1").arg(i)));
    }

    // Threads change the speed, never the bytes.
    void threadsWriteTheSameFile()
    {
        const int handle = openOrFail(m_threePages);
        const QString one = path(QStringLiteral("one-thread.tif"));
        const QString many = path(QStringLiteral("many-threads.tif"));
        pdf_set_thread_count(1);
        // Pages 1 to 3 of the same document at 60 dpi, once on one thread and once on three.
        QCOMPARE(pdf_save_pages(handle, 1, 3, 0, 0, 60, 75, local(one).constData()), int(PDF2BMP_OK));
        pdf_set_thread_count(3);
        QCOMPARE(pdf_save_pages(handle, 1, 3, 0, 0, 60, 75, local(many).constData()), int(PDF2BMP_OK));
        pdf_set_thread_count(0);
        pdf_close_file(handle);
        // The first 1 << 24 bytes, 16 MiB, of each file must match byte for byte.
        QCOMPARE(probe::head(many, 1 << 24), probe::head(one, 1 << 24));
        // pdf_save_pages writes its TIFF with Deflate compression.
        QVERIFY(probe::run(QStringLiteral("tiffinfo"), {one}).contains("AdobeDeflate"));
    }

    // A page no library can load ends the file: the old one stays as it was
    // and no partial file is left in the folder.
    void failedTiffLeavesOldFileAlone_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
    }

    void failedTiffLeavesOldFileAlone()
    {
        QFETCH(int, threads);
        QTemporaryDir folder;
        const QString out = folder.filePath(QStringLiteral("kept.tif"));
        // kept.tif holds the three bytes "old" before the call.
        QVERIFY(testutil::writeFile(out, "old"));
        const int handle = openOrFail(m_lastMissing);
        QVERIFY(handle > 0);
        // Three pages are counted even though page 3 cannot be loaded.
        QCOMPARE(pdf_get_page_count(handle), 3);
        pdf_set_thread_count(threads);
        const int result = pdf_save_pages(handle, 1, 3, 0, 0, 50, 75, local(out).constData());
        pdf_set_thread_count(0);
        pdf_close_file(handle);
        QCOMPARE(result, int(PDF2BMP_ERR_RENDER));
        // The old contents are still there, whole.
        QCOMPARE(probe::head(out, 100), QByteArray("old"));
        // Only kept.tif is in the folder: no temporary file is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.tif")});
    }

    void refusesBadCalls_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("quality");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("result");
        // A plain file name in m_dir; only the "folder missing" row names another.
        const QString ok = QStringLiteral("bad-call.bmp");
        // Page numbers start at 1, so page 0 is refused.
        QTest::newRow("page 0") << 0 << 0 << 0 << 72 << 0 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        QTest::newRow("page past the end") << 4 << 0 << 0 << 72 << 0 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        QTest::newRow("dpi 0") << 1 << 0 << 0 << 0 << 0 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        QTest::newRow("negative dpi") << 1 << 0 << 0 << -150 << 0 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        QTest::newRow("negative width") << 1 << -10 << 0 << 72 << 0 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        QTest::newRow("unknown format") << 1 << 0 << 0 << 72 << 7 << 75 << ok << int(PDF2BMP_ERR_ARGUMENT);
        // JPEG quality 0 is refused.
        QTest::newRow("jpeg quality 0") << 1 << 0 << 0 << 72 << 1 << 0 << ok << int(PDF2BMP_ERR_ARGUMENT);
        // 5000 dpi gives 612 × 5000 / 72 = 42,500 by 792 × 5000 / 72 = 55,000 pixels, too many to
        // draw.
        QTest::newRow("too many pixels at dpi") << 1 << 0 << 0 << 5000 << 0 << 75 << ok << int(PDF2BMP_ERR_TOO_LARGE);
        // 20000 × 20000 is 400,000,000 pixels, refused the same way though the dpi is ordinary.
        QTest::newRow("too many pixels by size") << 1 << 20000 << 20000 << 72 << 0 << 75 << ok
                                                 << int(PDF2BMP_ERR_TOO_LARGE);
        // A folder that does not exist makes the write fail.
        QTest::newRow("folder missing") << 1 << 0 << 0 << 72 << 0 << 75 << QStringLiteral("no/such/x.bmp")
                                        << int(PDF2BMP_ERR_WRITE);
    }

    void refusesBadCalls()
    {
        QFETCH(int, page);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, dpi);
        QFETCH(int, format);
        QFETCH(int, quality);
        QFETCH(QString, out);
        QFETCH(int, result);
        const int handle = openOrFail(m_threePages);
        const QString target = path(out);
        // Each row opens the three-page document and makes one call with its arguments.
        QCOMPARE(pdf_save_page(handle, page, width, height, dpi, quality, format, local(target).constData()), result);
        pdf_close_file(handle);
        // No refused call leaves a file, not even the write failure.
        QVERIFY(!QFile::exists(target));
    }

    void refusesUnknownHandles()
    {
        RasterImage image;
        // Every call given the unknown handle 12345 reports PDF2BMP_ERR_HANDLE instead of touching
        // a document.
        QCOMPARE(pdf_get_page_count(12345), int(PDF2BMP_ERR_HANDLE));
        QCOMPARE(pdf_render_page(12345, 1, 0, 0, 72, &image), int(PDF2BMP_ERR_HANDLE));
        QCOMPARE(pdf_save_pages(12345, 1, 1, 0, 0, 72, 75, "x.tif"), int(PDF2BMP_ERR_HANDLE));
        pdf_close_file(12345); // harmless
    }

    void refusesTiffRangesOutsideTheDocument()
    {
        const int handle = openOrFail(m_threePages);
        const QString out = path(QStringLiteral("range.tif"));
        // Pages 2 to 5 run past the third and last page.
        QCOMPARE(pdf_save_pages(handle, 2, 5, 0, 0, 72, 75, local(out).constData()), int(PDF2BMP_ERR_ARGUMENT));
        // A range starting at page 0 is refused.
        QCOMPARE(pdf_save_pages(handle, 0, 1, 0, 0, 72, 75, local(out).constData()), int(PDF2BMP_ERR_ARGUMENT));
        // A range ending before it starts, 1 to 0, is refused.
        QCOMPARE(pdf_save_pages(handle, 1, 0, 0, 0, 72, 75, local(out).constData()), int(PDF2BMP_ERR_ARGUMENT));
        pdf_close_file(handle);
        // None of the three calls wrote a file.
        QVERIFY(!QFile::exists(out));
    }

    // Every compression the image options offer, in one multi-page file
    // and in a file per page, as tiffinfo reads them; the three fax-like
    // ones hold a black-and-white page.
    void tiffIsCompressedAsChosen_data()
    {
        QTest::addColumn<int>("compression");
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("bits");
        // Without compression the pages stay 8 bits a sample.
        QTest::newRow("none") << int(PDF2BMP_TIFF_NONE) << "None" << "8";
        QTest::newRow("LZW") << int(PDF2BMP_TIFF_LZW) << "LZW" << "8";
        // PackBits here stores the page at 1 bit a sample, as the two CCITT schemes do.
        QTest::newRow("PackBits") << int(PDF2BMP_TIFF_PACKBITS) << "PackBits" << "1";
        QTest::newRow("CCITT3") << int(PDF2BMP_TIFF_CCITT3) << "CCITT Group 3" << "1";
        QTest::newRow("CCITT4") << int(PDF2BMP_TIFF_CCITT4) << "CCITT Group 4" << "1";
        QTest::newRow("deflate") << int(PDF2BMP_TIFF_DEFLATE) << "AdobeDeflate" << "8";
    }

    void tiffIsCompressedAsChosen()
    {
        QFETCH(int, compression);
        QFETCH(QString, scheme);
        QFETCH(QString, bits);
        QTemporaryDir folder;
        const QString all = folder.filePath(QStringLiteral("all.tif"));
        // Four threads and 50 dpi by default, three pages in one file.
        QCOMPARE(saveTiff(m_threePages, {1, 2, 3}, compression, false, all), int(PDF2BMP_OK));
        // tiffinfo gives one value for each of the three directories, all the chosen scheme.
        QCOMPARE(probe::tiffField(all, QStringLiteral("Compression Scheme")), QStringList(3, scheme));
        QCOMPARE(probe::tiffField(all, QStringLiteral("Bits/Sample")), QStringList(3, bits));
        // One-bit frames are checked as pure black and white, the others against their page's
        // content.
        for (int frame = 0; frame < 3; ++frame)
            QVERIFY(bits == QLatin1String("1") ? showsBlackAndWhitePage(all, frame) : probe::showsPage(all, frame + 1, frame));

        // The same on one thread, byte for byte.
        const QString serial = folder.filePath(QStringLiteral("serial.tif"));
        // The same pages on one thread; the file must not depend on the number of threads.
        QCOMPARE(saveTiff(m_threePages, {1, 2, 3}, compression, false, serial, 1), int(PDF2BMP_OK));
        QCOMPARE(probe::head(serial, 1 << 24), probe::head(all, 1 << 24));

        // A single file for page 2 takes its compression through job.tiff.
        const PageFilesRun run = savePageFiles(m_threePages, {2}, folder.path(), PDF2BMP_FORMAT_TIFF, QStringLiteral("tif"), 4,
                                               [&](Pdf2BmpPageFiles& job) { job.tiff.compression = compression; });
        QCOMPARE(run.result, int(PDF2BMP_OK));
        const QString page = folder.filePath(QStringLiteral("page-2.tif"));
        // That file has one directory, in the chosen scheme.
        QCOMPARE(probe::tiffField(page, QStringLiteral("Compression Scheme")), QStringList{scheme});
        QVERIFY(bits == QLatin1String("1") ? showsBlackAndWhitePage(page, 0) : probe::showsPage(page, 2));
    }

    // Appended pages come after the old ones, which stay as they were; a
    // missing file is simply made.
    void appendAddsPagesAfterTheOldOnes()
    {
        QTemporaryDir folder;
        const QString tif = folder.filePath(QStringLiteral("book.tif"));
        // Appending to a file that does not exist makes it, holding pages 1 to 3.
        QCOMPARE(saveTiff(m_threePages, {1, 2, 3}, PDF2BMP_TIFF_LZW, true, tif), int(PDF2BMP_OK));
        QCOMPARE(probe::tiffPageCount(tif), 3);
        // Pages 3 and 1 are added in CCITT Group 4, making five directories.
        QCOMPARE(saveTiff(m_threePages, {3, 1}, PDF2BMP_TIFF_CCITT4, true, tif), int(PDF2BMP_OK));
        QCOMPARE(probe::tiffPageCount(tif), 5);
        // Each directory keeps the compression it was written with.
        QCOMPARE(probe::tiffField(tif, QStringLiteral("Compression Scheme")),
                 (QStringList{"LZW", "LZW", "LZW", "CCITT Group 4", "CCITT Group 4"}));
        // The three old frames still show pages 1 to 3.
        for (int frame = 0; frame < 3; ++frame)
            QVERIFY(probe::showsPage(tif, frame + 1, frame));
        // Frame 3 is page 3, now in black and white.
        QVERIFY(showsBlackAndWhitePage(tif, 3));
        // tiffinfo prints the TIFF page number tag as number from zero and total: "4-5" is the
        // fifth of five, so the old pages are counted in.
        QCOMPARE(probe::tiffField(tif, QStringLiteral("Page Number")).last(), QStringLiteral("4-5"));
        // The append leaves only book.tif in the folder, no copy beside it.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("book.tif")});

        // A file per page takes the flag as well.
        QCOMPARE(savePageFiles(m_threePages, {1, 2}, folder.path(), PDF2BMP_FORMAT_TIFF, QStringLiteral("tif"), 4,
                               [](Pdf2BmpPageFiles& job) { job.tiff.append = true; })
                     .result,
                 int(PDF2BMP_OK));
        // The first call made page-1.tif and page-2.tif; this one adds a second frame to each.
        QCOMPARE(savePageFiles(m_threePages, {1, 2}, folder.path(), PDF2BMP_FORMAT_TIFF, QStringLiteral("tif"), 4,
                               [](Pdf2BmpPageFiles& job) { job.tiff.append = true; })
                     .result,
                 int(PDF2BMP_OK));
        // page-2.tif now holds two frames, one from each run.
        QCOMPARE(probe::tiffPageCount(folder.filePath(QStringLiteral("page-2.tif"))), 2);
        // The appended frame, frame 1, shows page 2.
        QVERIFY(probe::showsPage(folder.filePath(QStringLiteral("page-2.tif")), 2, 1));
    }

    // The pages are added to a copy: a failure leaves the old file whole,
    // and a file that is no TIFF is never touched.
    void failedAppendLeavesTheOldFileWhole_data()
    {
        QTest::addColumn<QString>("pdf");
        QTest::addColumn<bool>("tiffBefore");
        // Page 3 of m_lastMissing can't be loaded, so the append fails partway.
        QTest::newRow("a page no library reads") << m_lastMissing << true;
        // The file at the output is plain text, not a TIFF, so appending cannot begin.
        QTest::newRow("no TIFF at the output") << m_threePages << false;
    }

    void failedAppendLeavesTheOldFileWhole()
    {
        QFETCH(QString, pdf);
        QFETCH(bool, tiffBefore);
        QTemporaryDir folder;
        const QString tif = folder.filePath(QStringLiteral("book.tif"));
        // A two-page TIFF to append to, or a text file in its place.
        if (tiffBefore)
            QCOMPARE(saveTiff(m_threePages, {1, 2}, PDF2BMP_TIFF_NONE, false, tif), int(PDF2BMP_OK));
        else
            QVERIFY(testutil::writeFile(tif, "not a TIFF file"));
        // A snapshot of up to 1 << 24 bytes to compare after the failed call.
        const QByteArray before = probe::head(tif, 1 << 24);
        // The append must fail, whichever of the two causes this row has.
        QVERIFY(saveTiff(pdf, {1, 2, 3}, PDF2BMP_TIFF_LZW, true, tif) < 0);
        if (!tiffBefore)
            QVERIFY(QString::fromUtf8(pdf_last_error()).contains(QStringLiteral("is not a TIFF file")));
        // The old file is as it was before.
        QCOMPARE(probe::head(tif, 1 << 24), before);
        // No temporary file or copy is left beside it.
        QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("book.tif")});
    }

    // Threads change the speed, never the files; each comes in place in
    // list order.
    void pageFilesAreTheSameOnAnyThreads_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ext");
        QTest::newRow("BMP") << int(PDF2BMP_FORMAT_BMP) << "bmp";
        QTest::newRow("JPEG") << int(PDF2BMP_FORMAT_JPEG) << "jpg";
        QTest::newRow("TIFF") << int(PDF2BMP_FORMAT_TIFF) << "tif";
    }

    void pageFilesAreTheSameOnAnyThreads()
    {
        QFETCH(int, format);
        QFETCH(QString, ext);
        QTemporaryDir one;
        QTemporaryDir many;
        // An out-of-order list, so completion order and list order differ.
        const QList<int> pages = {3, 1, 2};
        const PageFilesRun serial = savePageFiles(m_threePages, pages, one.path(), format, ext, 1);
        const PageFilesRun parallel = savePageFiles(m_threePages, pages, many.path(), format, ext, 4);
        QCOMPARE(serial.result, int(PDF2BMP_OK));
        QCOMPARE(parallel.result, int(PDF2BMP_OK));
        // Even on four threads the files were put in place in list order: indices 0, 1, 2.
        QCOMPARE(parallel.written, (QList<int>{0, 1, 2}));
        // Both runs leave the same file names.
        QCOMPARE(filesIn(many.path()), filesIn(one.path()));
        // Each file's bytes are the same whatever the thread count.
        for (const QString& file : filesIn(one.path()))
            QCOMPARE(probe::head(many.filePath(file), 1 << 24), probe::head(one.filePath(file), 1 << 24));
        // Each file shows the page its name carries.
        for (const int page : pages)
            QVERIFY(probe::showsPage(many.filePath(QStringLiteral("page-%1.%2").arg(page).arg(ext)), page));
    }

    // The first failure ends the list: the pages before it are in place,
    // nothing of the pages drawn beside it is left.
    void pageFilesStopAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
    }

    void pageFilesStopAtTheFirstFailure()
    {
        QFETCH(int, threads);
        QTemporaryDir folder;
        // Page 3 of m_lastMissing is a loop no library loads; the caller's
        // writer refuses page 2 of the other.
        const PageFilesRun lost = savePageFiles(m_lastMissing, {1, 2, 3}, folder.path(), PDF2BMP_FORMAT_BMP,
                                                QStringLiteral("bmp"), threads);
        // Page 3 fails after pages 1 and 2 are drawn.
        QCOMPARE(lost.result, int(PDF2BMP_ERR_RENDER));
        // The reason names the page that failed.
        QVERIFY(QString::fromUtf8(pdf_last_error()).startsWith(QStringLiteral("page 3 ")));
        // Indices 0 and 1, the first two entries, were reported in place.
        QCOMPARE(lost.written, (QList<int>{0, 1}));
        // Only their two files are in the folder.
        QCOMPARE(filesIn(folder.path()), (QStringList{QStringLiteral("page-1.bmp"), QStringLiteral("page-2.bmp")}));

        QTemporaryDir other;
        // The caller's own writer saves PNG files and refuses any path whose name holds page-2.
        const PageFilesRun refused = savePageFiles(
            m_threePages, {1, 2, 3}, other.path(), PDF2BMP_FORMAT_CALLER, QStringLiteral("png"), threads,
            [](Pdf2BmpPageFiles& job) {
                job.save = [](const RasterImage& image, const std::string& path, std::string* reason) {
                    // Judged by the file name, since the path handed to save may be a temporary
                    // one.
                    if (QFileInfo(QString::fromStdString(path)).fileName().contains(QLatin1String("page-2"))) {
                        *reason = "refused " + path;
                        return false;
                    }
                    // Every other page is saved as PNG at quality 75.
                    return SaveRasterImage(image, QString::fromStdString(path), ImageTypePng, 75);
                };
            });
        // A refusal by the caller's writer gives PDF2BMP_ERR_CALLER_SAVE.
        QCOMPARE(refused.result, int(PDF2BMP_ERR_CALLER_SAVE));
        // The reason names the page's own file, not its temporary one.
        QCOMPARE(QString::fromUtf8(pdf_last_error()), QStringLiteral("refused ") + other.filePath(QStringLiteral("page-2.png")));
        // Only page 1's file is left; page 3, perhaps drawn beside page 2, left nothing.
        QCOMPARE(filesIn(other.path()), QStringList{QStringLiteral("page-1.png")});
        // The caller's writer really produced a PNG.
        QCOMPARE(probe::format(other.filePath(QStringLiteral("page-1.png"))), QStringLiteral("PNG"));
    }

    // A Pause while a page is drawn lets that page finish and none after
    // it, however far the other threads drew ahead: the files are the
    // list's first entries, each whole, nothing of a later page is left,
    // and the rest of the list written afterwards gives the files of a run
    // never paused.
    void pauseKeepsNoPageDrawnAhead()
    {
        // The run needs the 117-page corpus book.
        TESSAVIEW_REQUIRE_CORPUS(QStringLiteral("pdf/GeoTopo-komprimiert.pdf"));
        const QString book = corpus("GeoTopo-komprimiert.pdf");
        constexpr int kPages = 117;
        constexpr int kThreads = 8;
        constexpr int kDrawnAhead = 16; // pages past the one in flight, finished before the Pause
        QList<int> all;
        for (int page = 1; page <= kPages; ++page)
            all << page;
        // Both runs save through the caller's writer as BMP at 40 dpi, so the files they make can
        // be compared byte for byte.
        const auto asBmp = [](Pdf2BmpPageFiles& job) {
            job.dpi = 40;
            job.format = PDF2BMP_FORMAT_CALLER;
            job.save = [](const RasterImage& image, const std::string& path, std::string*) {
                return SaveRasterImage(image, QString::fromStdString(path), ImageTypeBmp, 75);
            };
        };
        QTemporaryDir whole;
        // The reference: all 117 pages on eight threads, with no pause.
        QCOMPARE(savePageFiles(book, all, whole.path(), PDF2BMP_FORMAT_CALLER, QStringLiteral("bmp"), kThreads, asBmp)
                     .result,
                 int(PDF2BMP_OK));
        // One file per page of the book.
        QCOMPARE(filesIn(whole.path()).size(), kPages);

        // Page 4 is in flight when the user pauses: its writer holds until
        // pages behind it are finished, asks for the Pause, and ends once
        // the Pause was seen.
        std::mutex mutex;
        // Wakes waiters whenever finishedAhead, pauseAsked or pauseSeen changes; all three are
        // guarded by mutex.
        std::condition_variable changed;
        // How many pages after page 4 have finished saving.
        int finishedAhead = 0;
        // pauseAsked is set by page 4's writer; pauseSeen is set by keepGoing once it has been
        // asked after that.
        bool pauseAsked = false;
        bool pauseSeen = false;
        // Files reported in place, counted outside the lock since written may come from any
        // thread.
        std::atomic<int> inPlace{0};
        // -1 until page 4's writer records the count when it asks for the pause.
        int inPlaceAtPause = -1;
        const auto pausedAtPageFour = [&](Pdf2BmpPageFiles& job) {
            asBmp(job);
            const auto save = job.save;
            // Wraps the BMP save, holding page 4 in the middle of its save.
            job.save = [&, save](const RasterImage& image, const std::string& path, std::string* reason) {
                // The page's temporary file is named after its own.
                static const QRegularExpression number(QStringLiteral("page-(\\d+)\\."));
                // The page number is read from the file name; a temporary name keeps "page-N." in
                // it, so the expression finds N either way.
                const int page = number.match(QFileInfo(QString::fromStdString(path)).fileName()).captured(1).toInt();
                if (page == 4) {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Waits until 16 later pages have finished; the two-minute limit turns a stall
                    // into a failed check instead of a hang.
                    changed.wait_for(lock, std::chrono::minutes(2), [&] { return finishedAhead >= kDrawnAhead; });
                    // The number of files in place at the moment the pause is asked for.
                    inPlaceAtPause = inPlace.load();
                    pauseAsked = true;
                    // Holds page 4 until keepGoing has reported the pause, so the library sees it
                    // while page 4 is still being saved.
                    changed.wait_for(lock, std::chrono::minutes(2), [&] { return pauseSeen; });
                }
                // Page 4 is saved only after the pause, so it still finishes whole.
                const bool saved = save(image, path, reason);
                // Only pages after page 4 count toward the pages drawn ahead.
                if (page > 4) {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++finishedAhead;
                    changed.notify_all();
                }
                return saved;
            };
            // From the first question after the pause is asked it answers false, and keeps doing
            // so; each question wakes page 4's writer.
            job.keepGoing = [&] {
                std::lock_guard<std::mutex> lock(mutex);
                pauseSeen = pauseSeen || pauseAsked;
                changed.notify_all();
                return !pauseSeen;
            };
            const auto written = job.written;
            // Keeps the helper's recording and counts each file in place as well.
            job.written = [&, written](int i) {
                written(i);
                ++inPlace;
            };
        };
        QTemporaryDir paused;
        const PageFilesRun stopped = savePageFiles(book, all, paused.path(), PDF2BMP_FORMAT_CALLER,
                                                   QStringLiteral("bmp"), kThreads, pausedAtPageFour);
        // A pause ends the call with PDF2BMP_OK and sets the stop flag.
        QCOMPARE(stopped.result, int(PDF2BMP_OK));
        QVERIFY(stopped.stopped);
        QVERIFY(pauseSeen);
        // At least 16 pages past page 4 had finished before the pause.
        QVERIFY2(finishedAhead >= kDrawnAhead, qPrintable(QString::number(finishedAhead)));
        const int kept = int(stopped.written.size());
        // The files kept are those in place at the pause, or one more, page 4 itself finishing,
        // and never a page after page 4.
        QVERIFY2(kept >= inPlaceAtPause && kept <= inPlaceAtPause + 1 && kept <= 4,
                 qPrintable(QStringLiteral("%1 in place at the Pause, %2 after it").arg(inPlaceAtPause).arg(kept)));
        QStringList expected;
        for (int i = 0; i < kept; ++i) {
            // The kept files are the list's first entries, in order.
            QCOMPARE(stopped.written[i], i);
            expected << QStringLiteral("page-%1.bmp").arg(i + 1);
        }
        // Only page-1 to page-kept are in the folder; nothing of the pages drawn ahead is left.
        QCOMPARE(filesIn(paused.path()), expected);

        // The rest of the list, from entry kept, into the same folder.
        const PageFilesRun rest = savePageFiles(book, all.mid(kept), paused.path(), PDF2BMP_FORMAT_CALLER,
                                                QStringLiteral("bmp"), kThreads, asBmp);
        QCOMPARE(rest.result, int(PDF2BMP_OK));
        QCOMPARE(int(rest.written.size()), kPages - kept);
        // Paused and resumed, the folder holds the same files as the reference run, each with the
        // same bytes.
        QCOMPARE(filesIn(paused.path()), filesIn(whole.path()));
        for (const QString& file : filesIn(whole.path()))
            QVERIFY2(testutil::readFile(paused.filePath(file)) == testutil::readFile(whole.filePath(file)),
                     qPrintable(file));
    }

    // A multi-page TIFF paused is never put under its name: a new one is
    // not there, one the pages were to go after is as it was.
    void pausedTiffLeavesNoFile_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("new file") << false;
        QTest::newRow("added to an existing one") << true;
    }

    void pausedTiffLeavesNoFile()
    {
        QFETCH(bool, append);
        QTemporaryDir folder;
        const QString tif = folder.filePath(QStringLiteral("book.tif"));
        if (append)
            QCOMPARE(saveTiff(m_threePages, {1, 2}, PDF2BMP_TIFF_LZW, false, tif), int(PDF2BMP_OK));
        const QByteArray before = append ? testutil::readFile(tif) : QByteArray();
        QList<int> pages;
        // Twelve entries cycling through pages 1, 2 and 3.
        for (int i = 0; i < 12; ++i)
            pages << 1 + i % 3;
        const int handle = openOrFail(m_threePages);
        QVERIFY(handle > 0);
        Pdf2BmpTiffOptions options;
        options.compression = PDF2BMP_TIFF_LZW;
        options.append = append;
        int asked = 0;
        bool stopped = false;
        int result;
        {
            // The scope puts the thread count back before the handle is closed.
            Threads use(4);
            result = pdf_save_tiff(handle, pages.constData(), int(pages.size()), 0, 0, 50, options,
                                   local(tif).constData(), [&] { return ++asked < 4; }, &stopped);
        }
        pdf_close_file(handle);
        // A paused TIFF also ends with PDF2BMP_OK and the stop flag set.
        QCOMPARE(result, int(PDF2BMP_OK));
        QVERIFY(stopped);
        // Exactly four questions: none are asked after the first false.
        QCOMPARE(asked, 4);
        // A new file is not there at all; an existing one holds the same bytes as before.
        QCOMPARE(filesIn(folder.path()), append ? QStringList{QStringLiteral("book.tif")} : QStringList());
        if (append)
            QCOMPARE(testutil::readFile(tif), before);
    }

    // Pages start only while their memory fits the budget; a budget of one
    // page draws them one at a time.
    void pagesShareTheMemoryBudget_data()
    {
        QTest::addColumn<double>("pagesInBudget");
        QTest::addColumn<bool>("tiff");
        QTest::newRow("one at a time") << 1.0 << false;
        QTest::newRow("two and a half") << 2.5 << false;
        QTest::newRow("multi-page TIFF, one at a time") << 1.0 << true;
        QTest::newRow("multi-page TIFF, two and a half") << 2.5 << true;
    }

    void pagesShareTheMemoryBudget()
    {
        QFETCH(double, pagesInBudget);
        QFETCH(bool, tiff);
        constexpr int kDpi = 150;
        // 612 × 150 / 72 = 1275 and 792 × 150 / 72 = 1650, so one page of 2,103,750 pixels at nine
        // bytes each counts as 18,933,750 bytes.
        const std::size_t page = static_cast<std::size_t>(612 * kDpi / 72) * (792 * kDpi / 72) * 9;
        // Two and a half pages give a budget of 47,334,375 bytes.
        pdf_set_memory_budget(static_cast<std::size_t>(page * pagesInBudget));
        // Clears the peak so earlier tests' use does not count.
        pdf_reset_memory_budget_peak();
        QTemporaryDir folder;
        QList<int> pages;
        // Twelve pages on eight threads: more pages could start than the budget allows.
        for (int i = 0; i < 12; ++i)
            pages << 1 + i % 3;
        int result;
        if (tiff) {
            result = saveTiff(m_threePages, pages, PDF2BMP_TIFF_DEFLATE, false, folder.filePath("all.tif"), 8, kDpi);
        } else {
            result = savePageFiles(m_threePages, pages, folder.path(), PDF2BMP_FORMAT_BMP, QStringLiteral("bmp"), 8,
                                   [](Pdf2BmpPageFiles& job) { job.dpi = kDpi; })
                         .result;
        }
        // Read before the budget is cleared.
        const std::size_t peak = pdf_memory_budget_peak();
        // Cleared before the checks, so a failure here leaves no budget for later tests.
        pdf_set_memory_budget(0);
        QCOMPARE(result, int(PDF2BMP_OK));
        // At least one page was in memory and the budget was never passed: with one page's budget
        // the pages were drawn one at a time.
        QVERIFY2(peak >= page && peak <= static_cast<std::size_t>(page * pagesInBudget),
                 qPrintable(QStringLiteral("peak %1, page %2").arg(peak).arg(page)));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestPdf2Bmp)
#include "test_pdf2bmp.moc"
