// The advance notices of a running phone: a thread that looks, once at the
// start and then just after each minute of the device's clock, whether a
// notice has fallen due, puts it on the page's board and on the desktop,
// and keeps in the state folder that it was shown. A notice
// dismissed on the desktop leaves the page too, and the other way round.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Device {
class Device;
}
namespace Web {
class DueSource;
class NoticeBoard;
}

namespace FrontEnd {

class AdvanceNoticeWatch {
public:
    // `dues` and `board` outlive the watch; with `desktop` the notices are
    // also shown as desktop notifications.
    AdvanceNoticeWatch(Device::Device&, Web::DueSource& dues, Web::NoticeBoard& board,
        std::filesystem::path folder, bool desktop);
    // Stops the thread; call before the device stops.
    ~AdvanceNoticeWatch();

    AdvanceNoticeWatch(AdvanceNoticeWatch const&) = delete;
    AdvanceNoticeWatch& operator=(AdvanceNoticeWatch const&) = delete;

    // One look now (the thread's step), for tests.
    void look();

private:
    void run();

    Device::Device& m_device;
    Web::DueSource& m_dues;
    Web::NoticeBoard& m_board;
    std::filesystem::path m_folder;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping { false };
    std::thread m_thread;
};

}
