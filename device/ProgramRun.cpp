// Running a program, and running it afresh after an undone change: see
// ProgramRun.h.
#include "ProgramRun.h"
#include "SystemMessage.h"

#include <windows.h>

namespace Device {

ProgramRun::ProgramRun(
    PhoneProgram program, void* instance, std::function<void(std::function<void()>)> post_ahead_of_input)
    : m_program(std::move(program))
    , m_instance(instance)
    , m_post_ahead_of_input(std::move(post_ahead_of_input))
{
}

int ProgramRun::run()
{
    for (;;) {
        if (m_starts > 0 && m_program.fresh_process)
            m_program.fresh_process();
        ++m_starts;
        m_running = true;
        char16_t command_line[1] = { 0 };
        int exit_code = m_program.image.win_main(m_instance, nullptr, command_line, SW_SHOW);
        m_running = false;
        if (!m_restart_reason)
            return exit_code;
        std::string reason = *m_restart_reason;
        m_restart_reason.reset();
        // The quit that ended the run is spent; a stopping device sends its
        // own again.
        MSG spent;
        PeekMessageW(&spent, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        // Shown as the new run takes its first input, so its first screen is
        // there under it and nothing typed meanwhile reaches the screen
        // before it.
        m_post_ahead_of_input([reason] { show_undone_change(reason); });
    }
}

bool ProgramRun::restart_after_rollback(std::string const& reason)
{
    if (!m_running || m_restart_reason)
        return false;
    m_restart_reason = reason;
    PostQuitMessage(0);
    return true;
}

}
