// Runs a device script, one command a line:
//   key NAME [COUNT]     soft1 soft2 up down left right action back home 0-9 star hash
//   hold NAME MS         the key held down for MS milliseconds of the device's
//                        clock (a held Back clears a field)
//   type "TEXT"          characters as the PC keyboard types them (\" \\ \n \t
//                        escapes): into a field as they are, a digit elsewhere
//                        as the keypad's key
//   wait                 until the device is idle
//   screenshot FILE.png  the last frame
//   tree FILE.json       the window tree and open menus
//   clock LOCAL-TIME     e.g. 2005-05-14T09:30[:00]
//   advance SECONDS
//   quit
// Blank lines and lines starting with '#' are skipped. Every command first
// waits until the device is idle. The whole script is checked before any of
// it runs; a bad line stops it with its number and what is wrong.
#pragma once

#include "Device.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Device {

struct ScriptCommand {
    enum class Kind {
        Key,
        Hold,
        Type,
        Wait,
        Screenshot,
        Tree,
        Clock,
        Advance,
        Quit,
    };
    Kind kind { Kind::Wait };
    int line { 0 };
    std::string text {}; // the line as written, for timing reports
    unsigned key { 0 };
    int count { 1 };
    int64_t milliseconds { 0 };
    std::u16string typed {};
    std::string path {};
    std::optional<Kernel::CivilTime> time {};
    int64_t seconds { 0 };
};

struct ScriptError {
    int line { 0 };
    std::string message;
    std::string to_string() const { return "line " + std::to_string(line) + ": " + message; }
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;
};

ParsedScript parse_script(std::istream&);

struct ScriptOptions {
    bool timing { false };
    std::ostream* timing_output { nullptr };
    std::chrono::milliseconds idle_timeout { std::chrono::seconds(30) };
};

// Runs the commands on `device`; nullopt when every command succeeded.
std::optional<ScriptError> run_script(Device&, std::vector<ScriptCommand> const&, ScriptOptions const& = {});

}
