// The advance notice watch: the device's local time, the dues read on the
// device's thread, the notices chosen and shown, the shown ones kept.
#include "AdvanceNoticeWatch.h"

#include <AdvanceNotices.h>
#include <DesktopNotifier.h>
#include <Device.h>
#include <DueSource.h>
#include <NoticeBoard.h>

#include <kernel/CivilTime.h>

#include <algorithm>

namespace FrontEnd {

namespace {

    // Notices fall due on the minute of the device's clock: the watch wakes
    // just after the next one (at least a second on, so a frozen clock does
    // not keep it busy, and at most a minute, so a moved clock is caught up).
    std::chrono::milliseconds until_next_minute(Device::Device& device)
    {
        auto& clock = device.clock();
        constexpr Kernel::Ticks minute = 60 * Kernel::ticks_per_second;
        Kernel::Ticks into = clock.to_local(clock.utc_now()) % minute;
        if (into < 0)
            into += minute;
        auto left = std::chrono::milliseconds((minute - into) / Kernel::ticks_per_millisecond + 20);
        return std::clamp(left, std::chrono::milliseconds(1000), std::chrono::milliseconds(60'000));
    }

    SYSTEMTIME device_local_time(Device::Device& device)
    {
        auto& clock = device.clock();
        auto civil = Kernel::civil_from_ticks(clock.to_local(clock.utc_now())).value_or(Kernel::CivilTime {});
        SYSTEMTIME time {};
        time.wYear = WORD(civil.year);
        time.wMonth = WORD(civil.month);
        time.wDay = WORD(civil.day);
        time.wHour = WORD(civil.hour);
        time.wMinute = WORD(civil.minute);
        time.wSecond = WORD(civil.second);
        return time;
    }

    // Desktop handles of the notices: their place in the kept key, which
    // is unique while they are shown.
    uint64_t handle_of(Export::NoticeKey const& key)
    {
        return (uint64_t(key.first) << 32) ^ std::hash<std::string> {}(key.second);
    }

    struct DesktopSide {
        std::mutex mutex;
        std::unique_ptr<Desktop::DesktopNotifier> notifier;
        std::optional<uint64_t> shown;

        void follow(std::vector<Export::DueNotice> const& notices)
        {
            std::lock_guard lock(mutex);
            if (notices.empty()) {
                if (shown)
                    notifier->withdraw(*shown);
                shown.reset();
                return;
            }
            auto const& newest = notices.back();
            uint64_t handle = handle_of(Export::notice_key(newest));
            if (shown == handle)
                return;
            notifier->show({ handle, newest.summary, newest.body, false });
            shown = handle;
        }
    };

}

AdvanceNoticeWatch::AdvanceNoticeWatch(Device::Device& device, Web::DueSource& dues, Web::NoticeBoard& board,
    std::filesystem::path folder, bool desktop)
    : m_device(device)
    , m_dues(dues)
    , m_board(board)
    , m_folder(std::move(folder))
{
    if (desktop) {
        auto side = std::make_shared<DesktopSide>();
        Web::NoticeBoard* board_of_notices = &m_board;
        // A notice is a heads-up, which the due date's own reminder
        // follows: it offers no snooze, and any answer but the click ends it.
        side->notifier = std::make_unique<Desktop::DesktopNotifier>(
            [board_of_notices](uint64_t handle, Desktop::ReminderAnswer answer) {
                if (answer == Desktop::ReminderAnswer::ShowPage)
                    return;
                for (auto const& notice : board_of_notices->notices()) {
                    auto key = Export::notice_key(notice);
                    if (handle_of(key) == handle)
                        board_of_notices->dismiss(key);
                }
            },
            [](std::string const&) {});
        // The desktop shows the newest notice on the board, and nothing once
        // the board is empty. The listener keeps what it uses alive.
        m_board.set_listener([side, board_of_notices] { side->follow(board_of_notices->notices()); });
    }
    m_thread = std::thread([this] { run(); });
}

AdvanceNoticeWatch::~AdvanceNoticeWatch()
{
    m_board.set_listener({});
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void AdvanceNoticeWatch::look()
{
    auto setting = Export::kept_advance_notice(m_folder);
    if (!setting.notice)
        return;
    auto reading = m_dues.read_dues();
    if (reading.error)
        return;
    auto shown = Export::shown_notices(m_folder);
    auto found = Export::due_notices(reading.dues, *setting.notice, device_local_time(m_device), shown);
    if (found.empty())
        return;
    for (auto& notice : found) {
        shown.insert(Export::notice_key(notice));
        m_board.post(std::move(notice));
    }
    // A notice that cannot be kept as shown is shown again after a restart,
    // which loses nothing.
    Export::keep_shown_notices(m_folder, std::move(shown), reading.dues);
}

void AdvanceNoticeWatch::run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        lock.unlock();
        look();
        lock.lock();
        m_wake.wait_for(lock, until_next_minute(m_device), [&] { return m_stopping; });
    }
}

}
