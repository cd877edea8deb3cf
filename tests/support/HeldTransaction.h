#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace TestSupport {

// Another workstation's write transaction that overlaps the test's own work:
// on a thread and a connection of its own it begins a transaction, does its
// work, tells the test it is inside (waitInside) and keeps the transaction
// open for `hold` before it commits. Whatever the test does meanwhile really
// runs while that transaction is open.
class HeldTransaction
{
public:
    using Clock = std::chrono::steady_clock;

    HeldTransaction(Connection::Params params, std::function<void(Connection&)> work,
                    std::chrono::milliseconds hold = std::chrono::milliseconds(400))
        : m_thread([this, params = std::move(params), work = std::move(work), hold] {
              run(params, work, hold);
          })
    {}
    ~HeldTransaction() { m_thread.join(); }
    HeldTransaction(const HeldTransaction&) = delete;
    HeldTransaction& operator=(const HeldTransaction&) = delete;

    // Whether the work is done and the transaction still open (false when it failed).
    bool waitInside()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_inside || m_ended; });
        return m_inside;
    }
    // Waits for the end: the error of the other workstation, empty when it committed.
    QString finish()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_ended; });
        return m_error;
    }
    // When the other workstation began to commit (after finish()): whatever
    // waited for its transaction went on after that.
    Clock::time_point committingAt()
    {
        std::unique_lock lock(m_mutex);
        return m_committing;
    }

private:
    void run(const Connection::Params& params, const std::function<void(Connection&)>& work,
             std::chrono::milliseconds hold)
    {
        QString error;
        try {
            auto connection = Connection::open(params);
            Transaction transaction(*connection);
            work(*connection);
            signal([this] { m_inside = true; });
            std::this_thread::sleep_for(hold);
            signal([this] { m_committing = Clock::now(); });
            transaction.commit();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        signal([this, &error] {
            m_error = error;
            m_ended = true;
        });
    }
    void signal(const std::function<void()>& change)
    {
        {
            std::lock_guard lock(m_mutex);
            change();
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_ended = false;
    QString m_error;
    Clock::time_point m_committing;
    std::thread m_thread; // last: starts when the rest is ready
};

} // namespace TestSupport
