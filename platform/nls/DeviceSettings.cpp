// Reading the regional part of the device settings and choosing the
// device locale at start-up.
#include "DeviceSettings.h"

#include "Locale.h"

#include <kernel/Utf.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Nls {

namespace {

    // Drops blanks at both ends and keeps those inside. The '\r' is in the set so that a file with
    // CRLF line ends reads the same, since getline removes only the '\n'.
    std::string trimmed(std::string_view text)
    {
        auto first = text.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            return {};
        auto last = text.find_last_not_of(" \t\r");
        return std::string(text.substr(first, last - first + 1));
    }

}

std::optional<std::string> locale_name_from_lang(std::string_view lang)
{
    // LANG is language[_territory][.codeset][@modifier].
    auto end = lang.find_first_of(".@");
    // Without a '.' or '@', `end` is npos and substr keeps the whole text. "de_DE.UTF-8" is cut to
    // "de_DE" and becomes "de-DE" below.
    std::string name(lang.substr(0, end));
    for (auto& c : name) {
        if (c == '_')
            c = '-';
    }
    // Returns the table's own spelling, not the caller's: the lookup ignores case, so "de_de" also
    // gives "de-DE".
    if (auto const* locale = builtin_locale(name))
        return locale->name();
    return std::nullopt;
}

std::string known_locale_list()
{
    std::string list;
    for (auto const& name : builtin_locale_names()) {
        if (!list.empty())
            list += ", ";
        list += name;
    }
    return list;
}

namespace {

    // A settings file is a few lines; anything much larger is not one.
    constexpr size_t settings_size_limit = 64 * 1024;

    // The file's text when it is a regular file (not a link, a FIFO or a
    // device, which could block the start or never end) of a sensible size.
    // Nothing and no error when it does not exist.
    std::optional<std::string> read_settings_text(std::filesystem::path const& file, std::string& error)
    {
        // O_NONBLOCK lets the open of a FIFO without a writer return at once, and O_NOFOLLOW makes
        // a link at the end of the path fail. That failure is reported; only ENOENT passes
        // silently.
        int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT)
                error = file.string() + ": " + std::strerror(errno);
            return std::nullopt;
        }
        struct stat info { };
        std::string text;
        // Checked on the open descriptor, not the path, so the file examined is the one read
        // below.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            error = file.string() + ": not a regular file";
        } else if (size_t(info.st_size) > settings_size_limit) {
            error = file.string() + ": larger than a settings file may be ("
                + std::to_string(settings_size_limit / 1024) + " KB)";
        } else {
            // One byte more than the limit: a file that grew after fstat then yields 65537 bytes,
            // which exceeds 65536 and is refused instead of being cut short unnoticed.
            text.resize(settings_size_limit + 1);
            ssize_t length = ::read(fd, text.data(), text.size());
            if (length < 0 || size_t(length) > settings_size_limit)
                error = file.string() + ": cannot be read whole";
            text.resize(length > 0 ? size_t(length) : 0);
        }
        ::close(fd);
        if (!error.empty())
            return std::nullopt;
        return text;
    }

}

// Stops at the first line without '=', leaving the settings gathered so far in the result, so
// callers must look at `error` before using them. A later "locale" line replaces an earlier one,
// while repeated overrides are all kept in file order.
SettingsReadResult read_regional_settings(std::filesystem::path const& file)
{
    SettingsReadResult result;
    auto text = read_settings_text(file, result.error);
    if (!text)
        return result;
    std::istringstream in(*text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::string text = trimmed(line);
        if (text.empty() || text[0] == '#' || text[0] == ';')
            continue;
        // Only the first '=' separates, so a value may itself contain '='.
        auto equals = text.find('=');
        if (equals == std::string::npos) {
            result.error = file.string() + ":" + std::to_string(number) + ": expected key=value";
            return result;
        }
        std::string key = trimmed(std::string_view(text).substr(0, equals));
        std::string value = trimmed(std::string_view(text).substr(equals + 1));
        if (key == "locale") {
            result.settings.locale = value;
        } else if (key.starts_with("locale.")) {
            // 7 is the length of "locale.", so "locale.SCURRENCY=EUR" is stored as the pair
            // "SCURRENCY", "EUR".
            result.settings.overrides.emplace_back(key.substr(7), value);
        }
    }
    return result;
}

ConfigureResult configure_device_locale(
    std::optional<std::string> const& command_line_locale, std::filesystem::path const& state_folder)
{
    auto read = read_regional_settings(state_folder / settings_file_name);
    if (!read.error.empty())
        return { false, read.error };

    std::string name;
    // A name from the command line or the file is taken even when unknown or empty, and then fails
    // the check below rather than falling through to the next source. LANG is used only when it
    // maps to a built-in locale.
    if (command_line_locale) {
        name = *command_line_locale;
    } else if (read.settings.locale) {
        name = *read.settings.locale;
    } else if (char const* lang = std::getenv("LANG"); lang && locale_name_from_lang(lang)) {
        name = *locale_name_from_lang(lang);
    } else {
        name = fallback_locale().name();
    }
    if (!builtin_locale(name))
        return { false, "unknown locale \"" + name + "\"; known locales: " + known_locale_list() };

    // Check every override before changing anything.
    std::vector<std::pair<InfoType, std::u16string>> overrides;
    for (auto const& [type_name, value] : read.settings.overrides) {
        auto type = info_type_from_name(type_name);
        if (!type)
            return { false, "settings: unknown regional value \"locale." + type_name + "\"" };
        auto value16 = Kernel::strict_utf16_from_utf8(value);
        if (!value16 || !is_valid_override(*type, *value16))
            return { false,
                "settings: value \"" + value + "\" not allowed for \"locale." + type_name + "\"" };
        overrides.emplace_back(*type, std::move(*value16));
    }

    // Nothing can be refused from here on, as the name and each override passed their checks
    // above. Old overrides are cleared before the new ones go in, so none from an earlier
    // configuration survives.
    set_device_locale(name);
    clear_device_overrides();
    for (auto& [type, value] : overrides)
        set_device_override(type, std::move(value));
    return {};
}

}
