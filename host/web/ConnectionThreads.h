// The web server's connection runner: one thread per open connection, up to
// a limit, instead of a fixed pool. A fixed pool is held hostage by clients
// that keep connections open and send slowly (each holds a pool thread for
// as long as it trickles bytes), and the page in front then waits behind
// them. Past the limit, connections wait for a thread as in a pool.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace Web {

class ConnectionThreads final : public httplib::TaskQueue {
public:
    explicit ConnectionThreads(size_t max_threads);
    ~ConnectionThreads() override;

    void enqueue(std::function<void()> task) override;
    // Waits until every connection has been served and its thread is gone.
    void shutdown() override;

private:
    void run(std::function<void()> task);

    size_t const m_max_threads;
    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_waiting;
    size_t m_live { 0 };
};

}
