// Whether a request may reach the phone: the checks every request passes
// before any route, apart from the HTTP library so that any server can ask
// them. The caller hands over the request line's and headers' values.
//
// A script's credential is the session token in an "Authorization: Bearer"
// header. A browser never adds that header by itself, unlike a cookie, which
// it sends to every server on 127.0.0.1 whatever the port. The page itself
// never sends the token: its socket opens without a credential and proves
// it inside (PageProof.h). The page's files hold no data and are served
// without it.
#pragma once

#include <optional>
#include <string_view>

namespace Web {

// What the check needs of one request; an absent header is empty.
struct RequestHead {
    std::string_view method; // "GET", "POST", ...
    std::string_view path; // without the query
    std::string_view host; // the Host header
    std::string_view origin; // the Origin header
    std::string_view authorization; // the Authorization header
};

// What the server is: the port it serves on 127.0.0.1 and the token a page
// must present.
struct SessionExpectations {
    int port;
    std::string_view token;
};

enum class Verdict {
    Allowed,
    WrongHost, // 403: DNS rebinding or another name
    NoCredential, // 401: no bearer token, or a wrong one
    ForeignOrigin, // 403: a change that does not come from the page itself
};

// Where the page opens its WebSocket. It is opened with no credential (the
// page proves the token inside it, see PageProof.h) and only from the
// page's own origin.
constexpr std::string_view page_socket_path = "/socket";

// The checks in order: Host; then, for the page's socket, a GET from the
// page's own origin; for anything else but a GET or HEAD of one of the
// page's own files, the bearer token (compared in constant time); then, for
// anything but GET and HEAD, a POST from the page's own origin.
Verdict check_request(RequestHead const&, SessionExpectations const&);

// Whether the request presents the session's bearer token, whatever it asks
// for: the server counts connections that have done so as the page's.
bool carries_credential(RequestHead const&, SessionExpectations const&);

struct Refusal {
    int status;
    char const* text; // for the body, as plain text
    char const* challenge; // for WWW-Authenticate, or null
};

// Whether a Host header names this server: 127.0.0.1 or localhost with its
// port.
bool host_names_this_server(std::string_view host, int port);

// The answer to give when the verdict is a refusal.
std::optional<Refusal> refusal(Verdict);

}
