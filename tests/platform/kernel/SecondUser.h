// Another account, for tests of what the device does with files it does
// not own: "nobody" when the test runs as root, else none (such tests skip).
#pragma once

#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

inline std::optional<uid_t> second_user()
{
    if (::geteuid() != 0)
        return std::nullopt;
    passwd const* nobody = ::getpwnam("nobody");
    return nobody ? nobody->pw_uid : uid_t(65534);
}

// Hands a path to the second user, as if that user had made it.
inline bool give_to(std::filesystem::path const& path, uid_t user)
{
    return ::lchown(path.c_str(), user, gid_t(-1)) == 0;
}

#define SKIP_WITHOUT_SECOND_USER(variable)                                                                   \
    auto variable = second_user();                                                                           \
    if (!variable)                                                                                           \
    GTEST_SKIP() << "needs root to act as a second user"
