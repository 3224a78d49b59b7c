// The phone's life on its GUI thread: the notification presenter, the home
// screen and the program. The program starts at once; after it ends the home
// screen shows and "Vantrel" starts it afresh, with its process-wide values
// as a new process has them; while it runs, "Vantrel" calls its entry point
// again, which finds the running copy and brings it to the front.
#pragma once

#include "Device.h"
#include "ProgramRun.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace Device {

class PhoneSession {
public:
    // Registers the program's module. The device must be stopped before the
    // session goes.
    explicit PhoneSession(Device&, PhoneProgram);
    ~PhoneSession();

    // Starts the device's GUI thread with the session's main function.
    void start();
    // The GUI thread's main function: returns when the device stops, with the
    // program's last exit code.
    int gui_main();

    // Any thread: asks the phone to show Vantrel, as the home screen's soft
    // key does (starts it, or brings the running copy to the front).
    void show_program();
    // Any thread: the Home key.
    void show_home();

    bool program_running() const { return m_run->running(); }
    // How often the program has been started, and its last exit code.
    int starts() const { return m_run->starts(); }
    std::optional<int> last_exit_code() const;

    static PhoneSession* current();

private:
    void run_program();
    void start_or_front();

    Device& m_device;
    PhoneProgram m_program;
    void* m_instance { nullptr };
    // The program's runs, afresh after an undone change as in a scripted
    // device.
    std::unique_ptr<ProgramRun> m_run;
    std::atomic<int> m_last_exit { 0 };
    std::atomic<bool> m_has_exited { false };
    bool m_start_requested { false };
};

}
