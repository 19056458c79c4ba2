#pragma once
// poppler side of the page helper, for files and pages MuPDF refuses.
// poppler lives in the module libtessaview_poppler.so, which the helper
// loads the first time MuPDF refuses something.
#include "pdf2bmp/PageScale.h"

#include <string>

namespace poppler {
class document;
}

namespace popplerpages {

// What the module gives. Results and reasons as MuPdfPages.h gives them;
// each call's reason is read with `reason`, on the thread that called.
struct PopplerTable
{
    // PDF2BMP_ERR_OPEN, _PASSWORD, or _RENDER when the file has pages but
    // poppler cannot load the first one.
    int (*open)(const char* path, const char* password, const char* owner, poppler::document** doc,
                int* pageCount);
    // The size page pageIndex (from 0) is drawn at; see pdf_save_page.
    int (*measure)(poppler::document* doc, int pageIndex, int width, int height, int dpi, PageScale* scale);
    // Draws the page at the size measure gave onto `rgb` (pixelWidth * 3
    // bytes a row). After a drawing that succeeded, `reason` holds the first
    // error poppler reported while it drew (it goes on past what it cannot
    // decode), empty when none.
    int (*render)(poppler::document* doc, int pageIndex, const PageScale& scale, unsigned char* rgb);
    void (*close)(poppler::document* doc);
    const char* (*reason)();
};

// The module at `path`, loaded at the first call; null, with why in
// *reason, when it cannot be had.
const PopplerTable* Module(const std::string& path, std::string* reason);

} // namespace popplerpages
