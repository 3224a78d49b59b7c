// The page's and the server's proofs of the session token: fixed answers
// worked out with another HMAC implementation (so the page's WebCrypto and
// the server agree on every byte), and the properties the scheme rests on.
#include <PageProof.h>

#include <gtest/gtest.h>

namespace {

std::string const token = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
std::string const origin = "http://127.0.0.1:8765";
std::string const page_nonce(64, 'a');
std::string const server_nonce(64, 'b');

TEST(PageProof, KnownAnswers)
{
    auto key = Web::origin_key(token, origin);
    EXPECT_EQ(key, "3c8774f9d175ef25f88293c459421638235a587c20391e8c428bfd3392c8e71d");
    EXPECT_EQ(Web::server_proof(key, origin, page_nonce, server_nonce),
        "d0647b8875ea30e3e7f333d8f1c20e5d93ddcf0435a5e6a2e36330769f472747");
    EXPECT_EQ(Web::page_proof(key, origin, server_nonce, page_nonce),
        "aa9d1859b173eebdc1f0717508083232356f4cf8147819a964a745a43218413f");
}

// What a squatter could try: the server's proof handed back as the page's
// (it would have to come from the server, which proves any nonce it is
// given), a key made for the squatter's origin used on the phone's, and a
// proof of one connection used on another.
TEST(PageProof, AProofStandsForNothingElse)
{
    auto key = Web::origin_key(token, origin);
    EXPECT_NE(Web::server_proof(key, origin, page_nonce, server_nonce),
        Web::page_proof(key, origin, page_nonce, server_nonce));
    EXPECT_NE(Web::server_proof(key, origin, server_nonce, page_nonce),
        Web::page_proof(key, origin, server_nonce, page_nonce));
    EXPECT_NE(Web::origin_key(token, "http://127.0.0.1:8766"), key);
    EXPECT_NE(Web::origin_key(token, "http://localhost:8765"), key);
    EXPECT_NE(Web::page_proof(key, "http://127.0.0.1:8766", server_nonce, page_nonce),
        Web::page_proof(key, origin, server_nonce, page_nonce));
    EXPECT_NE(Web::page_proof(key, origin, std::string(64, 'c'), page_nonce),
        Web::page_proof(key, origin, server_nonce, page_nonce));
    EXPECT_NE(Web::origin_key(std::string(64, '1'), origin), key);
}

TEST(PageProof, HexDigestsAreExactlySixtyFourLowercaseDigits)
{
    struct Case {
        std::string text;
        bool digest;
    } const cases[] = {
        { std::string(64, 'f'), true },
        { std::string(64, '0'), true },
        { std::string(63, 'f'), false },
        { std::string(65, 'f'), false },
        { std::string(64, 'F'), false },
        { std::string(63, 'f') + "g", false },
        { std::string(63, 'f') + " ", false },
        { "", false },
    };
    for (auto const& [text, digest] : cases)
        EXPECT_EQ(Web::is_hex_digest(text), digest) << text;
}

}
