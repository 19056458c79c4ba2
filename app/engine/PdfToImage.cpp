#include "engine/PdfToImage.h"

#include "base/ProgramModule.h"
#include "core/FileSystem.h"
#include "core/StringRoutines.h"
#include "core/Translator.h"
#include "engine/ConversionItem.h"
#include "engine/ImageSaver.h"
#include "engine/PageRanges.h"
#include "imagefile/ImageFile.h"
#include "pdf2bmp/pdf2bmp.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kJpeg = 1;
constexpr int kBmp = 2;
constexpr int kTiff = 3;
constexpr int kWmf = 11;

// Closes the document however the item ends.
class PdfHandle
{
public:
    PdfHandle() = default;
    ~PdfHandle()
    {
        if (m_handle > 0)
            pdf_close_file(m_handle);
    }
    PdfHandle(const PdfHandle&) = delete;
    PdfHandle& operator=(const PdfHandle&) = delete;
    int* out() { return &m_handle; }
    int get() const { return m_handle; }

private:
    int m_handle = 0;
};

void setError(PdfToImageItem& item, int code, const char* message, const QString& reason = QString())
{
    item.lErr = code;
    item.sErr = TextWithReason(Translate(QString::fromLatin1(message)), reason);
}

QString rasteriserReason()
{
    return QString::fromUtf8(pdf_last_error());
}

// Why the input did not open for its password: none was given, or the one
// given does not fit.
QString passwordReason(const PdfToImageItem& item)
{
    if (item.sPassword.isEmpty())
        return Translate(QStringLiteral("the document needs a password: give it with /Z on the command line, or as "
                                        "\"Password To OPEN Input File\" in File > Options"));
    return Translate(QStringLiteral("the password does not open the document"));
}

// A page the rasteriser could not produce: too large to hold in memory,
// or any other failure to render or write it.
void setPageFailure(PdfToImageItem& item, int result)
{
    if (result == PDF2BMP_ERR_TOO_LARGE)
        setError(item, kPdfToImageLoadImageFailed, "Unable to load image. Try a lower resolution.",
                 rasteriserReason());
    else
        setError(item, kPdfToImageSaveFailed, "Unable to save output file.", rasteriserReason());
}

// Makes the folder and its missing parents; "" when it exists afterwards,
// else why not (the system's reason at the first folder that failed).
QString makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return QString();
    const QString parent = GetParentFolderName(folder);
    if (!parent.isEmpty() && parent != folder) {
        const QString reason = makeFolder(parent);
        if (!reason.isEmpty())
            return reason;
    }
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return QString();
    const int error = errno;
    if (QFileInfo(folder).isDir())
        return QString(); // made by someone else meanwhile
    return QStringLiteral("Unable to create %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

int clampedResolution(int resolution)
{
    if (resolution >= 10000)
        return 1000;
    return resolution == 0 ? 150 : resolution;
}

int clampedQuality(int quality)
{
    return quality < 1 || quality > 100 ? 100 : quality;
}

struct PageList {
    bool valid = true;
    QString invalidReason;
    Pdf2BmpPageList pages; // those of the text that the document has, in order
    bool numbered = false; // the text names two or more: each page gets its own suffixed name
};

// The pages the text names, never one by one: "every page" of a document
// that says it has two thousand million pages is one run.
PageList choosePages(const QString& sPages, int pageCount)
{
    PageList list;
    if (sPages.trimmed().isEmpty() || sPages.contains(QLatin1Char('*'))) {
        list.pages.append(1, pageCount);
        list.numbered = pageCount >= 2;
        return list;
    }
    const PageRangeRuns read = ReadPageRanges(sPages);
    if (!read.valid) {
        list.valid = false;
        list.invalidReason = Translate(read.why);
        if (list.invalidReason.contains(QLatin1String("%1")))
            list.invalidReason = list.invalidReason.arg(read.badEntry);
        return list;
    }
    long long named = 0;
    for (const auto& run : read.runs) {
        named += static_cast<long long>(run.second) - run.first + 1;
        // Sorted: the walk stops at the first page the document lacks.
        if (run.first <= pageCount)
            list.pages.append(run.first, std::min(run.second, pageCount));
    }
    list.numbered = named >= 2;
    return list;
}

bool stillRunning(const PdfToImageHooks& hooks)
{
    return !hooks.stillRunning || hooks.stillRunning();
}

bool cutOff(const PdfToImageHooks& hooks)
{
    return hooks.cutOff && hooks.cutOff();
}

int tiffCompression(int lCompression)
{
    return lCompression >= PDF2BMP_TIFF_NONE && lCompression <= PDF2BMP_TIFF_CCITT4 ? lCompression
                                                                                     : PDF2BMP_TIFF_NONE;
}

Pdf2BmpTiffOptions tiffOptions(const PdfToImageItem& item)
{
    Pdf2BmpTiffOptions options;
    options.compression = tiffCompression(item.lCompression);
    options.append = item.bAppend;
    return options;
}

struct LoopEnd {
    int written = 0;
    bool paused = false;
    bool failed = false; // lErr tells why
};

// All pages into sTargetFile. A Pause leaves no file of it (one the pages
// were to be added to stays as it was): the next run writes it whole.
LoopEnd writeSingleTiff(PdfToImageItem& item, const PdfToImageHooks& hooks, int handle,
                        const Pdf2BmpPageList& pages, int resolution)
{
    LoopEnd end;
    end.paused = !stillRunning(hooks);
    if (end.paused || pages.empty())
        return end;
    // The single file is always drawn at the resolution, never at a size.
    const int result = pdf_save_tiff(handle, pages, 0, 0, resolution, tiffOptions(item),
                                     QFile::encodeName(item.sTargetFile).constData(),
                                     [&hooks] { return stillRunning(hooks); }, [&hooks] { return cutOff(hooks); },
                                     &end.paused);
    if (end.paused)
        return end;
    if (result == PDF2BMP_OK) {
        end.written = pages.count();
    } else {
        setPageFailure(item, result);
        end.failed = true;
    }
    return end;
}

// A page file that would replace the PDF or the document it came from.
bool ontoInput(const PdfToImageItem& item, const QString& path)
{
    return bSameFile(path, item.sOriginalFile) || (!item.sSourceFile.isEmpty() && bSameFile(path, item.sSourceFile));
}

int pageFileFormat(int type)
{
    switch (type) {
    case kJpeg: return PDF2BMP_FORMAT_JPEG;
    case kBmp: return PDF2BMP_FORMAT_BMP;
    case kTiff: return PDF2BMP_FORMAT_TIFF;
    default: return PDF2BMP_FORMAT_CALLER;
    }
}

// One file per page; the first failure or a Pause ends the list. A page
// whose file would replace the input ends it as a failure of its own. Of
// the first `inPlace` entries, written by a run a Pause cut short, those
// whose files are still there, up to the first that is gone, are not
// written again. Paths are made as the pages come: a list of every page of
// a document holds none of them.
LoopEnd writePageFiles(PdfToImageItem& item, const PdfToImageHooks& hooks, int handle, const Pdf2BmpPageList& pages,
                       bool numbered, int resolution, int inPlace)
{
    LoopEnd end;
    const QString target = item.sTargetFile;
    const auto pathOf = [&target, &pages, numbered](int i) {
        return numbered ? PageFilePath(target, pages.at(i)) : target;
    };
    const int kept = std::clamp(inPlace, 0, pages.count());
    int first = 0;
    for (; first < kept; ++first) {
        const QString path = pathOf(first);
        if (ontoInput(item, path) || !QFileInfo(path).isFile() || QFileInfo(path).size() <= 0)
            break;
        item.sKeptFiles << path;
    }
    if (first > 0)
        item.sTargetFile = pathOf(first - 1);
    end.written = first;

    Pdf2BmpPageFiles job;
    job.pages = pages.from(first);
    // The first entry whose file would be the input, when one was met.
    std::atomic<int> ontoInputAt = -1;
    job.path = [&, first](int entry) {
        const QString path = pathOf(first + entry);
        if (ontoInput(item, path)) {
            int seen = ontoInputAt.load();
            while ((seen < 0 || first + entry < seen) && !ontoInputAt.compare_exchange_weak(seen, first + entry)) {
            }
            return std::string();
        }
        return QFile::encodeName(path).toStdString();
    };
    job.width = item.lWidth;
    job.height = item.lHeight;
    job.dpi = resolution;
    job.quality = item.lQuality;
    job.format = pageFileFormat(item.lTargetFileType);
    job.tiff = tiffOptions(item);
    const bool resaved = job.format == PDF2BMP_FORMAT_CALLER;
    // Whether a page the writer refused failed on its file (a full disk)
    // rather than on the image: no lower resolution helps then.
    std::atomic<bool> fileFailed = false;
    if (resaved) {
        ImageSaver* saver = hooks.imageSaver;
        const int type = item.lTargetFileType;
        const int quality = item.lQuality;
        // ImageMagick's writers take many times the page's image: a page
        // whose save would not fit fails before it is drawn.
        job.saving.bytes = [type](long long pixels) { return ImageSaveBytes(type, pixels); };
        job.saving.as = ImageTypeName(type).toStdString();
        job.save = [saver, type, quality, &fileFailed](const RasterImage& image, const std::string& path,
                                                       std::string* reason) {
            QString error;
            bool onTheFile = false;
            if (saver && type >= kJpeg && type <= kWmf
                && saver->save(image, QFile::decodeName(QByteArray::fromStdString(path)), type, quality, &error,
                               &onTheFile))
                return true;
            if (onTheFile)
                fileFailed = true;
            *reason = error.toStdString();
            return false;
        };
    }
    job.keepGoing = [&hooks] { return stillRunning(hooks); };
    job.cutOff = [&hooks] { return cutOff(hooks); };
    job.written = [&, first](int entry) {
        const int i = first + entry;
        ++end.written;
        item.sTargetFile = pathOf(i);
        // A page the image writer saved clears an earlier code (the output
        // folder that seemed missing).
        if (resaved) {
            item.lErr = 0;
            item.sErr.clear();
        }
        if (hooks.progress)
            hooks.progress(QLatin1Char('[') + QString::number(i + 1) + QStringLiteral("] ") + item.sOriginalFile);
    };
    bool stopped = false;
    int result = PDF2BMP_OK;
    if (!job.pages.empty())
        result = pdf_save_page_files(handle, job, nullptr, &stopped);
    else if (first == 0)
        stopped = !stillRunning(hooks);
    // The list ended at the page whose file is the input.
    if (result == PDF2BMP_ERR_ARGUMENT && ontoInputAt >= 0 && end.written == ontoInputAt.load()) {
        item.lErr = kConversionOntoInput;
        item.sErr = TextWithReason(ConversionOntoInputText(), pathOf(ontoInputAt));
        end.failed = true;
    } else if (result == PDF2BMP_ERR_CALLER_SAVE && (fileFailed || !ProgramLibraryFailureIn(rasteriserReason()).isEmpty())) {
        // Neither a lower resolution nor anything else of the page helps
        // when the writer's library is missing.
        setError(item, kPdfToImageSaveFailed, "Unable to save output file.", rasteriserReason());
        end.failed = true;
    } else if (result == PDF2BMP_ERR_CALLER_SAVE) {
        setError(item, kPdfToImageSaveImageFailed, "Unable to save image. Try a lower resolution.", rasteriserReason());
        end.failed = true;
    } else if (result != PDF2BMP_OK) {
        setPageFailure(item, result);
        end.failed = true;
    } else if (stopped) {
        end.paused = true;
    }
    return end;
}

} // namespace

QString PageFilePath(const QString& sTargetFile, int lPage)
{
    const qsizetype slash = sTargetFile.lastIndexOf(QLatin1Char('/'));
    const QString folder = sTargetFile.left(slash + 1);
    const QFileInfo info(sTargetFile.mid(slash + 1));
    QString path = folder + info.completeBaseName() + QLatin1Char('-')
        + QStringLiteral("%1").arg(lPage, 5, 10, QLatin1Char('0'));
    if (!info.suffix().isEmpty())
        path += QLatin1Char('.') + info.suffix();
    return path;
}

void PrepareToDrawPdfPages()
{
    pdf_init();
}

int PerformConversionItemPDFtoImageDLL(PdfToImageItem& item, const PdfToImageHooks& hooks)
{
    item.lErr = 0;
    item.bPaused = false;
    item.sKeptFiles.clear();
    const int inPlace = item.lPagesInPlace;
    item.lPagesInPlace = 0;
    const QString folder = QFileInfo(item.sTargetFile).path();
    const QString folderFailure = makeFolder(folder);
    if (!folderFailure.isEmpty())
        setError(item, kPdfToImageOutputFolderMissing, "Output folder does not exist", folderFailure);

    PdfHandle pdf;
    const int opened = pdf_open_file(QFile::encodeName(item.sOriginalFile).constData(),
                                     item.sPassword.toUtf8().constData(), "", pdf.out());
    if (opened < 0) {
        setError(item, kPdfToImageOpenFailed, "Unable to open the input file.",
                 opened == PDF2BMP_ERR_PASSWORD ? passwordReason(item) : rasteriserReason());
        return item.lErr;
    }
    const int pageCount = pdf_get_page_count(pdf.get());
    if (pageCount < 0) {
        setError(item, kPdfToImageOpenFailed, "Unable to open the input file.", rasteriserReason());
        return item.lErr;
    }
    const int resolution = clampedResolution(item.lResolution);
    item.lQuality = clampedQuality(item.lQuality);

    const PageList list = choosePages(item.sPages, pageCount);
    if (!list.valid) {
        item.lErr = kPdfToImageSaveFailed;
        item.sErr = TextWithReason(Translate(QStringLiteral("Invalid page range: ")) + item.sPages, list.invalidReason);
        return item.lErr;
    }
    const Pdf2BmpPageList& pages = list.pages;

    const bool singleFile = item.lTargetFileType == kTiff && item.lSingleFile != 0;
    const LoopEnd end = singleFile ? writeSingleTiff(item, hooks, pdf.get(), pages, resolution)
                                   : writePageFiles(item, hooks, pdf.get(), pages, list.numbered, resolution,
                                                    inPlace);
    item.bPaused = end.paused;
    item.lPagesInPlace = end.written;
    if (end.written == 0 && !end.paused && !end.failed)
        setError(item, kPdfToImageSaveFailed, "Unable to save output file.",
                 Translate(QStringLiteral("no page of the range is in the document")));
    // The pages before the failure stay; the log has to say the item is
    // not whole.
    if (end.failed && end.written > 0)
        item.sErr = TextWithReason(item.sErr, Translate(QStringLiteral("%1 of %2 pages were written; the item is incomplete."))
                                                  .arg(end.written)
                                                  .arg(pages.count()));
    return item.lErr;
}
