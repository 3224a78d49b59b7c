// Tells when the machine's wall clock jumps: it was set, or the machine
// resumed from a suspend (the realtime clock moves on while the monotonic
// one stood still). A waiting device sleeps on the monotonic clock, so
// without this a reminder due during a suspend would wait for the next
// timeout to be noticed. Linux's timerfd with TFD_TIMER_CANCEL_ON_SET.
#pragma once

#include <functional>
#include <thread>

namespace Device {

class ClockChangeWatch {
public:
    // `changed` runs on the watch's own thread after each jump.
    explicit ClockChangeWatch(std::function<void()> changed);
    // Ends the thread.
    ~ClockChangeWatch();

    ClockChangeWatch(ClockChangeWatch const&) = delete;
    ClockChangeWatch& operator=(ClockChangeWatch const&) = delete;

    // False when the system offers no such timer; nothing is told then.
    bool watching() const { return m_timer >= 0; }

private:
    bool arm();
    void run();

    std::function<void()> m_changed;
    int m_timer { -1 };
    int m_stop { -1 };
    std::thread m_thread;
};

}
