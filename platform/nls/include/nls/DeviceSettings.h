// The device's regional settings at start-up: which locale it uses (the
// command line's choice, else the settings file's, else the host's LANG,
// else en-US) and the user's per-value overrides from the settings file.
//
// The settings file is `settings.ini` in the device's state folder, UTF-8,
// one `key=value` per line, '#' or ';' starting a comment line:
//   locale=de-DE
//   locale.SCURRENCY=EUR
//   locale.SSHORTDATE=dd.MM.yy
// A `locale.<name>` key names an LCTYPE without its LOCALE_ prefix. Keys
// that do not start with "locale" belong to other parts of the device and
// are left alone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Nls {

constexpr char const* settings_file_name = "settings.ini";

// "de_DE.UTF-8" -> "de-DE" when that is a built-in locale, else nullopt.
std::optional<std::string> locale_name_from_lang(std::string_view lang);

struct RegionalSettings {
    std::optional<std::string> locale;
    std::vector<std::pair<std::string, std::string>> overrides; // type name, UTF-8 value
};

// Reads the regional keys of a settings file; a missing file gives empty
// settings. The error names the file and line of a malformed entry.
struct SettingsReadResult {
    RegionalSettings settings;
    std::string error; // empty on success
};
SettingsReadResult read_regional_settings(std::filesystem::path const& file);

// Chooses and installs the device locale and its overrides. An unknown
// locale name (from the command line or the file) or a bad override fails
// with a message that lists the known locales or names the entry; the device
// locale is then left as it was.
struct ConfigureResult {
    bool ok { true };
    std::string error;
};
ConfigureResult configure_device_locale(
    std::optional<std::string> const& command_line_locale, std::filesystem::path const& state_folder);

// "en-US, en-GB, ..." for messages.
std::string known_locale_list();

}
