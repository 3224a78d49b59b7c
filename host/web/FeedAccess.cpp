// The feed's request check.
#include "FeedAccess.h"

#include "Token.h"

namespace Web {

// The first failed check decides the verdict: on another port, a POST without a token gets
// NotServedHere, not ReadOnly or NoCredential, so the token is compared last.
FeedVerdict check_feed_request(
    RequestHead const& request, std::string_view presented, FeedExpectations const& feed)
{
    if (!host_names_this_server(request.host, feed.port))
        return FeedVerdict::WrongHost;
    if (feed.feed_port == 0 || feed.port != feed.feed_port)
        return FeedVerdict::NotServedHere;
    if (request.method != "GET" && request.method != "HEAD")
        return FeedVerdict::ReadOnly;
    if (!tokens_equal(presented, feed.token))
        return FeedVerdict::NoCredential;
    return FeedVerdict::Allowed;
}

}
