// Holding a key on the device for a while: the key goes down, the device's
// clock runs on (a stopped test clock is moved on in small steps, so the
// controls' timers fire as they would), then the key comes up.
#include "Device.h"

#include <kernel/CivilTime.h>

#include <thread>

namespace Device {

void Device::hold_key(unsigned virtual_key, std::chrono::milliseconds how_long)
{
    key_down(virtual_key);
    wait_for_idle();
    if (m_clock.is_frozen()) {
        constexpr std::chrono::milliseconds step { 20 };
        for (auto held = std::chrono::milliseconds(0); held < how_long; held += step) {
            m_clock.advance(std::min(step, how_long - held).count() * Kernel::ticks_per_millisecond);
            wake();
            wait_for_idle();
        }
    } else {
        std::this_thread::sleep_for(how_long);
    }
    key_up(virtual_key);
}

}
