#include "pdf2bmp/PagePipeline.h"

#include "pdf2bmp/MemoryBudget.h"
#include "pdf2bmp/PageTimeLimit.h"
#include "pdf2bmp/Pdf2BmpReason.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A worker's answer for one page, beside the results of pdf2bmp.h.
constexpr int kNotStarted = 2; // the run stopped before the page began
constexpr int kAgainAlone = 3; // it needs more memory than its share beside the others

constexpr char kWorkerName[] = "pdf pages";

constexpr auto kPollInterval = std::chrono::milliseconds(100);
// How far the workers may draw ahead of the page whose turn it is: a slow
// page does not leave the files of hundreds of later ones waiting.
constexpr int kMostAhead = 64;

struct PageSlot {
    bool ready = false;
    int status = PDF2BMP_OK;
    std::string reason; // a worker's reason, handed to the calling thread
    std::unique_ptr<PreparedPage> page;
    size_t held = 0;    // budget held for the page until it is committed
};

// Opens the document in the helper, when it does not hold it, and measures
// the page: what comes before memory is taken for it.
int measurePage(TakenPageHelper& helper, const PageDocument& document, int pageIndex, int width, int height,
                int dpi, long long memoryBytes, const std::function<bool()>& cutOff, PageSize* size,
                bool* memoryLimitHit)
{
    *memoryLimitHit = false;
    if (!helper.restart())
        return PDF2BMP_ERR_NOT_INITIALISED;
    int pages = 0;
    int result = helper->open(document, static_cast<long long>(MemoryBudget::instance().limit()), &pages);
    if (result == PDF2BMP_OK)
        result = helper->measure(pageIndex, width, height, dpi, memoryBytes, size, memoryLimitHit, cutOff);
    return result;
}

// A drawing that failed because MuPDF was refused memory.
bool failedForMemory(int result, bool memoryLimitHit)
{
    return memoryLimitHit && result != PDF2BMP_OK && result != PDF2BMP_ERR_TIME_LIMIT && result != kPageCutOff;
}

// Whether the page's image, and what its writer takes beside it, fit the
// `room` the budget leaves; else the reason is set, which names the
// budget's `limit`, or the room where the page would fit the limit.
int fitsTheBudget(int pageIndex, std::size_t imageBytes, std::size_t saveBytes, const PageSaveCost& saving,
                  std::size_t room, std::size_t limit)
{
    const auto shown = [&](std::size_t needed) { return needed > limit ? limit : room; };
    if (imageBytes > room) {
        pdf2bmp_reason::Set(PageImageMemoryReason(pageIndex + 1, imageBytes, shown(imageBytes)));
        return PDF2BMP_ERR_MEMORY;
    }
    if (saveBytes > room - imageBytes) {
        pdf2bmp_reason::Set(
            PageSaveMemoryReason(pageIndex + 1, imageBytes + saveBytes, saving.as, shown(imageBytes + saveBytes)));
        return PDF2BMP_ERR_CALLER_SAVE;
    }
    return PDF2BMP_OK;
}

int failForMemory(int pageIndex, std::size_t limit)
{
    pdf2bmp_reason::Clear();
    pdf2bmp_reason::Set(PageMemoryReason(pageIndex + 1, limit));
    return PDF2BMP_ERR_MEMORY;
}

PageRunEnd runSerially(const PageRenderJob& job);

class Pipeline
{
public:
    explicit Pipeline(const PageRenderJob& job)
        : m_job(job)
        , m_limit(MemoryBudget::instance().limit())
        , m_share(PageDrawingShare(m_limit, std::max(1, std::min(job.threads, job.pages.count()))))
    {
    }

    PageRunEnd run()
    {
        std::vector<std::thread> workers;
        const int threads = std::min(m_job.threads, m_job.pages.count());
        workers.reserve(threads);
        for (int t = 0; t < threads; ++t) {
            try {
                workers.emplace_back([this] { work(); });
            } catch (const std::system_error&) {
                break; // the system refuses more (a limit on its processes): fewer draw the pages
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_workers = static_cast<int>(workers.size());
        }
        m_changed.notify_all();
        if (workers.empty())
            return runSerially(m_job);
        PageRunEnd end = commitInOrder();
        // What the workers still draw goes unused: cut off rather than
        // waited for, however long it would take.
        m_cutOff = true;
        stopStarting();
        for (std::thread& worker : workers)
            worker.join();
        // Pages finished after the end are dropped with their budget.
        for (auto& entry : m_slots)
            MemoryBudget::instance().release(entry.second.held);
        return end;
    }

private:
    void stopStarting()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        MemoryBudget::instance().wake();
    }

    void setExclusive(bool exclusive)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_exclusive = exclusive;
        }
        m_changed.notify_all();
        MemoryBudget::instance().wake();
    }

    void publish(int i, PageSlot slot)
    {
        slot.ready = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_slots[i] = std::move(slot);
        }
        m_changed.notify_all();
    }

    // Takes page i's share of the budget in list order, so that no page
    // waits for memory later pages hold, and never while a page is drawn
    // alone. False when the run stopped first.
    bool takeBudget(int i, size_t bytes)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return m_stop || (m_turn == i && !m_exclusive); });
            if (m_stop)
                return false;
            // Counted as drawing from here, so that a page drawn alone
            // waits for it.
            ++m_drawing;
            lock.unlock();
            const bool taken =
                MemoryBudget::instance().acquire(bytes, [this] { return m_stop.load() || m_exclusive.load(); });
            lock.lock();
            if (taken) {
                m_turn = i + 1;
                m_changed.notify_all();
                return true;
            }
            --m_drawing;
            m_changed.notify_all();
        }
    }

    // Page i takes no budget (it failed before): the next one's turn.
    void passTurn(int i)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stop || m_turn == i; });
        if (m_turn == i)
            m_turn = i + 1;
        m_changed.notify_all();
    }

    void doneDrawing()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            --m_drawing;
        }
        m_changed.notify_all();
    }

    PageSlot drawInTurn(TakenPageHelper& helper, int i, RasterImage& image)
    {
        PageSlot slot;
        const int pageIndex = m_job.pages.at(i) - 1;
        PageSize size;
        bool memoryLimitHit = false;
        const auto cutOff = [this] { return m_cutOff.load(); };
        int result = measurePage(helper, m_job.document, pageIndex, m_job.width, m_job.height, m_job.dpi,
                                 static_cast<long long>(m_share), cutOff, &size, &memoryLimitHit);
        const size_t imageBytes = PageImageBytes(size.pixels());
        const size_t saveBytes = m_job.saving.of(size.pixels());
        if (result == PDF2BMP_OK)
            result = fitsTheBudget(pageIndex, imageBytes, saveBytes, m_job.saving, m_limit, m_limit);
        if (result != PDF2BMP_OK) {
            passTurn(i);
            slot.status = failedForMemory(result, memoryLimitHit) ? kAgainAlone : result;
            slot.reason = pdf2bmp_reason::Get();
            pdf2bmp_reason::Clear();
            return slot;
        }
        const size_t bytes
            = std::max(imageBytes + saveBytes, std::min(m_limit, PageWorkingBytes(size.pixels()) + m_share));
        if (!takeBudget(i, bytes)) {
            slot.status = kNotStarted;
            return slot;
        }
        slot.held = bytes;
        result = helper->draw(pageIndex, m_job.width, m_job.height, m_job.dpi,
                              static_cast<long long>(bytes - imageBytes - saveBytes), PageTimeLimitMs(size.pixels()),
                              size, cutOff, &image, &memoryLimitHit);
        if (result == PDF2BMP_OK) {
            result = m_job.prepare(i, image, &slot.page);
            HandOver(helper, image);
        } else if (failedForMemory(result, memoryLimitHit))
            result = kAgainAlone;
        slot.status = result;
        if (result != PDF2BMP_OK)
            slot.reason = pdf2bmp_reason::Get();
        pdf2bmp_reason::Clear();
        // Only what the prepared page keeps stays counted.
        const size_t kept = result == PDF2BMP_OK ? std::min(bytes, slot.page->retainedBytes()) : 0;
        MemoryBudget::instance().release(bytes - kept);
        slot.held = kept;
        doneDrawing();
        return slot;
    }

    // Whether a worker that has no helper (the system refuses another
    // process) leaves the pages to the others: unless it is the last, whose
    // pages then fail saying why.
    bool leaveToTheOthers()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_workers > 0; });
        if (m_workers == 1)
            return false;
        --m_workers;
        return true;
    }

    void work()
    {
        // Named, so that the system's tools (ps -L, top -H) tell the page
        // workers apart.
        ::pthread_setname_np(::pthread_self(), kWorkerName);
        TakenPageHelper helper(m_job.document);
        if (!helper && leaveToTheOthers())
            return;
        RasterImage image;
        for (;;) {
            int i;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [&] {
                    return m_stop || m_next >= m_job.pages.count() || m_next < m_committed + kMostAhead;
                });
                if (m_stop || m_next >= m_job.pages.count())
                    break;
                i = m_next++;
            }
            publish(i, drawInTurn(helper, i, image));
        }
    }

    // Waits for page i, asking keepGoing meanwhile. A stop that comes
    // meanwhile still lets page i finish when its drawing had begun; a page
    // no worker took before the run stopped comes back as not started.
    PageSlot take(int i, PageRunEnd& end)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto settled = [&] {
            const auto it = m_slots.find(i);
            return (it != m_slots.end() && it->second.ready) || (m_stop && i >= m_next);
        };
        while (!settled()) {
            if (m_changed.wait_for(lock, kPollInterval, settled))
                break;
            lock.unlock();
            askToGoOn(end);
            lock.lock();
        }
        const auto it = m_slots.find(i);
        if (it == m_slots.end() || !it->second.ready) {
            PageSlot none;
            none.status = kNotStarted;
            return none;
        }
        PageSlot slot = std::move(it->second);
        m_slots.erase(it);
        return slot;
    }

    void askToGoOn(PageRunEnd& end)
    {
        if (!m_cutOff && m_job.cutOff && m_job.cutOff()) {
            m_cutOff = true;
            end.stopped = true;
            stopStarting();
            return;
        }
        if (!end.stopped && m_job.keepGoing && !m_job.keepGoing()) {
            end.stopped = true;
            stopStarting();
        }
    }

    // Page i again, drawn when no other page is: with all the budget the
    // pages waiting for their turn leave.
    PageSlot drawAlone(int i, PageRunEnd& end)
    {
        PageSlot slot;
        setExclusive(true);
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (m_drawing > 0 && !m_cutOff) {
                if (m_changed.wait_for(lock, kPollInterval, [&] { return m_drawing == 0; }))
                    break;
                lock.unlock();
                askToGoOn(end);
                lock.lock();
            }
        }
        if (!m_cutOff) {
            if (!m_aloneHelper)
                m_aloneHelper = std::make_unique<TakenPageHelper>(m_job.document);
            const auto cutOff = [this, &end] {
                askToGoOn(end);
                return m_cutOff.load();
            };
            slot.status = DrawPageAlone(*m_aloneHelper, m_job.document, m_job.pages.at(i) - 1, m_job.width,
                                        m_job.height, m_job.dpi, cutOff, &m_aloneImage, m_job.saving);
            if (slot.status == PDF2BMP_OK) {
                slot.status = m_job.prepare(i, m_aloneImage, &slot.page);
                HandOver(*m_aloneHelper, m_aloneImage);
            }
        } else {
            slot.status = kPageCutOff;
        }
        setExclusive(false);
        return slot;
    }

    PageRunEnd commitInOrder()
    {
        PageRunEnd end;
        for (int i = 0; i < m_job.pages.count(); ++i) {
            PageSlot slot = take(i, end);
            if (slot.status == kNotStarted)
                break;
            if (slot.status == kAgainAlone && !m_cutOff)
                slot = drawAlone(i, end);
            else if (slot.status != PDF2BMP_OK)
                pdf2bmp_reason::Set(slot.reason);
            // Once cut off, nothing more is put in place.
            if (m_cutOff || slot.status == kPageCutOff) {
                MemoryBudget::instance().release(slot.held);
                pdf2bmp_reason::Clear();
                end.stopped = true;
                break;
            }
            if (slot.status == PDF2BMP_OK)
                slot.status = m_job.commit(i, *slot.page);
            MemoryBudget::instance().release(slot.held);
            if (slot.status != PDF2BMP_OK) {
                end.result = slot.status;
                end.stopped = false;
                break;
            }
            ++end.committed;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_committed = end.committed;
            }
            m_changed.notify_all();
            // A fallback that rescued a page leaves no reason behind for
            // the next one.
            pdf2bmp_reason::Clear();
            // After a stop only the page whose turn it was is put in place;
            // those drawn ahead of it go, however far the workers got.
            if (end.stopped)
                break;
            if (i + 1 < m_job.pages.count()) {
                askToGoOn(end);
                if (end.stopped)
                    break;
            }
        }
        if (end.result == PDF2BMP_OK && end.committed == m_job.pages.count())
            end.stopped = false;
        return end;
    }

    const PageRenderJob& m_job;
    const size_t m_limit;
    const size_t m_share;
    std::map<int, PageSlot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_next = 0;      // next list entry a worker takes
    int m_turn = 0;      // the entry whose turn it is to take its budget
    int m_committed = 0; // entries committed
    int m_drawing = 0;   // workers holding budget for a page being drawn
    int m_workers = 0;   // workers that draw, once they have all been started
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_exclusive{false};
    std::atomic<bool> m_cutOff{false};
    std::unique_ptr<TakenPageHelper> m_aloneHelper;
    RasterImage m_aloneImage;
};

PageRunEnd runSerially(const PageRenderJob& job)
{
    PageRunEnd end;
    TakenPageHelper helper(job.document);
    RasterImage image;
    for (int i = 0; i < job.pages.count(); ++i) {
        if (i > 0 && ((job.keepGoing && !job.keepGoing()) || (job.cutOff && job.cutOff()))) {
            end.stopped = true;
            break;
        }
        std::unique_ptr<PreparedPage> page;
        int result = DrawPageAlone(helper, job.document, job.pages.at(i) - 1, job.width, job.height, job.dpi,
                                   job.cutOff, &image, job.saving);
        if (result == kPageCutOff) {
            pdf2bmp_reason::Clear();
            end.stopped = true;
            break;
        }
        if (result == PDF2BMP_OK) {
            result = job.prepare(i, image, &page);
            HandOver(helper, image);
        }
        if (result == PDF2BMP_OK)
            result = job.commit(i, *page);
        if (result != PDF2BMP_OK) {
            end.result = result;
            break;
        }
        ++end.committed;
        pdf2bmp_reason::Clear();
    }
    return end;
}

} // namespace

void HandOver(TakenPageHelper& helper, RasterImage& image)
{
    image.rgb = std::vector<std::uint8_t>();
    if (helper)
        helper->release();
}

int DrawPageAlone(TakenPageHelper& helper, const PageDocument& document, int pageIndex, int width, int height,
                  int dpi, const std::function<bool()>& cutOff, RasterImage* out, const PageSaveCost& saving)
{
    MemoryBudget& budget = MemoryBudget::instance();
    const size_t limit = budget.limit();
    const size_t held = budget.held();
    const size_t room = limit > held ? limit - held : 0;
    PageSize size;
    bool memoryLimitHit = false;
    int result = measurePage(helper, document, pageIndex, width, height, dpi, static_cast<long long>(room), cutOff,
                             &size, &memoryLimitHit);
    if (failedForMemory(result, memoryLimitHit))
        return failForMemory(pageIndex, limit);
    if (result != PDF2BMP_OK)
        return result;
    const size_t imageBytes = PageImageBytes(size.pixels());
    const size_t saveBytes = saving.of(size.pixels());
    result = fitsTheBudget(pageIndex, imageBytes, saveBytes, saving, room, limit);
    if (result != PDF2BMP_OK)
        return result;
    result = helper->draw(pageIndex, width, height, dpi, static_cast<long long>(room - imageBytes - saveBytes),
                          PageTimeLimitMs(size.pixels()), size, cutOff, out, &memoryLimitHit);
    if (failedForMemory(result, memoryLimitHit))
        return failForMemory(pageIndex, limit);
    return result;
}

PageRunEnd RunPagePipeline(const PageRenderJob& job)
{
    if (job.pages.count() > 0 && ((job.keepGoing && !job.keepGoing()) || (job.cutOff && job.cutOff()))) {
        PageRunEnd end;
        end.stopped = true;
        return end;
    }
    if (job.threads > 1 && job.pages.count() > 1)
        return Pipeline(job).run();
    return runSerially(job);
}
