// `vantrel service install | remove | status`: the phone as a systemd user
// service, so it runs from login without a browser. install writes
// $XDG_CONFIG_HOME/systemd/user/vantrel.service (Restart=on-failure, the
// state folder and port as options) and enables it when `systemctl --user`
// answers, else says how; remove disables and deletes it; status says
// whether the phone runs and where its page is.
#include "HostCommand.h"
#include "QuietProcess.h"
#include "ServiceUnit.h"

#include <WebServer.h>
#include <kernel/StateFolder.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both the file name in the user's unit folder and the name systemctl is given, so the two cannot
// drift apart.
constexpr char const* unit_name = "vantrel.service";

// Runs `systemctl --user ARGS...` quietly; true when it succeeds.
bool systemctl(std::vector<std::string> arguments)
{
    // The fixed words go in front: { "is-active", unit_name } runs as `systemctl --user --quiet
    // is-active vantrel.service`.
    arguments.insert(arguments.begin(), { "systemctl", "--user", "--quiet" });
    int error = 0;
    pid_t pid = start_quietly(std::move(arguments), error);
    // A start that failed gives -1 and is not waited for. Callers get the same false for a missing
    // systemctl and for one that exits with another status than 0.
    return pid > 0 && ended_well(pid);
}

bool user_manager_answers()
{
    // This only reads from the manager, so it changes nothing and does not depend on whether the
    // unit is installed.
    return systemctl({ "show-environment" });
}

int fail(std::string const& message)
{
    std::cerr << "vantrel: " << message << "\n";
    return exit_failure;
}

std::string how_to_enable()
{
    return std::string("systemctl --user daemon-reload && systemctl --user enable --now ") + unit_name;
}

int install_unit(CommandLine const& line, std::filesystem::path const& unit_path)
{
    // The unit starts this very binary by its full path, so after the program is moved, install
    // has to be run again.
    auto executable = Service::running_executable();
    if (executable.empty())
        return fail("cannot tell where this vantrel program lives");
    std::filesystem::path folder = line.options.state_folder_path();
    if (folder.empty())
        return fail("no state folder: set --device DIR, XDG_DATA_HOME or HOME");
    Service::UnitSettings settings;
    settings.executable = executable;
    // The service does not start in this shell's directory: a relative `--device phone` given in
    // /srv is stored as /srv/phone.
    settings.state_folder = std::filesystem::absolute(folder);
    // The sandbox makes the home read-only but for the state folder, which
    // must therefore be there before the first start.
    std::error_code made;
    // Only the parents are made here, and `made` is not looked at: if they are still absent, the
    // mkdir below fails and its reason is reported.
    std::filesystem::create_directories(settings.state_folder.parent_path(), made);
    // The last folder is made on its own so that it gets mode 0700 from the start. One that is
    // already there is kept with what it holds.
    if (::mkdir(settings.state_folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(
            "cannot create the state folder " + settings.state_folder.string() + ": " + std::strerror(errno));
    // The unit names a port even when none was given, so an installed service does not depend on
    // the default.
    settings.port = line.options.port.value_or(Web::default_port);
    settings.time_zone = line.options.time_zone;
    settings.locale = line.options.locale;
    settings.profile = line.options.profile;
    // The whole text is built before the unit's file is touched, so a path that is refused leaves
    // an earlier unit as it was.
    auto text = Service::unit_text(settings);
    if (!text)
        return fail(
            "the program's or the state folder's path has a control character, which a unit cannot hold");
    if (auto error = Service::write_unit(unit_path, *text))
        return fail(*error);
    std::cout << "vantrel: wrote " << unit_path.string() << "\n";
    // The unit is written by now, so every way on from here exits with success; where enabling did
    // not work, the user gets the commands to do it by hand.
    if (user_manager_answers()) {
        // The manager has to read the new file before it can enable it, hence the order. --now
        // also starts the phone without waiting for the next login.
        if (systemctl({ "daemon-reload" }) && systemctl({ "enable", "--now", unit_name })) {
            std::cout
                << "vantrel: the phone now runs from login; 'vantrel service status' shows its address\n";
            return exit_success;
        }
        std::cout << "vantrel: systemctl could not enable it; try: " << how_to_enable() << "\n";
        return exit_success;
    }
    std::cout
        << "vantrel: no systemd user manager answers here; in a session that has one, enable it with:\n  "
        << how_to_enable() << "\n";
    return exit_success;
}

int remove_unit(std::filesystem::path const& unit_path)
{
    struct stat info { };
    // lstat looks at the entry itself, so a link whose target is gone is still found and removed.
    // Nothing to remove counts as success, which lets remove be repeated.
    if (::lstat(unit_path.c_str(), &info) != 0) {
        std::cout << "vantrel: no unit is installed at " << unit_path.string() << "\n";
        return exit_success;
    }
    bool manager = user_manager_answers();
    // This comes before the unlink because systemctl needs the unit to stop the service and undo
    // its enabling. The result is ignored, so that a unit that was never enabled can be deleted
    // too.
    if (manager)
        systemctl({ "disable", "--now", unit_name });
    if (::unlink(unit_path.c_str()) != 0)
        return fail("cannot remove " + unit_path.string() + ": " + std::strerror(errno));
    // Only after the file is gone does a reload make the manager forget the unit.
    if (manager)
        systemctl({ "daemon-reload" });
    std::cout << "vantrel: removed " << unit_path.string() << "\n";
    return exit_success;
}

int show_status(CommandLine const& line, std::filesystem::path const& unit_path)
{
    struct stat info { };
    bool installed = ::stat(unit_path.c_str(), &info) == 0;
    std::cout << "vantrel: the unit " << (installed ? "is installed at " : "is not installed (")
              << unit_path.string() << (installed ? "" : ")") << "\n";
    // Activity and enabling are asked separately, since they vary independently: a service started
    // by hand is "active and not enabled".
    if (installed && user_manager_answers())
        std::cout << "vantrel: the service is "
                  << (systemctl({ "is-active", unit_name }) ? "active" : "not active")
                  << (systemctl({ "is-enabled", unit_name }) ? " and enabled" : " and not enabled") << "\n";
    std::filesystem::path folder = line.options.state_folder_path();
    // The phone is looked up by its state folder, not through the unit, so one started by hand is
    // reported as well. A service installed with its own --device is found only when status is
    // given the same one.
    auto running = folder.empty() ? std::nullopt : Kernel::running_device(folder);
    if (!running) {
        std::cout << "vantrel: the phone is not running on " << folder.string() << "\n";
        return exit_success;
    }
    std::cout << "vantrel: the phone runs on " << folder.string();
    if (running->pid)
        std::cout << " (process " << running->pid << ")";
    std::cout << "\n";
    // A headless phone records no address, so this line is left out for it.
    if (!running->url.empty())
        std::cout << "vantrel: the phone is at " << running->url << "\n";
    return exit_success;
}

int run_service(CommandLine const& line)
{
    if (line.arguments.size() != 1) {
        std::cerr << "vantrel: service needs one of: install, remove, status\n";
        return exit_usage;
    }
    // Settled once for the three actions, so install, remove and status work on the same file as
    // long as the environment names the same place.
    auto unit_path = Service::user_unit_path(unit_name);
    if (unit_path.empty())
        return fail("no place for the unit: set XDG_CONFIG_HOME or HOME");
    auto const& what = line.arguments.front();
    if (what == "install")
        return install_unit(line, unit_path);
    if (what == "remove")
        return remove_unit(unit_path);
    if (what == "status")
        return show_status(line, unit_path);
    std::cerr << "vantrel: unknown service action '" << what << "' (install, remove or status)\n";
    return exit_usage;
}

HostCommand const service_command { "service", "run the phone from login as a systemd user service",
    run_service, {}, "service [OPTIONS] install | remove | status" };

}
