// The presenter's watched mark in the state folder: what is written is read
// back, and whatever else a folder may hold (nothing, damage, a number out
// of range, a link or a FIFO planted in its place) reads as no mark, so no
// reminder counts as missed on its word.
#include <WatchedMark.h>

#include <TemporaryFolder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WatchedMark, WhatIsWrittenIsReadBack)
{
    TemporaryFolder folder("mark");
    EXPECT_FALSE(Device::read_watched_mark(folder.path())) << "no mark yet";
    ASSERT_TRUE(Device::write_watched_mark(folder.path(), 632'500'000'000'000'000));
    EXPECT_EQ(Device::read_watched_mark(folder.path()), 632'500'000'000'000'000);
    ASSERT_TRUE(Device::write_watched_mark(folder.path(), 632'500'000'600'000'000));
    EXPECT_EQ(Device::read_watched_mark(folder.path()), 632'500'000'600'000'000) << "replaced whole";
    struct stat info { };
    ASSERT_EQ(::stat(Device::watched_mark_file(folder.path()).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(WatchedMark, AnythingButAMarkReadsAsNone)
{
    struct Case {
        char const* name;
        void (*plant)(std::filesystem::path const& file);
    };
    Case const cases[] = {
        { "an empty file", [](auto const& file) { std::ofstream { file }; } },
        { "not a number", [](auto const& file) { std::ofstream(file) << "yesterday\n"; } },
        { "a number and more", [](auto const& file) { std::ofstream(file) << "632500000000000000 x\n"; } },
        { "zero", [](auto const& file) { std::ofstream(file) << "0\n"; } },
        { "a negative number", [](auto const& file) { std::ofstream(file) << "-5\n"; } },
        { "a number too large", [](auto const& file) { std::ofstream(file) << "99999999999999999999\n"; } },
        { "too long to be a mark", [](auto const& file) { std::ofstream(file) << std::string(4096, '1'); } },
        { "a link to a mark elsewhere",
            [](auto const& file) {
                auto elsewhere = file.parent_path() / "elsewhere";
                std::ofstream(elsewhere) << "632500000000000000\n";
                std::filesystem::create_symlink(elsewhere, file);
            } },
        { "a FIFO", [](auto const& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder("mark");
        c.plant(Device::watched_mark_file(folder.path()));
        EXPECT_FALSE(Device::read_watched_mark(folder.path()));
        // A mark can still be kept over it.
        EXPECT_TRUE(Device::write_watched_mark(folder.path(), 632'500'000'000'000'000));
        EXPECT_EQ(Device::read_watched_mark(folder.path()), 632'500'000'000'000'000);
    }
}

}
