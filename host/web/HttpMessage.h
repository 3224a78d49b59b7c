// One HTTP request as the server hands it to the routes, and the answer a
// route fills in. Plain values: nothing here knows the HTTP library.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Web {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

// The first value of `name` (compared without case), or nullopt.
std::optional<std::string_view> field_value(HttpFields const&, std::string_view name);

// `text` with each %XX as its byte; nullopt for a '%' without two hex
// digits.
std::optional<std::string> percent_decoded(std::string_view text);

// The names and values of "a=1&b=%20x" (after the '?'), decoded ('+' is a
// space); a pair that does not decode is left out.
HttpFields parse_query(std::string_view query);

struct HttpRequest {
    std::string method; // "GET", "POST", ...
    std::string path; // decoded, without the query
    HttpFields query; // the query's names and values, decoded
    HttpFields headers; // in the order sent
    std::string body;

    // An absent header or query value is empty.
    std::string_view header(std::string_view name) const { return field_value(headers, name).value_or(""); }
    std::string_view query_value(std::string_view name) const
    {
        return field_value(query, name).value_or("");
    }
    bool has_query(std::string_view name) const { return field_value(query, name).has_value(); }
};

// A connection handed over to another protocol after a 101 answer.
struct UpgradedConnection {
    int socket { -1 }; // blocking; closed by the server once the protocol returns
    std::string_view early_bytes; // sent by the client after the head, before the answer
    // Counts the connection as the page's from now on: it proved the
    // session's credential in the protocol.
    std::function<void()> mark_authorised;
};

struct HttpResponse {
    int status { 200 };
    HttpFields headers;
    std::string content_type; // none when empty
    std::string body;
    // A body sent as it comes: called again and again on the connection's
    // own thread, it returns the next piece (never an empty one), null at
    // the end of the body, or nullopt when none came within `patience` (the
    // server then looks whether the client is still there and asks again).
    // Shared, so that a piece sent on many connections is not copied for
    // each.
    using Piece = std::shared_ptr<std::string const>;
    std::function<std::optional<Piece>(std::chrono::milliseconds patience)> stream;
    // For a 101 answer: runs the protocol on the connection's own thread,
    // for as long as it lasts.
    std::function<void(UpgradedConnection&)> upgrade;

    // Replaces a header of that name.
    void set_header(std::string name, std::string value);
    void set_content(std::string text, std::string type)
    {
        body = std::move(text);
        content_type = std::move(type);
    }
};

}
