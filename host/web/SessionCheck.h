// Whether a request may reach the phone: the checks every request passes
// before any route, apart from the HTTP library so that any server can ask
// them. The caller hands over the request line's and headers' values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Web {

// What the check needs of one request; an absent header is empty.
struct RequestHead {
    std::string_view method; // "GET", "POST", ...
    std::string_view path; // without the query
    std::string_view host; // the Host header
    std::string_view origin; // the Origin header
    std::string_view cookie; // the Cookie header
    std::string_view address_token; // the address's ?token= value
};

// What the server is: the port it serves on 127.0.0.1 and the token a page
// must present.
struct SessionExpectations {
    int port;
    std::string_view token;
};

enum class Verdict {
    Allowed,
    // Allowed by the token in the address: the server trades it for the
    // session cookie (cookie_header()).
    AllowedByAddressToken,
    WrongHost, // 403: DNS rebinding or another name
    NoCredential, // 401: no token, a wrong one, or another port's
    ForeignOrigin, // 403: a change that does not come from the page itself
};

// The checks in order: Host, credential, then for anything but GET and HEAD
// a POST from the page's own origin. Tokens are compared in constant time.
Verdict check_request(RequestHead const&, SessionExpectations const&);

struct Refusal {
    int status;
    char const* text; // for the body, as plain text
};

// The answer to give when the verdict is a refusal.
std::optional<Refusal> refusal(Verdict);

// The session cookie's name, which names the port: a browser sends its
// 127.0.0.1 cookies to every port there.
std::string cookie_name(int port);

}
