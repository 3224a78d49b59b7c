// Session tokens: getrandom(2) bytes in hex, constant-time comparison.
#include "Token.h"

#include "TextEncodings.h"

#include <sys/random.h>

namespace Web {

// Makes a token from 32 random bytes, and compares two without stopping at the first difference.
std::string make_token()
{
    unsigned char bytes[32];
    size_t filled = 0;
    while (filled < sizeof bytes) {
        // May return fewer bytes than asked, so the loop goes on from what is filled.
        ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got <= 0)
            return {};
        filled += static_cast<size_t>(got);
    }
    return lowercase_hex(std::string_view(reinterpret_cast<char const*>(bytes), sizeof bytes));
}

bool tokens_equal(std::string_view a, std::string_view b)
{
    // Two empty tokens count as unequal, so a missing one never matches.
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

}
