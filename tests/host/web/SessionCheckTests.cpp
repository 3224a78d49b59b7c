// The checks every request passes before a route, without a server: the
// Host header, the bearer token and the origin of changes.
#include "SessionCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts from a Request that would be allowed, changes the fields it is about, and
// compares the verdict of Web::check_request with the expected one. All of them are checked
// against the same port, 8123, and this token. The token is defined before the expectations and
// the Request defaults because both are built from it, and objects at this level are initialised
// in the order they are written.
std::string const token(64, 'c');
Web::SessionExpectations const served { .port = 8123, .token = token };

// A request as the page sends it; each case changes one thing.
struct Request {
    std::string method = "GET";
    std::string path = "/";
    std::string host = "127.0.0.1:8123";
    // Empty stands for a request without an Origin. The default GET is allowed that way; a POST
    // must fill it in.
    std::string origin;
    std::string authorization = "Bearer " + token;

    // Reads the fields at the moment of the call, so a test sets everything it wants changed
    // first.
    Web::Verdict verdict() const
    {
        return Web::check_request({ .method = method,
                                      .path = path,
                                      .host = host,
                                      .origin = origin,
                                      .authorization = authorization },
            served);
    }
};

}

// The host is compared as a whole, port included. A check of the ending alone would accept
// "evil.localhost:8123", and one that ignored case would accept "LOCALHOST:8123"; both are
// expected to be refused.
TEST(SessionCheck, OnlyTheExactLoopbackNamesWithThePortAreServed)
{
    struct Case {
        char const* name;
        char const* host;
        Web::Verdict verdict;
    } const cases[] = {
        { "address", "127.0.0.1:8123", Web::Verdict::Allowed },
        { "name", "localhost:8123", Web::Verdict::Allowed },
        { "no port", "127.0.0.1", Web::Verdict::WrongHost },
        { "another port", "127.0.0.1:8124", Web::Verdict::WrongHost },
        { "rebinding name", "evil.example:8123", Web::Verdict::WrongHost },
        { "a name that ends like ours", "evil.localhost:8123", Web::Verdict::WrongHost },
        { "upper case", "LOCALHOST:8123", Web::Verdict::WrongHost },
        { "trailing dot", "localhost.:8123", Web::Verdict::WrongHost },
        { "no host", "", Web::Verdict::WrongHost },
    };
    for (auto const& c : cases) {
        // A new Request each round keeps one case's change out of the next.
        Request request;
        request.host = c.host;
        EXPECT_EQ(request.verdict(), c.verdict) << c.name;
    }
}

TEST(SessionCheck, AChangeMustBeAPostFromThePageItself)
{
    struct Case {
        char const* name;
        char const* method;
        char const* origin;
        Web::Verdict verdict;
    } const cases[] = {
        { "post from the page", "POST", "http://127.0.0.1:8123", Web::Verdict::Allowed },
        { "post from the page by name", "POST", "http://localhost:8123", Web::Verdict::Allowed },
        { "no origin", "POST", "", Web::Verdict::ForeignOrigin },
        { "another site", "POST", "http://evil.example", Web::Verdict::ForeignOrigin },
        { "another port", "POST", "http://127.0.0.1:8124", Web::Verdict::ForeignOrigin },
        { "opaque origin", "POST", "null", Web::Verdict::ForeignOrigin },
        { "https", "POST", "https://127.0.0.1:8123", Web::Verdict::ForeignOrigin },
        { "put from the page", "PUT", "http://127.0.0.1:8123", Web::Verdict::ForeignOrigin },
        { "delete from the page", "DELETE", "http://127.0.0.1:8123", Web::Verdict::ForeignOrigin },
        { "head", "HEAD", "", Web::Verdict::Allowed },
    };
    for (auto const& c : cases) {
        Request request;
        request.method = c.method;
        request.origin = c.origin;
        EXPECT_EQ(request.verdict(), c.verdict) << c.name;
    }
}

// Only the page's own files are served without the token; everything that
// holds data needs it, and nothing a browser sends by itself (a cookie, the
// address) stands in for it.
TEST(SessionCheck, EveryDataRouteNeedsTheBearerToken)
{
    // As long as the real token, so a comparison of lengths alone could not tell them apart.
    std::string const other(64, 'd');
    // Open paths are matched exactly as written: "/phone.js" needs no token, but "/phone.js/",
    // "/PHONE.JS" and "/phone.js/../export.csv" do. An unknown path gets the same verdict as a
    // real data route, so the answer does not tell which routes exist. In the authorization, the
    // scheme may be in either case, but exactly one space and the whole token must follow.
    struct Case {
        char const* name;
        char const* path;
        // Owns its text, because many of the values are joined at run time and a plain pointer
        // would outlive the temporary string.
        std::string authorization;
        Web::Verdict verdict;
    } const cases[] = {
        { "the page", "/", "", Web::Verdict::Allowed },
        { "a script of the page", "/phone.js", "", Web::Verdict::Allowed },
        { "the icon", "/favicon.ico", "", Web::Verdict::Allowed },
        { "events", "/events", "Bearer " + token, Web::Verdict::Allowed },
        { "scheme in other case", "/events", "bearer " + token, Web::Verdict::Allowed },
        { "events without it", "/events", "", Web::Verdict::NoCredential },
        { "export without it", "/export.csv", "", Web::Verdict::NoCredential },
        { "calendar without it", "/export.ics", "", Web::Verdict::NoCredential },
        { "frame without it", "/frame.png", "", Web::Verdict::NoCredential },
        { "unknown path without it", "/nothing", "", Web::Verdict::NoCredential },
        { "a page file's name with more", "/phone.js/", "", Web::Verdict::NoCredential },
        { "through a page file", "/phone.js/../export.csv", "", Web::Verdict::NoCredential },
        { "a page file's name in other case", "/PHONE.JS", "", Web::Verdict::NoCredential },
        { "wrong token", "/export.csv", "Bearer " + other, Web::Verdict::NoCredential },
        { "token prefix", "/export.csv", "Bearer " + token.substr(0, 10), Web::Verdict::NoCredential },
        { "token and more", "/export.csv", "Bearer " + token + "0", Web::Verdict::NoCredential },
        { "empty token", "/export.csv", "Bearer ", Web::Verdict::NoCredential },
        { "two spaces", "/export.csv", "Bearer  " + token, Web::Verdict::NoCredential },
        { "the token alone", "/export.csv", token, Web::Verdict::NoCredential },
        { "another scheme", "/export.csv", "Basic " + token, Web::Verdict::NoCredential },
        { "the old cookie's form", "/export.csv", "vantrel_session_8123=" + token,
            Web::Verdict::NoCredential },
    };
    for (auto const& c : cases) {
        // Method and origin keep their defaults, a GET without an origin, so the origin rule plays
        // no part in these verdicts.
        Request request;
        request.path = c.path;
        request.authorization = c.authorization;
        EXPECT_EQ(request.verdict(), c.verdict) << c.name;
    }
}

// The exemption for page files depends on the method as well as the path. The origin is the page's
// own here, which leaves the missing token as the only ground for refusal.
TEST(SessionCheck, APostToAPageFileStillNeedsTheToken)
{
    Request request;
    request.method = "POST";
    request.path = "/phone.js";
    request.origin = "http://127.0.0.1:8123";
    request.authorization.clear();
    EXPECT_EQ(request.verdict(), Web::Verdict::NoCredential);
}

// Host comes first: a rebinding page learns nothing, not even whether a
// page file is there.
TEST(SessionCheck, TheHostIsCheckedBeforeAnythingElse)
{
    // With the right host this request would be allowed, since "/" needs no token. The verdict
    // therefore comes from the host alone, and an open path does not excuse a wrong one.
    Request request;
    request.host = "evil.example:8123";
    request.authorization.clear();
    EXPECT_EQ(request.verdict(), Web::Verdict::WrongHost);
}

TEST(SessionCheck, RefusalsSayWhatIsWrong)
{
    // An allowed request has no refusal, so the result is empty; the other three verdicts must
    // each yield one, as the lines below read its fields directly.
    EXPECT_FALSE(Web::refusal(Web::Verdict::Allowed));
    EXPECT_EQ(Web::refusal(Web::Verdict::WrongHost)->status, 403);
    EXPECT_EQ(Web::refusal(Web::Verdict::NoCredential)->status, 401);
    // Compares the characters rather than the pointers. In HTTP, a 401 answer names the scheme the
    // client should use, here the one the token is sent with.
    EXPECT_STREQ(Web::refusal(Web::Verdict::NoCredential)->challenge, "Bearer");
    EXPECT_EQ(Web::refusal(Web::Verdict::ForeignOrigin)->status, 403);
}
