// DueStore over the platform: the results the due logic relies on.
#include "StoreTestFixture.h"

namespace {

class DueStoreTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base class prepares the device first, because ensureDatabase needs a store to create
        // the database in.
        StoreTest::SetUp();
        ensureDatabase();
    }
    // resetDue leaves oid at 0 and nothing changes it, so PROP_OID is 0 in every record made here.
    // The identifier returned is the one the store assigned.
    CEOID addDue(DWORD seriesId, SYSTEMTIME date)
    {
        DueRecord due;
        resetDue(due);
        due.seriesId = seriesId;
        due.dueDate = date;
        lstrcpyW(due.title, TEXT("Due"));
        CEPROPVAL values[DUE_PROP_COUNT];
        buildDueProps(due, values);
        return writeValues(values, DUE_PROP_COUNT);
    }
};

TEST_F(DueStoreTest, AnEmptyDatabaseHasNothingToSeekOrRead)
{
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_DUE_DATE, true);
    ASSERT_NE(database, INVALID_HANDLE_VALUE);
    EXPECT_EQ(store.seekFirst(database), 0u);
    WORD count = 0;
    // A NULL buffer of size 0 leaves the allocation to the read. The caller frees the result with
    // LocalFree, which accepts NULL as well.
    LPBYTE buffer = NULL;
    DWORD size = 0;
    EXPECT_EQ(store.readRecord(database, &count, &buffer, &size), 0u);
    LocalFree(buffer);
    store.closeDatabase(database);
    EXPECT_EQ(store.countRecords(DUE_DATABASE_NAME), 0);
}

TEST_F(DueStoreTest, AWalkInDueDateOrderEndsAfterTheLastRecord)
{
    // Added out of date order, so the walk can only come out right through the sort order and not
    // through the order of creation.
    CEOID late = addDue(0, dateOf(2005, 7, 1, 9, 0));
    CEOID early = addDue(0, dateOf(2005, 6, 1, 9, 0));
    CEOID middle = addDue(0, dateOf(2005, 6, 15, 9, 0));
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_DUE_DATE, true);
    EXPECT_EQ(store.seekFirst(database), early);
    // One read more than there are records: the fourth has to return 0, which is how a walk knows
    // it is over.
    CEOID order[4];
    for (int i = 0; i < 4; i++) {
        WORD count = 0;
        LPBYTE buffer = NULL;
        DWORD size = 0;
        order[i] = store.readRecord(database, &count, &buffer, &size);
        if (order[i] != 0) {
            EXPECT_EQ(count, DUE_PROP_COUNT) << "all ten properties in one buffer";
        }
        LocalFree(buffer);
    }
    store.closeDatabase(database);
    // seekFirst already returned this record, yet the first read returns it again: the seek
    // positions without moving past it.
    EXPECT_EQ(order[0], early);
    EXPECT_EQ(order[1], middle);
    EXPECT_EQ(order[2], late);
    EXPECT_EQ(order[3], 0u);
}

TEST_F(DueStoreTest, SeekToOidOfADeletedRecordFails)
{
    CEOID oid = addDue(0, dateOf(2005, 6, 1, 9, 0));
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    // PROP_OID holds 0 in this record, so the seek succeeds through the store's own identifier and
    // not through the property.
    EXPECT_TRUE(store.seekToOid(database, oid));
    EXPECT_TRUE(store.deleteRecord(database, oid));
    EXPECT_FALSE(store.seekToOid(database, oid));
    store.closeDatabase(database);
}

TEST_F(DueStoreTest, SeriesWalkFindsEveryMemberWhileTheyAreDeleted)
{
    addDue(0, dateOf(2005, 6, 1, 9, 0));
    // The initialisers run from left to right, so members holds the records in creation order, the
    // order in which the walk is expected to meet them.
    CEOID members[3] = { addDue(3, dateOf(2005, 6, 2, 9, 0)), addDue(3, dateOf(2005, 7, 2, 9, 0)),
        addDue(3, dateOf(2005, 8, 2, 9, 0)) };
    // Series 5 and series 0 lie on either side of series 3 in the sort order, so the walk must
    // both start and stop at the right place.
    addDue(5, dateOf(2005, 6, 3, 9, 0));
    DueStore store;
    HANDLE walk = store.openDatabase(DUE_DATABASE_NAME, PROP_SERIES_ID, false);
    CEPROPVAL series;
    series.propid = PROP_SERIES_ID;
    series.wLenData = 0;
    series.wFlags = 0;
    series.val.ulVal = 3;
    int found = 0;
    for (CEOID oid = store.seekFirstEqual(walk, &series); oid != 0;
         oid = store.seekNextEqual(walk, &series)) {
        EXPECT_EQ(oid, members[found]);
        found++;
        // The record is deleted through a second handle while the walk stands on it. seekNextEqual
        // must still reach the next member from there.
        HANDLE other = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
        store.deleteRecord(other, oid);
        store.closeDatabase(other);
    }
    store.closeDatabase(walk);
    EXPECT_EQ(found, 3);
    // Five dues less the three of series 3.
    EXPECT_EQ(store.countRecords(DUE_DATABASE_NAME), 2);
}

TEST_F(DueStoreTest, CountRecordsOfAnUnknownNameIsZero)
{
    DueStore store;
    EXPECT_EQ(store.countRecords(TEXT("No_Such_DB")), 0);
    // A failed open gives INVALID_HANDLE_VALUE and not NULL, so callers must compare with that
    // value.
    EXPECT_EQ(store.openDatabase(TEXT("No_Such_DB"), 0, false), INVALID_HANDLE_VALUE);
    EXPECT_EQ(store.createDatabase(DUE_DATABASE_NAME, DUE_SORT_ORDER_COUNT, dueSortOrders), 0u)
        << "it exists already";
}

TEST_F(DueStoreTest, AFullDatabaseCountsTheLargestWord)
{
    // The database holds as many records as a WORD counts, and no more.
    DueStore store;
    HANDLE database = store.openDatabase(DUE_DATABASE_NAME, PROP_OID, false);
    // One small property is enough for a record, which keeps the 65535 writes short.
    CEPROPVAL value;
    value.propid = PROP_OID;
    value.wLenData = 0;
    value.wFlags = 0;
    value.val.ulVal = 0;
    for (int i = 0; i < 65535; i++)
        ASSERT_NE(store.writeNewRecord(database, 1, &value), 0u);
    // Cleared first, so the code read below comes from the refused write. It is read before
    // closeDatabase, which could replace it.
    SetLastError(0);
    EXPECT_EQ(store.writeNewRecord(database, 1, &value), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    store.closeDatabase(database);
    // 65535 is the largest count a WORD can return. One more record would wrap it to 0, the answer
    // for an empty database.
    EXPECT_EQ(store.countRecords(DUE_DATABASE_NAME), 65535);
}

}
