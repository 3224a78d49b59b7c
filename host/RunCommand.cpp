// `vantrel [run]`: starts the phone with the program on a state folder.
//   --headless --script FILE [--timing]  runs the script and exits (status 1
//                                         when a line is bad or fails)
//   --headless                           runs until interrupted (Ctrl-C)
//   otherwise                             also serves the phone's web page on
//                                         127.0.0.1 and prints its address
// The state folder is created with mode 0700 and locked. A second start on
// the same folder starts no second device: it asks the running one (through
// the folder's socket) to bring Vantrel to the front, prints its address and
// exits with 0; a second --script run exits with status 3.
// The interactive phone has the home screen and the notification presenter
// around the program; a script drives the program alone, so that no
// reminder dialog covers the screens the script expects.
#include "HandOver.h"
#include "HostCommand.h"
#include "RunFailure.h"
#include "RunningPhoneHost.h"

#include <ScreenProfiles.h>
#include <ScriptRunner.h>
#include <TerminalText.h>

#include <kernel/StateFolder.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

// How long an orderly stop may take after a stop signal before the process
// ends without it: well inside the half second a user waits for.
constexpr std::chrono::milliseconds stop_grace { 300 };

int fail(RunFailure const& failure)
{
    // Messages quote script lines and file names: their control characters
    // are shown as escapes, never sent to the terminal.
    std::cerr << "vantrel: " << Export::terminal_text(failure.message) << "\n";
    return failure.code;
}

// What the command line asks for, checked before anything starts.
struct RunRequest {
    User::ScreenProfile profile { Device::default_screen_profile() };
    Device::ParsedScript script;
    std::filesystem::path folder;
};

std::optional<RunFailure> parse(CommandLine const& line, RunRequest& request)
{
    Options const& options = line.options;
    if (!line.arguments.empty())
        return RunFailure { "run takes no arguments (got '" + line.arguments.front() + "')", exit_usage };
    if (options.script && !options.headless)
        return RunFailure { "--script needs --headless", exit_usage };
    if (options.timing && !options.script)
        return RunFailure { "--timing needs --script", exit_usage };
    if (options.profile) {
        auto chosen = Device::screen_profile(*options.profile);
        if (!chosen)
            return RunFailure { "unknown profile '" + *options.profile
                    + "' (known: " + Device::known_profile_names() + ")",
                exit_usage };
        request.profile = *chosen;
    }
    // A bad script is reported before the phone starts.
    if (options.script) {
        std::ifstream input(*options.script);
        if (!input)
            return RunFailure { "cannot read the script " + options.script->string() };
        request.script = Device::parse_script(input);
        if (request.script.error)
            return RunFailure { options.script->string() + ": " + request.script.error->to_string() };
    }
    request.folder = options.state_folder_path();
    if (request.folder.empty())
        return RunFailure { "no state folder: set --device DIR, XDG_DATA_HOME or HOME" };
    return std::nullopt;
}

int run_phone(CommandLine const& line)
{
    Options const& options = line.options;
    RunRequest request;
    if (auto failure = parse(line, request))
        return fail(*failure);

    auto opened = open_when_free(request.folder);
    if (!opened.folder && opened.failure == Kernel::StateFolder::Failure::InUse && !options.script) {
        if (auto handed = hand_over_to_running_phone(line, request.folder); handed.handed_over)
            return handed.failure ? fail(*handed.failure) : exit_success;
        // It began to go off as it was asked: start once it has.
        opened = open_when_free(request.folder);
    }
    if (!opened.folder) {
        bool busy = opened.failure == Kernel::StateFolder::Failure::InUse && options.script;
        return fail({ opened.message, busy ? exit_device_busy : exit_failure });
    }
    RunFailure failure;
    auto phone
        = RunningPhoneHost::start(line, request.profile, std::move(opened.folder), stop_grace, failure);
    if (!phone)
        return fail(failure);

    if (options.script) {
        auto script_failure = phone->run_script(request.script, options.timing);
        if (script_failure)
            return fail({ options.script->string() + ": " + script_failure->to_string() });
        return exit_success;
    }
    auto outcome = phone->wait();
    phone.reset();
    if (outcome.stop_signal)
        std::cout << "vantrel: the phone is off\n";
    else if (outcome.exit_code)
        std::cout << "vantrel: the program ended with " << *outcome.exit_code << "\n";
    return exit_success;
}

HostCommand const run_command { "run", "start the phone with the program (headless with --script)", run_phone,
    { { "--new-token", nullptr,
          "make a new address for the page (every address printed before stops working)" },
        { "--open", nullptr, "open the page in the desktop's browser" },
        { "--service", nullptr,
            "run as the systemd user service: the page's address is not printed (the journal keeps the "
            "output)" } },
    "[run] [--headless --script FILE [--timing]] [--new-token] [--open] [--service] [OPTIONS]" };

}
