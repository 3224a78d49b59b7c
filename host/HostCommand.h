// The host's subcommands. Each command lives in its own file
// host/<Name>Command.cpp and registers itself with a static object:
//
//     static int run_db(CommandLine const&);
//     static HostCommand const db_command { "db", "inspect the object store", run_db,
//         { { "--json", nullptr, "print JSON" } }, "db [OPTIONS] list | dump NAME" };
//
// The command named "run" is the default one: it starts the phone when no
// command is given. A command sees the common device options already
// parsed and checked (Options.h), its own options, and its positional
// arguments. A command that runs the device takes its state folder with
// open_state_folder (Options.h), which refuses a folder another device
// runs on (exit_device_busy); an inspection command reads the folder at
// options.state_folder_path() without taking it.
#pragma once

#include "Options.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit codes shared by every command.
enum ExitCode : int {
    exit_success = 0,
    exit_failure = 1,
    exit_usage = 2, // an unknown or malformed option, command or argument
    exit_device_busy = 3, // a scripted run found another device on the state folder
    exit_port_busy = 4, // the page's port, asked for with --port, is taken
};

// An option only one command takes. value_name is null for a flag.
struct CommandOption {
    char const* name; // "--json"
    char const* value_name;
    char const* help;
};

// What a command receives.
struct CommandLine {
    Options options;
    std::vector<std::string> arguments; // positionals after the command name
    std::map<std::string, std::string> command_options; // by name; "" for a flag

    bool has(std::string_view name) const { return command_options.contains(std::string(name)); }
    std::optional<std::string> value(std::string_view name) const
    {
        auto it = command_options.find(std::string(name));
        if (it == command_options.end())
            return std::nullopt;
        return it->second;
    }
};

class HostCommand {
public:
    using Run = int (*)(CommandLine const&);

    // usage is the line after "vantrel " in the command's --help, e.g.
    // "db [OPTIONS] list"; empty for "NAME [OPTIONS]".
    HostCommand(char const* name, char const* summary, Run, std::initializer_list<CommandOption> options = {},
        char const* usage = "");

    std::string_view name() const { return m_name; }
    std::string_view summary() const { return m_summary; }
    std::string_view usage() const { return m_usage; }
    std::vector<CommandOption> const& options() const { return m_options; }
    CommandOption const* find_option(std::string_view name) const;
    int run(CommandLine const& line) const { return m_run(line); }

private:
    char const* m_name;
    char const* m_summary;
    Run m_run;
    std::vector<CommandOption> m_options;
    char const* m_usage;
};

// Every registered command, sorted by name.
std::vector<HostCommand const*> host_commands();
HostCommand const* find_host_command(std::string_view name);

// The name of the default command.
inline constexpr std::string_view default_command_name = "run";

// Parses argv, runs the chosen command and returns the process's exit code.
int run_host(int argc, char** argv);
