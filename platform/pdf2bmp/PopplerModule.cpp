// The module's side: poppler itself. It carries its own copies of the page
// scale and of the reason (the page helper that loads it shows none of its
// symbols), and hands the reason out through its table.
#include "pdf2bmp/PopplerPages.h"

#include "base/ModuleVersion.h"
#include "pdf2bmp/PageScale.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/pdf2bmp.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

// poppler's own channel for what it reports, which tells a warning from an
// error; its C++ interface hands on the words alone. Declared as poppler's
// core library has it (its header is not installed with the C++ one).
enum ErrorCategory {
    errSyntaxWarning,
    errSyntaxError,
    errConfig,
    errCommandLine,
    errIO,
    errNotAllowed,
    errUnimplemented,
    errInternal
};
void setErrorCallback(void (*callback)(ErrorCategory category, long long position, const char* message));

namespace {

// What poppler reports while it opens a document or draws a page: the
// first of it. poppler goes on where it cannot decode something, as MuPDF
// does. While it draws, what it only warns of (a stray operator it skips)
// is no complaint: only what it could not read is.
enum class Listening { No, Opening, Drawing };
thread_local Listening t_listening = Listening::No;
thread_local std::string t_complaint;

void note(const std::string& message)
{
    if (t_listening != Listening::No && t_complaint.empty())
        t_complaint = message;
}

// What the C++ interface hands on ("error: ..." or "error (offset): ...")
// while it opens a document, before the core's channel is ours.
void keepComplaint(const std::string& message, void*)
{
    const std::size_t colon = message.find(": ");
    note(message.rfind("error", 0) == 0 && colon != std::string::npos ? message.substr(colon + 2) : message);
}

void keepError(ErrorCategory category, long long, const char* message)
{
    const bool couldNotRead = category == errSyntaxError || category == errIO || category == errUnimplemented
        || category == errInternal;
    if (message && (t_listening == Listening::Opening || couldNotRead))
        note(message);
}

void keepQuiet()
{
    static std::once_flag once;
    std::call_once(once, [] { poppler::set_debug_error_function(keepComplaint, nullptr); });
}

// The C++ interface takes the core's channel each time it sets poppler up
// again (when no document of it was open): taken back after each opening.
void listenToTheCore()
{
    setErrorCallback(keepError);
}

// Listens for poppler's reports for the life of the object.
class Listen
{
public:
    explicit Listen(Listening what)
    {
        t_complaint.clear();
        t_listening = what;
    }
    ~Listen() { t_listening = Listening::No; }
    Listen(const Listen&) = delete;
    Listen& operator=(const Listen&) = delete;
};

std::string text(const char* s)
{
    return s ? std::string(s) : std::string();
}

using Opened = std::unique_ptr<poppler::document>;

int openDocument(const char* path, const char* password, const char* owner, poppler::document** doc,
                 int* pageCount)
{
    pdf2bmp_reason::Clear();
    keepQuiet();
    Opened opened;
    {
        const Listen listen(Listening::Opening);
        // poppler takes the owner password first, then the user password.
        opened.reset(poppler::document::load_from_file(path, text(owner), text(password)));
        listenToTheCore();
        if (!opened) {
            pdf2bmp_reason::Set(t_complaint.empty() ? std::string("poppler cannot read the document") : t_complaint);
            return PDF2BMP_ERR_OPEN;
        }
    }
    if (opened->is_locked() && opened->unlock(text(owner), text(password))) {
        pdf2bmp_reason::Set("the password does not open the document");
        return PDF2BMP_ERR_PASSWORD;
    }
    const int count = opened->pages();
    if (count > 0) {
        std::unique_ptr<poppler::page> first(opened->create_page(0));
        if (!first) {
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded", 1));
            return PDF2BMP_ERR_RENDER;
        }
    }
    *doc = opened.release();
    *pageCount = count;
    return PDF2BMP_OK;
}

int measurePage(poppler::document* doc, int pageIndex, int width, int height, int dpi, PageScale* scale)
{
    pdf2bmp_reason::Clear();
    std::unique_ptr<poppler::page> page(doc->create_page(pageIndex));
    if (!page) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded", pageIndex + 1));
        return PDF2BMP_ERR_RENDER;
    }
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    double pageWidth = box.width();
    double pageHeight = box.height();
    const poppler::page::orientation_enum turn = page->orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape)
        std::swap(pageWidth, pageHeight);
    return ComputePageScale(pageWidth, pageHeight, width, height, dpi, scale);
}

int renderPage(poppler::document* doc, int pageIndex, const PageScale& scale, unsigned char* rgb)
{
    pdf2bmp_reason::Clear();
    std::unique_ptr<poppler::page> page(doc->create_page(pageIndex));
    if (!page) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded", pageIndex + 1));
        return PDF2BMP_ERR_RENDER;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_rgb24);
    renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing
                              | poppler::page_renderer::text_hinting);
    std::string complaint;
    poppler::image image;
    {
        const Listen listen(Listening::Drawing);
        image = renderer.render_page(page.get(), scale.scaleX * 72.0, scale.scaleY * 72.0, 0, 0, scale.pixelWidth,
                                     scale.pixelHeight);
        complaint = t_complaint;
    }
    if (!image.is_valid() || image.format() != poppler::image::format_rgb24) {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be drawn", pageIndex + 1));
        return PDF2BMP_ERR_RENDER;
    }
    // poppler may round the size by a pixel; keep the size promised.
    const int rows = std::min(image.height(), scale.pixelHeight);
    const size_t rowBytes = static_cast<size_t>(std::min(image.width(), scale.pixelWidth)) * 3;
    const char* source = image.const_data();
    for (int y = 0; y < rows; ++y)
        std::memcpy(rgb + static_cast<size_t>(y) * scale.pixelWidth * 3,
                    source + static_cast<size_t>(y) * image.bytes_per_row(), rowBytes);
    pdf2bmp_reason::Set(complaint);
    return PDF2BMP_OK;
}

void closeDocument(poppler::document* doc)
{
    delete doc;
}

const char* lastReason()
{
    return pdf2bmp_reason::Get().c_str();
}

const popplerpages::PopplerTable kTable{openDocument, measurePage, renderPage, closeDocument, lastReason};

} // namespace

TESSAVIEW_MODULE_ENTRY const void* tessaview_poppler_module(const char* version)
{
    return ModuleTableFor(version, &kTable);
}
