// The page's credential kept in the state folder, so the address vantrel
// prints stays valid across restarts and an open page can reconnect. The
// file is private to the user (0600, created with O_EXCL | O_NOFOLLOW, one
// link); one that anyone else could have read or changed is refused.
#pragma once

#include <filesystem>
#include <string>

namespace Web {

enum class TokenRenewal {
    KeepExisting,
    MakeNew, // --new-token: every address printed before stops working
};

struct KeptToken {
    std::string token; // empty on failure
    std::string error; // for the user, naming the file
};

// The token kept in `folder`, or a new one made and kept there when there is
// none yet, when the kept one is not a token, or when `renewal` asks for it.
KeptToken kept_token(std::filesystem::path const& folder, TokenRenewal renewal);

// The file's path in a state folder.
std::filesystem::path kept_token_path(std::filesystem::path const& folder);

}
