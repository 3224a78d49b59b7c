// The first walk of a store just opened reads its records straight from the
// file: in the same order as the records in memory, without loading them,
// and handing over to them (by key) when anything changes during the walk.
#include "StoreFixture.h"

#include <objectstore/StoreInstance.h>

namespace {

// Checks that a walk from the beginning of a store just opened gives the same CEOIDs as one made
// before the store was closed, without loading the records, and that it carries on correctly when
// records are loaded or changed under it. The tests seed a database, call reopen_store() to empty
// memory, and only then open the handles they walk with, since older ones no longer work.
// records_in_memory() tells the two ways of reading apart.
constexpr CEPROPID label = PROP(1, CEVT_UI4);
constexpr CEPROPID key_i4 = PROP(2, CEVT_I4);
constexpr CEPROPID key_text = PROP(3, CEVT_LPWSTR);

// Looks at the store under its lock. A store that is not open counts as having records in memory,
// so the EXPECT_FALSE checks cannot pass by accident.
bool records_in_memory()
{
    auto lock = ObjectStore::lock_store();
    auto store = ObjectStore::current_store();
    return store.is_error() || store.value()->has_records_in_memory();
}

class StreamedWalkTest : public StoreFixture {
protected:
    // A database of `count` records keyed 0, 10, 20, ... in CEOID order.
    std::vector<CEOID> seed(char16_t const* name, int count)
    {
        create(name, { { key_i4, 0 } });
        HANDLE handle = open(name);
        std::vector<CEOID> oids;
        // Key order and creation order agree, so oids[i] is also the i-th record of the walk. The
        // gaps of 10 leave room to add a key such as 45 between two records.
        for (int i = 0; i < count; ++i)
            oids.push_back(put(handle, { ui4(label, ULONG(i)), i4(key_i4, 10 * i) }));
        close(handle);
        return oids;
    }
    HANDLE walker(char16_t const* name)
    {
        HANDLE handle = open(name, key_i4, CEDB_AUTOINCREMENT);
        DWORD index = 0;
        CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index);
        return handle;
    }
    static std::vector<CEOID> rest_of(HANDLE walker)
    {
        std::vector<CEOID> oids;
        // Stops at the first read without a record, whatever the error, so callers compare the
        // whole list.
        for (ReadRecord record = read_current(walker); record.oid != 0; record = read_current(walker))
            oids.push_back(record.oid);
        return oids;
    }
};

TEST_F(StreamedWalkTest, AWalkFromTheFileFollowsEachOrderAsMemoryDoes)
{
    // Orders whose keys compare in every way a key can: signs, direction,
    // missing properties either side, equal keys, prefixes, case folding.
    struct Case {
        char const* name;
        SORTORDERSPEC order;
        std::vector<CEPROPVAL> values;
    };
    // An empty CEPROPVAL has propid 0 and stands for a record without the key.
    Case const cases[] = {
        { "numbers with equal keys", { key_i4, 0 },
            { i4(key_i4, 3), i4(key_i4, -7), i4(key_i4, 3), CEPROPVAL {}, i4(key_i4, 0), i4(key_i4, 3) } },
        { "descending, a key missing", { key_i4, CEDB_SORT_DESCENDING },
            { i4(key_i4, 5), CEPROPVAL {}, i4(key_i4, -1), i4(key_i4, 5) } },
        { "unknown first", { key_i4, CEDB_SORT_UNKNOWNFIRST },
            { i4(key_i4, 1), CEPROPVAL {}, i4(key_i4, 0) } },
        { "strings, prefixes and case", { key_text, CEDB_SORT_CASEINSENSITIVE },
            { str(key_text, u"abc"), str(key_text, u"AB"), str(key_text, u""), str(key_text, u"ab"),
                str(key_text, u"\u00e0"), str(key_text, u"abcdefgh10"), str(key_text, u"abcdefgh2") } },
        { "no sort order", { 0, 0 }, { i4(key_i4, 9), i4(key_i4, 1), i4(key_i4, 5) } },
    };
    int database = 0;
    for (auto const& c : cases) {
        std::u16string name = u"Order" + std::u16string(1, char16_t(u'A' + database++));
        create(name.c_str(),
            c.order.propid ? std::vector<SORTORDERSPEC> { c.order } : std::vector<SORTORDERSPEC> {});
        HANDLE handle = open(name.c_str());
        for (size_t i = 0; i < c.values.size(); ++i) {
            // The label gives each record at least one property, even where its key is left out.
            std::vector<CEPROPVAL> values = { ui4(label, ULONG(i)) };
            if (c.values[i].propid != 0)
                values.push_back(c.values[i]);
            ASSERT_NE(put(handle, values), 0u) << c.name;
        }
        close(handle);
        // The order to compare with is taken before the store is reopened.
        std::vector<CEOID> in_memory = walk(name.c_str(), c.order.propid);
        ASSERT_EQ(in_memory.size(), c.values.size()) << c.name;
        reopen_store();
        EXPECT_EQ(walk(name.c_str(), c.order.propid), in_memory) << c.name;
        EXPECT_FALSE(records_in_memory()) << c.name << ": the walk loaded the records";
    }
}

TEST_F(StreamedWalkTest, OnlyAWalkFromTheBeginningReadsFromTheFile)
{
    auto oids = seed(u"Many", 5);
    reopen_store();
    HANDLE from_start = walker(u"Many");
    EXPECT_EQ(read_current(from_start).oid, oids[0]);
    EXPECT_FALSE(records_in_memory());
    HANDLE further = open(u"Many", key_i4, CEDB_AUTOINCREMENT);
    DWORD index = 0;
    // Three records past the beginning is key 30, oids[3]. Skipping records is enough to load
    // them.
    EXPECT_EQ(CeSeekDatabase(further, CEDB_SEEK_BEGINNING, 3, &index), oids[3]);
    EXPECT_TRUE(records_in_memory()) << "any other seek reads the records into memory";
    // The first walk had read only oids[0] when the records were loaded, so it must go on at
    // oids[1], with none repeated or skipped.
    EXPECT_EQ(rest_of(from_start), std::vector<CEOID>(oids.begin() + 1, oids.end()));
}

TEST_F(StreamedWalkTest, AWalkGoesOnByKeyAfterAChangeOrARollback)
{
    auto oids = seed(u"Walked", 6);
    reopen_store();
    HANDLE walking = walker(u"Walked");
    HANDLE other = open(u"Walked");
    EXPECT_EQ(read_current(walking).oid, oids[0]);
    EXPECT_EQ(read_current(walking).oid, oids[1]);
    // Deleted just ahead of the walk, and one added ahead, then undone.
    ASSERT_TRUE(CeDeleteRecord(other, oids[2]));
    // The walk stood at key 10 and key 20 is gone, so key 30 comes next.
    EXPECT_EQ(read_current(walking).oid, oids[3]);
    // Key 45 would fall between oids[4] at 40 and oids[5] at 50, so the walk would meet it if the
    // rollback did not remove it.
    ASSERT_NE(put(other, { ui4(label, 99), i4(key_i4, 45) }), 0u);
    ObjectStore::rollback_pending();
    EXPECT_EQ(rest_of(walking), (std::vector<CEOID> { oids[4], oids[5] }))
        << "the rollback brought back the deleted record behind the walk and took the added one ahead of it";
}

TEST_F(StreamedWalkTest, AChangeInsideTheOpenTransactionStopsTheStream)
{
    auto oids = seed(u"Pending", 4);
    reopen_store();
    // A change that reads no records opens the transaction: the delete below
    // then runs inside it, while the walk's statement is still reading.
    create(u"Another");
    HANDLE walking = walker(u"Pending");
    HANDLE other = open(u"Pending");
    EXPECT_EQ(read_current(walking).oid, oids[0]);
    ASSERT_TRUE(CeDeleteRecord(other, oids[1]));
    ASSERT_TRUE(CeDeleteRecord(other, oids[2]));
    // Keys 10 and 20 were deleted after the walk had read key 0, which leaves only key 30.
    EXPECT_EQ(rest_of(walking), (std::vector<CEOID> { oids[3] }));
}

TEST_F(StreamedWalkTest, AHandleWalkingFromTheFileOutlivesItsStore)
{
    auto oids = seed(u"Outlived", 3);
    reopen_store();
    HANDLE walking = walker(u"Outlived");
    EXPECT_EQ(read_current(walking).oid, oids[0]);
    ObjectStore::close();
    // Two records were still unread, but with the store closed the read must fail with an error
    // instead of returning one.
    ReadRecord after = read_current(walking);
    EXPECT_EQ(after.oid, 0u);
    EXPECT_NE(after.error, 0u);
    std::string reason;
    // Opened again so that TearDown() finds an open store to close, as it does after the other
    // tests.
    ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << reason;
}

}
