/*
 * Cuts off pages that draw too long: a PageDeadline hands its cookie's abort flag and a due time
 * to one process-wide watcher thread, which sets the flag and marks the deadline expired once the
 * time passes, and the destructor takes the entry back. The allowed time comes from
 * PageTimeLimitMs: a base plus an allowance per started megapixel, read from two atomics that
 * SetPageTimeLimit may change at any time. The texts that explain a cut-off page are built here
 * too.
 */
#include "pdf2bmp/PageTimeLimit.h"

#include "pdf2bmp/Pdf2BmpReason.h"

#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Atomics, so a new setting from one thread reaches the workers without a lock.
std::atomic<int> g_baseMs{kPageTimeBaseMs};
std::atomic<int> g_perMegapixelMs{kPageTimePerMegapixelMs};

// The pointers lead into a live PageDeadline and its cookie. They are written only under the
// watcher's mutex, while the entry is in the map, and remove erases it under that same mutex.
struct Entry
{
    Clock::time_point at;
    int* abort = nullptr;
    std::atomic<bool>* expired = nullptr;
};

// Kept for the life of the process: its thread may sleep past exit.
class Watcher
{
public:
    static Watcher& instance()
    {
        static Watcher* w = new Watcher;
        return *w;
    }

    unsigned add(const Entry& entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Started on the first add, and under the lock, so no more than one watcher thread is ever
        // running.
        startLocked();
        // Ids start at 1, so an m_id of 0 in PageDeadline means that nothing was registered.
        const unsigned id = m_next++;
        m_entries.emplace(id, entry);
        // Wakes serve, which may be sleeping toward a later deadline than the one just added.
        m_changed.notify_all();
        return id;
    }

    void remove(unsigned id)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.erase(id);
    }

private:
    // Where the system refuses a thread (a limit on its processes), it is
    // asked for again with the next page; meanwhile a page past its limit
    // is cut off by the rasteriser, which ends its helper.
    void startLocked()
    {
        if (m_started)
            return;
        try {
            std::thread([this] { serve(); }).detach();
            // Set only after the thread exists, so a refused thread is asked for again by the next
            // add.
            m_started = true;
        } catch (const std::system_error&) {
        }
    }

    void serve()
    {
        ::pthread_setname_np(::pthread_self(), "pdf deadlines");
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const Clock::time_point now = Clock::now();
            // With no entries left, the watcher sleeps for up to an hour unless add wakes it.
            Clock::time_point next = now + std::chrono::hours(1);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->second.at <= now) {
                    // MuPDF reads the flag between the operators it runs.
                    *it->second.abort = 1;
                    it->second.expired->store(true);
                    // Erased once it fires, so each flag is set at most once.
                    it = m_entries.erase(it);
                } else {
                    next = std::min(next, it->second.at);
                    ++it;
                }
            }
            // The lock is released while waiting; a spurious wakeup only rescans the map.
            m_changed.wait_until(lock, next);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<unsigned, Entry> m_entries;
    unsigned m_next = 1;
    bool m_started = false;
};

} // namespace

long long PageTimeLimitMs(long long pixels)
{
    const int base = g_baseMs.load();
    const int perMegapixel = g_perMegapixelMs.load();
    if (base <= 0 && perMegapixel <= 0)
        return 0;
    // The pixel count is rounded up to whole megapixels. Example: 612 × 792 = 484,704 pixels
    // counts as one megapixel, giving 10000 + 2000 = 12000 ms with the default settings.
    return base + perMegapixel * ((pixels + 999'999) / 1'000'000);
}

void SetPageTimeLimit(int baseMs, int perMegapixelMs)
{
    g_baseMs.store(baseMs);
    g_perMegapixelMs.store(perMegapixelMs);
}

namespace {

std::string secondsText(long long ms)
{
    char seconds[32];
    // One decimal place, so 12000 ms reads "12.0".
    std::snprintf(seconds, sizeof seconds, "%.1f", double(ms) / 1000.0);
    return seconds;
}

} // namespace

std::string PageTimeLimitReason(int page, long long limitMs, int width, int height)
{
    return pdf2bmp_reason::Text(
        "page %1 took longer than %2 seconds to draw (the limit of a page of %3 x %4 pixels) and was cut off", page,
        secondsText(limitMs), width, height);
}

std::string PageLoadTimeLimitReason(int page, long long limitMs)
{
    return pdf2bmp_reason::Text("page %1 took longer than %2 seconds to load and was cut off", page,
                                secondsText(limitMs));
}

PageDeadline::PageDeadline(int* abort, long long ms)
{
    // A limit of zero or less registers nothing: m_id stays 0 and expired() never turns true.
    if (ms > 0)
        m_id = Watcher::instance().add({Clock::now() + std::chrono::milliseconds(ms), abort, &m_expired});
}

PageDeadline::~PageDeadline()
{
    // Once this returns, the watcher no longer writes the abort flag or m_expired.
    if (m_id)
        Watcher::instance().remove(m_id);
}
