/*
 * A MuPDF allocator that counts the bytes it hands out in process-wide atomics and refuses
 * requests past a limit set by LimitFromNow. Each block carries its size in a header, so release
 * and reallocate subtract exactly what was added. g_refused and g_lost let LimitHit tell a refusal
 * that MuPDF recovered from, by emptying its caches and asking again, from one it did not.
 */
#include "pdf2bmp/MuPdfMemory.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <cstdlib>

namespace {

// Each block starts with its size; 16 bytes keep malloc's alignment.
constexpr std::size_t kHeader = 16;

// Bytes held by MuPDF, headers excluded; g_limit of SIZE_MAX means no limit.
std::atomic<std::size_t> g_held{0};
std::atomic<std::size_t> g_limit{SIZE_MAX};
// MuPDF answers a refused allocation by dropping what its caches hold and
// asking again for the same size: a refusal counts only when no such
// second asking got the memory. The size refused last, until then.
std::atomic<std::size_t> g_refused{0};
// Set once a refusal stays unrecovered; cleared only by LimitFromNow.
std::atomic<bool> g_lost{false};

bool fits(std::size_t more)
{
    const std::size_t held = g_held.load(std::memory_order_relaxed);
    // The test subtracts rather than adds, so held + more cannot overflow.
    if (more <= g_limit.load(std::memory_order_relaxed) && held <= g_limit.load(std::memory_order_relaxed) - more)
        return true;
    // A zero-size refusal is stored as 1, because 0 means none is pending. A second refusal while
    // one is pending marks the first as lost.
    if (g_refused.exchange(more == 0 ? 1 : more) != 0)
        g_lost.store(true, std::memory_order_relaxed);
    return false;
}

void granted(std::size_t size)
{
    const std::size_t refused = g_refused.load(std::memory_order_relaxed);
    if (refused == 0)
        return;
    // Only a grant of the very size refused counts as the retry. Example: after a refusal of 4096,
    // a grant of 4096 clears it, while a grant of 64 sets g_lost.
    if (refused != size && !(refused == 1 && size == 0))
        g_lost.store(true, std::memory_order_relaxed);
    g_refused.store(0, std::memory_order_relaxed);
}

void* allocate(void*, std::size_t size)
{
    if (size > SIZE_MAX - kHeader || !fits(size))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    g_held.fetch_add(size, std::memory_order_relaxed);
    granted(size);
    return block + kHeader;
}

void release(void*, void* p)
{
    if (!p)
        return;
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    g_held.fetch_sub(*reinterpret_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

void* reallocate(void* user, void* p, std::size_t size)
{
    if (!p)
        return allocate(user, size);
    if (size == 0) {
        release(user, p);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(p) - kHeader;
    const std::size_t old = *reinterpret_cast<std::size_t*>(block);
    // Shrinking is never refused; only the growth is tested and counted against the limit.
    const std::size_t more = size > old ? size - old : 0;
    if (size > SIZE_MAX - kHeader || (more > 0 && !fits(more)))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown)
        return nullptr;
    *reinterpret_cast<std::size_t*>(grown) = size;
    if (size > old)
        g_held.fetch_add(size - old, std::memory_order_relaxed);
    else
        g_held.fetch_sub(old - size, std::memory_order_relaxed);
    if (more > 0)
        granted(more);
    return grown + kHeader;
}

const fz_alloc_context kAllocator = {nullptr, allocate, reallocate, release};

} // namespace

namespace mupdfmemory {

const fz_alloc_context* Allocator()
{
    return &kAllocator;
}

void LimitFromNow(long long extraBytes)
{
    g_refused.store(0);
    g_lost.store(false);
    if (extraBytes < 0) {
        g_limit.store(SIZE_MAX);
        return;
    }
    // The limit counts from what is held now: with 10 MB held and 50 MB extra it is 60 MB,
    // saturating at SIZE_MAX.
    const std::size_t held = g_held.load();
    const auto extra = static_cast<std::size_t>(extraBytes);
    g_limit.store(extra > SIZE_MAX - held ? SIZE_MAX : held + extra);
}

bool LimitHit()
{
    // True when a refusal was lost, or one is still pending with no retry yet.
    return g_lost.load() || g_refused.load() != 0;
}

std::size_t HeldBytes()
{
    return g_held.load();
}

} // namespace mupdfmemory
