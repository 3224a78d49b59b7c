// A store file that is damaged, not a database or another program's, a full
// disk and a locked file: the calls fail with their documented failure
// result and a last-error code, nothing crashes, nothing is half-written.
#include "StoreFixture.h"

#include "SecondUser.h"

#include <fstream>
#include <functional>
#include <objectstore/RawConnection.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Tests bring about one kind of trouble, by changing files while the store is closed or by using
// SQLite on the raw or a second connection, and then check the result and the last error of the
// calls. Several go on to show what still works: other records, another database, read-only
// opening, or writing once the cause is gone. The order matters for the tests on files: the store
// is closed first, the file prepared, and then the store opened again.
constexpr CEPROPID key = PROP(1, CEVT_UI4);
constexpr CEPROPID payload = PROP(2, CEVT_BLOB);

using FailureTest = StoreFixture;

void write_file(std::filesystem::path const& path, std::string const& bytes)
{
    // Truncating drops the old content, so the file holds exactly the given bytes; binary mode
    // keeps them unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct BadFileCase {
    char const* name;
    // A string with a length of its own, because the content may include zero bytes.
    std::string bytes;
    DWORD expected_error;
};

TEST_F(FailureTest, FilesThatAreNotAStoreAreRefused)
{
    ObjectStore::close();
    // The length of 16 keeps the zero byte that ends SQLite's signature. With 50 more bytes the
    // file has 66, fewer than the 100 of a full SQLite header, so it starts like a database but
    // cannot be one.
    BadFileCase const cases[] = {
        { "text", std::string(4096, 'x'), ERROR_BAD_FORMAT },
        { "a truncated header", std::string("SQLite format 3\0", 16) + std::string(50, '\x01'),
            ERROR_BAD_FORMAT },
    };
    for (auto const& c : cases) {
        write_file(store_file(), c.bytes);
        std::string reason;
        EXPECT_FALSE(ObjectStore::open(store_file(), &reason)) << c.name;
        EXPECT_FALSE(reason.empty()) << c.name;
        // Calls made anyway (the store opens on first use) fail cleanly.
        CEOID oid = 0;
        // Cleared so that the code checked next comes from CeOpenDatabase and not from the failed
        // open above.
        SetLastError(0);
        EXPECT_EQ(CeOpenDatabase(&oid, const_cast<LPWSTR>(u"Any"), 0, 0, nullptr), INVALID_HANDLE_VALUE)
            << c.name;
        EXPECT_EQ(GetLastError(), c.expected_error) << c.name;
        EXPECT_EQ(CeCreateDatabase(const_cast<LPWSTR>(u"Any"), 0, 0, nullptr), 0u) << c.name;
        EXPECT_EQ(GetLastError(), c.expected_error) << c.name;
        // Leaves no store open before the next case overwrites the file.
        ObjectStore::close();
    }
}

TEST_F(FailureTest, AStoreOthersCouldReachIsRefused)
{
    // A store file (or its journal) that another account could have placed
    // or could write would be trusted and read through our descriptor.
    ObjectStore::close();
    auto outside = store_file().parent_path() / "elsewhere.db";
    // Each case names a way to spoil a good store and a piece of the reason that must be given, so
    // a refusal on other grounds does not pass.
    struct Case {
        char const* name;
        std::function<void()> prepare;
        char const* said;
    } const cases[] = {
        { "open to others", [&] { chmod(store_file().c_str(), 0666); }, "other users can write" },
        { "a second link", [&] { ::link(store_file().c_str(), outside.c_str()); },
            "more than one hard link" },
        { "a journal open to others",
            [&] {
                write_file(store_file().string() + "-wal", "");
                // The mode is set explicitly, because the umask may have removed write permission
                // for others when the file was created.
                chmod((store_file().string() + "-wal").c_str(), 0666);
            },
            "objectstore.db-wal" },
        { "a link",
            [&] {
                // The real store moves away and a link takes its place: what the link leads to is
                // a good store, and the link alone is the ground for refusal.
                std::filesystem::rename(store_file(), outside);
                std::filesystem::create_symlink(outside, store_file());
            },
            "symbolic link" },
    };
    for (auto const& c : cases) {
        // Opening must succeed before the file is spoiled. This also creates a new store after the
        // previous round has removed its files.
        ASSERT_TRUE(ObjectStore::open(store_file()));
        ObjectStore::close();
        c.prepare();
        std::string reason;
        EXPECT_FALSE(ObjectStore::open(store_file(), &reason)) << c.name;
        EXPECT_NE(reason.find(c.said), std::string::npos) << c.name << ": " << reason;
        // Opening for reading is refused as well, since a file placed by someone else is no better
        // a source for reading.
        EXPECT_FALSE(ObjectStore::open_read_only(store_file(), &reason)) << c.name;
        // The store, the file beside it and the journal are removed where they exist, so that
        // nothing of one case reaches the next. Removing a symbolic link leaves its target, which
        // is why outside is listed too.
        for (auto const& file :
            { store_file(), outside, std::filesystem::path(store_file().string() + "-wal") })
            std::filesystem::remove(file);
    }
}

TEST_F(FailureTest, WhatLiesWhereTheOpenMarkGoesOnlyCostsAFullCheck)
{
    // The mark a store leaves while it is open says, at the next open, that
    // it was never closed. Whatever was placed there is never trusted or
    // written through: it brings a full check and is replaced by our own.
    ObjectStore::close();
    // The mark lies beside the store, under the store's name with "-open" added.
    auto mark = std::filesystem::path(store_file().string() + "-open");
    auto outside = store_file().parent_path() / "elsewhere";
    struct Case {
        char const* name;
        std::function<void()> plant;
    } const cases[] = {
        { "a file open to others",
            [&] {
                write_file(mark, "theirs");
                chmod(mark.c_str(), 0666);
            } },
        { "a link to a file elsewhere", [&] { std::filesystem::create_symlink(outside, mark); } },
        { "a second link of a file elsewhere", [&] { ::link(outside.c_str(), mark.c_str()); } },
        { "a FIFO", [&] { mkfifo(mark.c_str(), 0666); } },
    };
    for (auto const& c : cases) {
        // The file outside is written anew for each case: two cases link to it, and its content
        // shows later whether anything was written through the link.
        write_file(outside, "keep me");
        c.plant();
        std::string reason;
        ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << c.name << ": " << reason;
        EXPECT_TRUE(ObjectStore::checked_in_full()) << c.name;
        struct stat info { };
        // lstat does not follow links, so a symbolic link left in place would be seen as a link
        // and fail the next check.
        ASSERT_EQ(lstat(mark.c_str(), &info), 0) << c.name;
        EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name;
        // Mode 0600, a single link and our own user together show that the planted object is gone
        // and a new file stands in its place.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << c.name;
        EXPECT_EQ(info.st_nlink, 1u) << c.name;
        EXPECT_EQ(info.st_uid, geteuid()) << c.name;
        std::ifstream kept(outside);
        // Opening through either link with truncation or writing to it would have changed these
        // words.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me") << c.name;
        ObjectStore::close();
        EXPECT_FALSE(std::filesystem::exists(mark)) << c.name << ": a clean close removes the mark";
        // After a clean close there is no mark, so this open can do without the full check; it
        // shows that the check above was due to the planted object.
        ASSERT_TRUE(ObjectStore::open(store_file()));
        EXPECT_FALSE(ObjectStore::checked_in_full()) << c.name;
        ObjectStore::close();
        std::filesystem::remove(outside);
    }

    // A mark that cannot be replaced leaves no way to tell the next start
    // of a kill: the store is not opened for writing.
    std::filesystem::create_directory(mark);
    // A file inside keeps the directory from being removed, since neither unlink nor rmdir works
    // on a directory that is not empty.
    write_file(mark / "inside", "");
    std::string reason;
    EXPECT_FALSE(ObjectStore::open(store_file(), &reason));
    EXPECT_NE(reason.find("marking"), std::string::npos) << reason;
    // Opening for reading succeeds with the mark still blocked, so the blocked mark stands in the
    // way of writing alone.
    EXPECT_TRUE(ObjectStore::open_read_only(store_file(), &reason)) << reason;
}

TEST_F(FailureTest, ANewStoreIsPrivateWhateverTheUmask)
{
    ObjectStore::close();
    std::filesystem::remove(store_file());
    // With a mask of 0 the system takes no permissions away, so the mode 0600 checked below has to
    // come from the store itself.
    mode_t old_mask = umask(0);
    bool opened = ObjectStore::open(store_file());
    // The old mask is put back before the assertion, which would leave the test at once on failure
    // and pass the open mask on to later tests.
    umask(old_mask);
    ASSERT_TRUE(opened);
    struct stat info { };
    ASSERT_EQ(stat(store_file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FailureTest, AnotherUsersStoreIsRefused)
{
    // Giving a file away needs a second user; the test is skipped where there is none.
    SKIP_WITHOUT_SECOND_USER(other);
    ObjectStore::close();
    // With private permissions on the file, its owner is what is left to object to.
    chmod(store_file().c_str(), 0600);
    ASSERT_TRUE(give_to(store_file(), *other));
    std::string reason;
    EXPECT_FALSE(ObjectStore::open(store_file(), &reason));
    EXPECT_NE(reason.find("belongs to another user"), std::string::npos) << reason;
}

TEST_F(FailureTest, ADatabaseHoldsAtMost65535RecordsAsThePhonesDoes)
{
    CEOID database = create(u"Full");
    create(u"Other");
    HANDLE full = open(u"Full");
    CEOID first = 0;
    // Keys run from 0 to 65534, which makes 65535 records, the largest number the 16-bit
    // wNumRecords can hold; one more would wrap it to 0.
    for (ULONG i = 0; i < 65535; ++i) {
        CEOID oid = put(full, { ui4(key, i) });
        ASSERT_NE(oid, 0u) << "record " << i << ": error " << GetLastError();
        if (i == 0)
            first = oid;
    }
    ASSERT_TRUE(ObjectStore::commit());
    // One more is refused as a full store, and nothing of it is kept.
    SetLastError(0);
    EXPECT_EQ(put(full, { ui4(key, 65535) }), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    CEOIDINFO info {};
    ASSERT_TRUE(CeOidGetInfo(database, &info));
    EXPECT_EQ(info.infDatabase.wNumRecords, 65535);
    // A change to a record it holds still works, and so does another
    // database; once a record is gone there is room for one again.
    EXPECT_EQ(put(full, { ui4(key, 7) }, first), first);
    HANDLE other = open(u"Other");
    EXPECT_NE(put(other, { ui4(key, 1) }), 0u);
    // The deletion brings the count to 65534. The next put fills it to 65535 again and the one
    // after it is refused, so exactly one place was freed.
    ASSERT_TRUE(CeDeleteRecord(full, first));
    EXPECT_NE(put(full, { ui4(key, 65536) }), 0u);
    EXPECT_EQ(put(full, { ui4(key, 65537) }), 0u);
}

TEST_F(FailureTest, AnotherProgramsDatabaseIsNotTouched)
{
    ObjectStore::close();
    // The store's own file is removed, so SQLite creates a new database there with nothing of the
    // store in it.
    std::filesystem::remove(store_file());
    sqlite3* foreign = nullptr;
    ASSERT_EQ(sqlite3_open(store_file().c_str(), &foreign), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(foreign, "CREATE TABLE theirs(x); INSERT INTO theirs VALUES(42);", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(foreign);

    EXPECT_FALSE(ObjectStore::open(store_file()));
    // The create call tries to open the store by itself, and that attempt must be refused like the
    // explicit one.
    EXPECT_EQ(CeCreateDatabase(const_cast<LPWSTR>(u"Mine"), 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_FORMAT));
    ObjectStore::close();

    ASSERT_EQ(sqlite3_open(store_file().c_str(), &foreign), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(foreign, "SELECT x FROM theirs", nullptr, nullptr, nullptr), SQLITE_OK);
    // Preparing a query on a missing table is an error in SQLite, so the failure shows that the
    // table databases was not created.
    EXPECT_NE(sqlite3_exec(foreign, "SELECT * FROM databases", nullptr, nullptr, nullptr), SQLITE_OK)
        << "no tables of ours were added";
    sqlite3_close(foreign);
}

TEST_F(FailureTest, DamagedPagesFailTheCallsThatReachThem)
{
    create(u"Damaged", { { key, 0 } });
    HANDLE handle = open(u"Damaged");
    std::vector<BYTE> bytes(2000, 0x5A);
    // 300 records of 2000 bytes make about 600,000 bytes, so the records take up nearly the whole
    // file.
    for (ULONG i = 0; i < 300; ++i)
        ASSERT_NE(put(handle, { ui4(key, i), blob(payload, bytes) }), 0u);
    close(handle);
    ASSERT_TRUE(ObjectStore::commit());
    ObjectStore::close();
    // Fold the WAL into the file, then scribble over the second half of it,
    // where the records' pages are.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(store_file().c_str(), &raw), SQLITE_OK);
    // Leaving WAL mode as well means that no journal holds good copies of the pages about to be
    // overwritten.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    {
        std::fstream file(store_file(), std::ios::binary | std::ios::in | std::ios::out);
        auto size = std::filesystem::file_size(store_file());
        // Half the size is rounded down to a multiple of 4096: in a file of 614,400 bytes writing
        // starts at 307,200, which is 75 times 4096. From there the first 16 bytes of each block
        // are overwritten, where a page keeps its header.
        for (std::streamoff offset = static_cast<std::streamoff>(size / 2 / 4096 * 4096);
             offset < static_cast<std::streamoff>(size); offset += 4096) {
            file.seekp(offset);
            file.write("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 16);
        }
    }

    std::string reason;
    // Opening succeeds, because the damage shows when a call reaches the pages concerned.
    ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << reason;
    CEOID oid = 0;
    HANDLE damaged = CeOpenDatabase(&oid, const_cast<LPWSTR>(u"Damaged"), key, CEDB_AUTOINCREMENT, nullptr);
    ASSERT_NE(damaged, INVALID_HANDLE_VALUE);
    DWORD index;
    CeSeekDatabase(damaged, CEDB_SEEK_BEGINNING, 0, &index);
    DWORD error = 0;
    // The limit of 400 lies above the 300 records, so the loop ends even if no read fails; error
    // then stays 0 and the check below reports it.
    for (int i = 0; i < 400; ++i) {
        ReadRecord record = read_current(damaged);
        if (record.oid == 0) {
            error = record.error;
            break;
        }
    }
    EXPECT_EQ(error, DWORD(ERROR_FILE_CORRUPT));
    CloseHandle(damaged);
    // Once SQLite has called the file damaged, no change reaches it any
    // more, not even one that would touch only sound pages.
    SetLastError(0);
    EXPECT_EQ(CeCreateDatabase(const_cast<LPWSTR>(u"Fresh"), 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_CORRUPT));
}

TEST_F(FailureTest, ADamagedRecordFailsItsReadAndItsRewrite)
{
    create(u"Scribbled", { { key, 0 } });
    HANDLE handle = open(u"Scribbled", key);
    CEOID damaged = put(handle, { ui4(key, 1) });
    CEOID fine = put(handle, { ui4(key, 2) });
    // The record's stored properties cut short, as a damaged page might leave them.
    std::string sql = "UPDATE records SET props = x'13000100ff' WHERE oid = " + std::to_string(damaged);
    // The SQL runs on the store's own connection, so it reaches records that are not committed
    // yet.
    ASSERT_EQ(sqlite3_exec(ObjectStore::raw_connection(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    DWORD index;
    // The record is still found by its identifier; it is reading its properties that fails.
    ASSERT_EQ(CeSeekDatabase(handle, CEDB_SEEK_CEOID, damaged, &index), damaged);
    ReadRecord record = read_current(handle);
    EXPECT_EQ(record.oid, 0u);
    EXPECT_EQ(record.error, DWORD(ERROR_FILE_CORRUPT));
    // A rewrite keeps the properties it is not given, so it needs the stored ones. If they cannot
    // be read, it has to fail rather than drop them.
    EXPECT_EQ(put(handle, { ui4(key, 3) }, damaged), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_CORRUPT));
    ASSERT_EQ(CeSeekDatabase(handle, CEDB_SEEK_CEOID, fine, &index), fine);
    EXPECT_EQ(read_current(handle).oid, fine) << "the other records read as before";
}

TEST_F(FailureTest, AFullDiskFailsTheWriteAndLeavesNothingHalfWritten)
{
    create(u"Full", { { key, 0 } });
    HANDLE handle = open(u"Full");
    CEOID kept = put(handle, { ui4(key, 1) });
    ASSERT_TRUE(ObjectStore::commit());
    // The store may not grow beyond its present size: as if the disk were full.
    ASSERT_EQ(
        sqlite3_exec(ObjectStore::raw_connection(), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::vector<BYTE> bytes(30000, 1);
    CEOID failed = 0;
    // Pages already in the file may still have room, so a put can succeed at first; twenty blobs
    // of 30,000 bytes give it enough tries to run out. Here failed is a flag, not an identifier.
    for (int i = 0; i < 20 && failed == 0; ++i) {
        if (put(handle, { ui4(key, 2), blob(payload, bytes) }) == 0)
            failed = 1;
    }
    ASSERT_EQ(failed, 1u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    std::string reason;
    ObjectStore::commit(&reason); // whatever was pending is committed or rolled back whole
    // The limit is raised again, so that the checks below run on a store that can grow.
    ASSERT_EQ(sqlite3_exec(ObjectStore::raw_connection(), "PRAGMA max_page_count = 1073741823", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);

    auto oids = walk(u"Full", key);
    ASSERT_FALSE(oids.empty());
    // The committed record has key 1 and the large ones key 2, so it comes first whether or not
    // some of those were kept.
    EXPECT_EQ(oids.front(), kept);
    CEOIDINFO info;
    CEOID database = 0;
    close(open(u"Full", 0, 0, &database));
    ASSERT_TRUE(CeOidGetInfo(database, &info));
    EXPECT_EQ(info.infDatabase.wNumRecords, oids.size()) << "the count matches the records there are";
    for (CEOID oid : oids) {
        HANDLE reader = open(u"Full");
        DWORD index;
        CeSeekDatabase(reader, CEDB_SEEK_CEOID, oid, &index);
        ReadRecord record = read_current(reader);
        // The first record was written without a payload; the others must have theirs at full
        // length.
        if (oid != kept) {
            ASSERT_NE(record.find(payload), nullptr);
            EXPECT_EQ(record.find(payload)->bytes.size(), bytes.size()) << "a record is whole or absent";
        }
        close(reader);
    }
}

TEST_F(FailureTest, ALockedStoreFailsChangesWithALockError)
{
    create(u"Locked");
    ASSERT_TRUE(ObjectStore::commit());
    // The lock outlasts any wait; a short one keeps the test quick.
    ObjectStore::set_lock_wait(std::chrono::milliseconds(20));
    // The destructor puts the usual wait back on every way out, including an ASSERT that fails and
    // returns early, so later tests do not run with 20 milliseconds.
    struct UsualWait {
        ~UsualWait() { ObjectStore::set_lock_wait(std::chrono::milliseconds(2000)); }
    } usual_wait;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(store_file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a change being made, and holds it
    // until the ROLLBACK below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    HANDLE handle = open(u"Locked");
    ASSERT_NE(handle, INVALID_HANDLE_VALUE) << "reading still works";
    SetLastError(0);
    EXPECT_EQ(put(handle, { ui4(key, 1) }), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_LOCK_VIOLATION));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same handle is used again: the lock error has neither closed it nor left the store
    // unable to write.
    EXPECT_NE(put(handle, { ui4(key, 1) }), 0u) << "once the lock is gone, writing works again";
}

}
