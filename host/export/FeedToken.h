// The calendar feed's token, kept in the state folder beside the page's but
// apart from it: it opens the feed and nothing else, and is renewed on its
// own. A secret: the file is private to the user (0600, never through a
// link) and refused when anyone else could have read or changed it.
#pragma once

#include <filesystem>
#include <string>

namespace Export {

enum class FeedTokenRenewal {
    KeepExisting,
    MakeNew, // the address given out before stops working
};

struct FeedToken {
    std::string token; // empty on failure
    std::string error; // for the user, naming the file
};

// The kept token, or a new one made and kept when there is none yet, when
// the kept one is not a token, or when `renewal` asks for it.
FeedToken kept_feed_token(std::filesystem::path const& folder, FeedTokenRenewal renewal);
// Only reads: empty when there is none (or it cannot be used).
std::string existing_feed_token(std::filesystem::path const& folder);
std::filesystem::path feed_token_path(std::filesystem::path const& folder);

inline constexpr char const* feed_path = "/feed.ics";
inline constexpr char const* feed_token_parameter = "token";

// The address to subscribe to on 127.0.0.1:`port`. A secret: shown to the
// user on request, never logged.
std::string feed_address(int port, std::string const& token);

}
