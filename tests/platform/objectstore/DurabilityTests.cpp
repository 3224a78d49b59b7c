// Changes are visible at once and durable after a commit: they survive the
// store being closed and opened again (a restart of the device); changes not
// committed are gone, and a reader beside the device sees only commits.
#include "StoreFixture.h"

#include <objectstore/RawConnection.h>
#include <sqlite3.h>

namespace {

// Tests drive the store through the device's database calls and the fixture's helpers, then end
// the pending changes by commit, rollback or close and look at what is left. Closing and opening
// the same file plays the part of a restart. Two tests also work on the store's own SQLite
// connection, where begin_change has to come before the SQL, and one reads the file through a
// separate connection. Records are sorted by key, while text shows whether the other properties
// came through.
constexpr CEPROPID key = PROP(1, CEVT_UI4);
constexpr CEPROPID text = PROP(2, CEVT_LPWSTR);

using DurabilityTest = StoreFixture;

TEST_F(DurabilityTest, CommittedDataSurvivesReopening)
{
    CEOID database = create(u"Kept", { { key, CEDB_SORT_DESCENDING } });
    HANDLE handle = open(u"Kept");
    CEOID first = put(handle, { ui4(key, 1), str(text, u"first") });
    CEOID second = put(handle, { ui4(key, 2), str(text, u"second") });
    // The handle is closed before the commit, so what is kept does not depend on a handle still
    // being open.
    close(handle);
    std::string reason;
    ASSERT_TRUE(ObjectStore::commit(&reason)) << reason;

    ObjectStore::close();
    ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << reason;
    CEOID reopened = 0;
    // The last argument receives the identifier of the database found by name, which has to be the
    // one create returned before the restart.
    HANDLE again = open(u"Kept", key, 0, &reopened);
    ASSERT_NE(again, INVALID_HANDLE_VALUE);
    EXPECT_EQ(reopened, database);
    // The order is descending, so key 2 (second) comes before key 1 (first), the reverse of the
    // order of creation.
    EXPECT_EQ(walk(u"Kept", key), (std::vector<CEOID> { second, first })) << "the sort order was kept too";
    DWORD index;
    // The seek places the handle on first; without it the read would depend on where a newly
    // opened handle stands.
    CeSeekDatabase(again, CEDB_SEEK_CEOID, first, &index);
    EXPECT_EQ(read_current(again).find(text)->text, u"first");
    // If the identifier counter were not stored with the data, a new record could take over the
    // identifier of an old one.
    CEOID next = put(again, { ui4(key, 3) });
    EXPECT_GT(next, second) << "identifiers go on after a restart";
}

TEST_F(DurabilityTest, ChangesNotCommittedAreGoneAfterClosing)
{
    create(u"Base");
    // Base is committed while empty, so the record and the database Lost are all that is pending
    // when the store closes.
    ASSERT_TRUE(ObjectStore::commit());
    HANDLE handle = open(u"Base");
    CEOID lost = put(handle, { ui4(key, 1) });
    create(u"Lost");
    // Counting one record here shows that the put worked, so the zero after reopening comes from
    // closing without a commit.
    EXPECT_EQ(walk(u"Base", 0).size(), 1u) << "visible at once";
    close(handle);
    ObjectStore::close();
    ASSERT_TRUE(ObjectStore::open(store_file()));
    EXPECT_EQ(walk(u"Base", 0).size(), 0u);
    EXPECT_EQ(open(u"Lost"), INVALID_HANDLE_VALUE);
    CEOIDINFO info;
    EXPECT_FALSE(CeOidGetInfo(lost, &info));
}

TEST_F(DurabilityTest, RollbackPendingDropsEverythingSinceTheLastCommit)
{
    create(u"Roll");
    HANDLE handle = open(u"Roll");
    // One record is committed, then one is added and the committed one deleted, so the rollback
    // has to undo both an insertion and a deletion.
    CEOID kept = put(handle, { ui4(key, 1) });
    ASSERT_TRUE(ObjectStore::commit());
    CEOID dropped = put(handle, { ui4(key, 2) });
    ASSERT_TRUE(CeDeleteRecord(handle, kept));
    ObjectStore::rollback_pending();
    EXPECT_EQ(walk(u"Roll", 0), (std::vector<CEOID> { kept }));
    CEOIDINFO info;
    CEOID database = 0;
    // This handle is opened just to learn the database's identifier, which CeOidGetInfo needs, and
    // is closed at once.
    close(open(u"Roll", 0, 0, &database));
    ASSERT_TRUE(CeOidGetInfo(database, &info));
    EXPECT_EQ(info.infDatabase.wNumRecords, 1) << "the counters were rolled back with the records";
    // The handle was opened before the rollback and still accepts a write after it. The new
    // identifier must lie above dropped, so a program that remembered dropped cannot meet a
    // different record under it.
    EXPECT_GT(put(handle, { ui4(key, 3) }), dropped)
        << "not even a rolled-back identifier is handed out again";
}

TEST_F(DurabilityTest, AReaderBesideTheDeviceSeesOnlyCommits)
{
    create(u"Shared", { { key, 0 } });
    HANDLE handle = open(u"Shared");
    put(handle, { ui4(key, 1) });
    ASSERT_TRUE(ObjectStore::commit());
    put(handle, { ui4(key, 2) }); // pending

    sqlite3* reader = nullptr;
    // A connection of its own, opened read-only, sees the file as another process would: SQLite
    // does not show it what the store's connection has not committed.
    ASSERT_EQ(sqlite3_open_v2(store_file().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(reader, "SELECT count(*) FROM records", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 1);
    // The reset ends the statement's read of the old state. Without it the next step would go on
    // with the finished count and return SQLITE_DONE instead of a row with the new number.
    sqlite3_reset(count);
    ASSERT_TRUE(ObjectStore::commit());
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 2);
    // The statement is finalized first, because sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(count);
    sqlite3_close(reader);
}

TEST_F(DurabilityTest, AReadOnlyStoreReadsButRefusesChanges)
{
    create(u"Look", { { key, 0 } });
    HANDLE handle = open(u"Look");
    CEOID oid = put(handle, { ui4(key, 5) });
    close(handle);
    ASSERT_TRUE(ObjectStore::commit());
    // The writable store is closed first, so the calls below go to the store opened read-only.
    ObjectStore::close();

    std::string reason;
    ASSERT_TRUE(ObjectStore::open_read_only(store_file(), &reason)) << reason;
    EXPECT_EQ(walk(u"Look", key), (std::vector<CEOID> { oid }));
    HANDLE reader = open(u"Look");
    // Clearing the last error makes sure that the code checked below was set by the refused put
    // and not left over from an earlier call.
    SetLastError(0);
    EXPECT_EQ(put(reader, { ui4(key, 6) }), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(CeDeleteRecord(reader, oid));
    EXPECT_EQ(CeCreateDatabase(const_cast<LPWSTR>(u"New"), 0, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST_F(DurabilityTest, HandlesFailCleanlyOnceTheStoreIsClosed)
{
    create(u"Gone");
    HANDLE handle = CeOpenDatabase(nullptr, const_cast<LPWSTR>(u"Gone"), 0, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ObjectStore::close();
    // The same file is opened again, so a store is there to serve the call; the old handle fails
    // all the same, because it belongs to the opening that has ended.
    ASSERT_TRUE(ObjectStore::open(store_file()));
    DWORD index;
    EXPECT_EQ(CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // A program can still release such a handle, although the database calls no longer accept it.
    EXPECT_TRUE(CloseHandle(handle));
}

TEST_F(DurabilityTest, WithoutAnOpenStoreTheStateFolderIsUsed)
{
    ObjectStore::close();
    EXPECT_FALSE(ObjectStore::is_open());
    // No store is open at this point, so this call has to open one itself, in the state folder,
    // before it can create the database.
    CEOID oid = CeCreateDatabase(const_cast<LPWSTR>(u"Implicit"), 0, 0, nullptr);
    ASSERT_NE(oid, 0u);
    EXPECT_TRUE(ObjectStore::is_open());
    // The commit puts Implicit in the file before the folder is switched, so it can be found when
    // the folder is switched back.
    ASSERT_TRUE(ObjectStore::commit());
    EXPECT_TRUE(std::filesystem::exists(ObjectStore::store_file_in(folder())));

    // A new state folder (a new device) gets its own store.
    auto other = folder() / "other";
    std::filesystem::create_directories(other);
    Kernel::set_state_folder(other);
    CEOID none = 0;
    // The database name is the same but the folder is new, so a hit here would mean that the store
    // of the old folder was still in use.
    EXPECT_EQ(CeOpenDatabase(&none, const_cast<LPWSTR>(u"Implicit"), 0, 0, nullptr), INVALID_HANDLE_VALUE);
    Kernel::set_state_folder(folder());
    HANDLE back = open(u"Implicit");
    EXPECT_NE(back, INVALID_HANDLE_VALUE);
}

TEST_F(DurabilityTest, AnotherModulesTablesShareTheTransaction)
{
    // Outside a transaction SQLite commits a statement by itself, and the rollback below could not
    // undo it. So begin_change comes before the first statement.
    ASSERT_TRUE(ObjectStore::begin_change());
    sqlite3* connection = ObjectStore::raw_connection();
    ASSERT_NE(connection, nullptr);
    ASSERT_EQ(sqlite3_exec(
                  connection, "CREATE TABLE IF NOT EXISTS notify_test(x INTEGER)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(connection, "INSERT INTO notify_test VALUES(1)", nullptr, nullptr, nullptr), SQLITE_OK);
    // A database created through the store's own calls joins the same transaction, so one rollback
    // has to remove it together with the foreign table.
    create(u"Together");
    ObjectStore::rollback_pending();
    EXPECT_EQ(open(u"Together"), INVALID_HANDLE_VALUE);
    // SQLite undoes the creation of a table like other changes, so the query fails for want of the
    // table. The connection itself outlives the rollback.
    EXPECT_NE(sqlite3_exec(connection, "SELECT * FROM notify_test", nullptr, nullptr, nullptr), SQLITE_OK)
        << "the table went with the rollback";
}

// A record created and at once written again (as a new due is stored and
// then rewritten with its own identifier) ends up in the file as it was
// last written, whatever comes after it: another record, a deletion of it,
// the commit, or SQL run beside the store, after which memory is read again
// from the file.
TEST_F(DurabilityTest, ARecordRewrittenAsItIsCreatedIsStoredAsItWasLastWritten)
{
    create(u"Folded", { { key, 0 } });
    HANDLE handle = open(u"Folded", key);
    CEOID first = put(handle, { ui4(key, 1), str(text, u"draft") });
    // The third argument names an existing record, so this put rewrites first instead of adding a
    // record; its key goes from 1 to 50.
    put(handle, { ui4(key, 50), str(text, u"final") }, first);
    CEOID second = put(handle, { ui4(key, 20), str(text, u"second") });
    // Just the key is given, so second moves from 20 to 10 and has to keep its text.
    put(handle, { ui4(key, 10) }, second);
    CEOID dropped = put(handle, { ui4(key, 30) });
    ASSERT_TRUE(CeDeleteRecord(handle, dropped));
    CEOID beside = put(handle, { ui4(key, 40), str(text, u"beside") });
    ASSERT_TRUE(ObjectStore::begin_change());
    // The statement sets props to its own value: no data changes, yet it is a write beside the
    // store.
    std::string beside_sql = "UPDATE records SET props = props WHERE oid = " + std::to_string(second);
    ASSERT_EQ(sqlite3_exec(ObjectStore::raw_connection(), beside_sql.c_str(), nullptr, nullptr, nullptr),
        SQLITE_OK);
    // In ascending order the keys are 10 (second), 40 (beside) and 50 (first); the deleted 30 is
    // absent.
    EXPECT_EQ(walk(u"Folded", key), (std::vector<CEOID> { second, beside, first }))
        << "memory read again from the file lost a record not yet written";
    // A record added after memory was read again must reach the file as well; its key 60 puts it
    // at the end.
    CEOID last = put(handle, { ui4(key, 60), str(text, u"last") });
    close(handle);
    std::string reason;
    ASSERT_TRUE(ObjectStore::commit(&reason)) << reason;

    reopen_store();
    EXPECT_EQ(walk(u"Folded", key), (std::vector<CEOID> { second, beside, first, last }));
    HANDLE again = open(u"Folded", key);
    DWORD index;
    ASSERT_EQ(CeSeekDatabase(again, CEDB_SEEK_CEOID, first, &index), first);
    auto record = read_current(again);
    EXPECT_EQ(record.find(text)->text, u"final");
    EXPECT_EQ(record.find(key)->val.ulVal, 50u);
    ASSERT_EQ(CeSeekDatabase(again, CEDB_SEEK_CEOID, second, &index), second);
    record = read_current(again);
    EXPECT_EQ(record.find(text)->text, u"second") << "a rewrite of some properties keeps the others";
    EXPECT_EQ(record.find(key)->val.ulVal, 10u);
    close(again);
    CEOIDINFO info;
    // A record created and deleted before the same commit must not turn up in the file.
    EXPECT_FALSE(CeOidGetInfo(dropped, &info));
}

}
