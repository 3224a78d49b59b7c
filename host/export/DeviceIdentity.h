// The device's identifier for the calendar: random, made once and kept in
// the state folder, so that the events of two phones never share a UID
// while each phone's stay the same from one export to the next.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Export {

struct DeviceIdentity {
    std::string identifier; // 32 hex digits; empty on failure
    std::string error;
};

// The identifier kept in `folder`, made and kept there when there is none
// (two processes that make it at once agree on the one that was kept).
DeviceIdentity device_identity(std::filesystem::path const& folder);

// 16 random bytes as 32 hex digits; empty when the random source fails.
std::string random_hex_identifier();

// Whether `text` is exactly `length` lowercase hex digits, as the kept
// identifiers and tokens are.
bool is_lower_hex(std::string_view text, size_t length);

}
