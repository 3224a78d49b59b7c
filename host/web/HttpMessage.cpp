// Header and query look-up for HttpMessage.h.
#include "HttpMessage.h"

#include <algorithm>
#include <strings.h>

namespace Web {

// Returns the first match, ignoring case. The view points into `fields` and lasts only while that
// entry is unchanged.
std::optional<std::string_view> field_value(HttpFields const& fields, std::string_view name)
{
    for (auto const& [field, value] : fields) {
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0)
            return std::string_view(value);
    }
    return std::nullopt;
}

namespace {

    int hex_value(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

}

// One broken escape refuses the whole text. "%2F" gives 2 * 16 + 15 = 47, a slash.
std::optional<std::string> percent_decoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: in "ab%4", i is 2 and 2 + 2 reaches the size, 4.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hex_value(text[i + 1]);
        int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

HttpFields parse_query(std::string_view query)
{
    HttpFields fields;
    while (!query.empty()) {
        auto end = query.find('&');
        auto pair = query.substr(0, end);
        // At the last pair `end` is npos, and npos + 1 would wrap to 0, remove nothing and loop
        // for ever.
        query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
        if (pair.empty())
            continue;
        // Plus becomes a space before the decoding, so an escaped plus, %2B, stays a plus.
        std::string plus_as_space(pair);
        std::replace(plus_as_space.begin(), plus_as_space.end(), '+', ' ');
        std::string_view text = plus_as_space;
        // Split at the first equals sign, also before decoding: "a=1=2" gives the value "1=2", and
        // "a" alone an empty one.
        auto equals = text.find('=');
        auto name = percent_decoded(text.substr(0, equals));
        auto value = equals == std::string_view::npos ? std::optional<std::string>("")
                                                      : percent_decoded(text.substr(equals + 1));
        // A pair with a broken escape is left out; the others are kept. Repeated names all stay,
        // in order.
        if (name && value)
            fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

void HttpResponse::set_header(std::string name, std::string value)
{
    for (auto& [field, old] : headers) {
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0) {
            old = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

}
