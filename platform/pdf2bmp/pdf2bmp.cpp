/*
 * Implements the public rasteriser calls on top of one process-wide registry that maps integer
 * handles to open documents. Each document call clears the thread's reason, holds the registry
 * mutex for the whole call, finds the handle and checks pages and sizes. It then either draws one
 * page through a taken page helper or hands a PageRenderJob to the TIFF or page-file writers.
 * refuse records why a call failed, and finish clears the reason once a call succeeds.
 * Pdf2BmpPageList keeps page numbers as runs, each storing how many entries come before it, so an
 * entry can be found by binary search.
 */
#include "pdf2bmp/pdf2bmp.h"


#include "base/RunShare.h"
#include "pdf2bmp/MemoryBudget.h"
#include "pdf2bmp/PageFiles.h"
#include "pdf2bmp/PageHelper.h"
#include "pdf2bmp/PagePipeline.h"
#include "pdf2bmp/PageTimeLimit.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/TiffPageList.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One open document: the description passed to the helpers and the page count the helper reported
// when opening it. It is owned through unique_ptr in Library::docs, so its address stays the same
// while other handles are added or erased.
struct OpenPdf {
    PageDocument document;
    int pageCount = 0;
};

struct Library {
    // Held across entire render and save calls, so a long TIFF or page-file job delays every other
    // call, including pdf_close_file.
    std::mutex mutex; // one call at a time
    std::map<int, std::unique_ptr<OpenPdf>> docs;
    // Handed out from 1 upward and only incremented after a successful open, so a failed open uses
    // up no handle.
    int nextHandle = 1;
    // 0 means choose from the run's share of processors; pdf_set_thread_count stores only values
    // of 0 or more.
    int threads = 0;
};

// Never destroyed: documents still open at exit need no tidy-up.
Library& library()
{
    static Library* instance = new Library;
    return *instance;
}

// A null C string becomes an empty one, so a null password and an empty password reach the helper
// alike.
std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

OpenPdf* find(Library& lib, int handle)
{
    const auto it = lib.docs.find(handle);
    return it == lib.docs.end() ? nullptr : it->second.get();
}

bool validSize(int width, int height, int dpi)
{
    // Negative sizes are refused, and dpi matters only when both sizes are 0: (0,0,0) is refused,
    // while (800,0,0) and (0,0,150) pass.
    return width >= 0 && height >= 0 && (width > 0 || height > 0 || dpi >= 1);
}

// The end of a public call: a success leaves no reason behind, also when a
// first attempt (MuPDF) failed and its fallback (poppler) did the work.
int finish(int result)
{
    if (result == PDF2BMP_OK)
        pdf2bmp_reason::Clear();
    return result;
}

int refuse(int result, const std::string& reason)
{
    // Stores the reason and passes the result through, so a caller can refuse and return in one
    // statement.
    pdf2bmp_reason::Set(reason);
    return result;
}

std::string pageOutside(int page, int pageCount)
{
    return pdf2bmp_reason::Text("page %1 is not in the document, which has %2 pages", page, pageCount);
}

int threadCount(const Library& lib)
{
    if (lib.threads > 0)
        return lib.threads;
    // No more than the run may use: a thread beyond them only waits for a
    // processor, with a page's memory held.
    return ThisRunShare().processors;
}

// The pages of `pdf` at one size, drawn by the library's helpers.
PageRenderJob pageSource(Library& lib, const OpenPdf& pdf, const Pdf2BmpPageList& pages, int width, int height,
                         int dpi)
{
    PageRenderJob job;
    job.document = pdf.document;
    job.pages = pages;
    job.width = width;
    job.height = height;
    job.dpi = dpi;
    // Read under the registry lock, so a concurrent pdf_set_thread_count takes effect only for
    // later jobs.
    job.threads = threadCount(lib);
    return job;
}

// Page `page` drawn alone into *out, which views the helper's memory while
// `helper` is held.
int drawOne(TakenPageHelper& helper, const OpenPdf& pdf, int page, int width, int height, int dpi, RasterImage* out)
{
    // A helper that could not be taken fails the call before any drawing.
    if (!helper)
        return PDF2BMP_ERR_NOT_INITIALISED;
    // Public pages count from 1 and the helper takes an index from 0. A cut-off result is reported
    // as a render failure, so a single-page call never returns kPageCutOff.
    const int result = DrawPageAlone(helper, pdf.document, page - 1, width, height, dpi, {}, out);
    return result == kPageCutOff ? PDF2BMP_ERR_RENDER : result;
}

} // namespace

Pdf2BmpPageList::Pdf2BmpPageList(const int* pages, int count)
{
    // A null array gives an empty list. Consecutive entries merge into one run: {3,4,5,9} becomes
    // runs 3..5 (before 0) and 9..9 (before 3), with a count of 4.
    for (int i = 0; pages && i < count; ++i)
        append(pages[i], pages[i]);
}

void Pdf2BmpPageList::append(int first, int last)
{
    // An inverted range, or a list already at INT_MAX entries, is ignored.
    if (last < first || m_count == INT_MAX)
        return;
    // Clamps the range so the count cannot pass INT_MAX: with m_count at INT_MAX-2, append(1,10)
    // has room 2 and keeps only 1..2.
    const long long room = INT_MAX - m_count;
    if (static_cast<long long>(last) - first + 1 > room)
        last = static_cast<int>(first + room - 1);
    // Extends the last run when the new range continues it. The INT_MAX check keeps last + 1 from
    // overflowing.
    if (!m_runs.empty() && m_runs.back().last != INT_MAX && m_runs.back().last + 1 == first) {
        m_runs.back().last = last;
    } else {
        m_runs.push_back({first, last, m_count});
    }
    m_count += last - first + 1;
}

int Pdf2BmpPageList::at(int i) const
{
    // upper_bound finds the first run whose `before` exceeds i, so the run before it holds entry
    // i; i must be within 0..count()-1. With runs 3..5 and 9..9, at(1) gives 3+1=4 and at(3) gives
    // 9+0=9.
    const auto run = std::upper_bound(m_runs.begin(), m_runs.end(), i,
                                      [](int entry, const Run& r) { return entry < r.before; });
    const Run& found = *(run - 1);
    return found.first + (i - found.before);
}

Pdf2BmpPageList Pdf2BmpPageList::from(int first) const
{
    Pdf2BmpPageList rest;
    for (const Run& run : m_runs) {
        // skip counts the entries of this run that lie before `first`. from(2) on runs 3..5 and
        // 9..9 skips 2 of the first run and none of the second, giving {5,9}.
        const int skip = std::max(0, first - run.before);
        if (skip <= run.last - run.first)
            rest.append(run.first + skip, run.last);
    }
    return rest;
}

int Pdf2BmpPageList::firstOutside(int lastPage) const
{
    for (const Run& run : m_runs) {
        // Runs are checked in list order. A run starting below 1 reports its own first page, and a
        // run crossing lastPage reports the first page past it: with lastPage 7, the run 5..9
        // gives 8.
        if (run.first < 1)
            return run.first;
        if (run.last > lastPage)
            return std::max(run.first, lastPage + 1);
    }
    return 0;
}

int pdf_init()
{
    pdf2bmp_reason::Clear();
    // A helper starts up while the caller goes on.
    PageHelpers::instance().prepare();
    return PDF2BMP_OK;
}

int pdf_open_file(const char* path, const char* password, const char* owner, int* handle)
{
    pdf2bmp_reason::Clear();
    if (!path || !*path || !handle)
        return refuse(PDF2BMP_ERR_ARGUMENT, "no file is named");
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);

    auto pdf = std::make_unique<OpenPdf>();
    pdf->document = {path, text(password), text(owner), PageDocumentFile(path)};
    TakenPageHelper helper(pdf->document);
    if (!helper)
        return PDF2BMP_ERR_NOT_INITIALISED;
    // Opening is held to the budget as a page is: a file built to take
    // memory as it opens fails alone.
    const int result = helper->open(pdf->document, static_cast<long long>(MemoryBudget::instance().limit()),
                                    &pdf->pageCount);
    // On failure the unique_ptr frees the document and no handle is consumed. The result goes back
    // without finish, so any reason the helper set stays.
    if (result != PDF2BMP_OK)
        return result;

    const int h = lib.nextHandle++;
    lib.docs.emplace(h, std::move(pdf));
    *handle = h;
    return finish(PDF2BMP_OK);
}

int pdf_get_page_count(int handle)
{
    pdf2bmp_reason::Clear();
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    const OpenPdf* pdf = find(lib, handle);
    return pdf ? pdf->pageCount : refuse(PDF2BMP_ERR_HANDLE, "no document is open under that handle");
}

int pdf_render_page(int handle, int page, int width, int height, int dpi, RasterImage* out)
{
    pdf2bmp_reason::Clear();
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    OpenPdf* pdf = find(lib, handle);
    if (!pdf)
        return refuse(PDF2BMP_ERR_HANDLE, "no document is open under that handle");
    // Checked in order: handle, then page, then output and size, so a bad handle is reported
    // before a bad page.
    if (page < 1 || page > pdf->pageCount)
        return refuse(PDF2BMP_ERR_ARGUMENT, pageOutside(page, pdf->pageCount));
    if (!out || !validSize(width, height, dpi))
        return refuse(PDF2BMP_ERR_ARGUMENT, "the page size or resolution is not valid");
    TakenPageHelper helper(pdf->document);
    const int result = drawOne(helper, *pdf, page, width, height, dpi, out);
    // The caller keeps the page: its own bytes, not the helper's.
    if (result == PDF2BMP_OK)
        out->rgb.own();
    return finish(result);
}

int pdf_save_page(int handle, int page, int width, int height, int dpi, int quality, int format,
                  const char* outPath)
{
    pdf2bmp_reason::Clear();
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    OpenPdf* pdf = find(lib, handle);
    if (!pdf)
        return refuse(PDF2BMP_ERR_HANDLE, "no document is open under that handle");
    if (page < 1 || page > pdf->pageCount)
        return refuse(PDF2BMP_ERR_ARGUMENT, pageOutside(page, pdf->pageCount));
    if (!validSize(width, height, dpi) || !outPath || !*outPath
        || (format != PDF2BMP_FORMAT_BMP && format != PDF2BMP_FORMAT_JPEG)
        || (format == PDF2BMP_FORMAT_JPEG && (quality < 1 || quality > 100)))
        return refuse(PDF2BMP_ERR_ARGUMENT, "the size, resolution, quality, format or output path is not valid");

    TakenPageHelper helper(pdf->document);
    RasterImage image;
    // A failed draw never reaches the writer; the image is released when the call returns.
    int result = drawOne(helper, *pdf, page, width, height, dpi, &image);
    // The image writers save through a temporary file of their own and
    // rename it, so a failed page never leaves a partial file.
    if (result == PDF2BMP_OK)
        result = WritePageImage(image, format, quality, outPath);
    return finish(result);
}

int pdf_save_page_list(int handle, const int* pages, int pageCount, int width, int height, int dpi,
                       int /*quality: TIFF pages are compressed without loss*/, const char* outPath)
{
    // Default options mean deflate compression and no append; the quality argument is ignored.
    return pdf_save_tiff(handle, pages, pageCount, width, height, dpi, Pdf2BmpTiffOptions(), outPath);
}

int pdf_save_tiff(int handle, const int* pages, int pageCount, int width, int height, int dpi,
                  const Pdf2BmpTiffOptions& options, const char* outPath,
                  const std::function<bool()>& keepGoing, bool* stopped)
{
    // Refuses a null or empty array before building a list, without taking the lock or checking
    // the handle, so this case is an argument error even under an unknown handle.
    if (!pages || pageCount < 1) {
        pdf2bmp_reason::Clear();
        if (stopped)
            *stopped = false;
        return refuse(PDF2BMP_ERR_ARGUMENT, "the page list, size, resolution, compression or output path is not valid");
    }
    // No cutOff callback exists in this overload, so its pages are never cut off by a stop signal.
    return pdf_save_tiff(handle, Pdf2BmpPageList(pages, pageCount), width, height, dpi, options, outPath, keepGoing,
                         {}, stopped);
}

int pdf_save_tiff(int handle, const Pdf2BmpPageList& pages, int width, int height, int dpi,
                  const Pdf2BmpTiffOptions& options, const char* outPath, const std::function<bool()>& keepGoing,
                  const std::function<bool()>& cutOff, bool* stopped)
{
    pdf2bmp_reason::Clear();
    if (stopped)
        *stopped = false;
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    OpenPdf* pdf = find(lib, handle);
    if (!pdf)
        return refuse(PDF2BMP_ERR_HANDLE, "no document is open under that handle");
    // The compression must fall within the enum's range from NONE to DEFLATE.
    if (pages.empty() || !validSize(width, height, dpi) || !outPath || !*outPath
        || options.compression < PDF2BMP_TIFF_NONE || options.compression > PDF2BMP_TIFF_DEFLATE)
        return refuse(PDF2BMP_ERR_ARGUMENT, "the page list, size, resolution, compression or output path is not valid");
    // Pages are range-checked only after the list is known to be non-empty.
    if (const int outside = pages.firstOutside(pdf->pageCount); outside != 0)
        return refuse(PDF2BMP_ERR_ARGUMENT, pageOutside(outside, pdf->pageCount));

    TiffPageListJob job;
    job.pages = pageSource(lib, *pdf, pages, width, height, dpi);
    job.pages.keepGoing = keepGoing;
    job.pages.cutOff = cutOff;
    job.compression = options.compression;
    job.append = options.append;
    return finish(WriteTiffPageList(job, outPath, stopped));
}

int pdf_save_page_files(int handle, const Pdf2BmpPageFiles& job, int* written, bool* stopped)
{
    pdf2bmp_reason::Clear();
    // The outputs are reset first, so any refusal leaves *written at 0 and *stopped false.
    if (written)
        *written = 0;
    if (stopped)
        *stopped = false;
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    OpenPdf* pdf = find(lib, handle);
    if (!pdf)
        return refuse(PDF2BMP_ERR_HANDLE, "no document is open under that handle");
    // The caller's format counts as known only when a save callback is supplied.
    const bool knownFormat = job.format == PDF2BMP_FORMAT_BMP || job.format == PDF2BMP_FORMAT_JPEG
        || job.format == PDF2BMP_FORMAT_TIFF || (job.format == PDF2BMP_FORMAT_CALLER && job.save);
    // job.path is a std::function here, so this tests that a path callback exists, not that a path
    // is non-empty.
    if (job.pages.empty() || !job.path || !validSize(job.width, job.height, job.dpi) || !knownFormat
        || (job.format == PDF2BMP_FORMAT_JPEG && (job.quality < 1 || job.quality > 100))
        || job.tiff.compression < PDF2BMP_TIFF_NONE || job.tiff.compression > PDF2BMP_TIFF_DEFLATE)
        return refuse(PDF2BMP_ERR_ARGUMENT, "the page list, size, resolution, quality or format is not valid");
    if (const int outside = job.pages.firstOutside(pdf->pageCount); outside != 0)
        return refuse(PDF2BMP_ERR_ARGUMENT, pageOutside(outside, pdf->pageCount));

    const PageRenderJob source = pageSource(lib, *pdf, job.pages, job.width, job.height, job.dpi);
    return finish(WritePageFiles(source, job, written, stopped));
}

int pdf_save_pages(int handle, int firstPage, int pageCount, int width, int height, int dpi,
                   int /*quality: TIFF pages are compressed without loss*/, const char* outPath)
{
    pdf2bmp_reason::Clear();
    // The check ensures firstPage + pageCount - 1 fits in an int: with pageCount 2, firstPage
    // INT32_MAX-2 passes and ends at INT32_MAX-1.
    if (pageCount < 1 || firstPage < 1 || firstPage > INT32_MAX - pageCount)
        return refuse(PDF2BMP_ERR_ARGUMENT, "the page range is not valid");
    Pdf2BmpPageList pages;
    pages.append(firstPage, firstPage + pageCount - 1);
    return pdf_save_tiff(handle, pages, width, height, dpi, Pdf2BmpTiffOptions(), outPath, {}, {}, nullptr);
}

void pdf_set_page_time_limit(int base_ms, int per_megapixel_ms)
{
    SetPageTimeLimit(base_ms, per_megapixel_ms);
}

void pdf_set_thread_count(int threads)
{
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // Negative counts fall back to 0, meaning the run's share of processors.
    lib.threads = std::max(0, threads);
}

void pdf_set_memory_budget(std::size_t bytes)
{
    // The budget and its peak live outside the registry lock, so these calls do not wait for a
    // running render.
    MemoryBudget::instance().setLimit(bytes);
}

std::size_t pdf_memory_budget_peak()
{
    return MemoryBudget::instance().peak();
}

void pdf_reset_memory_budget_peak()
{
    MemoryBudget::instance().resetPeak();
}

void pdf_close_file(int handle)
{
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // Erasing an unknown handle does nothing. The lock makes a close wait until any running call
    // on the document ends.
    lib.docs.erase(handle);
}

void pdf_done()
{
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // Documents are dropped before the helpers, both under the lock. The registry itself stays, so
    // later calls can open files again.
    lib.docs.clear();
    PageHelpers::instance().clear();
}

const char* pdf_last_error()
{
    return pdf2bmp_reason::Get().c_str();
}
