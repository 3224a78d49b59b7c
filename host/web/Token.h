// Session tokens for the web front end: random, at least 128 bits, compared
// in constant time.
#pragma once

#include <string>
#include <string_view>

namespace Web {

// 32 bytes from the kernel's random source as 64 hex digits; empty when the
// random source cannot be read (the server then refuses to start).
std::string make_token();
bool tokens_equal(std::string_view a, std::string_view b);

}
