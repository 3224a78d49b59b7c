// The phone page's files, built into the binary from host/web/page.
#pragma once

#include <string_view>
#include <vector>

namespace Web {

struct PageAsset {
    char const* path; // "/", "/phone.js", ...
    std::string_view content;
    char const* content_type;
};

std::vector<PageAsset> const& page_assets();

}
