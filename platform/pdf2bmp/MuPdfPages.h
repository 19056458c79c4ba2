#pragma once
// MuPDF side of the page helper: its context, opening a PDF, loading a page
// and drawing it into memory of the caller's. Nothing here throws; failures
// come back as Pdf2BmpResult codes with their reason set (Pdf2BmpReason.h).
#include "pdf2bmp/PageScale.h"

#include <string>

struct fz_context;
struct fz_document;
struct fz_page;

namespace mupdf {

// A context whose allocations are counted (MuPdfMemory.h), without locks:
// the helper draws on one thread. MuPDF's own messages stay off stderr; its
// warnings are kept for TakeWarning.
fz_context* NewContext();
void DropContext(fz_context* ctx);

// The first warning MuPDF gave since the last call, empty when none came.
// MuPDF warns, and goes on, where it could not decode part of a page (an
// image of a kind its decoders do not handle) or had to repair the file.
std::string TakeWarning(fz_context* ctx);

// Opens path as a PDF and authenticates it with the empty password, then
// password, then owner. Fails with PDF2BMP_ERR_OPEN when the file cannot be
// read, PDF2BMP_ERR_PASSWORD when no password fits (the reason tells a
// password missing from a wrong one), PDF2BMP_ERR_RENDER when it has no page
// MuPDF can load: its page tree cannot be read or holds no page, or its
// first page cannot be loaded.
int OpenDocument(fz_context* ctx, const char* path, const char* password, const char* owner,
                 fz_document** doc, int* pageCount);
void CloseDocument(fz_context* ctx, fz_document* doc);

struct LoadedPage {
    fz_page* page = nullptr;
    int index = -1;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // its bounds in points, as shown
};

// Loads page pageIndex (from 0) in place of the page `loaded` holds.
int LoadPage(fz_context* ctx, fz_document* doc, int pageIndex, LoadedPage* loaded);
void DropPage(fz_context* ctx, LoadedPage* loaded);

// Why the loaded page is not in the document, empty when it is: its page
// tree names an object in its place that the document does not hold, or one
// that is no page (or that MuPDF cannot read as one). MuPDF loads an empty
// page for such a kid.
std::string PageNotInDocument(fz_context* ctx, const LoadedPage& loaded);

// Draws the loaded page at `scale` onto `rgb` (white, pixelWidth * 3 bytes a
// row); a drawing still running after limitMs (0: none) is cut off and fails
// with PDF2BMP_ERR_TIME_LIMIT. *skipped (may be null) tells whether MuPDF
// skipped part of the page's content for an error in it.
int DrawPage(fz_context* ctx, const LoadedPage& loaded, const PageScale& scale, unsigned char* rgb,
             long long limitMs, bool* skipped = nullptr);

// Whether the loaded page draws something another reader may draw where
// MuPDF draws nothing: a text (in a font MuPDF cannot read), a shading or an
// image (that it cannot decode), in whatever colour it comes out. A path of
// one colour comes out alike in any reader. It stops at the first such
// thing, and decodes no image.
bool PageDrawsTextOrPictures(fz_context* ctx, const LoadedPage& loaded);

// The pages the document's page tree really holds, counted however its
// nodes claim otherwise (a kid that leads back up the tree counts nothing);
// -1 when the tree cannot be read.
long long PagesInTree(fz_context* ctx, fz_document* doc);

} // namespace mupdf
