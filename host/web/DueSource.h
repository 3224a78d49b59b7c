// Where the web page's export downloads take the device's dues from. The
// object store belongs to the device's GUI thread, and the server's threads
// must not call the database API beside it (nor open the store a second
// time in the same process: that replaces the device's store), so the
// phone's link reads the dues there:
//
//     class DevicePhone : public Web::PhoneLink, public Web::DueSource {
//         Export::DueReading read_dues() override
//         {
//             return Web::read_dues_through([&](auto work) { m_device.run_on_gui_thread(work); });
//         }
//     };
#pragma once

#include <StoredDues.h>

#include <functional>

namespace Web {

class DueSource {
public:
    virtual ~DueSource() = default;
    // Called on a server thread; thread-safe.
    virtual Export::DueReading read_dues() = 0;
};

// Reads the dues with Export::read_stored_dues inside `run_on_device`, which
// runs a function where the object store may be used and returns once it has
// run, or once it no longer can (the device stopped): the reading then
// reports that error.
Export::DueReading read_dues_through(std::function<void(std::function<void()>)> const& run_on_device);

}
