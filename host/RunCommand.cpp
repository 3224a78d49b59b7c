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
#include "HostCommand.h"
#include "StopSignals.h"

#include <FeedToken.h>
#include <TerminalText.h>

#include <Device.h>
#include <FocusedInputMode.h>
#include <Keys.h>
#include <NotificationPresenter.h>
#include <PhoneSession.h>
#include <ProgramImage.h>
#include <ProgramRestart.h>
#include <ScriptRunner.h>
#include <SingleInstance.h>
#include <SoftKeyLabels.h>

#include <kernel/StateFolder.h>

#include "LoadFrontEnd.h"
#include "OpenPage.h"

#include <optional>
#include <utility>

#include <nls/DeviceSettings.h>
#include <user/Text16.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// How long an orderly stop may take after a stop signal before the process
// ends without it: well inside the half second a user waits for.
constexpr std::chrono::milliseconds stop_grace { 300 };

int fail(std::string const& message, int code = exit_failure)
{
    // Messages quote script lines and file names: their control characters
    // are shown as escapes, never sent to the terminal.
    std::cerr << "vantrel: " << Export::terminal_text(message) << "\n";
    return code;
}

// The port of a page address "http://127.0.0.1:PORT/...", 0 when it has none.
int port_of_page(std::string const& url)
{
    auto host = url.find("//");
    auto slash = url.find('/', host == std::string::npos ? 0 : host + 2);
    auto colon = url.rfind(':', slash);
    if (host == std::string::npos || colon == std::string::npos || colon < host)
        return 0;
    return std::atoi(url.substr(colon + 1, slash - colon - 1).c_str());
}

// A device already runs on the folder: bring its Vantrel forward and say
// where it is. False when it did not answer.
bool hand_over_to_running_device(std::filesystem::path const& folder, bool print_address)
{
    bool shown = Device::ask_running_device_to_show_program(folder);
    auto running = Kernel::running_device(folder);
    if (!shown && running && running->stopping)
        return false;
    if (running && !running->url.empty() && print_address)
        std::cout << "vantrel: the phone is at " << running->url << "\n";
    std::cout << "vantrel: the phone's state lives in " << folder.string() << "\n";
    if (shown)
        std::cout << "vantrel: the phone was already running; Vantrel is in front\n";
    else
        std::cout << "vantrel: the phone is already running"
                  << (running && running->pid ? " (process " + std::to_string(running->pid) + ")"
                                              : std::string())
                  << " but did not answer\n";
    return true;
}

// --open: the page in the desktop's browser, when there is a desktop.
void open_page(FrontEnd::Module& front_end, std::filesystem::path const& folder,
    std::optional<Kernel::RunningDevice> const& running)
{
    if (!running || running->url.empty()) {
        std::cerr << "vantrel: the phone has no page to open\n";
        return;
    }
    char const* x11 = std::getenv("DISPLAY");
    char const* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(x11 && *x11) && !(wayland && *wayland)) {
        std::cerr << "vantrel: no desktop to open the page on; open the address above in a browser\n";
        return;
    }
    if (auto error = open_page_in_browser(folder, running->url, front_end.page_key(running->url));
        !error.empty())
        std::cerr << "vantrel: cannot open the page (" << error << "); open the address above in a browser\n";
}

// Opens the state folder; while the device that holds it is going off,
// waits for it to let go (a restart right after Ctrl-C).
Kernel::StateFolder::OpenResult open_when_free(std::filesystem::path const& folder)
{
    constexpr auto patience = std::chrono::seconds(15);
    auto deadline = std::chrono::steady_clock::now() + patience;
    bool told = false;
    for (;;) {
        auto opened = Kernel::StateFolder::open(folder);
        if (opened.folder || opened.failure != Kernel::StateFolder::Failure::InUse)
            return opened;
        auto running = Kernel::running_device(folder);
        if (!running || !running->stopping || std::chrono::steady_clock::now() > deadline)
            return opened;
        if (!told)
            std::cout << "vantrel: the phone on " << folder.string() << " is stopping; waiting for it\n"
                      << std::flush;
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int run_phone(CommandLine const& line)
{
    Options const& options = line.options;
    if (!line.arguments.empty())
        return fail("run takes no arguments (got '" + line.arguments.front() + "')", exit_usage);
    if (options.script && !options.headless)
        return fail("--script needs --headless", exit_usage);
    if (options.timing && !options.script)
        return fail("--timing needs --script", exit_usage);

    auto profile = Device::default_screen_profile();
    if (options.profile) {
        auto chosen = Device::screen_profile(*options.profile);
        if (!chosen)
            return fail(
                "unknown profile '" + *options.profile + "' (known: " + Device::known_profile_names() + ")",
                exit_usage);
        profile = *chosen;
    }

    // A bad script is reported before the phone starts.
    Device::ParsedScript script;
    if (options.script) {
        std::ifstream input(*options.script);
        if (!input)
            return fail("cannot read the script " + options.script->string());
        script = Device::parse_script(input);
        if (script.error)
            return fail(options.script->string() + ": " + script.error->to_string());
    }

    std::filesystem::path folder = options.state_folder_path();
    if (folder.empty())
        return fail("no state folder: set --device DIR, XDG_DATA_HOME or HOME");
    auto opened = open_when_free(folder);
    if (!opened.folder && opened.failure == Kernel::StateFolder::Failure::InUse && !options.script) {
        std::error_code ignored;
        auto canonical = std::filesystem::canonical(folder, ignored);
        auto const& held = canonical.empty() ? folder : canonical;
        auto running = Kernel::running_device(held);
        bool const serving = running && !running->stopping && !running->url.empty();
        FrontEnd::Module* front_end = nullptr;
        std::string error;
        if (serving && (line.has("--new-token") || line.has("--open")))
            front_end = load_front_end(error);
        if (line.has("--new-token")) {
            // Every address printed before stops working, or the start says
            // why not: a running phone is not left with the old one unsaid.
            if (!serving)
                return fail("the running phone serves no page to give a new address");
            if (!front_end)
                return fail("the page's module cannot be loaded (" + error + ")");
            if (auto refused = front_end->renew_token(running->url); !refused.empty())
                return fail("the running phone keeps its address: " + refused);
        }
        if (hand_over_to_running_device(held, !line.has("--service"))) {
            if (line.has("--open") && front_end) {
                // A page already open on the phone is the one to use: no
                // second tab.
                auto url = Kernel::running_device(held);
                auto open = url ? front_end->open_pages(url->url) : std::nullopt;
                if (open && *open > 0)
                    std::cout << "vantrel: the phone's page is open already\n";
                else
                    open_page(*front_end, held, url);
            } else if (line.has("--open")) {
                std::cerr << "vantrel: the phone has no page to open\n";
            }
            return exit_success;
        }
        // It began to go off as it was asked: start once it has.
        opened = open_when_free(folder);
    }
    if (!opened.folder) {
        if (opened.failure != Kernel::StateFolder::Failure::InUse)
            return fail(opened.message);
        return fail(opened.message, options.script ? exit_device_busy : exit_failure);
    }
    auto& state_folder = *opened.folder;
    folder = state_folder.path();

    auto locale = Nls::configure_device_locale(options.locale, folder);
    if (!locale.ok)
        return fail(locale.error, exit_usage);

    Device::DeviceConfig config;
    config.profile = profile;
    config.state_folder = folder;
    Device::Device device(config);
    if (options.time_zone && !device.clock().set_time_zone(*options.time_zone))
        return fail("unknown time zone '" + *options.time_zone + "'", exit_usage);
    if (options.clock) {
        auto const& c = *options.clock;
        Kernel::CivilTime time {};
        time.year = c.year;
        time.month = c.month;
        time.day = c.day;
        time.hour = c.hour;
        time.minute = c.minute;
        time.second = c.second;
        device.clock().set_local_time(time);
    }
    // From here a stop signal ends the phone within the grace, whatever its
    // GUI thread is doing; what an orderly stop removes goes either way.
    StopSignals stop_signals(stop_grace, [&state_folder, folder] {
        ::unlink(Device::single_instance_socket_path(folder).c_str());
        ::unlink(page_opener_path(folder).c_str());
        state_folder.remove_record();
    });
    std::optional<Device::PhoneSession> session;
    if (options.script)
        device.start_program(Device::vantrel_phone_program());
    else
        session.emplace(device, Device::vantrel_phone_program()).start();
    if (auto const& problem = device.store_problem()) {
        std::cerr << "vantrel: the object store in " << folder.string() << " cannot be used (" << *problem
                  << "); it is left as it is\n";
        device.tell_store_problem();
    }

    if (options.script) {
        Device::ScriptOptions script_options;
        script_options.timing = options.timing;
        script_options.timing_output = &std::cout;
        auto failure = Device::run_script(device, script.commands, script_options);
        device.stop();
        if (failure)
            return fail(options.script->string() + ": " + failure->to_string());
        return exit_success;
    }

    // The page and the desktop come with their own libraries, loaded only
    // here: a headless run never maps them.
    FrontEnd::Module* front_end = nullptr;
    std::unique_ptr<FrontEnd::Page> page;
    if (!options.headless) {
        std::string error;
        front_end = load_front_end(error);
        if (!front_end) {
            device.stop();
            return fail("the page cannot be served (" + error + "); --headless runs the phone without it");
        }
        FrontEnd::PageRequest request;
        request.folder = folder;
        request.port = options.port;
        request.new_token = line.has("--new-token");
        request.address_changed = [&state_folder](std::string const& url) { state_folder.record_url(url); };
        FrontEnd::PageStartError page_error;
        page = front_end->start_page(device, request, page_error);
        if (!page) {
            device.stop();
            // Its own status, so that a service manager does not start the
            // phone again and again on a port another program holds.
            return fail(page_error.message, page_error.port_busy ? exit_port_busy : exit_failure);
        }
        // The address carries the session token: printed once, never logged,
        // and kept only in the folder's private record for a second start.
        // Under the service manager the output goes to the journal, so it is
        // not printed at all.
        if (line.has("--service"))
            std::cout << "vantrel: the page is served; `vantrel service status` prints its address\n";
        else
            std::cout << "vantrel: the phone is at " << page->url() << "\n";
        state_folder.record_url(page->url());
        // The feed is served on the page's own port when it is served.
        if (page->serves_feed())
            state_folder.record_feed_port(port_of_page(page->url()));
        std::error_code absent;
        if (!page->serves_feed() && std::filesystem::exists(Export::feed_token_path(folder), absent))
            std::cerr << "vantrel: the folder's usual port is busy, so the calendar feed is not served in "
                         "this run\n";
    }
    std::optional<Device::SingleInstanceListener> listener;
    listener.emplace(folder, [&] { session->show_program(); });
    if (!listener->listening())
        std::cerr << "vantrel: a second start cannot reach this phone: " << listener->error() << "\n";
    std::cout << "vantrel: the phone's state lives in " << folder.string() << "\n";
    std::cout << "vantrel: press Ctrl-C to stop it\n" << std::flush;
    // Reminders on the desktop: the bus is reached only when one falls due;
    // where none is named at all, that is said at once.
    std::shared_ptr<void> desktop_reminders;
    if (front_end) {
        auto say = [](std::string const& line) { std::cerr << "vantrel: " << line << "\n"; };
        // A click on the notification opens the page (the browser brings
        // its window forward with it).
        // The address of the click's time: a later start may have given the
        // phone a new token.
        auto show_page = [front_end, folder, served = page.get()] {
            open_page(*front_end, folder, Kernel::RunningDevice { ::getpid(), served->url() });
        };
        if (front_end->session_bus_is_named())
            desktop_reminders = front_end->show_reminders_on_desktop(device, say, show_page);
        else
            say("no session bus for desktop notifications; reminders go to the page only");
        if (line.has("--open") && !line.has("--service"))
            open_page(*front_end, folder, Kernel::RunningDevice { ::getpid(), page->url() });
    }
    // Asleep until a stop signal; the program's own end is seen within a
    // second.
    while (!stop_signals.wait_for_request(std::chrono::seconds(1)) && device.program_running()) { }
    bool interrupted = stop_signals.requested();
    // A start from now on waits for this one to let the folder go; the open
    // pages hear of the end before anything else is taken down.
    state_folder.record_stopping();
    if (page)
        page->announce_end("The phone is off.");
    listener.reset();
    desktop_reminders.reset();
    if (page)
        page->stop();
    ::unlink(page_opener_path(folder).c_str());
    device.stop();
    stop_signals.stopped();
    if (interrupted)
        std::cout << "vantrel: the phone is off\n";
    else if (auto code = device.exit_code())
        std::cout << "vantrel: the program ended with " << *code << "\n";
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
