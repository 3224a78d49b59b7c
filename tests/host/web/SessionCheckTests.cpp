// The checks every request passes before a route, without a server: the
// Host header, the session credential and the origin of changes.
#include "SessionCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string const token(64, 'c');
Web::SessionExpectations const served { .port = 8123, .token = token };

// A request as the page sends it; each case changes one thing.
struct Request {
    std::string method = "GET";
    std::string path = "/";
    std::string host = "127.0.0.1:8123";
    std::string origin;
    std::string cookie = "vantrel_session_8123=" + token;
    std::string address_token;

    Web::Verdict verdict() const
    {
        return Web::check_request({ .method = method,
                                      .path = path,
                                      .host = host,
                                      .origin = origin,
                                      .cookie = cookie,
                                      .address_token = address_token },
            served);
    }
};

}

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

TEST(SessionCheck, RefusalsSayWhatIsWrong)
{
    EXPECT_FALSE(Web::refusal(Web::Verdict::Allowed));
    EXPECT_EQ(Web::refusal(Web::Verdict::WrongHost)->status, 403);
    EXPECT_EQ(Web::refusal(Web::Verdict::NoCredential)->status, 401);
    EXPECT_EQ(Web::refusal(Web::Verdict::ForeignOrigin)->status, 403);
}
