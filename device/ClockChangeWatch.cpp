// The watch's timer is set to an absolute realtime moment far away; it never
// expires, but every change of the realtime clock cancels it (a read then
// fails with ECANCELED), and it is set again for the next change.
#include "ClockChangeWatch.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Device {

ClockChangeWatch::ClockChangeWatch(std::function<void()> changed)
    : m_changed(std::move(changed))
{
    m_timer = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    m_stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_timer < 0 || m_stop < 0 || !arm()) {
        if (m_timer >= 0)
            ::close(m_timer);
        m_timer = -1;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

ClockChangeWatch::~ClockChangeWatch()
{
    if (m_thread.joinable()) {
        uint64_t one = 1;
        (void)!::write(m_stop, &one, sizeof one);
        m_thread.join();
    }
    if (m_timer >= 0)
        ::close(m_timer);
    if (m_stop >= 0)
        ::close(m_stop);
}

bool ClockChangeWatch::arm()
{
    itimerspec far {};
    // About 31,700 years from the epoch: no clock gets there.
    far.it_value.tv_sec = time_t(1) << 40;
    return ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) == 0;
}

void ClockChangeWatch::run()
{
    for (;;) {
        pollfd waits[2] { { m_timer, POLLIN, 0 }, { m_stop, POLLIN, 0 } };
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waits[1].revents)
            return;
        if (!waits[0].revents)
            continue;
        uint64_t expirations = 0;
        if (::read(m_timer, &expirations, sizeof expirations) < 0 && errno == ECANCELED) {
            if (!arm())
                return;
            if (m_changed)
                m_changed();
        }
    }
}

}
