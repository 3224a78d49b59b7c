// How the page and the server each show the other that they know the
// session token without sending it. Neither side ever sends the token or
// anything that works on another origin or in another connection:
//
//     origin key   K = HMAC-SHA256(token, "vantrel origin key\n" ORIGIN)
//     page:        hello NP                  (NP: a fresh nonce)
//     server:      NS and HMAC-SHA256(K, "vantrel server\n" ORIGIN "\n" NP "\n" NS)
//     page:        HMAC-SHA256(K, "vantrel page\n" ORIGIN "\n" NS "\n" NP)
//
// The page keeps only K (for its origin), and checks the server's proof
// before it answers: a program that took the port after the phone stopped
// learns nothing it can use, since it cannot make the server's proof, and
// whatever it relays to the phone on another port is bound to the wrong
// origin. The server's proof and the page's differ in their label, so
// neither can stand for the other, and the server's fresh nonce makes each
// page proof good for one connection only. Keys and proofs are 64 lowercase
// hex digits; a key is used as the HMAC key in that text form.
#pragma once

#include <string>
#include <string_view>

namespace Web {

// 64 lowercase hex digits, as nonces, keys and proofs are written.
bool is_hex_digest(std::string_view);

std::string origin_key(std::string_view token, std::string_view origin);
std::string server_proof(std::string_view key, std::string_view origin, std::string_view page_nonce,
    std::string_view server_nonce);
std::string page_proof(std::string_view key, std::string_view origin, std::string_view server_nonce,
    std::string_view page_nonce);

}
