#pragma once
// The memory that pages being rendered may take at once, shared by every
// page pipeline of the process. A page is started only while its share
// fits; one page alone is always let through, so no page fails for the
// budget where a single thread would have managed it.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

class MemoryBudget
{
public:
    static MemoryBudget& instance();

    // 0 sets the default: five sixths of a quarter of the memory the run
    // may use, at most half of what was free (below its cgroup's limit too)
    // when the process first asked; the last sixth is what the page helpers
    // keep between pages.
    void setLimit(std::size_t bytes);
    std::size_t limit() const;
    // What the pages hold now.
    std::size_t held() const;

    // Blocks until `bytes` fit beside what is held, or nothing is held.
    // False when `cancelled` turned true while it waited (nothing is
    // taken then); wake() makes waiters look at it again.
    bool acquire(std::size_t bytes, const std::function<bool()>& cancelled);
    void release(std::size_t bytes);
    void wake();

    // What a page helper may keep between pages (its last page's memory,
    // MuPDF's caches): all helpers together a fifth of the limit beside it,
    // each at most 128 MB. Replaces the helper's grant `had` with one of at
    // most `wanted` and gives it back; a helper that ends asks for 0.
    std::size_t grantKept(std::size_t had, std::size_t wanted);
    std::size_t kept() const;

    // The most held at once since the last reset (for tests).
    std::size_t peak() const;
    void resetPeak();

private:
    MemoryBudget();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_limit = 0;
    std::size_t m_held = 0;
    std::size_t m_peak = 0;
    std::size_t m_kept = 0;
};

// What rendering and writing one page of this many pixels takes: the RGB
// raster, and as much again twice over for the writers' filtered and
// compressed copies and the draw device's own buffers.
inline std::size_t PageWorkingBytes(long long pixels)
{
    return static_cast<std::size_t>(pixels) * 3u * 3u;
}

// The page's image alone.
inline std::size_t PageImageBytes(long long pixels)
{
    return static_cast<std::size_t>(pixels) * 3u;
}

// What MuPDF may allocate to draw a page while `threads` pages are drawn at
// once: an even share of half the budget, at least 32 MB and at most 1 GB
// (never more than the budget). A page that needs more is drawn again
// alone.
std::size_t PageDrawingShare(std::size_t limit, int threads);

// Why a page failed for memory: it needs more than `limit` to be drawn, or
// its image alone is larger.
std::string PageMemoryReason(int page, std::size_t limit);
std::string PageImageMemoryReason(int page, std::size_t imageBytes, std::size_t limit);
// Why a page failed before it was drawn: saving it as `as` ("J2K") would
// take `saveBytes` beside its image, more than `limit` in all.
std::string PageSaveMemoryReason(int page, std::size_t saveBytes, const std::string& as, std::size_t limit);
// Why a document failed to open for memory: opening is held to the budget
// as a page is.
std::string DocumentMemoryReason(std::size_t limit);
