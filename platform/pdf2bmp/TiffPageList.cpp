/*
 * Writes rendered pages to a TIFF file, either many pages through the page pipeline or a single
 * page directly. Each page is encoded into strips by an encoder kept per thread, then a
 * TiffFileWriter writes the strips raw into a temporary file, which replaces the target only when
 * every page succeeded. Adding to an existing file first copies it and holds an append lock from
 * before the copy until the rename.
 */
#include "pdf2bmp/TiffPageList.h"

#include "base/AppendLock.h"
#include "base/StopSignals.h"
#include "pdf2bmp/OutputFile.h"
#include "pdf2bmp/PagePipeline.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/TiffPages.h"
#include "pdf2bmp/pdf2bmp.h"

#include <QFile>

#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

// Carries a page's encoded strips from prepare to commit; retainedBytes reports their encoded
// size.
struct PreparedTiffPage : PreparedPage {
    EncodedTiffPage page;
    std::size_t retainedBytes() const override { return page.bytes(); }
};

// Records the writer's reason against the output name and returns the write error, so callers can
// return it directly.
int writeFailure(const TiffFileWriter& writer, const char* outPath)
{
    pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to write %1: %2", outPath, writer.reason()));
    return PDF2BMP_ERR_WRITE;
}

// One encoder per thread and compression, kept from page to page for its
// scratch space.
TiffPageEncoder& encoderFor(int compression)
{
    thread_local std::unique_ptr<TiffPageEncoder> encoder;
    thread_local int encoderCompression = -1;
    // A change of compression replaces this thread's encoder and drops its scratch buffers.
    if (!encoder || encoderCompression != compression) {
        encoder = std::make_unique<TiffPageEncoder>(compression);
        encoderCompression = compression;
    }
    return *encoder;
}

int encode(const RasterImage& image, int compression, int pageNumber, EncodedTiffPage* out)
{
    const int result = encoderFor(compression).encode(image, out);
    if (result != PDF2BMP_OK)
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be compressed", pageNumber));
    return result;
}

bool exists(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0;
}

// Opens the writer on output's temporary file: empty, or a copy of the
// existing target when the pages are added to it.
bool openWriter(TiffFileWriter& writer, OutputFile& output, const char* target, int pages, bool append, int* result)
{
    // Appending to a target that does not exist yet writes a new file instead.
    const bool adding = append && exists(target);
    std::string reason;
    if (adding && !CopyTiffForAppend(target, output.tempPath().c_str(), &reason)) {
        pdf2bmp_reason::Set(reason);
        *result = PDF2BMP_ERR_WRITE;
        return false;
    }
    // When adding, the writer counts the copied pages so the new page numbers follow them.
    if (!writer.open(output.tempPath().c_str(), pages, adding ? target : nullptr)) {
        *result = writeFailure(writer, target);
        return false;
    }
    return true;
}

} // namespace

int WriteTiffPageList(const TiffPageListJob& job, const char* outPath, bool* stopped)
{
    if (stopped)
        *stopped = false;
    const char* target = outPath ? outPath : "";
    // Pages added to a file: from copying it until the copy is renamed
    // over it, no other process adds to it, else the later rename would
    // drop the other's pages. A wait that keepGoing ends is a stop.
    AppendLock lock;
    if (job.append) {
        QString why;
        const AppendLock::Result taken = lock.Acquire(QFile::decodeName(target), job.pages.keepGoing, &why);
        // Returns as a stop only when keepGoing ended the wait, no signal caused it, and the
        // caller can be told; any other failure to take the lock is a write error.
        if (taken == AppendLock::Stopped && stopped && StopSignalNumber() == 0) {
            *stopped = true;
            return PDF2BMP_OK;
        }
        if (taken != AppendLock::Held) {
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to add pages to %1: %2", target, why.toStdString()));
            return PDF2BMP_ERR_WRITE;
        }
    }
    OutputFile output(target);
    if (!output.create())
        return PDF2BMP_ERR_WRITE;
    TiffFileWriter writer;
    int result = PDF2BMP_OK;
    if (!openWriter(writer, output, target, job.pages.pages.count(), job.append, &result))
        return result;

    // The caller's job is copied so prepare and commit can be set here; both lambdas capture by
    // reference and are used only within this call.
    PageRenderJob pages = job.pages;
    pages.prepare = [&job](int i, RasterImage& image, std::unique_ptr<PreparedPage>* out) {
        auto prepared = std::make_unique<PreparedTiffPage>();
        // job.pages.pages.at(i) is the page number shown in the error text, not the index.
        const int encoded = encode(image, job.compression, job.pages.pages.at(i), &prepared->page);
        *out = std::move(prepared);
        return encoded;
    };
    pages.commit = [&](int i, PreparedPage& page) {
        // The index i is passed on so the page-number tag counts on from the pages already in the
        // file.
        if (!writer.writePage(static_cast<PreparedTiffPage&>(page).page, i))
            return writeFailure(writer, target);
        return int(PDF2BMP_OK);
    };
    const PageRunEnd end = RunPagePipeline(pages);
    result = end.result;
    // Closed on every path, before output decides whether to keep its temporary file.
    const bool closed = writer.close();
    if (result == PDF2BMP_OK && end.stopped) {
        // The unfinished file goes with `output`.
        if (stopped)
            *stopped = true;
        return result;
    }
    // A close failure is reported only when nothing failed earlier, keeping the first reason.
    if (!closed && result == PDF2BMP_OK)
        result = writeFailure(writer, target);
    if (result == PDF2BMP_OK && !output.commit())
        result = PDF2BMP_ERR_WRITE;
    return result;
}

int WriteOneTiffPage(const RasterImage& image, int compression, int pageNumber, const char* appendTo,
                     const char* path, const char* target)
{
    // Encoded before anything is copied, so a compression failure leaves path untouched; path is
    // the file written, target only names it in messages.
    EncodedTiffPage page;
    int result = encode(image, compression, pageNumber, &page);
    if (result != PDF2BMP_OK)
        return result;
    TiffFileWriter writer;
    std::string reason;
    if (appendTo && !CopyTiffForAppend(appendTo, path, &reason)) {
        pdf2bmp_reason::Set(reason);
        return PDF2BMP_ERR_WRITE;
    }
    if (!writer.open(path, 1, appendTo) || !writer.writePage(page, 0) || !writer.close())
        return writeFailure(writer, target);
    return PDF2BMP_OK;
}
