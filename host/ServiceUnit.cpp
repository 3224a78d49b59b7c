// The user unit's place, text and writing.
#include "ServiceUnit.h"

#include <kernel/StateFolder.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Service {

// Settles where a user unit lives, builds its text from the settings and puts it on disk. The
// folder comes from XDG_CONFIG_HOME only when that is an absolute path, otherwise from the home
// folder; an empty path means neither was usable, and callers must check for it. Each command word
// passes through the quoting step before it joins the ExecStart line, and one unacceptable word
// cancels the whole text.
std::filesystem::path user_unit_path(std::string const& name)
{
    char const* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "systemd" / "user" / name;
    auto home = Kernel::home_folder_path();
    if (home.empty())
        return {};
    return home / ".config" / "systemd" / "user" / name;
}

std::filesystem::path running_executable()
{
    std::error_code error;
    // Linux keeps this link pointing at the running program's file, so the result does not depend
    // on PATH or on how the command was typed.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

// Quotes one word for ExecStart, where systemd expands % and $ itself, so both are doubled. For
// example, /home/a b/50% becomes "/home/a b/50%%" with the quotes, while /usr/bin/x stays bare. An
// empty word becomes a pair of quotes, since it would otherwise vanish from the command.
std::optional<std::string> exec_word(std::string const& word)
{
    bool plain = !word.empty();
    std::string escaped;
    for (char c : word) {
        // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from turning negative where
        // char is signed and being refused as control characters. A newline must be refused
        // because it would end the ExecStart line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || std::strchr("/_.:,+=@-", c) != nullptr;
        plain = plain && safe;
        if (c == '%')
            escaped += "%%";
        else if (c == '$')
            escaped += "$$";
        else if (c == '\\' || c == '"')
            escaped += std::string("\\") + c;
        else
            escaped += c;
    }
    return plain ? escaped : "\"" + escaped + "\"";
}

std::optional<std::string> unit_text(UnitSettings const& settings)
{
    std::vector<std::string> words { settings.executable.string(), "run", "--no-browser", "--device",
        settings.state_folder.string(), "--port", std::to_string(settings.port) };
    auto add = [&](char const* option, std::optional<std::string> const& value) {
        // An option that was not given is left out entirely, so run applies its own default at
        // each start.
        if (value) {
            words.emplace_back(option);
            words.push_back(*value);
        }
    };
    add("--tz", settings.time_zone);
    add("--locale", settings.locale);
    add("--profile", settings.profile);
    std::string command;
    for (auto const& word : words) {
        auto quoted = exec_word(word);
        if (!quoted)
            return std::nullopt;
        command += (command.empty() ? "" : " ") + *quoted;
    }
    return "# Written by `vantrel service install`; `vantrel service remove` takes it away.\n"
           "[Unit]\n"
           "Description=Vantrel phone (bill reminders)\n"
           "Documentation=man:vantrel(1)\n"
           "\n"
           "[Service]\n"
           "Type=exec\n"
           "ExecStart="
        + command
        + "\n"
          "Restart=on-failure\n"
          "RestartSec=5\n"
          "\n"
          "[Install]\n"
          "WantedBy=default.target\n";
}

std::optional<std::string> write_unit(std::filesystem::path const& path, std::string const& text)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return "cannot create " + path.parent_path().string() + ": " + error.message();
    // The text goes to a neighbouring file first and is renamed over the unit, so a reader sees
    // either the old unit or the complete new one.
    std::filesystem::path temporary = path;
    temporary += ".new";
    ::unlink(temporary.c_str());
    // O_EXCL insists on creating the file, which is why a leftover from an interrupted install is
    // unlinked beforehand.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return "cannot write " + temporary.string() + ": " + std::strerror(errno);
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        written = false;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Saved because the unlink that follows may overwrite errno.
        int saved = errno;
        ::unlink(temporary.c_str());
        return "cannot write " + path.string() + ": " + std::strerror(saved);
    }
    return std::nullopt;
}

}
