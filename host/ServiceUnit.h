// The systemd user unit that runs the phone from login: where it goes, its
// text (every argument quoted for systemd's command-line rules), and how it
// is written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Service {

struct UnitSettings {
    std::filesystem::path executable; // absolute
    std::filesystem::path state_folder; // absolute
    int port { 0 };
    std::optional<std::string> time_zone;
    std::optional<std::string> locale;
    std::optional<std::string> profile;
};

// $XDG_CONFIG_HOME/systemd/user/NAME (XDG_CONFIG_HOME when absolute), else
// ~/.config/systemd/user/NAME; empty when neither is known.
std::filesystem::path user_unit_path(std::string const& name);

// This program's own path (/proc/self/exe), empty when unknown.
std::filesystem::path running_executable();

// One word of an ExecStart line: quoted when it needs to be, with systemd's
// specifier (%) and variable ($) signs doubled. nullopt for a word with a
// control character, which a unit line cannot hold.
std::optional<std::string> exec_word(std::string const& word);

// A path in a list setting such as ReadWritePaths=: quoted when it needs to
// be, with the specifier sign doubled (no variables are expanded there).
std::optional<std::string> path_word(std::string const& path);

// The unit's text, sandboxed as far as the phone allows; nullopt when a path cannot be written in a unit.
std::optional<std::string> unit_text(UnitSettings const&);

// Writes `text` to `path` (its folders made as needed), replacing the file
// whole. An error message on failure.
std::optional<std::string> write_unit(std::filesystem::path const& path, std::string const& text);

}
