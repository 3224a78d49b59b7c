// The kept token: read with O_NOFOLLOW and checked as every private file of
// the state folder is, and readable by nobody else; written aside as a new
// private file and renamed into place.
#include "KeptToken.h"

#include "Token.h"

#include <kernel/PrivateFiles.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Web {

namespace {

    constexpr char const* file_name = "page-token";
    constexpr size_t token_length = 64;

    // Accepts just the form make_token() produces, 32 bytes as 64 lowercase hex digits; uppercase
    // digits are not a token.
    bool is_token(std::string_view text)
    {
        if (text.size() != token_length)
            return false;
        for (char c : text) {
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
                return false;
        }
        return true;
    }

    std::string errno_text()
    {
        return std::strerror(errno);
    }

    // Missing and NotAToken let kept_token() go on to make a new token; Refused ends it with the
    // error and leaves the file alone.
    enum class ReadOutcome {
        Read,
        Missing,
        NotAToken,
        Refused,
    };

    ReadOutcome read_token(std::filesystem::path const& path, std::string& token, std::string& error)
    {
        // O_NONBLOCK keeps the open from hanging if a FIFO sits at this path. O_NOFOLLOW makes a
        // link there fail with ELOOP, which gets its own message below.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT)
                return ReadOutcome::Missing;
            error = path.string()
                + " cannot be read: " + (errno == ELOOP ? std::string("it is a link") : errno_text());
            return ReadOutcome::Refused;
        }
        struct stat info { };
        auto refuse = [&](std::string why) {
            ::close(fd);
            error = "cannot use " + path.string() + ": " + why + "; remove it or start with --new-token";
            return ReadOutcome::Refused;
        };
        // Examines the open descriptor rather than the path, so the file checked is the very one
        // read. The error text is built before `refuse` closes the descriptor, so the close cannot
        // change errno first.
        if (::fstat(fd, &info) != 0)
            return refuse("it cannot be examined: " + errno_text());
        if (auto problem = Kernel::private_entry_problem(info, Kernel::EntryKind::File))
            return refuse(*problem);
        // A secret: others must not even have been able to read it.
        if (info.st_mode & (S_IRGRP | S_IROTH))
            return refuse("other users may have read it (its mode is not 0600)");
        // Room for the token, its newline and one byte more, so that a longer file shows. 64
        // digits and a newline make 65 bytes and pass; a 66th byte leaves at least 65 characters
        // after trimming, which is_token() rejects.
        char buffer[token_length + 2] {};
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        // A failed read counts as empty text, hence as NotAToken.
        std::string_view text(buffer, got > 0 ? size_t(got) : 0);
        if (!text.empty() && text.back() == '\n')
            text.remove_suffix(1);
        if (!is_token(text))
            return ReadOutcome::NotAToken;
        token = std::string(text);
        return ReadOutcome::Read;
    }

    // The new token is written beside the old one in the same folder and then renamed over it, so
    // a reader finds either the old file or the complete new one. On failure the old token stays
    // as it was.
    bool write_token(std::filesystem::path const& folder, std::string const& token, std::string& error)
    {
        std::string const temporary = std::string(file_name) + ".new";
        int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd < 0) {
            error = "cannot open " + folder.string() + ": " + errno_text();
            return false;
        }
        // A temporary file left by a crash is never reopened: it goes, and the
        // new one is created afresh.
        int fd = Kernel::recreate_private_file(folder_fd, temporary.c_str(), O_WRONLY);
        if (fd < 0) {
            error = "cannot create " + (folder / temporary).string() + ": " + errno_text();
            ::close(folder_fd);
            return false;
        }
        std::string text = token + "\n";
        // A short write counts as failure. The data is synced before the rename, so that the final
        // name is not given to contents that have yet to reach the disk.
        bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
        if (::close(fd) != 0)
            written = false;
        if (!written || ::renameat(folder_fd, temporary.c_str(), folder_fd, file_name) != 0) {
            error = "cannot write " + kept_token_path(folder).string() + ": " + errno_text();
            ::unlinkat(folder_fd, temporary.c_str(), 0);
            ::close(folder_fd);
            return false;
        }
        ::close(folder_fd);
        return true;
    }

}

std::filesystem::path kept_token_path(std::filesystem::path const& folder)
{
    return folder / file_name;
}

// Exactly one of `token` and `error` is filled on return. A refused file is not replaced under
// KeepExisting; that takes MakeNew.
KeptToken kept_token(std::filesystem::path const& folder, TokenRenewal renewal)
{
    KeptToken result;
    auto path = kept_token_path(folder);
    if (renewal == TokenRenewal::KeepExisting) {
        switch (read_token(path, result.token, result.error)) {
        case ReadOutcome::Read:
            return result;
        case ReadOutcome::Refused:
            return result;
        case ReadOutcome::Missing:
        case ReadOutcome::NotAToken:
            break;
        }
    } else {
        // The rename below replaces the file itself, never what a link in
        // its place points to.
        struct stat info { };
        // lstat looks at a link itself. Regular files, links and a missing entry go on to the
        // rename; a directory or a FIFO, for example, stops here.
        if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
            result.error = path.string() + " is not a plain file; remove it";
            return result;
        }
    }
    std::string token = make_token();
    if (token.empty()) {
        result.error = "the system's random source cannot be read";
        return result;
    }
    // The token goes into the result only after it is stored, so callers never receive one that a
    // restart would not find.
    if (!write_token(folder, token, result.error))
        return result;
    result.token = std::move(token);
    return result;
}

}
