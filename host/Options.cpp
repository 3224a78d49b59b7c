// The common device options: their list, their checks, and --clock's
// date-time form.
#include "Options.h"

#include "HostCommand.h"

#include <kernel/CivilTime.h>
#include <kernel/PrivateFiles.h>
#include <kernel/StateFolder.h>

#include <charconv>
#include <iostream>
#include <sys/stat.h>

// Defines the options that all commands share, checks their values and gives access to the state
// folder. run_host looks a word up with find_common_option and passes it to apply_common_option,
// which fills one field of Options or returns an error text. A command that runs the device then
// calls open_state_folder, which takes the folder, while an inspecting command calls
// inspected_folder_usable and leaves it untaken. An explicit --device goes before the kernel's
// default folder.
std::filesystem::path Options::state_folder_path() const
{
    if (device)
        return *device;
    return Kernel::default_state_folder_path();
}

// On a null result the message is already printed and exit_code is set, so the caller only has to
// return that code. On success the caller owns the folder.
std::unique_ptr<Kernel::StateFolder> open_state_folder(Options const& options, int& exit_code)
{
    auto opened = Kernel::StateFolder::open(options.state_folder_path());
    if (opened.folder) {
        exit_code = 0;
        return std::move(opened.folder);
    }
    std::cerr << "vantrel: " << opened.message << "\n";
    // A folder in use gets its own code, 3, so that a script can tell it from other failures,
    // which give 1.
    exit_code = opened.failure == Kernel::StateFolder::Failure::InUse ? exit_device_busy : exit_failure;
    return nullptr;
}

bool inspected_folder_usable(std::string_view command, std::filesystem::path const& folder)
{
    std::error_code error;
    // A missing folder is refused here, not created: inspecting must not leave a new device
    // behind. The error argument turns a failed lookup into false instead of an exception.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) {
        std::cerr << command << ": no device state folder at \"" << folder.string() << "\"\n";
        return false;
    }
    auto canonical = std::filesystem::canonical(folder, error);
    // The check is made on the path with symbolic links resolved, so it judges the real folder. If
    // resolving failed, the path as given is checked instead.
    if (auto problem = Kernel::private_path_problem(error ? folder : canonical, Kernel::EntryKind::Folder)) {
        std::cerr << command << ": cannot use \"" << folder.string()
                  << "\" as a device's state folder: " << *problem << "\n";
        return false;
    }
    return true;
}

std::vector<CommonOption> const& common_options()
{
    // A null value name marks a flag, for which run_host refuses a value. Each name here needs a
    // branch in apply_common_option, or the option would be listed in the help and then rejected
    // as unknown.
    static std::vector<CommonOption> const options {
        { "--device", "DIR",
            "the device's state folder (default $XDG_DATA_HOME/vantrel or ~/.local/share/vantrel)" },
        { "--clock", "TIME", "start the device clock at this local time, e.g. 2024-05-01T09:30" },
        { "--tz", "ZONE", "the device's time zone, e.g. Europe/Berlin (default: the host's)" },
        { "--locale", "NAME", "the device's regional settings, e.g. en-US (default: from LANG)" },
        { "--headless", nullptr, "run the device without the web page" },
        { "--script", "FILE", "play the key script FILE on the device" },
        { "--timing", nullptr, "report how long each input took" },
        { "--port", "N", "serve the web page on this port of 127.0.0.1 (0: any free port)" },
        { "--no-browser", nullptr, "do not open the page in a browser" },
        { "--profile", "NAME", "the screen profile, e.g. 176x220 or 240x320" },
        { "--help", nullptr, "show this help (also -h)" },
        { "--version", nullptr, "show the program's version" },
    };
    return options;
}

CommonOption const* find_common_option(std::string_view name)
{
    // Only the lookup is mapped to the long name. run_host still passes on "-h" as typed, so
    // apply_common_option accepts both spellings.
    if (name == "-h")
        name = "--help";
    for (auto const& option : common_options()) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

static bool parse_number(std::string_view text, int& value)
{
    if (text.empty())
        return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "80x" stops at the x and fails, as does a value too
    // large for int. A minus sign is accepted, so callers check the range themselves.
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<LocalDateTime> parse_local_date_time(std::string_view text)
{
    // YYYY-MM-DD[T ]HH:MM[:SS]
    if (text.size() != 16 && text.size() != 19)
        return std::nullopt;
    auto field = [&](size_t at, size_t length, int& value) {
        for (size_t i = at; i < at + length; ++i) {
            // parse_number alone would accept "-5" as a two-character field, so each character
            // must be a digit.
            if (text[i] < '0' || text[i] > '9')
                return false;
        }
        return parse_number(text.substr(at, length), value);
    };
    LocalDateTime t {};
    t.second = 0;
    bool shape = text[4] == '-' && text[7] == '-' && (text[10] == 'T' || text[10] == ' ') && text[13] == ':'
        && (text.size() == 16 || text[16] == ':');
    // Shape is tested before the fields, and position 17 is read only in the longer form. Without
    // seconds, t.second keeps its 0.
    if (!shape || !field(0, 4, t.year) || !field(5, 2, t.month) || !field(8, 2, t.day)
        || !field(11, 2, t.hour) || !field(14, 2, t.minute) || (text.size() == 19 && !field(17, 2, t.second)))
        return std::nullopt;
    Kernel::CivilTime civil { t.year, t.month, t.day, t.hour, t.minute, t.second, 0, 0 };
    // Digits in the right places can still form a month 13, so the values are checked as a date
    // and time too.
    if (!Kernel::is_valid_civil_time(civil))
        return std::nullopt;
    return t;
}

// A zone the C library can load: a name below /usr/share/zoneinfo (no way
// out of it), or "UTC".
static bool is_known_time_zone(std::string_view zone)
{
    // Accepted by name, so these two work on a host without zone files.
    if (zone == "UTC" || zone == "GMT")
        return true;
    if (zone.empty() || zone.front() == '/' || zone.find("..") != zone.npos)
        return false;
    for (char c : zone) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
            || c == '_' || c == '-' || c == '+';
        if (!allowed)
            return false;
    }
    struct stat info { };
    std::string path = "/usr/share/zoneinfo/" + std::string(zone);
    // Only a regular file counts: "Europe" is a folder and fails, "Europe/Berlin" passes where it
    // is installed. stat follows symbolic links, so a zone that is a link to another file passes
    // as well.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

static bool is_plain_name(std::string_view name)
{
    // An empty name can come from "--locale=" or "--profile=", as run_host passes an empty value
    // on.
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name) {
        bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_' || c == '.' || c == '@';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<std::string> apply_common_option(
    Options& options, std::string_view name, std::string_view value)
{
    // Kept as typed, so that error texts repeat the user's own spelling. A field is set only after
    // its value passed the check, and a repeated option replaces the earlier value.
    std::string option(name);
    if (name == "--device") {
        if (value.empty())
            return option + " needs a folder";
        options.device = std::filesystem::path(std::string(value));
    } else if (name == "--clock") {
        auto time = parse_local_date_time(value);
        if (!time)
            return option + ": '" + std::string(value)
                + "' is not a local date and time like 2024-05-01T09:30 or 2024-05-01T09:30:15";
        options.clock = *time;
    } else if (name == "--tz") {
        if (!is_known_time_zone(value))
            return option + ": unknown time zone '" + std::string(value)
                + "' (use a name such as Europe/Berlin or UTC)";
        options.time_zone = std::string(value);
    } else if (name == "--locale") {
        if (!is_plain_name(value))
            return option + ": '" + std::string(value) + "' is not a locale name like en-US";
        options.locale = std::string(value);
    } else if (name == "--headless") {
        options.headless = true;
    } else if (name == "--script") {
        if (value.empty())
            return option + " needs a file";
        struct stat info { };
        std::string path(value);
        // Checked while parsing, so a mistyped script name is a usage error before any command
        // runs. A folder of that name is refused too.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return option + ": no such file '" + path + "'";
        options.script = std::filesystem::path(path);
    } else if (name == "--timing") {
        options.timing = true;
    } else if (name == "--port") {
        int port = 0;
        // parse_number lets "-1" and "70000" through, so the range is tested here. 0 is valid and
        // stands for any free port.
        if (!parse_number(value, port) || port < 0 || port > 65535)
            return option + ": '" + std::string(value) + "' is not a port number (0 to 65535)";
        options.port = port;
    } else if (name == "--no-browser") {
        options.no_browser = true;
    } else if (name == "--profile") {
        if (!is_plain_name(value))
            return option + ": '" + std::string(value) + "' is not a profile name like 176x220";
        options.profile = std::string(value);
    } else if (name == "--help" || name == "-h") {
        // Only noted here: run_host acts on it after the remaining words have been checked.
        options.help = true;
    } else if (name == "--version") {
        options.version = true;
    } else {
        return "unknown option " + option;
    }
    return std::nullopt;
}
