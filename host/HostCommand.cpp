// The command registry, the command-line parser and --help.
#include "HostCommand.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace {

// The list is a static inside the function, so it is built on first use. Commands register from
// static objects in other source files, whose construction order the language leaves open; a plain
// global might not exist yet when the first one registers.
std::vector<HostCommand const*>& registry()
{
    static std::vector<HostCommand const*> commands;
    return commands;
}

constexpr char const* program_name = "vantrel";
#ifndef VANTREL_VERSION
#define VANTREL_VERSION "(unknown version)"
#endif

// Help texts line up at column 22: "  --days N" is 10 characters and gets 12 spaces. A left part
// of 22 characters or more gets a single space, so the subtraction cannot wrap below zero.
void print_option(std::ostream& out, char const* name, char const* value_name, char const* help)
{
    std::string left = std::string("  ") + name + (value_name ? std::string(" ") + value_name : "");
    out << left;
    out << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << help << "\n";
}

void print_general_help(std::ostream& out)
{
    out << "usage: " << program_name << " [COMMAND] [OPTIONS] [ARGUMENTS]\n\n"
        << "Vantrel on its emulated phone. Without a command, starts the phone.\n\n"
        << "commands:\n";
    for (auto const* command : host_commands()) {
        std::string left = "  " + std::string(command->name());
        out << left << std::string(left.size() < 22 ? 22 - left.size() : 1, ' ') << command->summary()
            << (command->name() == default_command_name ? " (default)" : "") << "\n";
    }
    // The default command is found by name at run time, so a binary linked without it still builds
    // and runs its other commands.
    if (!find_host_command(default_command_name))
        out << "  (the phone itself is not built into this binary)\n";
    out << "\noptions of every command:\n";
    for (auto const& option : common_options())
        print_option(out, option.name, option.value_name, option.help);
    out << "\n'" << program_name << " COMMAND --help' shows a command's own options.\n"
        << "exit codes: " << exit_success << " done, " << exit_failure << " failed, " << exit_usage
        << " bad command line, " << exit_device_busy << " another device runs on the folder, "
        << exit_port_busy << " the port asked for with --port is taken\n";
}

void print_command_help(std::ostream& out, HostCommand const& command)
{
    out << "usage: " << program_name << " ";
    if (command.usage().empty())
        out << command.name() << " [OPTIONS]";
    else
        out << command.usage();
    out << "\n\n" << command.summary() << "\n";
    if (!command.options().empty()) {
        out << "\noptions:\n";
        for (auto const& option : command.options())
            print_option(out, option.name, option.value_name, option.help);
    }
    out << "\noptions of every command:\n";
    for (auto const& option : common_options())
        print_option(out, option.name, option.value_name, option.help);
}

int usage_error(std::string const& message)
{
    std::cerr << program_name << ": " << message << "\n"
              << "Try '" << program_name << " --help'.\n";
    return exit_usage;
}

// A lone "-" counts as an argument. "--" counts as an option here, so both loops in run_host test
// for it separately.
bool is_option(std::string_view token)
{
    return token.size() > 1 && token[0] == '-';
}

// "--name=value" splits at '='.
std::pair<std::string_view, std::optional<std::string_view>> split_option(std::string_view token)
{
    // "--port=8080" gives "--port" and "8080", while "--port=" gives an empty value, which is not
    // the same as none. Tokens with a single dash are never split. The returned views point into
    // the token's own text.
    auto equals = token.find('=');
    if (token.starts_with("--") && equals != token.npos)
        return { token.substr(0, equals), token.substr(equals + 1) };
    return { token, std::nullopt };
}

}

// Registers the object by address, and nothing ever removes it, so a command must live until the
// process ends, as a static object does.
HostCommand::HostCommand(char const* name, char const* summary, Run run,
    std::initializer_list<CommandOption> options, char const* usage)
    : m_name(name)
    , m_summary(summary)
    , m_run(run)
    , m_options(options)
    , m_usage(usage)
{
    registry().push_back(this);
}

CommandOption const* HostCommand::find_option(std::string_view name) const
{
    for (auto const& option : m_options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// Sorts a copy: the registry itself stays in order of construction, which can differ between
// builds.
std::vector<HostCommand const*> host_commands()
{
    auto commands = registry();
    std::sort(commands.begin(), commands.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
    return commands;
}

// Returns null for an unknown name. If two commands share a name, the one registered first is
// found.
HostCommand const* find_host_command(std::string_view name)
{
    for (auto const* command : registry()) {
        if (command->name() == name)
            return command;
    }
    return nullptr;
}

// Goes over the words twice. The first pass only locates the command, because a command's own
// options can be looked up only once it is known; the second parses everything. In "vantrel
// --device d feed --new" the first pass skips "--device" and "d" and settles on "feed" at index 2.
// argc must be at least 1, as the program's name is skipped.
int run_host(int argc, char** argv)
{
    std::vector<std::string_view> tokens(argv + 1, argv + argc);

    // The command is the first word that is neither an option nor an
    // option's value.
    std::optional<size_t> command_at;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i] == "--")
            break;
        if (is_option(tokens[i])) {
            auto [name, inline_value] = split_option(tokens[i]);
            auto const* option = find_common_option(name);
            // Steps over the value so that it is not taken for the command. Only common options
            // are known at this point, so a command's own option with a separate value has to
            // follow the command's name.
            if (option && option->value_name && !inline_value)
                ++i;
            continue;
        }
        command_at = i;
        break;
    }

    HostCommand const* command = nullptr;
    if (command_at) {
        command = find_host_command(tokens[*command_at]);
        if (!command)
            return usage_error("unknown command '" + std::string(tokens[*command_at]) + "'");
    } else {
        // This may be null. Parsing goes on regardless, so that --help and --version work without
        // the default command.
        command = find_host_command(default_command_name);
    }

    CommandLine line;
    bool only_arguments = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        // The command word is skipped by position, not by text, so the same word given again later
        // remains an argument.
        if (command_at && i == *command_at)
            continue;
        std::string_view token = tokens[i];
        if (only_arguments || !is_option(token)) {
            line.arguments.emplace_back(token);
            continue;
        }
        if (token == "--") {
            only_arguments = true;
            continue;
        }
        auto [name, inline_value] = split_option(token);
        auto const* common = find_common_option(name);
        auto const* own = command ? command->find_option(name) : nullptr;
        if (!common && !own)
            return usage_error("unknown option " + std::string(name)
                + (command ? " for '" + std::string(command->name()) + "'" : ""));
        // A common option takes precedence over a command's own option of the same name, here and
        // when the value is stored.
        char const* value_name = common ? common->value_name : own->value_name;
        std::string_view value;
        if (value_name) {
            if (inline_value) {
                value = *inline_value;
            } else if (i + 1 < tokens.size()) {
                // The next word is taken as it stands, even if it begins with a dash, and the
                // index moves on so that it is not parsed a second time.
                value = tokens[++i];
            } else {
                return usage_error("option " + std::string(name) + " needs a value (" + value_name + ")");
            }
        } else if (inline_value) {
            return usage_error("option " + std::string(name) + " takes no value");
        }
        if (common) {
            if (auto error = apply_common_option(line.options, name, value))
                return usage_error(*error);
        } else {
            // A flag is stored with an empty value, which is enough for has() to find it. When an
            // option is repeated, the last value wins.
            line.command_options[std::string(name)] = std::string(value);
        }
    }

    // Answered only after all words have been parsed, so a bad option is reported even next to
    // --version or --help. With both given, the version is printed.
    if (line.options.version) {
        std::cout << program_name << " " << VANTREL_VERSION << "\n";
        return exit_success;
    }
    if (line.options.help) {
        // `command` may be the default one chosen for lack of a word; only a command the user
        // named gets its own help.
        if (command && command_at)
            print_command_help(std::cout, *command);
        else
            print_general_help(std::cout);
        return exit_success;
    }
    // Reached only when no command was named and the default one is not registered, since an
    // unknown name has already returned.
    if (!command) {
        std::cerr << program_name << ": the phone is not built into this binary; see '" << program_name
                  << " --help' for the commands it has\n";
        return exit_failure;
    }
    return command->run(line);
}
