// A handle keeps its position by key: changes through other handles (or its
// own) never make a walk skip, repeat or lose its place. Each case runs with
// the records in memory and again on a store just opened, whose first walk
// reads them from the file until something changes.
#include "StoreFixture.h"

namespace {

// Seven records with serials 0 to 6 are the common ground: by serial they come in order of
// creation, by group in descending order. Tests place a handle with a seek, change records through
// it or through a second handle, and check what the next read or seek returns. With
// CEDB_AUTOINCREMENT a read also moves the handle on, so repeated reads make up the walk.
constexpr CEPROPID group = PROP(1, CEVT_UI4);
constexpr CEPROPID serial = PROP(2, CEVT_UI4);

// The parameter decides whether SetUp leaves the store open as it was when the records were
// written, or closes and reopens it before the test begins.
enum class Records {
    InMemory,
    FromTheFile,
};

// Records in groups: group 7 has four members, the others one each.
class PositionTest : public StoreFixture, public ::testing::WithParamInterface<Records> {
protected:
    void SetUp() override
    {
        // The base class goes first, because create and open need the store it prepares.
        StoreFixture::SetUp();
        // Group is sorted descending and serial ascending, so a test picks its order by the
        // property it opens the database with.
        create(u"Pos", { { group, CEDB_SORT_DESCENDING }, { serial, 0 } });
        HANDLE handle = open(u"Pos");
        ULONG groups[] = { 1, 7, 3, 7, 7, 9, 7 };
        // The serial equals the index in m_oids: m_oids[2], for example, is the record with serial
        // 2 and group 3.
        for (ULONG i = 0; i < 7; ++i)
            m_oids.push_back(put(handle, { ui4(group, groups[i]), ui4(serial, i) }));
        close(handle);
        if (GetParam() == Records::FromTheFile)
            reopen_store();
    }
    // Identifiers in order of creation, which is also the order by serial; the expected walks are
    // built from it.
    std::vector<CEOID> m_oids;
};

// The names become part of the test names, where googletest accepts letters and digits.
INSTANTIATE_TEST_SUITE_P(Records, PositionTest, ::testing::Values(Records::InMemory, Records::FromTheFile),
    [](auto const& info) { return info.param == Records::InMemory ? "InMemory" : "FromTheFile"; });

TEST_P(PositionTest, AutoIncrementReadsWalkEveryRecordOnce)
{
    HANDLE handle = open(u"Pos", serial, CEDB_AUTOINCREMENT);
    DWORD index;
    EXPECT_EQ(CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index), m_oids[0]);
    for (CEOID oid : m_oids)
        EXPECT_EQ(read_current(handle).oid, oid);
    // Seven reads have used up the seven records. The eighth returns identifier 0 and an error
    // that tells the end of the walk from a failure.
    ReadRecord after = read_current(handle);
    EXPECT_EQ(after.oid, 0u);
    EXPECT_EQ(after.error, DWORD(ERROR_NO_MORE_ITEMS));
}

TEST_P(PositionTest, DeletingTheCurrentRecordThroughAnotherHandle)
{
    HANDLE walker = open(u"Pos", serial, CEDB_AUTOINCREMENT);
    HANDLE other = open(u"Pos");
    DWORD index;
    // An offset of 2 from the beginning puts the walk on m_oids[2], which the other handle then
    // deletes before it is read.
    CeSeekDatabase(walker, CEDB_SEEK_BEGINNING, 2, &index);
    ASSERT_TRUE(CeDeleteRecord(other, m_oids[2]));
    EXPECT_EQ(read_current(walker).oid, m_oids[3])
        << "the auto-increment read goes on with the record after it";
    // The record the walk is about to read next is deleted: it reads the one after.
    ASSERT_TRUE(CeDeleteRecord(other, m_oids[4]));
    EXPECT_EQ(read_current(walker).oid, m_oids[5]);

    HANDLE plain = open(u"Pos", serial);
    // Without auto-increment the handle stands on the record itself, so there is no next record
    // for the read to fall back on.
    CeSeekDatabase(plain, CEDB_SEEK_CEOID, m_oids[5], &index);
    ASSERT_TRUE(CeDeleteRecord(other, m_oids[5]));
    ReadRecord gone = read_current(plain);
    EXPECT_EQ(gone.oid, 0u) << "without auto-increment the read of a deleted record fails";
    EXPECT_EQ(gone.error, DWORD(ERROR_KEY_DELETED));
    // The key of the deleted record still marks the place: one step on from serial 5 is serial 6.
    EXPECT_EQ(CeSeekDatabase(plain, CEDB_SEEK_CURRENT, 1, &index), m_oids[6])
        << "and the position is still by key";
}

TEST_P(PositionTest, NextEqualGoesOnAfterTheCurrentMemberIsDeletedElsewhere)
{
    // The walk of one group: first equal, then next equal, deleting each
    // member through a second handle, as a whole-group delete does.
    HANDLE walker = open(u"Pos", group);
    // The seek takes the address of this value as a number, so the value has to outlive the loop
    // that uses it.
    CEPROPVAL wanted = ui4(group, 7);
    std::vector<CEOID> deleted;
    DWORD index;
    for (CEOID oid
         = CeSeekDatabase(walker, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &index);
         oid != 0; oid
         = CeSeekDatabase(walker, CEDB_SEEK_VALUENEXTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &index)) {
        // The deletion goes through a handle opened for it alone, so the walker learns of it from
        // the store and not from its own call.
        HANDLE other = open(u"Pos", group);
        EXPECT_TRUE(CeDeleteRecord(other, oid));
        close(other);
        deleted.push_back(oid);
    }
    // Members of a group come in order of creation; group 7 was given to the records at 1, 3, 4
    // and 6.
    EXPECT_EQ(deleted, (std::vector<CEOID> { m_oids[1], m_oids[3], m_oids[4], m_oids[6] }));
    // Groups 9, 3 and 1 remain, in descending order.
    EXPECT_EQ(walk(u"Pos", group), (std::vector<CEOID> { m_oids[5], m_oids[2], m_oids[0] }));
}

TEST_P(PositionTest, NextEqualGoesOnAfterDeletingThroughTheSameHandle)
{
    HANDLE walker = open(u"Pos", group);
    CEPROPVAL wanted = ui4(group, 7);
    DWORD index;
    int count = 0;
    for (CEOID oid
         = CeSeekDatabase(walker, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &index);
         oid != 0; oid
         = CeSeekDatabase(walker, CEDB_SEEK_VALUENEXTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &index)) {
        // Here the walker deletes the record it stands on, and the next seek for an equal value
        // has to start from a place where nothing is left.
        EXPECT_TRUE(CeDeleteRecord(walker, oid));
        ++count;
    }
    EXPECT_EQ(count, 4);
}

TEST_P(PositionTest, RewritingEachRecordDuringAWalkVisitsEachOnce)
{
    // The rewrite keeps the key, as a whole-group edit does.
    HANDLE walker = open(u"Pos", serial, CEDB_AUTOINCREMENT);
    DWORD index;
    CeSeekDatabase(walker, CEDB_SEEK_BEGINNING, 0, &index);
    std::vector<CEOID> visited;
    while (true) {
        ReadRecord record = read_current(walker);
        if (record.oid == 0)
            break;
        visited.push_back(record.oid);
        // The property written is not part of the sort order, so the record stays in place. The
        // read has already moved the handle on; if the put moved it too, a record would be read
        // twice or skipped.
        ASSERT_EQ(put(walker, { ui4(PROP(3, CEVT_UI4), 1) }, record.oid), record.oid);
    }
    EXPECT_EQ(visited, m_oids);
}

TEST_P(PositionTest, RecordsAddedAheadOfAWalkAreReadBehindItAreNot)
{
    HANDLE walker = open(u"Pos", serial, CEDB_AUTOINCREMENT);
    HANDLE other = open(u"Pos");
    DWORD index;
    CeSeekDatabase(walker, CEDB_SEEK_BEGINNING, 0, &index);
    EXPECT_EQ(read_current(walker).oid, m_oids[0]);
    EXPECT_EQ(read_current(walker).oid, m_oids[1]);
    // Serials 0 and 1 have been read. A new record with serial 0 therefore lies behind the walk,
    // and one with serial 100 after the last, 6.
    CEOID behind = put(other, { ui4(serial, 0) });
    CEOID ahead = put(other, { ui4(serial, 100) });
    std::vector<CEOID> rest;
    for (ReadRecord record = read_current(walker); record.oid != 0; record = read_current(walker))
        rest.push_back(record.oid);
    // The five records not yet read, from serial 2 to 6, are followed by the one added ahead.
    std::vector<CEOID> expected(m_oids.begin() + 2, m_oids.end());
    expected.push_back(ahead);
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(std::find(rest.begin(), rest.end(), behind), rest.end()) << "never read";
}

TEST_P(PositionTest, AReadThatFailsDoesNotMoveTheWalk)
{
    HANDLE walker = open(u"Pos", serial, CEDB_AUTOINCREMENT);
    DWORD index;
    CeSeekDatabase(walker, CEDB_SEEK_BEGINNING, 0, &index);
    EXPECT_EQ(read_current(walker).oid, m_oids[0]);
    BYTE small[4];
    LPBYTE buffer = small;
    DWORD size = sizeof(small);
    WORD count = 0;
    // A null property list asks for all properties, which four bytes cannot hold, and flags of 0
    // do not allow the call to enlarge the buffer.
    EXPECT_EQ(CeReadRecordProps(walker, 0, &count, nullptr, &buffer, &size), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // The failed read must leave m_oids[1] current, so that a caller can try again with a larger
    // buffer and miss nothing.
    EXPECT_EQ(read_current(walker).oid, m_oids[1]);
}

}
