// Header and query look-up for HttpMessage.h.
#include "HttpMessage.h"

#include <strings.h>

namespace Web {

std::optional<std::string_view> field_value(HttpFields const& fields, std::string_view name)
{
    for (auto const& [field, value] : fields) {
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0)
            return std::string_view(value);
    }
    return std::nullopt;
}

namespace {

    int hex_digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string decoded(std::string_view text)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '+') {
                out += ' ';
            } else if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0
                && hex_digit(text[i + 2]) >= 0) {
                out += char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
                i += 2;
            } else {
                out += text[i];
            }
        }
        return out;
    }

}

HttpFields parse_query(std::string_view query)
{
    HttpFields fields;
    while (!query.empty()) {
        auto end = query.find('&');
        auto pair = query.substr(0, end);
        query.remove_prefix(end == std::string_view::npos ? query.size() : end + 1);
        if (pair.empty())
            continue;
        auto equals = pair.find('=');
        fields.emplace_back(decoded(pair.substr(0, equals)),
            equals == std::string_view::npos ? std::string() : decoded(pair.substr(equals + 1)));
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
