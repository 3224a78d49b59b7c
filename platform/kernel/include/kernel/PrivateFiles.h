// What the device accepts inside its state folder. The folder holds the
// user's dues and the page's token, so everything in it must be the user's
// own and out of reach of other accounts: owned by the effective user, not
// writable by group or others, and, for a file, with a single hard link (a
// second link could be a path outside the folder that a write would reach).
// New entries are made exclusively (O_EXCL, never through a link) and
// private, so nothing another account placed beforehand is ever reused.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace Kernel {

enum class EntryKind { File, Folder };

// Why an entry with these attributes may not be used, or nothing when it
// may. The texts read as the end of "cannot use X: ...".
std::optional<std::string> private_entry_problem(struct stat const&, EntryKind);

// The same for an existing path, not following a link at its end. A
// missing entry is reported as a problem.
std::optional<std::string> private_path_problem(std::filesystem::path const&, EntryKind);

// Opens an existing file below `folder` (flags without O_CREAT) without
// following a link, and checks it as above; a FIFO or device placed there
// is refused without blocking. Fails with errno set (EACCES for a refusal).
int open_private_file(int folder, char const* name, int flags);

// Creates a new file below `folder`: O_CREAT | O_EXCL | O_NOFOLLOW, mode
// 0600 whatever the umask. Fails with errno set (EEXIST when the name is
// taken).
int create_private_file(int folder, char const* name, int flags);

// Removes a leftover file (a stale temporary) and creates it afresh, so its
// contents, owner and links are never inherited.
int recreate_private_file(int folder, char const* name, int flags);

// A folder below `folder`: created 0700 when missing, else checked.
// Returns an empty optional on success, the problem otherwise.
std::optional<std::string> ensure_private_folder(int folder, char const* name);

}
