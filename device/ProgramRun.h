// A program on the device's GUI thread, run until it ends by itself, and run
// afresh whenever an action's changes could not be committed. The device has
// undone them by then, so the program's screens show what the store no
// longer holds: the run is ended at once (its quit unwinds every dialog) and
// the program starts again on what the store holds, with the message over
// its first screen, before any input that came meanwhile is taken. The
// scripted device and the phone session both run their program through it.
#pragma once

#include "DeviceProgram.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace Device {

class ProgramRun {
public:
    // `post_ahead_of_input` queues a function to run on the GUI thread
    // before any input already waiting.
    ProgramRun(PhoneProgram, void* instance, std::function<void(std::function<void()>)> post_ahead_of_input);

    // GUI thread: runs the program; returns the exit code of the run that
    // ended by itself.
    int run();
    // GUI thread, as the device's rollback handler: true when the running
    // program ends to start afresh; false when nothing runs (or a restart is
    // already under way), and the device only tells the user.
    bool restart_after_rollback(std::string const& reason);

    // Any thread.
    bool running() const { return m_running; }
    int starts() const { return m_starts; }

private:
    PhoneProgram m_program;
    void* m_instance;
    std::function<void(std::function<void()>)> m_post_ahead_of_input;
    std::atomic<bool> m_running { false };
    std::atomic<int> m_starts { 0 };
    std::optional<std::string> m_restart_reason;
};

}
