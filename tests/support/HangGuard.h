#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// A watchdog for work that must end: while the guard lives, work that has
// taken more than `busyLimit` of the processor's time since the last
// start() (a loop that never ends), or has not ended `waitLimit` after it
// (a wait that never ends), ends the test program with a message naming
// it, so that a hang fails the test at once rather than holding the test
// run to its own limit. It measures no speed: the processor time of a
// program that a busy machine keeps waiting does not grow, and both limits
// lie far beyond what the work takes.
class HangGuard
{
public:
    HangGuard(std::chrono::seconds busyLimit, std::chrono::seconds waitLimit);
    ~HangGuard();
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

    // The work in hand begins now.
    void start(const QString& what);

private:
    void watch();

    const std::chrono::seconds m_busyLimit, m_waitLimit;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::nanoseconds m_busyAtStart{};
    QString m_what;
    bool m_ended = false;
    std::thread m_thread;
};
