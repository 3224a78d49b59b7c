// Bytes as text for the web front end: base64 (the event stream's pictures,
// the WebSocket accept key) and lowercase hex (tokens, nonces, proofs).
#pragma once

#include <string>
#include <string_view>

namespace Web {

std::string base64(std::string_view bytes);
std::string lowercase_hex(std::string_view bytes);

}
