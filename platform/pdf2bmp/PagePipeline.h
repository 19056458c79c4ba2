#pragma once
// The pages of one document drawn by page helpers (PageHelper.h), one for
// each worker thread, and handed on in list order on the calling thread. A
// worker turns its page into something small to keep (a compressed page, a
// finished temporary file: `prepare`); the calling thread takes the pages
// one after the other (`commit`). Pages start in list order and only while
// their memory fits the process's MemoryBudget; a page that needs more than
// its share beside the others is drawn again alone, with all the budget
// they leave. The first failure, in list order, ends the run; so does
// keepGoing answering false: the page whose turn it is then is finished and
// committed when its drawing had begun, and no later one, though the
// workers may have drawn ahead of it. cutOff answering true ends the
// drawings at once, and nothing more is committed.
#include "pdf2bmp/PageHelper.h"
#include "pdf2bmp/RasterImage.h"
#include "pdf2bmp/pdf2bmp.h"

#include <cstddef>
#include <functional>
#include <memory>

// What prepare made of a page, waiting for its commit.
struct PreparedPage {
    virtual ~PreparedPage() = default;
    // Memory it keeps until it is committed.
    virtual std::size_t retainedBytes() const { return 0; }
};

struct PageRenderJob {
    PageDocument document;
    Pdf2BmpPageList pages; // page numbers from 1, all in the document
    int width = 0;
    int height = 0;
    int dpi = 0;
    int threads = 1; // one: the pages are drawn one after the other, on the calling thread's helper
    PageSaveCost saving;
    // Asked on the calling thread between pages, and while it waits at
    // least every 100 ms. Empty: always true, never.
    std::function<bool()> keepGoing;
    std::function<bool()> cutOff;
    // Any thread: list entry i drawn into image, which views the helper's
    // memory until prepare returns. PDF2BMP_OK, or a failure with its
    // reason set on that thread (Pdf2BmpReason.h).
    std::function<int(int i, RasterImage& image, std::unique_ptr<PreparedPage>* out)> prepare;
    // Calling thread, in list order.
    std::function<int(int i, PreparedPage& page)> commit;
};

struct PageRunEnd {
    int result = 0;       // PDF2BMP_OK, or the first failure in list order
    int committed = 0;    // the list's first entries, committed
    bool stopped = false; // keepGoing or cutOff ended the run before its last page
};

PageRunEnd RunPagePipeline(const PageRenderJob& job);

// One page (index from 0) drawn alone with the helper: all the memory
// budget leaves is its own. The helper opens the document when it does not
// hold it. kPageCutOff when cutOff answered true. What `saving` takes is
// left of the budget for the page's writer; a page it would not fit beside
// its image fails with PDF2BMP_ERR_CALLER_SAVE before it is drawn.
int DrawPageAlone(TakenPageHelper& helper, const PageDocument& document, int pageIndex, int width, int height,
                  int dpi, const std::function<bool()>& cutOff, RasterImage* out, const PageSaveCost& saving = {});

// The page's image has been handed on: the helper keeps of it what the
// budget lets it keep, and `image` lets go of its view or its copy.
void HandOver(TakenPageHelper& helper, RasterImage& image);
