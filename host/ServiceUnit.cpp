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

std::filesystem::path user_unit_path(std::string const& name)
{
    char const* config = std::getenv("XDG_CONFIG_HOME");
    // A relative, empty or unset value is passed over for the home's .config. With /cfg the result
    // is /cfg/systemd/user/ and the name.
    if (config && config[0] == '/')
        return std::filesystem::path(config) / "systemd" / "user" / name;
    auto home = Kernel::home_folder_path();
    // The empty path tells the caller that there is no place for the unit.
    if (home.empty())
        return {};
    return home / ".config" / "systemd" / "user" / name;
}

std::filesystem::path running_executable()
{
    std::error_code error;
    // The kernel's link gives the full path however the program was called, by a bare name on PATH
    // or by a relative path. A failure comes back as an empty path, not an exception.
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : path;
}

namespace {

    // Variables ($) are expanded on command lines only; specifiers (%) in
    // every setting.
    enum class Expands { SpecifiersAndVariables, SpecifiersOnly };

    // Makes one word of a setting's value that systemd reads back as `word`: `/srv/a b/5%` becomes
    // `"/srv/a b/5%%"`, while `/srv/phone` stays bare. A control character gives nullopt.
    std::optional<std::string> unit_word(std::string const& word, Expands expands)
    {
        // An empty word counts as not plain, so it comes out as a pair of quotes instead of
        // vanishing from the command line.
        bool plain = !word.empty();
        std::string escaped;
        for (char c : word) {
            // A newline would end the setting and start another. The cast matters where char is
            // signed: the bytes of a UTF-8 letter would be negative there and be refused as
            // control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                return std::nullopt;
            // strchr also finds the terminating zero, but a zero byte has already been refused
            // above. A character outside this list only causes quoting, not a refusal.
            bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || std::strchr("/_.:,+=@-", c) != nullptr;
            plain = plain && safe;
            if (c == '%')
                escaped += "%%";
            else if (c == '$' && expands == Expands::SpecifiersAndVariables)
                escaped += "$$";
            else if (c == '\\' || c == '"')
                escaped += std::string("\\") + c;
            else
                escaped += c;
        }
        // Backslashes and quotes are outside the plain list, so their escapes only ever stand
        // inside a quoted word.
        return plain ? escaped : "\"" + escaped + "\"";
    }

}

std::optional<std::string> exec_word(std::string const& word)
{
    // For ExecStart, where `/srv/a$b` has to be written as `"/srv/a$$b"` to keep its dollar sign.
    return unit_word(word, Expands::SpecifiersAndVariables);
}

std::optional<std::string> path_word(std::string const& path)
{
    // For ReadWritePaths, where a doubled dollar sign would stay doubled and name another folder.
    return unit_word(path, Expands::SpecifiersOnly);
}

namespace {

    bool in_shared_tmp(std::filesystem::path const& path)
    {
        // Dots are resolved in the text alone, without following links: `/tmp/../srv/x` counts as
        // `/srv/x`. The slash at the end of the prefix keeps `/tmpfiles/x` from matching.
        auto text = path.lexically_normal().string();
        return text.starts_with("/tmp/") || text.starts_with("/var/tmp/");
    }

}

std::optional<std::string> unit_text(UnitSettings const& settings)
{
    // The words stay separate and unquoted until the loop below, so a blank within a path cannot
    // split it. The program comes first, as ExecStart needs.
    std::vector<std::string> words { settings.executable.string(), "run", "--service", "--no-browser",
        "--device", settings.state_folder.string(), "--port", std::to_string(settings.port) };
    // Name and value are added as two words, or neither when the option was not given, which
    // leaves the choice to the phone at each start.
    auto add = [&](char const* option, std::optional<std::string> const& value) {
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
        // One word that cannot be written refuses the whole unit, since a command without it would
        // start a different phone.
        if (!quoted)
            return std::nullopt;
        command += (command.empty() ? "" : " ") + *quoted;
    }
    // The folder is in the unit twice under different rules, so the word made for the command
    // cannot be used again here.
    auto folder = path_word(settings.state_folder.string());
    if (!folder)
        return std::nullopt;
    // A private /tmp would hide a folder or program that lives in the shared
    // one.
    bool private_tmp = !in_shared_tmp(settings.state_folder) && !in_shared_tmp(settings.executable);
    // A start that cannot work (the port taken: exit 4) is not repeated, and
    // any other failure only a few times a minute. The sandbox leaves the
    // phone what it uses: its state folder to write, the loopback address
    // for the page, Unix sockets for the session bus and a second start.
    return "# Written by `vantrel service install`; `vantrel service remove` takes it away.\n"
           "[Unit]\n"
           "Description=Vantrel phone (bill reminders)\n"
           "Documentation=man:vantrel(1)\n"
           "StartLimitIntervalSec=60\n"
           "StartLimitBurst=5\n"
           "\n"
           "[Service]\n"
           "Type=exec\n"
           "ExecStart="
        + command
        + "\n"
          "Restart=on-failure\n"
          "RestartSec=5\n"
          "RestartPreventExitStatus=2 4\n"
          "UMask=0077\n"
          "NoNewPrivileges=yes\n"
          "ProtectSystem=strict\n"
          "ProtectHome=read-only\n"
          "ReadWritePaths="
        + *folder + "\n" + (private_tmp ? "PrivateTmp=yes\n" : "")
        + "PrivateDevices=yes\n"
          "ProtectKernelTunables=yes\n"
          "ProtectKernelModules=yes\n"
          "ProtectKernelLogs=yes\n"
          "ProtectControlGroups=yes\n"
          "ProtectClock=yes\n"
          "ProtectHostname=yes\n"
          "ProtectProc=invisible\n"
          "RestrictAddressFamilies=AF_UNIX AF_INET\n"
          "RestrictNamespaces=yes\n"
          "RestrictRealtime=yes\n"
          "RestrictSUIDSGID=yes\n"
          "LockPersonality=yes\n"
          "MemoryDenyWriteExecute=yes\n"
          "SystemCallArchitectures=native\n"
          "SystemCallFilter=@system-service\n"
          "SystemCallErrorNumber=EPERM\n"
          "CapabilityBoundingSet=\n"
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
    // The text goes into a neighbour that is renamed at the end, so the manager never reads half a
    // unit. Being in the same folder keeps the rename within one file system.
    std::filesystem::path temporary = path;
    temporary += ".new";
    ::unlink(temporary.c_str());
    // O_EXCL makes the open fail if the name has been taken again since the unlink, even by a
    // link, so only a new file is written.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return "cannot write " + temporary.string() + ": " + std::strerror(errno);
    // A short write counts as a failure. The sync comes before the rename, so that a crash does
    // not leave the unit's name on missing data.
    bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    // close can be the first to report a write error, so its result counts too.
    if (::close(fd) != 0)
        written = false;
    // The rename replaces an earlier unit in one step; until it succeeds, that unit stays as it
    // was.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        // Kept because the unlink may change errno before the message is made.
        int saved = errno;
        ::unlink(temporary.c_str());
        return "cannot write " + path.string() + ": " + std::strerror(saved);
    }
    return std::nullopt;
}

}
