#include "RunningPhoneHost.h"

#include "LoadFrontEnd.h"
#include "OpenPage.h"

#include <FeedToken.h>
#include <ProgramRestart.h>

#include <nls/DeviceSettings.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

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

}

RunningPhoneHost::GuiThreadStop::~GuiThreadStop()
{
    if (device)
        device->stop();
}

RunningPhoneHost::ServedPage::~ServedPage()
{
    if (page)
        page->stop();
    ::unlink(opener.c_str());
}

std::unique_ptr<RunningPhoneHost> RunningPhoneHost::start(CommandLine const& line,
    User::ScreenProfile profile, std::unique_ptr<Kernel::StateFolder> folder, std::chrono::milliseconds grace,
    RunFailure& failure)
{
    std::unique_ptr<RunningPhoneHost> phone(new RunningPhoneHost);
    phone->m_state_folder = std::move(folder);
    auto failed = phone->start_device(line, profile, grace);
    if (!failed && !line.options.script)
        failed = phone->serve_page(line);
    if (failed) {
        failure = *failed;
        return nullptr;
    }
    if (!line.options.script)
        phone->listen_and_remind(line);
    return phone;
}

RunningPhoneHost::~RunningPhoneHost() = default;

std::optional<RunFailure> RunningPhoneHost::start_device(
    CommandLine const& line, User::ScreenProfile profile, std::chrono::milliseconds grace)
{
    Options const& options = line.options;
    auto const& folder = m_state_folder->path();
    auto locale = Nls::configure_device_locale(options.locale, folder);
    if (!locale.ok)
        return RunFailure { locale.error, exit_usage };

    Device::DeviceConfig config;
    config.profile = profile;
    config.state_folder = folder;
    auto& device = m_device.emplace(config);
    if (options.time_zone && !device.clock().set_time_zone(*options.time_zone))
        return RunFailure { "unknown time zone '" + *options.time_zone + "'", exit_usage };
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
    m_stop_signals.emplace(
        grace, [this] { m_end.stop_signal_came(); },
        [state_folder = m_state_folder.get(), folder] {
            ::unlink(Device::single_instance_socket_path(folder).c_str());
            ::unlink(page_opener_path(folder).c_str());
            state_folder->remove_record();
        });
    m_gui_thread_stop.device = &device;
    if (options.script) {
        device.start_program(Device::vantrel_phone_program());
    } else {
        auto& session = m_session.emplace(device, Device::vantrel_phone_program());
        // The GUI thread's main function returns when the program ends: the
        // wait hears of it then, with no look at the clock.
        device.start([this, &session] {
            int exit_code = session.gui_main();
            m_end.program_ended(exit_code);
            return exit_code;
        });
    }
    if (auto const& problem = device.store_problem()) {
        std::cerr << "vantrel: the object store in " << folder.string() << " cannot be used (" << *problem
                  << "); it is left as it is\n";
        device.tell_store_problem();
    }
    return std::nullopt;
}

std::optional<RunFailure> RunningPhoneHost::serve_page(CommandLine const& line)
{
    auto const& folder = m_state_folder->path();
    auto& served = m_page.emplace();
    served.opener = page_opener_path(folder);
    if (line.options.headless)
        return std::nullopt;
    // The page and the desktop come with their own libraries, loaded only
    // here: a headless run never maps them.
    std::string error;
    m_front_end = load_front_end(error);
    if (!m_front_end)
        return RunFailure { "the page cannot be served (" + error
            + "); --headless runs the phone without it" };
    FrontEnd::PageRequest request;
    request.folder = folder;
    request.port = line.options.port;
    request.new_token = line.has("--new-token");
    request.address_changed
        = [state_folder = m_state_folder.get()](std::string const& url) { state_folder->record_url(url); };
    FrontEnd::PageStartError page_error;
    served.page = m_front_end->start_page(*m_device, request, page_error);
    if (!served.page) {
        // Its own status, so that a service manager does not start the
        // phone again and again on a port another program holds.
        return RunFailure { page_error.message, page_error.port_busy ? exit_port_busy : exit_failure };
    }
    auto const& page = *served.page;
    // The address carries the session token: printed once, never logged,
    // and kept only in the folder's private record for a second start.
    // Under the service manager the output goes to the journal, so it is
    // not printed at all.
    if (line.has("--service"))
        std::cout << "vantrel: the page is served; `vantrel service status` prints its address\n";
    else
        std::cout << "vantrel: the phone is at " << page.url() << "\n";
    m_state_folder->record_url(page.url());
    // The feed is served on the page's own port when it is served.
    if (page.serves_feed())
        m_state_folder->record_feed_port(port_of_page(page.url()));
    std::error_code absent;
    if (!page.serves_feed() && std::filesystem::exists(Export::feed_token_path(folder), absent))
        std::cerr << "vantrel: the folder's usual port is busy, so the calendar feed is not served in "
                     "this run\n";
    return std::nullopt;
}

void RunningPhoneHost::listen_and_remind(CommandLine const& line)
{
    auto const& folder = m_state_folder->path();
    auto& listener = m_listener.emplace(folder, [this] { m_session->show_program(); });
    if (!listener.listening())
        std::cerr << "vantrel: a second start cannot reach this phone: " << listener.error() << "\n";
    std::cout << "vantrel: the phone's state lives in " << folder.string() << "\n";
    std::cout << "vantrel: press Ctrl-C to stop it\n" << std::flush;
    if (!m_front_end)
        return;
    // Reminders on the desktop: the bus is reached only when one falls due;
    // where none is named at all, that is said at once.
    auto say = [](std::string const& said) { std::cerr << "vantrel: " << said << "\n"; };
    // A click on the notification opens the page (the browser brings its
    // window forward with it), with the address of the click's time: a
    // later start may have given the phone a new token.
    auto show_page = [front_end = m_front_end, folder, served = m_page->page.get()] {
        open_page(*front_end, folder, Kernel::RunningDevice { ::getpid(), served->url() });
    };
    if (m_front_end->session_bus_is_named())
        m_desktop_reminders = m_front_end->show_reminders_on_desktop(*m_device, say, show_page);
    else
        say("no session bus for desktop notifications; reminders go to the page only");
    if (line.has("--open") && !line.has("--service"))
        open_page(*m_front_end, folder, Kernel::RunningDevice { ::getpid(), m_page->page->url() });
}

std::optional<Device::ScriptError> RunningPhoneHost::run_script(
    Device::ParsedScript const& script, bool timing)
{
    Device::ScriptOptions options;
    options.timing = timing;
    options.timing_output = &std::cout;
    auto failure = Device::run_script(*m_device, script.commands, options);
    m_device->stop();
    return failure;
}

PhoneEnd::Outcome RunningPhoneHost::wait()
{
    auto outcome = m_end.wait();
    // A signal that came as the program ended still counts as the stop.
    outcome.stop_signal = m_stop_signals->requested();
    m_state_folder->record_stopping();
    if (m_page && m_page->page)
        m_page->page->announce_end("The phone is off.");
    return outcome;
}
