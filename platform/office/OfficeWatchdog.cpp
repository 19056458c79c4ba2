/*
 * Runs one watcher thread that sleeps until armed, then wakes at the deadline, or every
 * kMemoryPollMs when a memory probe is given, and runs the expiry action at most once per arming.
 * arm() and disarm() each bump a generation counter under the mutex, so a wake-up that belongs to
 * an earlier arming is ignored. The destructor sets m_quit and joins the thread.
 */
#include "office/OfficeWatchdog.h"

#include <algorithm>
#include <system_error>

OfficeWatchdog::OfficeWatchdog(std::function<void()> onExpiry, std::function<bool()> overBudget)
    : m_onExpiry(std::move(onExpiry))
    , m_overBudget(std::move(overBudget))
{
}

OfficeWatchdog::~OfficeWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool OfficeWatchdog::start(std::string& refused)
{
    // Only the owner's thread arms, so only it starts the thread.
    if (m_thread.joinable())
        return true;
    // std::thread reports a refused thread as std::system_error; arm() then returns false before
    // changing any state.
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        refused = e.code().message();
        return false;
    }
    return true;
}

bool OfficeWatchdog::arm(int limitMs, std::string& refused)
{
    if (!start(refused))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fired = Expiry::None;
        m_timed = limitMs > 0;
        // With a probe but no limit, the call is still watched; with neither, the thread stays
        // idle.
        m_armed = m_timed || m_overBudget;
        // The bump makes a run() that is waiting on the previous deadline recompute its wake time.
        ++m_generation;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    }
    m_cv.notify_all();
    return true;
}

OfficeWatchdog::Expiry OfficeWatchdog::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    ++m_generation;
    const Expiry fired = m_fired;
    m_fired = Expiry::None;
    return fired;
}

void OfficeWatchdog::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (!m_armed) {
            m_cv.wait(lock);
            continue;
        }
        const unsigned generation = m_generation;
        // With a 5000 ms limit and a probe, the wake time is the earlier of the deadline and
        // now+100 ms, so the probe is asked about fifty times first.
        auto wake = m_timed ? m_deadline : std::chrono::steady_clock::time_point::max();
        if (m_overBudget)
            wake = std::min(wake, std::chrono::steady_clock::now() + std::chrono::milliseconds(kMemoryPollMs));
        m_cv.wait_until(lock, wake);
        if (!m_armed || generation != m_generation)
            continue;
        Expiry expiry = Expiry::None;
        // Time is tested first, so when both hold, Expiry::Time is reported.
        if (m_timed && std::chrono::steady_clock::now() >= m_deadline)
            expiry = Expiry::Time;
        else if (m_overBudget && m_overBudget())
            expiry = Expiry::Memory;
        if (expiry != Expiry::None) {
            // The expiry action runs under the lock, so a disarm() racing
            // with it waits and then reports the expiry.
            m_fired = expiry;
            m_armed = false;
            m_onExpiry();
        }
    }
}
