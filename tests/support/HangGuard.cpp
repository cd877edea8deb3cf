#include "HangGuard.h"

#include <cstdio>
#include <cstdlib>

HangGuard::HangGuard(std::chrono::seconds limit)
    : m_limit(limit), m_deadline(std::chrono::steady_clock::now() + limit),
      m_thread([this] { watch(); })
{}

HangGuard::~HangGuard()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void HangGuard::start(const QString& what)
{
    {
        const std::lock_guard lock(m_mutex);
        m_what = what;
        m_deadline = std::chrono::steady_clock::now() + m_limit;
    }
    m_changed.notify_all();
}

void HangGuard::watch()
{
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        const auto deadline = m_deadline;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && !m_done &&
            m_deadline == deadline) {
            std::fprintf(stderr, "FAIL!  : %s did not end within %lld s: it hangs.\n",
                         qPrintable(m_what), static_cast<long long>(m_limit.count()));
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }
}
