// The device's input queue: raw events (key presses and releases, typed
// characters, calls to run) that any thread may put in and the GUI thread
// takes out in the order they came. It knows nothing of windows, the store or
// frames; what an event means is decided by whoever takes it.
#pragma once

#include <user/UserHost.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace Device {

class InputQueue {
public:
    // Any thread.
    void push(User::InputEvent);
    // Any thread: ahead of every event waiting.
    void push_front(User::InputEvent);

    // The taker (the GUI thread): the next event if one is waiting; never
    // blocks.
    std::optional<User::InputEvent> take();
    // The taker: the next event, waiting up to `timeout` for one; nullopt
    // when the time passes first or the queue is closed. While it waits with
    // nothing queued, the queue counts as drained.
    std::optional<User::InputEvent> wait(std::chrono::milliseconds timeout);

    // Any thread: every wait, running or to come, returns at once.
    void close();
    bool closed() const;
    // The taker is gone for good: the queue counts as drained from now on.
    void end();

    // Any thread: whether the taker waits with nothing queued (or has
    // ended), and a wait for that which gives up after `timeout`.
    bool drained() const;
    bool wait_until_drained(std::chrono::milliseconds timeout) const;

private:
    bool drained_locked() const { return (m_taker_waiting && m_events.empty()) || m_ended; }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    mutable std::condition_variable m_drained;
    std::deque<User::InputEvent> m_events;
    bool m_taker_waiting { false };
    bool m_closed { false };
    bool m_ended { false };
};

}
