#include "pdf2bmp/MuPdfPages.h"

#include "pdf2bmp/MuPdfMemory.h"
#include "pdf2bmp/PageTimeLimit.h"
#include "pdf2bmp/Pdf2BmpReason.h"
#include "pdf2bmp/pdf2bmp.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// fz_try/fz_catch are setjmp-based: no C++ object with a destructor may
// live inside them and nothing inside may throw a C++ exception.

namespace {

void ignoreMessage(void*, const char*)
{
}

// The first warning since it was last taken. A plain buffer: the callback
// is called from inside MuPDF, where nothing may throw.
struct Warnings {
    char first[512] = {};
};

// Warnings of what MuPDF recovers whole: a stream whose length is wrong is
// read up to its end all the same, and a file whose cross-reference table is
// wrong is read by finding its objects again (what it then lacks is warned
// of on its own).
bool losesNothing(const char* message)
{
    return std::strncmp(message, "... repeated", 12) == 0 // only counts the warning before it
        || std::strcmp(message, "PDF stream Length incorrect") == 0
        || std::strcmp(message, "trying to repair broken xref") == 0
        || std::strcmp(message, "repairing PDF document") == 0;
}

void keepWarning(void* user, const char* message)
{
    auto* warnings = static_cast<Warnings*>(user);
    if (!warnings || warnings->first[0] || !message || losesNothing(message))
        return;
    std::snprintf(warnings->first, sizeof warnings->first, "%s", message);
}

bool authenticate(fz_context* ctx, fz_document* doc, const char* password, const char* owner)
{
    if (fz_authenticate_password(ctx, doc, ""))
        return true;
    if (password && *password && fz_authenticate_password(ctx, doc, password))
        return true;
    return owner && *owner && fz_authenticate_password(ctx, doc, owner);
}

// A node of the page tree as MuPDF's own look-up tells them apart, but
// that a dictionary of another type (a font, say), which MuPDF loads as an
// empty page, is none.
enum class NodeKind { Pages, Page, Nothing };

NodeKind kindOf(fz_context* ctx, pdf_obj* node)
{
    NodeKind kind = NodeKind::Nothing;
    fz_var(kind);
    fz_try(ctx)
    {
        if (pdf_is_dict(ctx, node)) {
            pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
            if (type ? pdf_name_eq(ctx, type, PDF_NAME(Pages))
                     : pdf_dict_get(ctx, node, PDF_NAME(Kids)) && !pdf_dict_get(ctx, node, PDF_NAME(MediaBox)))
                kind = NodeKind::Pages;
            else if (!pdf_is_name(ctx, type) || pdf_name_eq(ctx, type, PDF_NAME(Page)))
                kind = NodeKind::Page;
        }
    }
    fz_catch(ctx)
    {
        kind = NodeKind::Nothing;
    }
    return kind;
}

int kidCount(fz_context* ctx, pdf_obj* node)
{
    int count = 0;
    fz_var(count);
    fz_try(ctx)
        count = pdf_array_len(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)));
    fz_catch(ctx)
        count = 0;
    return count;
}

pdf_obj* kidAt(fz_context* ctx, pdf_obj* node, int i)
{
    pdf_obj* kid = nullptr;
    fz_var(kid);
    fz_try(ctx)
        kid = pdf_array_get(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)), i);
    fz_catch(ctx)
        kid = nullptr;
    return kid;
}

pdf_obj* treeRoot(fz_context* ctx, pdf_document* pdf)
{
    pdf_obj* root = nullptr;
    fz_var(root);
    fz_try(ctx)
        root = pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
    fz_catch(ctx)
        root = nullptr;
    return root;
}

// A device that notes that a text, a shading or an image was drawn, and
// asks the page to stop there.
struct MarkDevice {
    fz_device super;
    fz_cookie* cookie;
    int marked;
};

void mark(fz_device* dev)
{
    auto* marks = reinterpret_cast<MarkDevice*>(dev);
    marks->marked = 1;
    marks->cookie->abort = 1;
}

void markText(fz_context*, fz_device* dev, const fz_text*, fz_matrix, fz_colorspace*, const float*, float,
              fz_color_params)
{
    mark(dev);
}

void markStrokedText(fz_context*, fz_device* dev, const fz_text*, const fz_stroke_state*, fz_matrix, fz_colorspace*,
                     const float*, float, fz_color_params)
{
    mark(dev);
}

void markShade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params)
{
    mark(dev);
}

void markImage(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params)
{
    mark(dev);
}

void markImageMask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*, const float*, float,
                   fz_color_params)
{
    mark(dev);
}

} // namespace

namespace mupdf {

fz_context* NewContext()
{
    fz_context* ctx = fz_new_context(mupdfmemory::Allocator(), nullptr, 64 << 20);
    if (ctx) {
        fz_set_warning_callback(ctx, keepWarning, new (std::nothrow) Warnings);
        fz_set_error_callback(ctx, ignoreMessage, nullptr);
    }
    return ctx;
}

void DropContext(fz_context* ctx)
{
    void* warnings = nullptr;
    if (ctx)
        fz_warning_callback(ctx, &warnings);
    fz_drop_context(ctx);
    delete static_cast<Warnings*>(warnings);
}

std::string TakeWarning(fz_context* ctx)
{
    void* user = nullptr;
    fz_flush_warnings(ctx);
    fz_warning_callback(ctx, &user);
    auto* warnings = static_cast<Warnings*>(user);
    if (!warnings)
        return std::string();
    std::string first = warnings->first;
    warnings->first[0] = 0;
    return first;
}

int OpenDocument(fz_context* ctx, const char* path, const char* password, const char* owner,
                 fz_document** doc, int* pageCount)
{
    // How far opening came: its failure means something else at each step.
    enum Step { OpeningTheFile, Reading, CountingPages, LoadingFirstPage };
    fz_stream* file = nullptr;
    fz_document* opened = nullptr;
    int result = PDF2BMP_OK;
    int count = 0;
    int step = OpeningTheFile;
    bool firstHeld = true;
    fz_var(file);
    fz_var(opened);
    fz_var(result);
    fz_var(count);
    fz_var(step);
    fz_var(firstHeld);
    fz_try(ctx)
    {
        file = fz_open_file(ctx, path);
        step = Reading;
        // Only PDF: the other formats MuPDF reads are not inputs here.
        opened = &pdf_open_document_with_stream(ctx, file)->super;
        result = PDF2BMP_ERR_RENDER;
        if (fz_needs_password(ctx, opened) && !authenticate(ctx, opened, password, owner)) {
            result = PDF2BMP_ERR_PASSWORD;
        } else {
            step = CountingPages;
            count = fz_count_pages(ctx, opened);
            if (count > 0) {
                step = LoadingFirstPage;
                fz_page* first = fz_load_page(ctx, opened, 0);
                firstHeld = kindOf(ctx, pdf_page_from_fz_page(ctx, first)->obj) == NodeKind::Page;
                fz_drop_page(ctx, first);
                result = PDF2BMP_OK;
            }
        }
    }
    fz_always(ctx)
    {
        fz_drop_stream(ctx, file); // the document holds it
    }
    fz_catch(ctx)
    {
        if (!opened)
            result = PDF2BMP_ERR_OPEN;
        const std::string caught = fz_caught_message(ctx);
        if (step == OpeningTheFile)
            pdf2bmp_reason::Set(caught);
        else if (step == CountingPages)
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("the document has no pages: its page tree cannot be read (%1)", caught));
        else if (step == LoadingFirstPage)
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded: %2", 1, caught));
        else
            pdf2bmp_reason::Set(pdf2bmp_reason::Text("the document cannot be read: %1", caught));
    }
    // A first kid that is no page is loaded as an empty page: a tree that
    // holds no page at all is a document without pages.
    if (result == PDF2BMP_OK && !firstHeld && PagesInTree(ctx, opened) <= 0) {
        result = PDF2BMP_ERR_RENDER;
        count = 0;
    }
    const bool passwordGiven = (password && *password) || (owner && *owner);
    if (result == PDF2BMP_ERR_PASSWORD)
        pdf2bmp_reason::Set(passwordGiven ? "the password does not open the document" : "the document needs a password");
    else if (result == PDF2BMP_ERR_RENDER && count <= 0)
        pdf2bmp_reason::Set("the document has no pages");
    if (result != PDF2BMP_OK) {
        fz_drop_document(ctx, opened);
        return result;
    }
    *doc = opened;
    *pageCount = count;
    return PDF2BMP_OK;
}

void CloseDocument(fz_context* ctx, fz_document* doc)
{
    fz_drop_document(ctx, doc);
}

int LoadPage(fz_context* ctx, fz_document* doc, int pageIndex, LoadedPage* loaded)
{
    if (loaded->page && loaded->index == pageIndex)
        return PDF2BMP_OK;
    DropPage(ctx, loaded);
    fz_page* page = nullptr;
    fz_rect bounds = fz_empty_rect;
    fz_var(page);
    fz_var(bounds);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, pageIndex);
        bounds = fz_bound_page(ctx, page);
    }
    fz_catch(ctx)
    {
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be loaded: %2", pageIndex + 1, fz_caught_message(ctx)));
        fz_drop_page(ctx, page);
        return PDF2BMP_ERR_RENDER;
    }
    loaded->page = page;
    loaded->index = pageIndex;
    loaded->x0 = bounds.x0;
    loaded->y0 = bounds.y0;
    loaded->x1 = bounds.x1;
    loaded->y1 = bounds.y1;
    return PDF2BMP_OK;
}

void DropPage(fz_context* ctx, LoadedPage* loaded)
{
    fz_drop_page(ctx, loaded->page);
    *loaded = LoadedPage();
}

std::string PageNotInDocument(fz_context* ctx, const LoadedPage& loaded)
{
    pdf_page* page = pdf_page_from_fz_page(ctx, loaded.page);
    if (!page || kindOf(ctx, page->obj) == NodeKind::Page)
        return std::string();
    const int number = pdf_is_indirect(ctx, page->obj) ? pdf_to_num(ctx, page->obj) : 0;
    bool held = true;
    fz_var(held);
    fz_try(ctx)
    {
        const pdf_xref_entry* entry = number > 0 && number < pdf_xref_len(ctx, page->doc)
            ? pdf_get_xref_entry(ctx, page->doc, number)
            : nullptr;
        held = entry && entry->type != 0 && entry->type != 'f';
    }
    fz_catch(ctx)
    {
        held = false;
    }
    const int pageNumber = loaded.index + 1;
    if (number > 0 && held)
        return pdf2bmp_reason::Text("page %1 is not in the document: its page tree names object %2 for it, which is no page",
                                    pageNumber, number);
    if (number > 0)
        return pdf2bmp_reason::Text(
            "page %1 is not in the document: its page tree names object %2 for it, which the document does not hold",
            pageNumber, number);
    return pdf2bmp_reason::Text("page %1 is not in the document: what its page tree holds in its place is no page",
                                pageNumber);
}

int DrawPage(fz_context* ctx, const LoadedPage& loaded, const PageScale& scale, unsigned char* rgb, long long limitMs,
             bool* skipped)
{
    // Lives outside fz_try: nothing with a destructor may be inside.
    fz_cookie cookie {};
    const PageDeadline deadline(&cookie.abort, limitMs);
    int result = PDF2BMP_OK;
    fz_pixmap* pix = nullptr;
    fz_device* dev = nullptr;
    fz_var(pix);
    fz_var(dev);
    fz_var(result);
    fz_try(ctx)
    {
        pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), scale.pixelWidth, scale.pixelHeight, nullptr, 0,
                                      scale.pixelWidth * 3, rgb);
        const fz_matrix ctm = fz_concat(fz_translate(-loaded.x0, -loaded.y0), fz_scale(scale.scaleX, scale.scaleY));
        dev = fz_new_draw_device(ctx, ctm, pix);
        fz_run_page(ctx, loaded.page, dev, fz_identity, &cookie);
        fz_close_device(ctx, dev);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, dev);
        fz_drop_pixmap(ctx, pix);
    }
    fz_catch(ctx)
    {
        result = PDF2BMP_ERR_RENDER;
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be drawn: %2", loaded.index + 1, fz_caught_message(ctx)));
    }
    if (skipped)
        *skipped = cookie.errors > 0;
    // MuPDF skips what fails within a page (an image it cannot decode) and
    // draws the rest; a page that lost part of its drawing for want of
    // memory is no page to keep.
    if (result == PDF2BMP_OK && mupdfmemory::LimitHit()) {
        result = PDF2BMP_ERR_RENDER;
        pdf2bmp_reason::Set(pdf2bmp_reason::Text("page %1 cannot be drawn whole", loaded.index + 1));
    }
    // A page cut off is not handed to another renderer: it would take as
    // long there.
    if (deadline.expired()) {
        result = PDF2BMP_ERR_TIME_LIMIT;
        pdf2bmp_reason::Clear();
        pdf2bmp_reason::Set(PageTimeLimitReason(loaded.index + 1, limitMs, scale.pixelWidth, scale.pixelHeight));
    }
    return result;
}

bool PageDrawsTextOrPictures(fz_context* ctx, const LoadedPage& loaded)
{
    fz_cookie cookie {};
    MarkDevice* dev = nullptr;
    int marked = 0;
    fz_var(dev);
    fz_var(marked);
    fz_try(ctx)
    {
        dev = fz_new_derived_device(ctx, MarkDevice);
        dev->cookie = &cookie;
        dev->super.fill_text = markText;
        dev->super.stroke_text = markStrokedText;
        dev->super.fill_shade = markShade;
        dev->super.fill_image = markImage;
        dev->super.fill_image_mask = markImageMask;
        fz_run_page(ctx, loaded.page, &dev->super, fz_identity, &cookie);
        fz_close_device(ctx, &dev->super);
    }
    fz_always(ctx)
    {
        if (dev)
            marked = dev->marked;
        fz_drop_device(ctx, dev ? &dev->super : nullptr);
    }
    fz_catch(ctx)
    {
        // Stopped at the first mark, or failed: what was drawn till then
        // counts.
    }
    return marked != 0;
}

long long PagesInTree(fz_context* ctx, fz_document* doc)
{
    pdf_document* pdf = pdf_document_from_fz_document(ctx, doc);
    pdf_obj* root = pdf ? treeRoot(ctx, pdf) : nullptr;
    if (!root || kindOf(ctx, root) != NodeKind::Pages)
        return -1;
    // A node reached again counts what it counted before, so a tree whose
    // nodes are shared is counted in the time it takes to read it; a node
    // that leads back to one being counted adds nothing.
    struct Frame {
        pdf_obj* node;
        int kids;
        int next;
        long long sum;
    };
    std::unordered_map<int, long long> counted;
    std::unordered_set<int> open;
    std::vector<Frame> path;
    const auto enter = [&](pdf_obj* node) {
        open.insert(pdf_to_num(ctx, node));
        path.push_back({node, kidCount(ctx, node), 0, 0});
    };
    enter(root);
    long long total = 0;
    while (!path.empty()) {
        Frame& top = path.back();
        if (top.next >= top.kids) {
            const int number = pdf_to_num(ctx, top.node);
            const long long sum = top.sum;
            open.erase(number);
            if (number > 0)
                counted[number] = sum;
            path.pop_back();
            if (path.empty())
                total = sum;
            else
                path.back().sum = std::min<long long>(INT_MAX, path.back().sum + sum);
            continue;
        }
        pdf_obj* kid = kidAt(ctx, top.node, top.next++);
        switch (kindOf(ctx, kid)) {
        case NodeKind::Page:
            top.sum = std::min<long long>(INT_MAX, top.sum + 1);
            break;
        case NodeKind::Pages: {
            const int number = pdf_to_num(ctx, kid);
            if (number > 0 && open.count(number))
                break;
            if (const auto it = counted.find(number); number > 0 && it != counted.end()) {
                top.sum = std::min<long long>(INT_MAX, top.sum + it->second);
                break;
            }
            enter(kid);
            break;
        }
        case NodeKind::Nothing:
            break;
        }
    }
    return total;
}

} // namespace mupdf
