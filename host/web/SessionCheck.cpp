// The request checks shared by every route: the Host header, the session
// credential and the origin of changes.
#include "SessionCheck.h"

#include "PageAssets.h"
#include "Token.h"

#include <string>

namespace Web {

namespace {

    // Decides from the request's head alone whether a request may go on. check_request applies its
    // tests in a fixed order and returns the first failure as a Verdict, which refusal turns into
    // a status and text. The host and origin tests share one exact comparison, and the token tests
    // share bearer_token and tokens_equal, so an absent header fails either kind.
    bool names_this_server(std::string_view value, std::string_view scheme, std::string const& port)
    {
        // Exactly the two names of the loopback address, with the port.
        for (std::string_view name : { "127.0.0.1:", "localhost:" }) {
            if (value == std::string(scheme) + std::string(name) + port)
                return true;
        }
        return false;
    }

    bool is_page_file(std::string_view path)
    {
        for (auto const& asset : page_assets()) {
            if (path == asset.path)
                return true;
        }
        return false;
    }

    // The token of "Bearer <token>"; the scheme's name is case-insensitive.
    std::string_view bearer_token(std::string_view authorization)
    {
        constexpr std::string_view scheme = "bearer ";
        // A header with just the scheme and its space gives an empty token, which tokens_equal
        // never accepts.
        if (authorization.size() <= scheme.size())
            return {};
        for (size_t i = 0; i < scheme.size(); ++i) {
            char c = authorization[i];
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            if (c != scheme[i])
                return {};
        }
        return authorization.substr(scheme.size());
    }

}

Verdict check_request(RequestHead const& request, SessionExpectations const& server)
{
    auto const port = std::to_string(server.port);
    if (!names_this_server(request.host, "", port))
        return Verdict::WrongHost;
    bool const reads = request.method == "GET" || request.method == "HEAD";
    // Stands before the token test because this path is opened without a token; method and origin
    // alone decide here.
    if (request.path == page_socket_path)
        return request.method == "GET" && names_this_server(request.origin, "http://", port)
            ? Verdict::Allowed
            : Verdict::ForeignOrigin;
    // A POST to a page file's path still needs the token, because only reads are let off.
    if (!(reads && is_page_file(request.path))
        && !tokens_equal(bearer_token(request.authorization), server.token))
        return Verdict::NoCredential;
    // A PUT or DELETE with the right token ends here too, as POST is the one method taken for
    // changes.
    if (!reads && (request.method != "POST" || !names_this_server(request.origin, "http://", port)))
        return Verdict::ForeignOrigin;
    return Verdict::Allowed;
}

bool host_names_this_server(std::string_view host, int port)
{
    return names_this_server(host, "", std::to_string(port));
}

bool carries_credential(RequestHead const& request, SessionExpectations const& server)
{
    return tokens_equal(bearer_token(request.authorization), server.token);
}

std::optional<Refusal> refusal(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Allowed:
        return std::nullopt;
    case Verdict::WrongHost:
        // The texts are literals, so the pointers in a Refusal stay valid however long the caller
        // keeps it.
        return Refusal { 403, "Forbidden: this server answers only to its own loopback address.\n", nullptr };
    case Verdict::NoCredential:
        return Refusal { 401, "Unauthorized: open the address that vantrel printed.\n", "Bearer" };
    case Verdict::ForeignOrigin:
        return Refusal { 403, "Forbidden: changes are taken only from the phone page itself.\n", nullptr };
    }
    return std::nullopt;
}

}
