// One detached thread per connection; a thread that finishes takes the next
// waiting connection before it ends, and shutdown() waits for the last one.
#include "ConnectionThreads.h"

#include <thread>

namespace Web {

ConnectionThreads::ConnectionThreads(size_t max_threads)
    : m_max_threads(max_threads)
{
}

ConnectionThreads::~ConnectionThreads()
{
    shutdown();
}

void ConnectionThreads::enqueue(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    if (m_live >= m_max_threads) {
        m_waiting.push_back(std::move(task));
        return;
    }
    ++m_live;
    std::thread([this, task = std::move(task)]() mutable { run(std::move(task)); }).detach();
}

void ConnectionThreads::run(std::function<void()> task)
{
    for (;;) {
        task();
        std::lock_guard lock(m_mutex);
        if (m_waiting.empty()) {
            // The last touch of this object: shutdown() may destroy it as
            // soon as the lock is released.
            --m_live;
            m_idle.notify_all();
            return;
        }
        task = std::move(m_waiting.front());
        m_waiting.pop_front();
    }
}

void ConnectionThreads::shutdown()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_live == 0 && m_waiting.empty(); });
}

}
