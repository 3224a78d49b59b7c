// `vantrel [run]`: starts the phone with the program on a state folder.
//   --headless --script FILE [--timing]  runs the script and exits (status 1
//                                         when a line is bad or fails)
//   --headless                           runs until interrupted (Ctrl-C)
//   otherwise                             also serves the phone's web page on
//                                         127.0.0.1 and prints its address
// The state folder is created with mode 0700 and locked: a second device on
// the same folder exits with status 3 instead of opening it twice.
#include "HostCommand.h"

#include <Device.h>
#include <Keys.h>
#include <ProgramImage.h>
#include <ScriptRunner.h>

#include <nls/DeviceSettings.h>
#include <user/Text16.h>

#if __has_include(<WebServer.h>) && __has_include(<DueSource.h>)
#include <DueSource.h>
#include <WebServer.h>
#define RUN_HAS_WEB 1
#endif

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void on_interrupt(int)
{
    g_interrupted = 1;
}

// Holds an exclusive lock on the state folder while the device runs.
class StateFolderLock {
public:
    explicit StateFolderLock(std::filesystem::path const& folder)
    {
        auto path = folder / ".device.lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
            m_busy = true;
        }
    }
    ~StateFolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool held() const { return m_fd >= 0; }
    bool busy() const { return m_busy; }

private:
    int m_fd { -1 };
    bool m_busy { false };
};

#ifdef RUN_HAS_WEB
// The web page's view of the phone: frames as PNG, keys by name, typed text,
// and the dues for the export downloads, read on the device's GUI thread.
class DevicePhone final : public Web::PhoneLink, public Web::DueSource {
public:
    explicit DevicePhone(Device::Device& device)
        : m_device(device)
    {
    }

    std::optional<Web::PhoneFrame> wait_for_frame(uint64_t after, std::chrono::milliseconds timeout) override
    {
        auto frame = m_device.wait_for_frame(after, timeout);
        if (frame.sequence == 0)
            return std::nullopt;
        Web::PhoneFrame result;
        result.sequence = frame.sequence;
        result.png = Device::encode_png(frame);
        return result;
    }

    bool press_key(std::string_view name) override
    {
        auto key = Device::key_from_name(name);
        if (!key)
            return false;
        m_device.press_key(*key);
        return true;
    }

    void type_text(std::string_view utf8) override { m_device.type_text(User::from_utf8(utf8)); }

    std::optional<std::string> ended() const override
    {
        if (m_device.program_running())
            return std::nullopt;
        return std::string("The program has ended.");
    }

    Export::DueReading read_dues() override
    {
        return Web::read_dues_through([&](auto work) { m_device.run_on_gui_thread(work); });
    }

private:
    Device::Device& m_device;
};
#endif

int fail(std::string const& message, int code = exit_failure)
{
    std::cerr << "vantrel: " << message << "\n";
    return code;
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
    std::error_code error;
    bool created = std::filesystem::create_directories(folder, error);
    if (error)
        return fail("cannot create the state folder " + folder.string() + ": " + error.message());
    if (created)
        ::chmod(folder.c_str(), 0700);
    StateFolderLock lock(folder);
    if (lock.busy())
        return fail("another phone is running on " + folder.string(), exit_device_busy);
    if (!lock.held())
        return fail("cannot lock the state folder " + folder.string());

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
    device.start_program(Device::vantrel_program_image());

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

#ifdef RUN_HAS_WEB
    DevicePhone phone(device);
    Web::WebServer server(phone);
    if (!options.headless) {
        Web::ServerOptions server_options;
        if (options.port)
            server_options.port = *options.port;
        if (!server.start(server_options)) {
            device.stop();
            return fail("no free port on 127.0.0.1 for the phone's page");
        }
        // The address carries the session token: printed once, never logged.
        std::cout << "vantrel: the phone is at " << server.url() << "\n";
    }
#else
    if (!options.headless)
        std::cout << "vantrel: this build has no web page; the phone runs headless\n";
#endif
    std::cout << "vantrel: the phone's state lives in " << folder.string() << "\n";
    std::cout << "vantrel: press Ctrl-C to stop it\n" << std::flush;
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    while (!g_interrupted && device.program_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    bool interrupted = g_interrupted;
#ifdef RUN_HAS_WEB
    server.stop();
#endif
    device.stop();
    if (interrupted)
        std::cout << "vantrel: the phone is off\n";
    else if (auto code = device.exit_code())
        std::cout << "vantrel: the program ended with " << *code << "\n";
    return exit_success;
}

HostCommand const run_command { "run", "start the phone with the program (headless with --script)", run_phone,
    {}, "[run] [--headless --script FILE [--timing]] [OPTIONS]" };

}
