// Header and query look-up for HttpMessage.h.
#include "HttpMessage.h"

#include <strings.h>

namespace Web {

// Both functions scan the fields in order and match names without case; the returned view points
// into `fields`, so it holds only while they stay unchanged.
std::optional<std::string_view> field_value(HttpFields const& fields, std::string_view name)
{
    for (auto const& [field, value] : fields) {
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0)
            return std::string_view(value);
    }
    return std::nullopt;
}

void HttpResponse::set_header(std::string name, std::string value)
{
    for (auto& [field, old] : headers) {
        // Equal sizes are required first, or a name could match a longer one's prefix.
        if (field.size() == name.size() && ::strncasecmp(field.data(), name.data(), name.size()) == 0) {
            old = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

}
