#include "pdf2bmp/MemoryBudget.h"

#include "base/RunShare.h"
#include "imagefile/ImageFile.h"
#include "pdf2bmp/Pdf2BmpReason.h"

#include <algorithm>

namespace {

constexpr std::size_t kMostKeptByAHelper = std::size_t{128} << 20;

// A quarter of the memory the run may use, and no more than half of what is
// free when the program starts: other programs run beside it. A sixth of it
// is left to what the helpers keep between pages.
std::size_t defaultLimit()
{
    const RunShare share = ThisRunShare();
    std::size_t limit = share.memoryBytes > 0 ? static_cast<std::size_t>(share.memoryBytes) / 4 : std::size_t{1} << 30;
    if (share.freeBytes >= 0)
        limit = std::min(limit, static_cast<std::size_t>(share.freeBytes) / 2);
    limit = std::max(limit, std::size_t{64} << 20);
    return limit - limit / 6;
}

} // namespace

MemoryBudget& MemoryBudget::instance()
{
    static MemoryBudget* budget = new MemoryBudget; // outlives every thread
    return *budget;
}

// ImageMagick's writers are held to the pages' budget as a whole; what one
// page's save takes is counted in that page's share (PageSaveCost).
MemoryBudget::MemoryBudget()
    : m_limit(defaultLimit())
{
    SetImageWriterMemory(m_limit);
}

void MemoryBudget::setLimit(std::size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_limit = bytes ? bytes : defaultLimit();
        SetImageWriterMemory(m_limit);
    }
    m_changed.notify_all();
}

std::size_t MemoryBudget::limit() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_limit;
}

bool MemoryBudget::acquire(std::size_t bytes, const std::function<bool()>& cancelled)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_held == 0 || m_held + bytes <= m_limit || cancelled(); });
    if (m_held != 0 && m_held + bytes > m_limit)
        return false;
    m_held += bytes;
    if (m_held > m_peak)
        m_peak = m_held;
    return true;
}

void MemoryBudget::release(std::size_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = bytes > m_held ? 0 : m_held - bytes;
    }
    m_changed.notify_all();
}

void MemoryBudget::wake()
{
    // Taking the lock orders the caller's change before the waiters' test.
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_changed.notify_all();
}

std::size_t MemoryBudget::held() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

std::size_t MemoryBudget::grantKept(std::size_t had, std::size_t wanted)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::size_t others = m_kept > had ? m_kept - had : 0;
    const std::size_t room = m_limit / 5 > others ? m_limit / 5 - others : 0;
    const std::size_t granted = std::min({wanted, room, kMostKeptByAHelper});
    m_kept = others + granted;
    return granted;
}

std::size_t MemoryBudget::kept() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

std::size_t MemoryBudget::peak() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}

void MemoryBudget::resetPeak()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_peak = m_held;
}

std::size_t PageDrawingShare(std::size_t limit, int threads)
{
    const std::size_t share = limit / 2 / static_cast<std::size_t>(std::max(1, threads));
    return std::min(limit, std::clamp(share, std::size_t{32} << 20, std::size_t{1} << 30));
}

namespace {

std::size_t megabytes(std::size_t bytes)
{
    return (bytes + (std::size_t{1} << 19)) >> 20;
}

// What a page would take and the limit it passes, in megabytes told apart:
// to the nearest, unless that shows the two alike; then the first rounded
// up and the limit down.
struct Apart {
    std::size_t needed;
    std::size_t limit;
};

Apart megabytesApart(std::size_t needed, std::size_t limit)
{
    if (megabytes(needed) > megabytes(limit))
        return {megabytes(needed), megabytes(limit)};
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    return {needed / kMegabyte + (needed % kMegabyte != 0), limit / kMegabyte};
}

} // namespace

std::string PageMemoryReason(int page, std::size_t limit)
{
    return pdf2bmp_reason::Text("page %1 cannot be drawn within the %2 MB of memory a page may take", page,
                                megabytes(limit));
}

std::string PageImageMemoryReason(int page, std::size_t imageBytes, std::size_t limit)
{
    const Apart shown = megabytesApart(imageBytes, limit);
    return pdf2bmp_reason::Text("page %1 would take %2 MB for its image, more than the %3 MB of memory a page may take",
                                page, shown.needed, shown.limit);
}

std::string PageSaveMemoryReason(int page, std::size_t saveBytes, const std::string& as, std::size_t limit)
{
    const Apart shown = megabytesApart(saveBytes, limit);
    return pdf2bmp_reason::Text(
        "page %1 would take %2 MB to be saved as %3, more than the %4 MB of memory a page may take", page,
        shown.needed, as, shown.limit);
}

std::string DocumentMemoryReason(std::size_t limit)
{
    return pdf2bmp_reason::Text("the document cannot be opened within the %1 MB of memory a page may take",
                                megabytes(limit));
}
