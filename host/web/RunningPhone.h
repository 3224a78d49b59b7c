// What a second start of vantrel asks of the phone already serving its page
// (another process, on the address the state folder records): how many
// pages are open on it, and a new token. Each is one request on the loopback
// address with the token the address carries, answered within a short
// deadline.
#pragma once

#include <optional>
#include <string>

namespace Web {

// nullopt when the phone does not answer.
std::optional<size_t> open_pages_of_running_phone(std::string const& url);
// Empty when the running phone now has a new token (it records its new
// address itself); else why not, for the user.
std::string renew_token_of_running_phone(std::string const& url);

}
