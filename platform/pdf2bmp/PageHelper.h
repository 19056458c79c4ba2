#pragma once
// The page helpers: processes of the program tessaview-pages
// (PageHelperMain.cpp) that open a PDF and draw its pages for the
// rasteriser. A page is drawn in a process of its own so that it can be cut
// off at once, whatever it is doing, by ending that process: when it passes
// its time limit (a decoder that never looks at MuPDF's cookie), when a stop
// asks for it, or when it crashes on a damaged file. What MuPDF may allocate
// there is held to the call's share of the memory budget. The page comes
// back in memory both processes map, which the raster views: no copy.
#include "pdf2bmp/RasterImage.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// The document a helper opens. `file` tells one file at the path from
// another written there since (its device, inode, size and time).
struct PageDocument {
    std::string path;
    std::string password;
    std::string owner;
    std::string file;
    bool operator==(const PageDocument&) const = default;
};

// `file` of PageDocument for what is at path now.
std::string PageDocumentFile(const std::string& path);

// A page's size as the helper draws it.
struct PageSize {
    int width = 0;
    int height = 0;
    int dpiX = 0;
    int dpiY = 0;
    long long pixels() const { return static_cast<long long>(width) * height; }
};

// What PageHelper::draw gives beside the results of pdf2bmp.h: a cutOff
// that answered true ended the drawing.
inline constexpr int kPageCutOff = 100;

class PageHelper
{
public:
    // Starts a helper; null, with the reason set (Pdf2BmpReason.h), when it
    // cannot be started.
    static std::unique_ptr<PageHelper> Start();
    // Ends the helper's process.
    ~PageHelper();
    PageHelper(const PageHelper&) = delete;
    PageHelper& operator=(const PageHelper&) = delete;

    // Opens the document in place of the one it holds, unless it holds it
    // already. memoryBytes: what opening may take (negative: no limit).
    int open(const PageDocument& document, long long memoryBytes, int* pageCount);
    // The document it holds; null when none.
    const PageDocument* document() const { return m_open ? &m_document : nullptr; }

    // The size page pageIndex (from 0) is drawn at (pdf_save_page tells
    // width, height and dpi). Loading it is held to the time limit of a page
    // without pixels, and cut off as draw is.
    int measure(int pageIndex, int width, int height, int dpi, long long memoryBytes, PageSize* size,
                bool* memoryLimitHit = nullptr, const std::function<bool()>& cutOff = {});

    // Draws the page; `out` views the helper's memory until the next call.
    // MuPDF may take memoryBytes more than it holds (negative: no limit);
    // *memoryLimitHit (may be null) tells that the limit refused an
    // allocation. A drawing that passes timeLimitMs (0: none) is cut off, the
    // helper ended if it does not stop itself a moment after; so is one for
    // which cutOff, asked every 100 ms on the calling thread, answers true
    // (then the result is kPageCutOff). `expected` is the size measure
    // gave, for the time limit's reason.
    int draw(int pageIndex, int width, int height, int dpi, long long memoryBytes, long long timeLimitMs,
             const PageSize& expected, const std::function<bool()>& cutOff, RasterImage* out,
             bool* memoryLimitHit = nullptr);

    // False once its process has ended; a helper that ended is of no use.
    bool alive();

    // Says that no raster views its memory any more: the helper keeps what
    // MemoryBudget::grantKept lets it, of its page's memory and MuPDF's
    // caches, and gives the rest back; so does this process, of its view.
    void release();

private:
    PageHelper() = default;
    struct Answer;
    int ask(const std::vector<char>& request, long long deadlineMs, const std::function<bool()>& cutOff,
            Answer* answer);
    void takeAnswer(const Answer& answer, bool* memoryLimitHit);
    int readFromHelper(int pageIndex, std::uint64_t address, std::size_t bytes, RasterImage* out);
    void end();
    std::string endedReason();

    pid_t m_pid = -1;
    int m_socket = -1;
    int m_status = 0;      // the process's wait status once ended
    bool m_killed = false; // ended by us
    PageDocument m_document;
    bool m_open = false;
    int m_pageCount = 0;
    int m_rasterFd = -1;
    const std::uint8_t* m_raster = nullptr;
    std::size_t m_rasterSize = 0;
    std::size_t m_pageBytes = 0;  // the helper's memory for its last page
    std::size_t m_mupdfBytes = 0; // what MuPDF held after the last call
    std::size_t m_keptGrant = 0;  // the helper's grant from MemoryBudget::grantKept
};

// The helpers kept between calls, each with the document it holds.
class PageHelpers
{
public:
    static PageHelpers& instance();

    // A helper for `document`: one that holds it already if there is one,
    // else another kept one (the one prepare starts, once it has started),
    // else a new one (null, with the reason set, when none can be started).
    std::unique_ptr<PageHelper> take(const PageDocument& document);
    // Keeps a helper for later calls; one that ended is dropped.
    void give(std::unique_ptr<PageHelper> helper);
    // Starts a helper to keep when none is kept nor starting, on a thread
    // of its own, so that neither the caller nor the first page of a run
    // waits for one to start up; take waits for it. One that cannot be
    // started is not kept, and take starts another, which says why.
    void prepare();
    // Ends every kept helper, the one starting too.
    void clear();

private:
    // Waits until no helper is starting; `lock` holds m_mutex.
    void waitForStart(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_started;
    bool m_starting = false;
    std::vector<std::unique_ptr<PageHelper>> m_kept;
};

// A helper taken for the life of the object and given back after.
class TakenPageHelper
{
public:
    explicit TakenPageHelper(const PageDocument& document) : m_helper(PageHelpers::instance().take(document)) {}
    ~TakenPageHelper() { PageHelpers::instance().give(std::move(m_helper)); }
    TakenPageHelper(const TakenPageHelper&) = delete;
    TakenPageHelper& operator=(const TakenPageHelper&) = delete;
    PageHelper* operator->() const { return m_helper.get(); }
    explicit operator bool() const { return m_helper != nullptr; }
    // A helper that ended is put in place of a new one.
    bool restart();

private:
    std::unique_ptr<PageHelper> m_helper;
};
