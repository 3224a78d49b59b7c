// Files on device paths: _wfopen with the C library's stream calls, the
// file-system calls, the special folders, and the write and rename fault
// seams.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <stdio.h>
#include <windows.h>

#include "SecondUser.h"
#include <TemporaryStateFolder.h>
#include <kernel/FaultInjection.h>
#include <kernel/Utf.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the bytes through the host's own stream, not the device calls, so a check does not depend
// on the code under test. A file that cannot be opened gives an empty string, the same as an empty
// file.
std::string read_host_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Faults are set through free functions, not through the fixture, so one left armed could reach
// the next test. TearDown runs before the members are destroyed, so the faults are cleared while
// the device folder still exists.
class DeviceFileTest : public testing::Test {
protected:
    void TearDown() override { Kernel::clear_file_faults(); }
    TemporaryStateFolder device;
};

TEST_F(DeviceFileTest, WriteThenReadBack)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
    std::vector<unsigned char> data(100000);
    // Because 7 is odd, i * 7 cut to a byte runs through all 256 values before repeating. Line
    // feeds, carriage returns and zeros are therefore among the data, and any text translation
    // would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);

    FILE* out = _wfopen(u"\\My Documents\\Vantrel.dat", u"wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(fwrite(data.data(), 1, data.size(), out), data.size());
    EXPECT_EQ(fclose(out), 0);

    auto host = device.folder() / "My Documents" / "Vantrel.dat";
    struct stat info { };
    ASSERT_EQ(stat(host.c_str(), &info), 0);
    EXPECT_EQ(size_t(info.st_size), data.size());
    EXPECT_EQ(info.st_mode & 0777, 0600u); // the user's data stays private

    FILE* in = _wfopen(u"\\My Documents\\Vantrel.dat", u"rb");
    ASSERT_NE(in, nullptr);
    // Ten bytes more than the file holds: fread has to run into the end to come up short, and only
    // then is feof set. Asking for the exact size would leave the flag clear.
    std::vector<unsigned char> back(data.size() + 10);
    EXPECT_EQ(fread(back.data(), 1, back.size(), in), data.size());
    EXPECT_TRUE(feof(in));
    back.resize(data.size());
    EXPECT_EQ(back, data);
    // Seeking works on the stream.
    EXPECT_EQ(fseek(in, 4, SEEK_SET), 0);
    // Byte 4 was written as 4 * 7 = 28, and reading it moves the position from 4 to 5. The fseek
    // also cleared the end-of-file flag left by the long read.
    EXPECT_EQ(fgetc(in), 28);
    EXPECT_EQ(ftell(in), 5);
    fclose(in);
}

// One file goes through the modes in turn, and each step starts from the contents the step before
// left, so the order of the blocks matters.
TEST_F(DeviceFileTest, ModesAsTheCLibrary)
{
    FILE* f = _wfopen(u"\\log.txt", u"w");
    ASSERT_NE(f, nullptr);
    fputs("one\n", f);
    fclose(f);
    f = _wfopen(u"\\log.txt", u"a");
    fputs("two\n", f);
    fclose(f);
    EXPECT_EQ(read_host_file(device.folder() / "log.txt"), "one\ntwo\n");

    // r+ keeps the contents and starts at the beginning, so three bytes replace "one" and the rest
    // stays.
    f = _wfopen(u"\\log.txt", u"r+b");
    ASSERT_NE(f, nullptr);
    fputs("ONE", f);
    fclose(f);
    EXPECT_EQ(read_host_file(device.folder() / "log.txt"), "ONE\ntwo\n");

    f = _wfopen(u"\\log.txt", u"a+");
    ASSERT_NE(f, nullptr);
    fputs("three\n", f);
    // C requires a repositioning call between writing and reading on the same update stream. It
    // also moves the position back from the end, where the append left it.
    rewind(f);
    char first[4] = {};
    EXPECT_EQ(fread(first, 1, 3, f), 3u);
    EXPECT_STREQ(first, "ONE");
    fclose(f);
    EXPECT_EQ(read_host_file(device.folder() / "log.txt"), "ONE\ntwo\nthree\n");

    // Opening with w+ is enough to empty the file; nothing is written before the close.
    f = _wfopen(u"\\log.txt", u"w+");
    fclose(f);
    EXPECT_EQ(read_host_file(device.folder() / "log.txt"), "");

    SetLastError(0);
    EXPECT_EQ(_wfopen(u"\\missing.txt", u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // A missing parent folder is reported as a missing path, whereas a missing last component, as
    // just above, is a missing file.
    EXPECT_EQ(_wfopen(u"\\no folder\\x.txt", u"wb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    // The file exists and opened under valid modes above, so the mode string is the only reason
    // left to refuse.
    for (char16_t const* bad : { u"", u"x", u"rw", u"wr+", u"r+q" }) {
        EXPECT_EQ(_wfopen(u"\\log.txt", bad), nullptr) << Kernel::utf8_from_utf16(bad);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

TEST_F(DeviceFileTest, FoldersAreNotFiles)
{
    ASSERT_TRUE(CreateDirectoryW(u"\\Folder", nullptr));
    SetLastError(0);
    EXPECT_EQ(_wfopen(u"\\Folder", u"rb"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(_wfopen(u"\\", u"rb"), nullptr);
    EXPECT_FALSE(DeleteFileW(u"\\Folder"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(std::filesystem::is_directory(device.folder() / "Folder"));
    // On POSIX a plain open of a FIFO for reading waits for a writer. None ever comes here, so an
    // implementation that opened first and checked the type later would hang the test.
    EXPECT_EQ(mkfifo((device.folder() / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(_wfopen(u"\\fifo", u"rb"), nullptr); // refused, without blocking
}

TEST_F(DeviceFileTest, OnlyPrivateFilesOfTheUsersOwnAreOpened)
{
    // What another account could have placed or could reach: a file others
    // may write, a second hard link (a path outside the folder), a file in
    // a folder others may write. Each is refused for reading and writing,
    // and nothing of it is changed.
    std::ofstream(device.outside() / "elsewhere") << "keep";
    std::ofstream(device.folder() / "open.txt") << "keep";
    // The mode given at creation is cut down by the umask, so chmod sets the exact bits the case
    // depends on.
    chmod((device.folder() / "open.txt").c_str(), 0666);
    // Hard links cannot cross file systems, so the outside folder and the device folder must lie
    // on the same one.
    ASSERT_EQ(link((device.outside() / "elsewhere").c_str(), (device.folder() / "linked.txt").c_str()), 0);
    std::filesystem::create_directory(device.folder() / "Shared");
    chmod((device.folder() / "Shared").c_str(), 0777);
    std::ofstream(device.folder() / "Shared" / "inside.txt") << "keep";
    // The file itself is private, which leaves the mode of its folder as the only ground for
    // refusal.
    chmod((device.folder() / "Shared" / "inside.txt").c_str(), 0600);

    // The last path does not exist, yet even "rb" must report access denied and not a missing
    // file: the folder is judged before the name is looked up in it.
    for (char16_t const* path :
        { u"\\open.txt", u"\\linked.txt", u"\\Shared\\inside.txt", u"\\Shared\\new.txt" }) {
        for (char16_t const* mode : { u"rb", u"wb", u"ab", u"r+b" }) {
            SetLastError(0);
            FILE* f = _wfopen(path, mode);
            EXPECT_EQ(f, nullptr) << Kernel::utf8_from_utf16(path) << " " << Kernel::utf8_from_utf16(mode);
            if (f)
                fclose(f);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << Kernel::utf8_from_utf16(path);
        }
    }
    // Mode "wb" truncates on opening, so intact contents show that the refusal came before the
    // file was emptied.
    EXPECT_EQ(read_host_file(device.outside() / "elsewhere"), "keep");
    EXPECT_EQ(read_host_file(device.folder() / "open.txt"), "keep");
    EXPECT_EQ(read_host_file(device.folder() / "Shared" / "inside.txt"), "keep");
    EXPECT_FALSE(std::filesystem::exists(device.folder() / "Shared" / "new.txt"));

    // A new file is private whatever the umask says.
    mode_t old_mask = umask(0);
    FILE* f = _wfopen(u"\\fresh.txt", u"wb");
    // Restored before the assertion, which returns from the test on failure and would otherwise
    // leave the whole process with a umask of 0.
    umask(old_mask);
    ASSERT_NE(f, nullptr);
    fclose(f);
    struct stat info { };
    ASSERT_EQ(stat((device.folder() / "fresh.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(DeviceFileTest, AnotherUsersFileIsRefused)
{
    SKIP_WITHOUT_SECOND_USER(other);
    std::ofstream(device.folder() / "theirs.txt") << "keep";
    // Private mode and a single link leave the owner as the only difference from a file that would
    // be accepted.
    chmod((device.folder() / "theirs.txt").c_str(), 0600);
    ASSERT_TRUE(give_to(device.folder() / "theirs.txt", *other));
    for (char16_t const* mode : { u"rb", u"wb", u"ab" }) {
        EXPECT_EQ(_wfopen(u"\\theirs.txt", mode), nullptr) << Kernel::utf8_from_utf16(mode);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(read_host_file(device.folder() / "theirs.txt"), "keep");
}

TEST_F(DeviceFileTest, DirectoriesAndAttributes)
{
    // Compared for equality, not by testing a bit, so no further attribute may be reported
    // alongside.
    EXPECT_EQ(GetFileAttributesW(u"\\"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_TRUE(CreateDirectoryW(u"\\A", nullptr));
    SetLastError(0);
    EXPECT_FALSE(CreateDirectoryW(u"\\A", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    // Only the last component is ever created; the missing parent B is an error and is not made on
    // the way.
    EXPECT_FALSE(CreateDirectoryW(u"\\B\\C", nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesW(u"\\A"), DWORD(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesW(u"\\A\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    fclose(_wfopen(u"\\A\\f", u"wb"));
    EXPECT_EQ(GetFileAttributesW(u"\\A\\f"), DWORD(FILE_ATTRIBUTE_ARCHIVE));
    EXPECT_FALSE(RemoveDirectoryW(u"\\A"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIR_NOT_EMPTY));
    EXPECT_TRUE(DeleteFileW(u"\\A\\f"));
    EXPECT_FALSE(DeleteFileW(u"\\A\\f"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(RemoveDirectoryW(u"\\A"));
    EXPECT_FALSE(std::filesystem::exists(device.folder() / "A"));
}

TEST_F(DeviceFileTest, MoveFileExReplacesAtomically)
{
    std::ofstream(device.folder() / "new") << "new contents";
    std::ofstream(device.folder() / "old") << "old contents";

    SetLastError(0);
    // Without the replace flag an existing target stops the move. Both refusals must leave the two
    // files as they were, since the replacing move below uses them.
    EXPECT_FALSE(MoveFileW(u"\\new", u"\\old"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_FALSE(MoveFileExW(u"\\new", u"\\old", 0));

    EXPECT_TRUE(MoveFileExW(u"\\new", u"\\old", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(read_host_file(device.folder() / "old"), "new contents");
    EXPECT_FALSE(std::filesystem::exists(device.folder() / "new"));

    EXPECT_TRUE(MoveFileW(u"\\old", u"\\renamed"));
    EXPECT_EQ(read_host_file(device.folder() / "renamed"), "new contents");
    EXPECT_FALSE(MoveFileW(u"\\gone", u"\\x"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveFileExW(u"\\renamed", u"\\x", MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(CreateDirectoryW(u"\\Folder", nullptr));
    // The replace flag covers files only: a folder at the target is neither replaced nor used as a
    // place to move into.
    EXPECT_FALSE(MoveFileExW(u"\\renamed", u"\\Folder", MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(std::filesystem::is_directory(device.folder() / "Folder"));
}

TEST_F(DeviceFileTest, AFailedRenameLeavesBothNames)
{
    std::ofstream(device.folder() / "new") << "new";
    std::ofstream(device.folder() / "old") << "old";
    // A count of 1 strikes the very next rename. The fault is then spent, so the same call
    // succeeds at the end of the test.
    Kernel::fail_rename_after(1);
    SetLastError(0);
    EXPECT_FALSE(MoveFileExW(u"\\new", u"\\old", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(read_host_file(device.folder() / "new"), "new");
    EXPECT_EQ(read_host_file(device.folder() / "old"), "old");
    EXPECT_TRUE(MoveFileExW(u"\\new", u"\\old", MOVEFILE_REPLACE_EXISTING)); // only once
}

TEST_F(DeviceFileTest, AFullDiskIsReportedByTheStream)
{
    FILE* out = _wfopen(u"\\backup.dat", u"wb");
    ASSERT_NE(out, nullptr);
    Kernel::fail_file_write_after(1);
    // 65536 bytes are more than a usual stream buffer holds, so the host write happens inside
    // fwrite and its failure shows there, not at fclose.
    std::vector<char> data(1 << 16, 'x');
    // The write to the host fails, so fwrite reports less than asked (the
    // C library's fclose does not repeat an error already reported).
    size_t written = fwrite(data.data(), 1, data.size(), out);
    EXPECT_LT(written, data.size());
    EXPECT_TRUE(ferror(out));
    fclose(out);
    EXPECT_LT(std::filesystem::file_size(device.folder() / "backup.dat"), data.size());

    // A persistent fault stays until cleared; then writes work again.
    // A buffered write fails when fclose flushes it.
    out = _wfopen(u"\\second.dat", u"wb");
    fputs("abc", out);
    EXPECT_NE(fclose(out), 0);
    Kernel::clear_file_faults();
    out = _wfopen(u"\\third.dat", u"wb");
    fputs("abc", out);
    EXPECT_EQ(fclose(out), 0);
    EXPECT_EQ(read_host_file(device.folder() / "third.dat"), "abc");
}

TEST_F(DeviceFileTest, TheFaultCountsHostWrites)
{
    // With a count of 2 the first write passes, the second fails and, as the fault strikes once,
    // the third passes. Opening the file in between does not use up the count.
    Kernel::fail_file_write_after(2, Kernel::FaultMode::Once);
    FILE* out = _wfopen(u"\\f.dat", u"wb");
    setvbuf(out, nullptr, _IONBF, 0); // every fwrite is one host write
    EXPECT_EQ(fwrite("a", 1, 1, out), 1u);
    EXPECT_EQ(fwrite("b", 1, 1, out), 0u);
    // The error flag stays set after a failed write until it is cleared. The failed byte never
    // reached the file, so "c" lands directly after "a".
    clearerr(out);
    EXPECT_EQ(fwrite("c", 1, 1, out), 1u);
    fclose(out);
    EXPECT_EQ(read_host_file(device.folder() / "f.dat"), "ac");
}

TEST_F(DeviceFileTest, MyDocuments)
{
    WCHAR path[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, FALSE));
    EXPECT_EQ(Kernel::utf8_from_utf16(path), "\\My Documents");
    EXPECT_FALSE(std::filesystem::exists(device.folder() / "My Documents")); // not asked to create

    // The program builds its backup path from it.
    lstrcatW(path, u"\\Vantrel.dat");
    // The path is known but the folder is not there yet, and opening a file for writing does not
    // create its parent.
    EXPECT_EQ(_wfopen(path, u"wb"), nullptr);

    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE));
    EXPECT_TRUE(std::filesystem::is_directory(device.folder() / "My Documents"));
    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_PERSONAL, TRUE)); // exists already
    // The call above wrote the bare folder path over the buffer, so the file name appended earlier
    // is gone and has to be added again.
    lstrcatW(path, u"\\Vantrel.dat");
    FILE* f = _wfopen(path, u"wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    EXPECT_TRUE(std::filesystem::exists(device.folder() / "My Documents" / "Vantrel.dat"));

    ASSERT_TRUE(SHGetSpecialFolderPath(nullptr, path, CSIDL_MYPICTURES, TRUE));
    EXPECT_TRUE(std::filesystem::is_directory(device.folder() / "My Documents" / "My Pictures"));
    EXPECT_FALSE(SHGetSpecialFolderPath(nullptr, path, 0x7777, FALSE));
}

}
