// The phone session: the GUI thread's main function around the program. It
// runs the program's WinMain, shows the home screen when it returns, and
// keeps dispatching messages (the home screen, notification dialogs) until
// the user starts the program again or the device stops.
#include "PhoneSession.h"
#include "ClockChangeWatch.h"
#include "HomeScreen.h"
#include "NotificationPresenter.h"

#include <kernel/Environment.h>

#include <windows.h>

namespace Device {

static PhoneSession* s_current = nullptr;

PhoneSession* PhoneSession::current()
{
    return s_current;
}

PhoneSession::PhoneSession(Device& device, PhoneProgram program)
    : m_device(device)
    , m_program(std::move(program))
{
    s_current = this;
    Kernel::ModuleInfo module;
    module.device_path = m_program.image.device_path;
    module.resources = { m_program.image.resources.data(), m_program.image.resources.size() };
    m_instance = Kernel::register_module(std::move(module));
    m_run = std::make_unique<ProgramRun>(m_program, m_instance,
        [&device](std::function<void()> function) { device.post_ahead_of_input(std::move(function)); });
}

PhoneSession::~PhoneSession()
{
    Kernel::unregister_module(m_instance);
    if (s_current == this)
        s_current = nullptr;
}

void PhoneSession::start()
{
    m_device.start([this] { return gui_main(); });
}

std::optional<int> PhoneSession::last_exit_code() const
{
    if (!m_has_exited)
        return std::nullopt;
    return m_last_exit.load();
}

void PhoneSession::show_program()
{
    m_device.run_on_gui_thread([this] { start_or_front(); });
}

void PhoneSession::show_home()
{
    m_device.run_on_gui_thread([this] { show_home_screen([this] { start_or_front(); }); });
}

void PhoneSession::start_or_front()
{
    if (m_run->running()) {
        // What a second copy of the program does: its entry point finds the
        // running one and brings it to the front.
        char16_t command_line[1] = { 0 };
        m_program.image.win_main(m_instance, nullptr, command_line, SW_SHOW);
        return;
    }
    // Not from inside a message handler: the loop in gui_main() starts it once
    // this message is done, so program runs never nest.
    m_start_requested = true;
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

void PhoneSession::run_program()
{
    m_last_exit = m_run->run();
    m_has_exited = true;
}

int PhoneSession::gui_main()
{
    m_device.set_home_key_handler([this] { show_home(); });
    m_device.set_rollback_handler(
        [this](std::string const& reason) { return m_run->restart_after_rollback(reason); });
    start_notification_presenter();
    // A jump of the wall clock (a suspend, a clock set) is seen at once, not
    // at the next timeout of a wait that slept through it.
    ClockChangeWatch clock_watch([this] {
        m_device.post_to_gui_thread([] {
            notification_clock_changed();
            home_screen_clock_changed();
        });
    });
    m_start_requested = true;
    for (;;) {
        if (m_start_requested) {
            m_start_requested = false;
            run_program();
            // When the device is stopping, the next GetMessageW ends the loop.
            show_home_screen([this] { start_or_front(); });
        }
        MSG message;
        if (GetMessageW(&message, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_device.set_home_key_handler(nullptr);
    m_device.set_rollback_handler(nullptr);
    close_home_screen();
    stop_notification_presenter();
    return m_last_exit;
}

}
