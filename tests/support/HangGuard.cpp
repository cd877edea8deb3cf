/*
 * A watcher thread started by the constructor wakes once a second under the mutex. It checks
 * process processor time since the last start() against busyLimit, and elapsed time against
 * waitLimit. start() resets both baselines under that mutex; the destructor sets m_ended, wakes
 * the thread and joins it.
 */
#include "HangGuard.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// The processor time the test program has taken so far.
std::chrono::nanoseconds processorTime()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    // CLOCK_PROCESS_CPUTIME_ID sums every thread of the program, not only the one doing the work.
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace

// m_thread is declared last, so watch() runs only after every other member is set.
HangGuard::HangGuard(std::chrono::seconds busyLimit, std::chrono::seconds waitLimit)
    : m_busyLimit(busyLimit), m_waitLimit(waitLimit), m_started(std::chrono::steady_clock::now()),
      m_busyAtStart(processorTime()), m_thread([this] { watch(); })
{}

HangGuard::~HangGuard()
{
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_done.notify_all();
    m_thread.join();
}

void HangGuard::start(const QString& what)
{
    const std::lock_guard lock(m_mutex);
    m_what = what;
    m_started = std::chrono::steady_clock::now();
    m_busyAtStart = processorTime();
}

void HangGuard::watch()
{
    constexpr std::chrono::seconds kLookEvery(1);
    std::unique_lock lock(m_mutex);
    while (!m_done.wait_for(lock, kLookEvery, [this] { return m_ended; })) {
        const bool busy = processorTime() - m_busyAtStart > m_busyLimit;
        if (busy || std::chrono::steady_clock::now() - m_started > m_waitLimit) {
            std::fprintf(stderr, "FAIL!  : %s did not end: it %s.\n", qPrintable(m_what),
                         busy ? "took more than its bound of processor time"
                              : "waited longer than its bound");
            std::fflush(stderr);
            // _Exit skips destructors and exit handlers, so a hung thread cannot hold up the exit.
            std::_Exit(EXIT_FAILURE);
        }
    }
}
