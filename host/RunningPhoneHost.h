// The phone `vantrel run` starts, as one object: the state folder, the
// device with the program, and around them the stop signals and, for the
// interactive phone, the page, the desktop's reminders and the listener a
// second start asks. Its members are declared in start order, so they are
// taken down in the reverse, which is the stop order: the listener and the
// desktop's reminders, then the page, then the device's GUI thread (the
// program ends), then the session, the stop signals (the watchdog stands
// down), the device and last the state folder (its lock and record go).
#pragma once

#include "HostCommand.h"
#include "PhoneEnd.h"
#include "RunFailure.h"
#include "StopSignals.h"

#include <Device.h>
#include <FrontEnd.h>
#include <PhoneSession.h>
#include <ScriptRunner.h>
#include <SingleInstance.h>

#include <kernel/StateFolder.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

class RunningPhoneHost {
public:
    // Starts the phone on `folder` (opened and locked): scripted when the
    // options name a script, else interactive, serving the page unless
    // headless. Null with `failure` saying why, once what was started is
    // taken down again. After a stop signal the stop may take `grace`
    // before the process ends without it.
    static std::unique_ptr<RunningPhoneHost> start(CommandLine const&, User::ScreenProfile,
        std::unique_ptr<Kernel::StateFolder> folder, std::chrono::milliseconds grace, RunFailure& failure);
    ~RunningPhoneHost();
    RunningPhoneHost(RunningPhoneHost const&) = delete;
    RunningPhoneHost& operator=(RunningPhoneHost const&) = delete;

    // Scripted: runs the script (with each command's time when `timing`)
    // and stops the device; the first failure.
    std::optional<Device::ScriptError> run_script(Device::ParsedScript const&, bool timing);
    // Interactive: asleep until a stop signal or the program's end; then a
    // start from now on waits for this one to let the folder go, and the
    // open pages hear of the end before anything is taken down.
    PhoneEnd::Outcome wait();

private:
    RunningPhoneHost() = default;
    std::optional<RunFailure> start_device(
        CommandLine const&, User::ScreenProfile, std::chrono::milliseconds);
    std::optional<RunFailure> serve_page(CommandLine const&);
    void listen_and_remind(CommandLine const&);

    // The GUI thread ends when this goes: the session may go only after it.
    struct GuiThreadStop {
        Device::Device* device { nullptr };
        ~GuiThreadStop();
    };
    // Stops serving when it goes, and removes the page's opener file.
    struct ServedPage {
        std::unique_ptr<FrontEnd::Page> page;
        std::filesystem::path opener;
        ~ServedPage();
    };

    std::unique_ptr<Kernel::StateFolder> m_state_folder;
    PhoneEnd m_end;
    std::optional<Device::Device> m_device;
    std::optional<StopSignals> m_stop_signals;
    std::optional<Device::PhoneSession> m_session;
    GuiThreadStop m_gui_thread_stop;
    FrontEnd::Module* m_front_end { nullptr };
    std::optional<ServedPage> m_page;
    std::shared_ptr<void> m_desktop_reminders;
    std::optional<Device::SingleInstanceListener> m_listener;
};
