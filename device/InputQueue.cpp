// The device's input queue: see InputQueue.h.
#include "InputQueue.h"

namespace Device {

void InputQueue::push(User::InputEvent event)
{
    std::lock_guard lock(m_mutex);
    // The taker's waiting flag may still be up, but a non-empty queue alone ends that drained
    // state, before the taker wakes.
    m_events.push_back(std::move(event));
    m_arrived.notify_all();
}

void InputQueue::push_front(User::InputEvent event)
{
    std::lock_guard lock(m_mutex);
    m_events.push_front(std::move(event));
    m_arrived.notify_all();
}

std::optional<User::InputEvent> InputQueue::take()
{
    std::lock_guard lock(m_mutex);
    if (m_events.empty())
        return std::nullopt;
    auto event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

std::optional<User::InputEvent> InputQueue::wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // Tested before the queue, so events left at close() are not returned here; take() ignores
    // m_closed and still hands them out.
    if (m_closed)
        return std::nullopt;
    if (m_events.empty()) {
        m_taker_waiting = true;
        m_drained.notify_all();
        m_arrived.wait_for(lock, timeout, [&] { return !m_events.empty() || m_closed; });
        // Lowered before the lock is released, so the queue does not count as drained while the
        // taker handles this event, unless end() was called.
        m_taker_waiting = false;
    }
    if (m_closed || m_events.empty())
        return std::nullopt;
    auto event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

void InputQueue::close()
{
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_arrived.notify_all();
}

bool InputQueue::closed() const
{
    std::lock_guard lock(m_mutex);
    return m_closed;
}

void InputQueue::end()
{
    std::lock_guard lock(m_mutex);
    // Enough by itself: drained() is true from here on even with events still queued.
    m_ended = true;
    m_drained.notify_all();
}

bool InputQueue::drained() const
{
    std::lock_guard lock(m_mutex);
    return drained_locked();
}

bool InputQueue::wait_until_drained(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // The condition is tested first, so an already drained queue gives true even with a zero
    // timeout.
    return m_drained.wait_for(lock, timeout, [&] { return drained_locked(); });
}

}
