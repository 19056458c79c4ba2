/*
 * Writes each page of a render job to its own file through the page pipeline. Its prepare step
 * encodes a drawn page into a temporary file, and its commit step renames that file onto the
 * target. TIFF pages go through WriteOneTiffPage, which can add to an existing file under an
 * append lock. Caller-formatted pages go through the caller's save callback, and the rest are
 * saved as JPEG or BMP. A failure's reason names the target instead of the temporary file.
 */
#include "pdf2bmp/PageFiles.h"

#include "base/AppendLock.h"
#include "imagefile/ImageFile.h"
#include "pdf2bmp/OutputFile.h"
#include "pdf2bmp/PagePipeline.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/TiffPageList.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <sys/stat.h>

namespace {

// A page's finished file under its temporary name; a page added to a TIFF
// keeps other processes from adding to it until the file is in place.
struct PreparedFile : PreparedPage {
    explicit PreparedFile(const std::string& target) : file(target) {}
    AppendLock lock;
    // Declared after the lock, so it is destroyed first: an uncommitted temporary file is gone
    // before the lock is let go.
    OutputFile file;
};

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

int writePage(const Pdf2BmpPageFiles& job, int i, const RasterImage& image, const std::string& temp,
              const std::string& target)
{
    switch (job.format) {
    case PDF2BMP_FORMAT_TIFF:
        // Appends to the target's pages only when appending is asked for and the target exists.
        // Otherwise a new TIFF is started in the temporary file.
        return WriteOneTiffPage(image, job.tiff.compression, job.pages.at(i),
                                job.tiff.append && exists(target) ? target.c_str() : nullptr, temp.c_str(),
                                target.c_str());
    case PDF2BMP_FORMAT_CALLER: {
        std::string reason;
        // A missing callback fails like a refused save. The reason is whatever the callback left,
        // possibly empty.
        if (!job.save || !job.save(image, temp, &reason)) {
            pdf2bmp_reason::Set(reason);
            return PDF2BMP_ERR_CALLER_SAVE;
        }
        return PDF2BMP_OK;
    }
    default:
        // Every format other than JPEG is saved as BMP.
        return WritePageImage(image, job.format, job.quality, temp.c_str());
    }
}

// A reason names the file the user knows, not its temporary one.
void nameTheTarget(const std::string& temp, const std::string& target)
{
    std::string reason = pdf2bmp_reason::Get();
    // The search resumes past the inserted target, so a target that contains the temporary name is
    // not replaced again and again.
    for (size_t at = reason.find(temp); at != std::string::npos; at = reason.find(temp, at + target.size()))
        reason.replace(at, temp.size(), target);
    pdf2bmp_reason::Clear();
    pdf2bmp_reason::Set(reason);
}

} // namespace

int WritePageImage(const RasterImage& image, int format, int quality, const char* path)
{
    constexpr int kJpegMaxSide = 65500;
    // Checked before encoding, so an oversized JPEG fails as PDF2BMP_ERR_TOO_LARGE rather than as
    // a write error.
    if (format == PDF2BMP_FORMAT_JPEG && std::max(image.width, image.height) > kJpegMaxSide) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("a JPEG page cannot be wider or higher than %1 pixels", kJpegMaxSide));
        return PDF2BMP_ERR_TOO_LARGE;
    }
    QString error;
    if (!SaveRasterImage(image, QFile::decodeName(path), format == PDF2BMP_FORMAT_JPEG ? ImageTypeJpeg : ImageTypeBmp,
                         quality, &error)) {
        pdf2bmp_reason::Set(error.toStdString());
        return PDF2BMP_ERR_WRITE;
    }
    return PDF2BMP_OK;
}

int WritePageFiles(const PageRenderJob& source, const Pdf2BmpPageFiles& job, int* written, bool* stopped)
{
    PageRenderJob pages = source;
    pages.pages = job.pages;
    pages.width = job.width;
    pages.height = job.height;
    pages.dpi = job.dpi;
    pages.keepGoing = job.keepGoing;
    pages.cutOff = job.cutOff;
    pages.saving = job.saving;
    // The processors that pages drawn at once leave idle (one page of a run
    // that may use several) help write each.
    const int lent = std::max(1, source.threads / std::max(1, std::min(source.threads, job.pages.count())));
    pages.prepare = [&job, lent](int i, RasterImage& image, std::unique_ptr<PreparedPage>* out) {
        const EncodingThreads encoding(lent);
        const std::string target = job.path(i);
        if (target.empty()) {
            pdf2bmp_reason::Set("an output path is empty");
            return int(PDF2BMP_ERR_ARGUMENT);
        }
        auto prepared = std::make_unique<PreparedFile>(target);
        if (job.format == PDF2BMP_FORMAT_TIFF && job.tiff.append) {
            QString why;
            // The lock is taken before the temporary file is made, and it is kept with the
            // prepared page until the page is dropped.
            if (prepared->lock.Acquire(QFile::decodeName(QByteArray::fromStdString(target)), {}, &why)
                != AppendLock::Held) {
                pdf2bmp_reason::Set(pdf2bmp_reason::Text("Unable to add a page to %1: %2", target, why.toStdString()));
                return int(PDF2BMP_ERR_WRITE);
            }
        }
        // The output's folder refused the file, whoever would write it.
        if (!prepared->file.create())
            return int(PDF2BMP_ERR_WRITE);
        const int result = writePage(job, i, image, prepared->file.tempPath(), target);
        // The prepared page is handed out even on failure; dropping it removes its temporary file.
        if (result != PDF2BMP_OK)
            nameTheTarget(prepared->file.tempPath(), target);
        *out = std::move(prepared);
        return result;
    };
    pages.commit = [&job](int i, PreparedPage& page) {
        // Sound because prepare only ever hands out PreparedFile.
        if (!static_cast<PreparedFile&>(page).file.commit())
            return int(PDF2BMP_ERR_WRITE);
        // Reported only once the file is in place under its target name.
        if (job.written)
            job.written(i);
        return int(PDF2BMP_OK);
    };
    const PageRunEnd end = RunPagePipeline(pages);
    // Both outputs may be null.
    if (written)
        *written = end.committed;
    if (stopped)
        *stopped = end.stopped;
    return end.result;
}
