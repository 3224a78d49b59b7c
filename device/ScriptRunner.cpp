// The script runner: parsing every line first, then driving the device.
#include "ScriptRunner.h"
#include "Keys.h"

#include <kernel/Utf.h>
#include <user/WindowTree.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>

namespace Device {

namespace {

    // Turns script text into commands and carries them out one at a time on a device. Each line is
    // split into words, matched against the known commands and checked for its arguments; the
    // first bad line discards the whole list. Before each command the runner waits until the
    // device is idle, so a capture sees the result of the keys before it. Failures carry the
    // number of their script line. Tokens passes one split line from the splitter to the line
    // parser.
    struct Tokens {
        std::vector<std::string> words;
        std::optional<std::string> quoted;
        std::optional<std::string> error;
    };

    // Splits a line into words; a "quoted string" (with escapes) is one word.
    Tokens tokenize(std::string_view line)
    {
        Tokens tokens;
        size_t i = 0;
        while (i < line.size()) {
            if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
                ++i;
                continue;
            }
            if (line[i] == '"') {
                std::string text;
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char c = line[i++];
                    if (c == '"') {
                        closed = true;
                        break;
                    }
                    // A backslash takes the next character with it, so an escaped quote does not
                    // end the text. At the very end of the line it has nothing to take, and the
                    // missing closing quote is reported instead.
                    if (c == '\\' && i < line.size()) {
                        char e = line[i++];
                        switch (e) {
                        case 'n':
                            text += '\n';
                            break;
                        case 't':
                            text += '\t';
                            break;
                        case '"':
                            text += '"';
                            break;
                        case '\\':
                            text += '\\';
                            break;
                        default:
                            tokens.error = std::string("unknown escape \\") + e + " in the text";
                            return tokens;
                        }
                        continue;
                    }
                    text += c;
                }
                if (!closed) {
                    tokens.error = "the text has no closing quote";
                    return tokens;
                }
                // The text goes into quoted, and words gets a lone quote in its place. With two
                // strings on a line the later text replaces the earlier, but both placeholders
                // count, so a check on the number of words can still reject the line.
                tokens.quoted = text;
                tokens.words.push_back("\"");
                continue;
            }
            size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                ++i;
            tokens.words.emplace_back(line.substr(start, i - start));
        }
        return tokens;
    }

    // Accepts decimal digits with an optional minus sign: -5 passes, while +5, 12x, an empty word
    // and a value beyond 64 bits give nullopt. The comparison with the end of the text is what
    // rejects 12x, which from_chars reads as 12 without an error.
    std::optional<int64_t> parse_integer(std::string const& text)
    {
        int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        return value;
    }

    // Returns the error text, or nullopt when command has been filled in. The line must hold at
    // least one word, since words[0] is read unchecked; parse_script sees to this by skipping
    // blank lines, judged by the same blank characters the tokenizer uses.
    std::optional<std::string> parse_line(std::string const& raw, ScriptCommand& command)
    {
        auto tokens = tokenize(raw);
        if (tokens.error)
            return tokens.error;
        auto const& words = tokens.words;
        std::string const& name = words[0];
        auto expect_arguments
            = [&](size_t minimum, size_t maximum, char const* usage) -> std::optional<std::string> {
            if (words.size() - 1 < minimum || words.size() - 1 > maximum)
                return std::string("usage: ") + usage;
            return std::nullopt;
        };
        if (name == "key") {
            if (auto error = expect_arguments(1, 2, "key NAME [COUNT]"))
                return error;
            auto key = key_from_name(words[1]);
            if (!key)
                return "unknown key '" + words[1]
                    + "' (soft1 soft2 up down left right action back home 0-9 star hash)";
            command.kind = ScriptCommand::Kind::Key;
            command.key = *key;
            if (words.size() == 3) {
                auto count = parse_integer(words[2]);
                if (!count || *count < 1 || *count > 1000)
                    return "the count must be a whole number from 1 to 1000, not '" + words[2] + "'";
                command.count = int(*count);
            }
            return std::nullopt;
        }
        if (name == "hold") {
            if (auto error = expect_arguments(2, 2, "hold NAME MS"))
                return error;
            auto key = key_from_name(words[1]);
            if (!key)
                return "unknown key '" + words[1]
                    + "' (soft1 soft2 up down left right action back home 0-9 star hash)";
            auto milliseconds = parse_integer(words[2]);
            if (!milliseconds || *milliseconds < 1 || *milliseconds > 60000)
                return "the time must be a whole number of milliseconds from 1 to 60000, not '" + words[2]
                    + "'";
            command.kind = ScriptCommand::Kind::Hold;
            command.key = *key;
            command.milliseconds = *milliseconds;
            return std::nullopt;
        }
        if (name == "type") {
            // Two words with quoted set means exactly one quoted string: type abc fails for want
            // of quotes, type "a" "b" for its third word. An empty pair of quotes passes and gives
            // an empty text.
            if (words.size() != 2 || !tokens.quoted)
                return std::string("usage: type \"TEXT\"");
            command.kind = ScriptCommand::Kind::Type;
            command.typed = Kernel::utf16_from_utf8(*tokens.quoted);
            return std::nullopt;
        }
        if (name == "wait" || name == "quit") {
            if (auto error = expect_arguments(0, 0, name == "wait" ? "wait" : "quit"))
                return error;
            command.kind = name == "wait" ? ScriptCommand::Kind::Wait : ScriptCommand::Kind::Quit;
            return std::nullopt;
        }
        if (name == "screenshot" || name == "tree") {
            bool screenshot = name == "screenshot";
            if (auto error = expect_arguments(1, 1, screenshot ? "screenshot FILE.png" : "tree FILE.json"))
                return error;
            std::string const& path = words[1];
            std::string_view extension = screenshot ? ".png" : ".json";
            // The size test comes before the subtraction, which is unsigned and would wrap for a
            // short name. It also refuses a bare .png; a.png passes, with compare starting at
            // index 1. The match is case-sensitive, so a.PNG is refused.
            if (path == "\"" || path.size() <= extension.size()
                || path.compare(path.size() - extension.size(), extension.size(), extension) != 0)
                return "the file name must end in " + std::string(extension);
            command.kind = screenshot ? ScriptCommand::Kind::Screenshot : ScriptCommand::Kind::Tree;
            command.path = path;
            return std::nullopt;
        }
        if (name == "clock") {
            if (auto error = expect_arguments(1, 2, "clock YYYY-MM-DDTHH:MM[:SS]"))
                return error;
            // The date and the time may also be given as two words.
            std::string text = words.size() == 3 ? words[1] + " " + words[2] : words[1];
            auto time = DeviceClock::parse_local_time(text);
            if (!time)
                return "'" + text + "' is not a local time such as 2005-05-14T09:30";
            command.kind = ScriptCommand::Kind::Clock;
            command.time = *time;
            return std::nullopt;
        }
        if (name == "advance") {
            if (auto error = expect_arguments(1, 1, "advance SECONDS"))
                return error;
            auto seconds = parse_integer(words[1]);
            // The limit is 100 years of 366 days, 3,162,240,000 seconds. That is more than a
            // 32-bit int holds, so the product starts from int64_t.
            if (!seconds || *seconds < 0 || *seconds > int64_t(100) * 366 * 86400)
                return "the seconds must be a whole number of at least 0, not '" + words[1] + "'";
            command.kind = ScriptCommand::Kind::Advance;
            command.seconds = *seconds;
            return std::nullopt;
        }
        return "unknown command '" + name
            + "' (key, hold, type, wait, screenshot, tree, clock, advance, quit)";
    }

}

ParsedScript parse_script(std::istream& input)
{
    ParsedScript script;
    std::string raw;
    int number = 0;
    while (std::getline(input, raw)) {
        ++number;
        size_t first = raw.find_first_not_of(" \t\r");
        // A # starts a comment only as the first non-blank character; in "key up #" it is taken as
        // the COUNT and refused.
        if (first == std::string::npos || raw[first] == '#')
            continue;
        ScriptCommand command;
        command.line = number;
        command.text = raw.substr(first);
        // A file with CRLF line ends leaves a carriage return here, as getline removes just the
        // line feed; it would otherwise land in the middle of a timing line.
        while (!command.text.empty() && (command.text.back() == '\r' || command.text.back() == ' '))
            command.text.pop_back();
        if (auto error = parse_line(raw, command)) {
            script.error = ScriptError { number, *error };
            script.commands.clear();
            return script;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

std::optional<ScriptError> run_script(
    Device& device, std::vector<ScriptCommand> const& commands, ScriptOptions const& options)
{
    using Clock = std::chrono::steady_clock;
    for (auto const& command : commands) {
        auto fail = [&](std::string message) { return ScriptError { command.line, std::move(message) }; };
        if (!device.wait_for_idle(options.idle_timeout))
            return fail("the device did not become idle");
        // Taken after the idle wait, so work left over from the previous command is not charged to
        // this one.
        auto started = Clock::now();
        switch (command.kind) {
        case ScriptCommand::Kind::Key:
            for (int i = 0; i < command.count; ++i)
                device.press_key(command.key);
            break;
        case ScriptCommand::Kind::Hold:
            device.hold_key(command.key, std::chrono::milliseconds(command.milliseconds));
            break;
        case ScriptCommand::Kind::Type:
            device.type_text(command.typed);
            break;
        // The idle wait before the next command, or the one after the loop, does the waiting.
        case ScriptCommand::Kind::Wait:
            break;
        case ScriptCommand::Kind::Screenshot: {
            std::string reason;
            if (!write_png(device.last_frame(), command.path, &reason))
                return fail(reason);
            break;
        }
        case ScriptCommand::Kind::Tree: {
            std::string json;
            device.run_on_gui_thread([&] { json = User::window_tree_to_json(User::build_window_tree()); });
            std::ofstream out(command.path, std::ios::binary | std::ios::trunc);
            out << json;
            // Closing flushes what is still buffered, so a write that fails this late shows in the
            // stream's state before the test below, which also catches a file that could not be
            // opened.
            out.close();
            if (!out)
                return fail("cannot write " + command.path);
            break;
        }
        case ScriptCommand::Kind::Clock:
            // The time is dereferenced unchecked, relying on parse_line to set it for each Clock
            // command. The clock moves before the wake, so what the device does on waking sees the
            // new time.
            device.clock().set_local_time(*command.time);
            device.wake();
            break;
        case ScriptCommand::Kind::Advance:
            device.clock().advance_seconds(command.seconds);
            device.wake();
            break;
        case ScriptCommand::Kind::Quit:
            // Commands after quit had to parse but do not run, and quit itself gets no timing
            // line.
            return std::nullopt;
        }
        if (options.timing && options.timing_output) {
            // This wait puts the device's reaction into the measured time; "key down 3" gives one
            // figure for all three presses.
            if (!device.wait_for_idle(options.idle_timeout))
                return fail("the device did not become idle");
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%.2f ms", ms);
            *options.timing_output << "line " << command.line << ": " << command.text << ": " << buffer
                                   << "\n";
        }
    }
    if (!device.wait_for_idle(options.idle_timeout))
        return ScriptError { commands.empty() ? 0 : commands.back().line, "the device did not become idle" };
    return std::nullopt;
}

}
