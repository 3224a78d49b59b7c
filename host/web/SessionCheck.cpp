// The request checks shared by every route: the Host header, the session
// credential and the origin of changes.
#include "SessionCheck.h"

#include "Token.h"

#include <string>

namespace Web {

namespace {

    std::string_view cookie_value(std::string_view header, std::string_view name)
    {
        std::string_view rest = header;
        while (!rest.empty()) {
            auto end = rest.find(';');
            auto pair = rest.substr(0, end);
            while (!pair.empty() && pair.front() == ' ')
                pair.remove_prefix(1);
            auto equals = pair.find('=');
            if (equals != std::string_view::npos && pair.substr(0, equals) == name)
                return pair.substr(equals + 1);
            if (end == std::string_view::npos)
                break;
            rest.remove_prefix(end + 1);
        }
        return {};
    }

    bool names_this_server(std::string_view value, std::string_view scheme, std::string const& port)
    {
        // Exactly the two names of the loopback address, with the port.
        for (std::string_view name : { "127.0.0.1:", "localhost:" }) {
            if (value == std::string(scheme) + std::string(name) + port)
                return true;
        }
        return false;
    }

}

std::string cookie_name(int port)
{
    return "vantrel_session_" + std::to_string(port);
}

Verdict check_request(RequestHead const& request, SessionExpectations const& server)
{
    auto const port = std::to_string(server.port);
    if (!names_this_server(request.host, "", port))
        return Verdict::WrongHost;
    bool const by_address = tokens_equal(request.address_token, server.token);
    if (!by_address && !tokens_equal(cookie_value(request.cookie, cookie_name(server.port)), server.token))
        return Verdict::NoCredential;
    if (request.method != "GET" && request.method != "HEAD") {
        if (request.method != "POST" || !names_this_server(request.origin, "http://", port))
            return Verdict::ForeignOrigin;
    }
    return by_address ? Verdict::AllowedByAddressToken : Verdict::Allowed;
}

std::optional<Refusal> refusal(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed:
    case Verdict::AllowedByAddressToken:
        return std::nullopt;
    case Verdict::WrongHost:
        return Refusal { 403, "Forbidden: this server answers only to its own loopback address.\n" };
    case Verdict::NoCredential:
        return Refusal { 401, "Unauthorized: open the address that vantrel printed.\n" };
    case Verdict::ForeignOrigin:
        return Refusal { 403, "Forbidden: changes are taken only from the phone page itself.\n" };
    }
    return std::nullopt;
}

}
