// Device paths and the state folder: where a path lands, and every path
// that tries to leave the folder refused.
#include <gtest/gtest.h>
#include <stdio.h>
#include <windows.h>

#include <TemporaryStateFolder.h>
#include <kernel/DevicePath.h>

#include <fstream>

namespace {

// Feeds device paths to Kernel::host_path_for and to the file calls, and expects the path tables'
// refusals from both. Most tests start with a TemporaryStateFolder, whose folder() is what the
// device root maps to and whose outside() is where an escape would show. Textual escapes,
// over-long paths and links are covered in turn. The last test clears the state folder instead and
// expects file calls to fail.
TEST(DevicePath, MapsBelowTheStateFolderKeepingCase)
{
    TemporaryStateFolder device;
    struct {
        char16_t const* path;
        char const* relative;
    } const cases[] = {
        { u"\\My Documents\\Vantrel.dat", "My Documents/Vantrel.dat" },
        { u"\\My Documents\\vantrel.DAT", "My Documents/vantrel.DAT" },
        { u"My Documents\\x", "My Documents/x" }, // no current folder: from the root
        { u"\\a\\\\b\\.\\c", "a/b/c" },
        { u"\\a/b", "a/b" },
        { u"\\\u00e9t\u00e9.txt", "\u00e9t\u00e9.txt" },
    };
    for (auto const& c : cases) {
        auto mapped = Kernel::host_path_for(c.path);
        ASSERT_TRUE(mapped) << c.relative;
        // Empty and "." components drop out, so \a\\b\.\c lands on a/b/c, while letter case is
        // passed through unchanged.
        EXPECT_EQ(mapped.value(), device.folder() / c.relative);
    }
    auto root = Kernel::host_path_for(u"\\");
    ASSERT_TRUE(root);
    EXPECT_EQ(root.value(), device.folder());
}

struct HostileCase {
    char const* name;
    char16_t const* path;
    // Expected twice: as the error of host_path_for and as the last error after a failed _wfopen.
    DWORD error;
};
// Position matters for separators. A doubled backslash is a network path only at the start, and a
// forward slash is refused only there; further in, both merely separate components.
HostileCase const hostile_cases[] = {
    { "parent of a relative path", u"..\\..\\etc\\passwd", ERROR_ACCESS_DENIED },
    { "parent inside a path", u"\\My Documents\\..\\..\\x", ERROR_ACCESS_DENIED },
    { "parent with slashes", u"\\My Documents/../../x", ERROR_ACCESS_DENIED },
    { "parent alone", u"..", ERROR_ACCESS_DENIED },
    { "host-absolute", u"/etc/passwd", ERROR_ACCESS_DENIED },
    { "drive letter", u"C:\\x", ERROR_INVALID_NAME },
    { "drive-relative", u"C:x", ERROR_INVALID_NAME },
    { "stream", u"\\My Documents\\x:y", ERROR_INVALID_NAME },
    { "network path", u"\\\\server\\share\\x", ERROR_BAD_PATHNAME },
    { "wildcard", u"\\My Documents\\*.dat", ERROR_INVALID_NAME },
    { "control character", u"\\a\tb", ERROR_INVALID_NAME },
    { "unpaired surrogate", u"\\a\xd800", ERROR_INVALID_NAME },
    { "empty", u"", ERROR_PATH_NOT_FOUND },
};

TEST(DevicePath, RefusesPathsThatLeaveTheFolder)
{
    TemporaryStateFolder device;
    for (auto const& c : hostile_cases) {
        auto mapped = Kernel::host_path_for(c.path);
        ASSERT_FALSE(mapped) << c.name;
        EXPECT_EQ(mapped.error(), c.error) << c.name;

        // Cleared so that the code checked below must come from this _wfopen, not from an earlier
        // case.
        SetLastError(0);
        EXPECT_EQ(_wfopen(c.path, u"rb"), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        // From here on the calls could change the host: a path let through would create, delete or
        // make something.
        EXPECT_EQ(_wfopen(c.path, u"wb"), nullptr) << c.name;
        EXPECT_FALSE(DeleteFileW(c.path)) << c.name;
        EXPECT_FALSE(CreateDirectoryW(c.path, nullptr)) << c.name;
        EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES) << c.name;
    }
    // Nothing was created outside.
    EXPECT_FALSE(std::filesystem::exists(device.outside() / "x"));
}

TEST(DevicePath, APathOfMaxPathCharactersIsTooLong)
{
    TemporaryStateFolder device;
    // With MAX_PATH at 260 this is one backslash plus 258 letters, 259 characters, leaving room
    // for the terminator. One more letter makes 260 and is refused.
    std::u16string longest = u"\\" + std::u16string(MAX_PATH - 2, u'a');
    EXPECT_TRUE(Kernel::host_path_for(longest));
    std::u16string too_long = longest + u"a";
    auto mapped = Kernel::host_path_for(too_long);
    ASSERT_FALSE(mapped);
    EXPECT_EQ(mapped.error(), DWORD(ERROR_FILENAME_EXCED_RANGE));
}

TEST(DevicePath, LinksOutOfTheFolderAreRefused)
{
    TemporaryStateFolder device;
    // The content is a marker: an overwrite or an append through the link would change the word
    // read back at the end.
    std::ofstream(device.outside() / "secret") << "outside";
    std::filesystem::create_directory(device.outside() / "elsewhere");
    // The links sit inside the folder and the paths naming them hold no "..", so only looking at
    // the links themselves can reveal the escape.
    std::filesystem::create_symlink(device.outside() / "secret", device.folder() / "file-link");
    std::filesystem::create_directory_symlink(
        device.outside() / "elsewhere", device.folder() / "folder-link");
    std::filesystem::create_directory_symlink("/", device.folder() / "root-link");

    struct {
        char const* name;
        char16_t const* path;
        char16_t const* mode;
    } const cases[] = {
        { "read a linked file", u"\\file-link", u"rb" },
        { "overwrite a linked file", u"\\file-link", u"wb" },
        { "append to a linked file", u"\\file-link", u"ab" },
        { "write through a linked folder", u"\\folder-link\\new.txt", u"wb" },
        { "read through a link to the root", u"\\root-link\\etc\\passwd", u"rb" },
    };
    for (auto const& c : cases) {
        SetLastError(0);
        EXPECT_EQ(_wfopen(c.path, c.mode), nullptr) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << c.name;
        EXPECT_FALSE(Kernel::host_path_for(c.path)) << c.name;
    }
    EXPECT_FALSE(CreateDirectoryW(u"\\folder-link\\made", nullptr));
    EXPECT_FALSE(MoveFileW(u"\\file-link", u"\\folder-link\\moved"));
    // A failed return is not enough; these check that nothing was made on the far side of the
    // link.
    EXPECT_FALSE(std::filesystem::exists(device.outside() / "elsewhere" / "new.txt"));
    EXPECT_FALSE(std::filesystem::exists(device.outside() / "elsewhere" / "made"));
    std::ifstream secret(device.outside() / "secret");
    std::string text;
    secret >> text;
    EXPECT_EQ(text, "outside");
}

TEST(DevicePath, NothingMapsWithoutAStateFolder)
{
    // An empty path unsets the folder, so even a harmless name must fail rather than land
    // somewhere on the host.
    Kernel::set_state_folder({});
    SetLastError(0);
    EXPECT_EQ(_wfopen(u"\\x", u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
}

}
