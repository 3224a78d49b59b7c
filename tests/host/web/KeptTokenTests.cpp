// The page's token kept in the state folder: the same token across starts,
// a new one on request, and a file anyone else could have touched refused.
#include "KeptToken.h"

#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Gives each test a temporary folder of its own and runs the token functions against real files in
// it. A test puts the token file into some state, asks for the token with KeepExisting or MakeNew,
// and checks the token, the error text and what is left on disk. Content that is no token is
// quietly replaced, while a file of the wrong kind, mode or owner yields an error and an empty
// token until a new one is requested.
class KeptTokenTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_temporary.path().empty()); }

    std::filesystem::path file() const { return Web::kept_token_path(m_folder); }
    void write_file(std::string const& text, mode_t mode)
    {
        // The unnamed stream closes at the end of this statement, so the text is on file before
        // the mode changes. The chmod is needed because the umask shapes a new file's mode and an
        // existing file keeps its old one.
        std::ofstream(file()) << text;
        ::chmod(file().c_str(), mode);
    }

    // Must stay declared before `m_folder`, which is initialised from its path.
    TemporaryFolder m_temporary { "kept-token" };
    std::filesystem::path m_folder { m_temporary.path() };
};

TEST_F(KeptTokenTest, TheFirstStartMakesAPrivateTokenThatLaterStartsKeep)
{
    auto first = Web::kept_token(m_folder, Web::TokenRenewal::KeepExisting);
    ASSERT_EQ(first.token.size(), 64u) << first.error;
    struct stat info { };
    ASSERT_EQ(::stat(file().c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Web::kept_token(m_folder, Web::TokenRenewal::KeepExisting).token, first.token);

    auto renewed = Web::kept_token(m_folder, Web::TokenRenewal::MakeNew);
    ASSERT_EQ(renewed.token.size(), 64u) << renewed.error;
    EXPECT_NE(renewed.token, first.token);
    EXPECT_EQ(Web::kept_token(m_folder, Web::TokenRenewal::KeepExisting).token, renewed.token);
    // No file with the ".new" suffix may be left beside the token after a renewal.
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".new"));
}

TEST_F(KeptTokenTest, AFileThatIsNoTokenIsReplaced)
{
    // Empty, too short, the right length with a letter that is no hex digit, and one character too
    // long.
    for (std::string text :
        std::vector<std::string> { "", "short\n", std::string(64, 'G'), std::string(65, 'a') }) {
        write_file(text, 0600);
        auto kept = Web::kept_token(m_folder, Web::TokenRenewal::KeepExisting);
        EXPECT_EQ(kept.token.size(), 64u) << "'" << text << "': " << kept.error;
        EXPECT_NE(kept.token, text);
    }
}

TEST_F(KeptTokenTest, AFileOthersCouldReachIsRefusedUntilRenewed)
{
    // Has the form of a usable token, so a refusal below can come only from the file and not from
    // its content.
    std::string const token(64, 'b');
    struct Case {
        char const* what;
        std::function<void()> make;
        char const* said;
    };
    std::filesystem::path elsewhere = m_folder / "elsewhere";
    std::vector<Case> cases {
        { "readable by others", [&] { write_file(token, 0644); }, "mode is not 0600" },
        { "a link",
            [&] {
                std::ofstream(elsewhere) << token;
                ::chmod(elsewhere.c_str(), 0600);
                // The target is private and holds a good token, which leaves the link itself as
                // the only reason to refuse.
                std::filesystem::create_symlink(elsewhere, file());
            },
            "is a link" },
        { "hard-linked",
            [&] {
                write_file(token, 0600);
                // Both names now share one file, whose link count is 2.
                std::filesystem::create_hard_link(file(), elsewhere);
            },
            "more than one hard link" },
        { "a folder", [&] { std::filesystem::create_directory(file()); }, "it is a folder" },
    };
    // Only root can give a file to another user.
    if (::geteuid() == 0)
        cases.push_back({ "another user's",
            [&] {
                write_file(token, 0600);
                ASSERT_EQ(::chown(file().c_str(), 65534, 65534), 0);
            },
            "belongs to another user" });
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        auto kept = Web::kept_token(m_folder, Web::TokenRenewal::KeepExisting);
        EXPECT_TRUE(kept.token.empty());
        EXPECT_NE(kept.error.find(c.said), std::string::npos) << kept.error;
        EXPECT_NE(kept.error.find(file().string()), std::string::npos) << kept.error;
        // The folder case ends with the refusal; renewal is tried only where there is a file or a
        // link to replace.
        if (!std::filesystem::is_directory(file())) {
            // --new-token replaces the file itself; what a link pointed to
            // is left alone.
            auto renewed = Web::kept_token(m_folder, Web::TokenRenewal::MakeNew);
            EXPECT_EQ(renewed.token.size(), 64u) << renewed.error;
            EXPECT_FALSE(std::filesystem::is_symlink(file()));
            // Exists only in the two link cases. Finding the old token there shows that renewal
            // replaced the name and did not write through it.
            if (std::filesystem::exists(elsewhere)) {
                std::ifstream in(elsewhere);
                std::string left;
                in >> left;
                EXPECT_EQ(left, token);
            }
        }
        // Clears the way for the next case, since creating a link or folder fails on a name in
        // use. Removing a symbolic link leaves its target, so `elsewhere` goes separately.
        std::filesystem::remove_all(file());
        std::filesystem::remove(elsewhere);
    }
}

}
