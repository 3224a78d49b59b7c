// Who may read the calendar feed. A calendar program that subscribes to an
// address can send no header of its own, so the feed's credential is in
// the address itself: its own token, separate from the page's, which opens
// the feed and nothing else (the session checks refuse it everywhere else,
// and the page's token does not open the feed). The feed is read-only and
// served only on the state folder's usual port, so that the address a
// calendar keeps stays the phone's.
#pragma once

#include "SessionCheck.h"

#include <FeedToken.h>

#include <string>
#include <string_view>

namespace Web {

using Export::feed_path;
using Export::feed_token_parameter;

struct FeedExpectations {
    int port; // the port the server serves on
    int feed_port; // the folder's usual port; 0 when no feed is kept
    std::string_view
        token; // the feed's token; empty when there is none (or it cannot be used): nothing opens it
};

enum class FeedVerdict {
    Allowed,
    WrongHost, // 403, as every route
    NotServedHere, // 404: not the usual port, or no feed
    ReadOnly, // 405: anything but GET and HEAD
    NoCredential, // 401: no feed token, or a wrong one (the page's too)
};

// `presented` is the address's token parameter; compared in constant time.
FeedVerdict check_feed_request(RequestHead const&, std::string_view presented, FeedExpectations const&);

}
