#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A watchdog for work that must end: while the guard lives, work that runs
// past its limit since the last start() ends the test program with a
// message naming it, so that a hang fails the test at once instead of
// holding the test run until its own limit. It measures no speed: the limit
// is set far beyond what the work takes on a busy machine.
class HangGuard
{
public:
    explicit HangGuard(std::chrono::seconds limit);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    // The work in hand begins now.
    void start(const QString& what);

private:
    void watch();

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::chrono::steady_clock::time_point m_deadline;
    QString m_what;
    bool m_done = false;
    std::thread m_thread;
};
