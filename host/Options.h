// The device options every host command accepts, parsed and checked in one
// place: where the state folder is, how the clock, time zone, locale and
// screen are set up, and how the phone is shown.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A wall-clock time as given to --clock (device-local, no zone).
struct LocalDateTime {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

struct Options {
    std::optional<std::filesystem::path> device; // --device DIR
    std::optional<LocalDateTime> clock; // --clock 2024-05-01T09:30[:00]
    std::optional<std::string> time_zone; // --tz Europe/Berlin
    std::optional<std::string> locale; // --locale de-DE
    bool headless { false }; // --headless
    std::optional<std::filesystem::path> script; // --script FILE
    bool timing { false }; // --timing
    std::optional<int> port; // --port N (0: any free port)
    bool no_browser { false }; // --no-browser
    std::optional<std::string> profile; // --profile NAME
    bool help { false }; // --help, -h
    bool version { false }; // --version

    // --device, else the default location (empty if none can be found).
    std::filesystem::path state_folder_path() const;
};

namespace Kernel {
class StateFolder;
}

// Opens and locks the state folder the options name, for a command that
// runs the device. On failure prints the reason (naming the folder) to
// stderr and sets exit_code: 3 when another device runs on the folder, 1
// otherwise.
std::unique_ptr<Kernel::StateFolder> open_state_folder(Options const&, int& exit_code);

// For the inspection commands: whether the options' state folder exists
// and may be trusted as the device itself would (the user's own, not
// writable by others). Tells stderr why not, prefixed with `command`.
bool inspected_folder_usable(std::string_view command, std::filesystem::path const& folder);

// One common option, for parsing and for --help.
struct CommonOption {
    char const* name;
    char const* value_name; // null for a flag
    char const* help;
};
std::vector<CommonOption> const& common_options();
CommonOption const* find_common_option(std::string_view name);

// Checks and stores one common option's value. An error message naming the
// option on failure, nullopt on success.
std::optional<std::string> apply_common_option(Options&, std::string_view name, std::string_view value);

// Parses "YYYY-MM-DDTHH:MM[:SS]" (or with a blank for the T); rejects
// impossible dates and times.
std::optional<LocalDateTime> parse_local_date_time(std::string_view);
