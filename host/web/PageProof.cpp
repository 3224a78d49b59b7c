// The session proofs: HMAC-SHA256 through GnuTLS, written in hex.
#include "PageProof.h"

#include "TextEncodings.h"

#include <gnutls/crypto.h>

namespace Web {

namespace {

    // Empty when GnuTLS fails; PageSocket checks for an empty origin key before it makes a proof
    // with it.
    std::string hmac_hex(std::string_view key, std::string const& message)
    {
        unsigned char digest[32];
        if (gnutls_hmac_fast(
                GNUTLS_MAC_SHA256, key.data(), key.size(), message.data(), message.size(), digest)
            != 0)
            return {};
        return lowercase_hex(std::string_view(reinterpret_cast<char const*>(digest), sizeof digest));
    }

    // The line breaks keep the parts apart: "ab" with "c" and "a" with "bc" would otherwise join
    // to the same message.
    std::string joined(
        std::string_view label, std::string_view origin, std::string_view first, std::string_view second)
    {
        return std::string(label) + "\n" + std::string(origin) + "\n" + std::string(first) + "\n"
            + std::string(second);
    }

}

bool is_hex_digest(std::string_view text)
{
    if (text.size() != 64)
        return false;
    for (char c : text) {
        // Capitals are refused because the digits are hashed as text: "AB" and "ab" name the same
        // byte but would give different proofs.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string origin_key(std::string_view token, std::string_view origin)
{
    return hmac_hex(token, "vantrel origin key\n" + std::string(origin));
}

std::string server_proof(
    std::string_view key, std::string_view origin, std::string_view page_nonce, std::string_view server_nonce)
{
    return hmac_hex(key, joined("vantrel server", origin, page_nonce, server_nonce));
}

// The nonces go in the opposite order to server_proof(), the server's first; both ends must keep
// to it or the proofs never match.
std::string page_proof(
    std::string_view key, std::string_view origin, std::string_view server_nonce, std::string_view page_nonce)
{
    return hmac_hex(key, joined("vantrel page", origin, server_nonce, page_nonce));
}

}
