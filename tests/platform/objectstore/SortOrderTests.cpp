// Sort orders are indexes that walks and seeks follow: ascending and
// descending, numbers, FILETIMEs and strings, records without the property
// after (or before) the others, equal keys in CEOID order; and every seek
// type of CeSeekDatabase on them.
#include "StoreFixture.h"

#include <algorithm>

namespace {

// Creates databases with given sort orders, fills them, and compares walks and seeks with
// positions worked out by hand or by std::sort. The order is picked when a handle is opened, by
// naming its property, and it decides both what a walk returns and which property a value seek may
// use. Records are told apart by the CEOID that put returned, turned back into a label or an index
// for the comparison.
constexpr CEPROPID key_i4 = PROP(1, CEVT_I4);
constexpr CEPROPID key_text = PROP(2, CEVT_LPWSTR);
constexpr CEPROPID key_time = PROP(3, CEVT_FILETIME);
constexpr CEPROPID key_real = PROP(4, CEVT_R8);
// In no sort order; it gives every record a property, even one written without a sort key.
constexpr CEPROPID label = PROP(9, CEVT_UI4);

using SortTest = StoreFixture;

// Records are written with label = their position in `values`; the walk
// must give the labels in the expected order.
struct SortCase {
    char const* name;
    SORTORDERSPEC order;
    std::vector<CEPROPVAL> values; // propid 0: the record lacks the key
    std::vector<ULONG> expected_labels;
};

// A sort order first used on many records written out of order is built in
// one go: it must agree with the keys' order, equal keys in CEOID order.
TEST_F(SortTest, AnOrderBuiltOverManyShuffledRecordsFollowsTheKeys)
{
    create(u"Shuffled", { { key_i4, 0 } });
    HANDLE handle = open(u"Shuffled");
    // A pair compares by key first and by CEOID second, which is just the order the index must
    // have, so a plain std::sort gives the expected walk.
    std::vector<std::pair<LONG, CEOID>> expected;
    // A fixed start value, so each run writes the same keys in the same order.
    uint32_t next = 7;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps by definition. The upper 16 bits modulo 500, less 250, give
        // keys from -250 to 249: the first step yields 52332, then 332, then key 82. At most 500
        // different keys for 3000 records leave many equal.
        next = next * 1103515245u + 12345u;
        // Few distinct keys, so many are equal; negative and positive.
        LONG key = LONG(next >> 16) % 500 - 250;
        CEOID oid = put(handle, { i4(key_i4, key) });
        ASSERT_NE(oid, 0u);
        expected.push_back({ key, oid });
    }
    close(handle);
    std::sort(expected.begin(), expected.end());
    std::vector<CEOID> expected_oids;
    for (auto const& [key, oid] : expected)
        expected_oids.push_back(oid);
    EXPECT_EQ(walk(u"Shuffled", key_i4), expected_oids);
}

TEST_F(SortTest, WalksFollowTheSortOrder)
{
    // Two rules show up in several cases. Descending turns round the keys only: equal keys stay in
    // CEOID order (3, 3, 5 gives labels 2, 0, 1) and records without the key stay last. Strings
    // compare character by character with a prefix first, so "abcdefgh10" falls between
    // "abcdefgh1" and "abcdefgh2". Case-sensitive, "B" precedes "a"; case-insensitive, "b" and "B"
    // are equal and keep CEOID order, and U+00E0 comes before U+00C9, which plain character values
    // would put the other way round.
    SortCase const cases[] = {
        { "numbers ascending, negatives first", { key_i4, 0 },
            { i4(key_i4, 5), i4(key_i4, -7), i4(key_i4, 0), i4(key_i4, 2000000000) }, { 1, 2, 0, 3 } },
        { "numbers descending", { key_i4, CEDB_SORT_DESCENDING },
            { i4(key_i4, 5), i4(key_i4, -7), i4(key_i4, 0) }, { 0, 2, 1 } },
        { "missing key sorts last", { key_i4, 0 }, { CEPROPVAL {}, i4(key_i4, 9), i4(key_i4, 1) },
            { 2, 1, 0 } },
        { "missing key sorts last descending too", { key_i4, CEDB_SORT_DESCENDING },
            { CEPROPVAL {}, i4(key_i4, 1), i4(key_i4, 9) }, { 2, 1, 0 } },
        { "unknown first", { key_i4, CEDB_SORT_UNKNOWNFIRST }, { i4(key_i4, 1), CEPROPVAL {} }, { 1, 0 } },
        { "equal keys in CEOID order", { key_i4, 0 },
            { i4(key_i4, 3), i4(key_i4, 3), i4(key_i4, 1), i4(key_i4, 3) }, { 2, 0, 1, 3 } },
        { "equal keys in CEOID order descending", { key_i4, CEDB_SORT_DESCENDING },
            { i4(key_i4, 3), i4(key_i4, 3), i4(key_i4, 5) }, { 2, 0, 1 } },
        { "filetimes", { key_time, 0 },
            { ft(key_time, 0x01DA000000000000ull), ft(key_time, 5), ft(key_time, 0x01D9FFFFFFFFFFFFull) },
            { 1, 2, 0 } },
        { "doubles", { key_real, 0 },
            { r8(key_real, 1.5), r8(key_real, -2.25), r8(key_real, -0.5), r8(key_real, 100.0) },
            { 1, 2, 0, 3 } },
        { "strings, a prefix first", { key_text, 0 },
            { str(key_text, u"abc"), str(key_text, u"ab"), str(key_text, u"b"), str(key_text, u"") },
            { 3, 1, 0, 2 } },
        { "strings descending, a prefix last", { key_text, CEDB_SORT_DESCENDING },
            { str(key_text, u"abc"), str(key_text, u"ab"), str(key_text, u"b") }, { 2, 0, 1 } },
        { "strings alike in their first characters", { key_text, 0 },
            { str(key_text, u"abcdefgh2"), str(key_text, u"abcdefgh1"), str(key_text, u"abcdefgh"),
                str(key_text, u"abcdefgh10"), str(key_text, u"abcd") },
            { 4, 2, 1, 3, 0 } },
        { "strings alike in their first characters descending", { key_text, CEDB_SORT_DESCENDING },
            { str(key_text, u"abcdefgh2"), str(key_text, u"abcdefgh1"), str(key_text, u"abcdefgh"),
                str(key_text, u"abcdefgh10"), str(key_text, u"abcd") },
            { 0, 3, 1, 2, 4 } },
        { "equal long strings in CEOID order", { key_text, 0 },
            { str(key_text, u"same long text"), str(key_text, u"same long text"),
                str(key_text, u"same long tex") },
            { 2, 0, 1 } },
        { "strings case-sensitive", { key_text, 0 },
            { str(key_text, u"b"), str(key_text, u"B"), str(key_text, u"a") }, { 1, 2, 0 } },
        { "strings case-insensitive", { key_text, CEDB_SORT_CASEINSENSITIVE },
            { str(key_text, u"b"), str(key_text, u"B"), str(key_text, u"a"), str(key_text, u"\u00c9"),
                str(key_text, u"\u00e0") },
            { 2, 0, 1, 4, 3 } },
    };
    int database = 0;
    for (auto const& c : cases) {
        // Each case has its own database, SortA, SortB and so on, so that no case finds the
        // records of another.
        std::u16string name = u"Sort" + std::u16string(1, char16_t(u'A' + database++));
        create(name.c_str(), { c.order });
        HANDLE handle = open(name.c_str());
        // Leads from the CEOIDs that the walk returns back to the positions in the case's list.
        std::map<CEOID, ULONG> label_of;
        for (size_t i = 0; i < c.values.size(); ++i) {
            std::vector<CEPROPVAL> values = { ui4(label, static_cast<ULONG>(i)) };
            // An entry with propid 0 is only a placeholder: the record is written with its label
            // and without the sort key.
            if (c.values[i].propid != 0)
                values.push_back(c.values[i]);
            CEOID oid = put(handle, values);
            ASSERT_NE(oid, 0u) << c.name;
            label_of[oid] = static_cast<ULONG>(i);
        }
        close(handle);
        std::vector<ULONG> labels;
        for (CEOID oid : walk(name.c_str(), c.order.propid))
            labels.push_back(label_of[oid]);
        EXPECT_EQ(labels, c.expected_labels) << c.name;
    }
}

TEST_F(SortTest, AWalkWithoutSortOrderIsInCeoidOrder)
{
    create(u"Plain", { { key_i4, 0 } });
    HANDLE handle = open(u"Plain");
    CEOID a = put(handle, { i4(key_i4, 9) });
    CEOID b = put(handle, { i4(key_i4, 1) });
    CEOID c = put(handle, { i4(key_i4, 5) });
    // The keys 9, 1, 5 would give b, c, a in sorted order, so the walk shows that property 0
    // really means no sort order.
    EXPECT_EQ(walk(u"Plain", 0), (std::vector<CEOID> { a, b, c }));
}

TEST_F(SortTest, ChangingTheKeyMovesTheRecord)
{
    create(u"Moving", { { key_i4, 0 } });
    HANDLE handle = open(u"Moving");
    CEOID a = put(handle, { i4(key_i4, 1) });
    CEOID b = put(handle, { i4(key_i4, 2) });
    // Moves a from key 1 to key 3 and so behind b with its key 2. The old index entry must go, or
    // a would turn up twice.
    put(handle, { i4(key_i4, 3) }, a);
    EXPECT_EQ(walk(u"Moving", key_i4), (std::vector<CEOID> { b, a }));
    CEPROPVAL remove = i4(key_i4, 0);
    // Without its key b has no place among the keyed records and moves from first to last.
    remove.wFlags = CEDB_PROPDELETE;
    put(handle, { remove }, b);
    EXPECT_EQ(walk(u"Moving", key_i4), (std::vector<CEOID> { a, b })) << "without its key it sorts last";
}

// Five records with keys 10 20 20 30 40 (CEOIDs in that order).
class SeekTest : public StoreFixture {
protected:
    // Writes the keys in ascending order, so an index into m_oids is also the position in the key
    // order. The text order is part of the database, but these five records have no text.
    void SetUp() override
    {
        StoreFixture::SetUp();
        create(u"Seek", { { key_i4, 0 }, { key_text, CEDB_SORT_DESCENDING } });
        m_handle = open(u"Seek", key_i4);
        for (LONG key : { 10, 20, 20, 30, 40 })
            m_oids.push_back(put(m_handle, { i4(key_i4, key) }));
    }
    HANDLE m_handle { nullptr };
    std::vector<CEOID> m_oids;
};

// The steps of a case run on one handle, so each starts from the position the step before it left.
struct SeekStep {
    DWORD type;
    LONG value; // a key for value seeks, else the seek's dwValue
    int expected; // index into the five records, -1: the seek fails
};

TEST_F(SeekTest, SeekTypesFindWhatTheReferenceSays)
{
    // Value seeks start at the current record and include it. Greater: from the record with key 30
    // (index 3), asking for 20 stays there, as 30 already qualifies. Smaller, going backwards:
    // from 40, asking for 25 finds the second 20 (index 2), and asking for 30 then stays on it.
    // First equal ignores the position and finds 20 even from the end. In the last case the failed
    // seek to 9 is what puts the handle at the end, from where 35 leads back to 30.
    struct Case {
        char const* name;
        std::vector<SeekStep> steps;
    } const cases[] = {
        { "beginning",
            { { CEDB_SEEK_BEGINNING, 0, 0 }, { CEDB_SEEK_BEGINNING, 3, 3 },
                { CEDB_SEEK_BEGINNING, 5, -1 } } },
        { "end", { { CEDB_SEEK_END, 0, 4 }, { CEDB_SEEK_END, 4, 0 }, { CEDB_SEEK_END, 5, -1 } } },
        { "current",
            { { CEDB_SEEK_BEGINNING, 1, 1 }, { CEDB_SEEK_CURRENT, 2, 3 }, { CEDB_SEEK_CURRENT, -3, 0 },
                { CEDB_SEEK_CURRENT, 0, 0 }, { CEDB_SEEK_CURRENT, -1, -1 } } },
        { "first equal",
            { { CEDB_SEEK_END, 0, 4 }, { CEDB_SEEK_VALUEFIRSTEQUAL, 20, 1 },
                { CEDB_SEEK_VALUEFIRSTEQUAL, 25, -1 } } },
        { "next equal",
            { { CEDB_SEEK_VALUEFIRSTEQUAL, 20, 1 }, { CEDB_SEEK_VALUENEXTEQUAL, 20, 2 },
                { CEDB_SEEK_VALUENEXTEQUAL, 20, -1 } } },
        { "greater from the current record",
            { { CEDB_SEEK_BEGINNING, 0, 0 }, { CEDB_SEEK_VALUEGREATER, 25, 3 },
                { CEDB_SEEK_VALUEGREATER, 20, 3 }, { CEDB_SEEK_VALUEGREATER, 40, 4 },
                { CEDB_SEEK_VALUEGREATER, 41, -1 } } },
        { "greater or equal", { { CEDB_SEEK_BEGINNING, 0, 0 }, { CEDB_SEEK_VALUEGREATER, 20, 1 } } },
        { "smaller from the current record",
            { { CEDB_SEEK_END, 0, 4 }, { CEDB_SEEK_VALUESMALLER, 25, 2 }, { CEDB_SEEK_VALUESMALLER, 30, 2 },
                { CEDB_SEEK_VALUESMALLER, 5, -1 } } },
        { "smaller from the end", { { CEDB_SEEK_BEGINNING, 9, -1 }, { CEDB_SEEK_VALUESMALLER, 35, 3 } } },
    };
    for (auto const& c : cases) {
        for (size_t i = 0; i < c.steps.size(); ++i) {
            auto const& step = c.steps[i];
            CEPROPVAL value = i4(key_i4, step.value);
            // Relies on the values of the seek constants: those that take a CEPROPVAL are at or
            // above CEDB_SEEK_VALUESMALLER, those that take a number are below it.
            bool by_value = step.type >= CEDB_SEEK_VALUESMALLER;
            // Value seeks pass the address of the value. Other seeks pass the number by way of
            // DWORD, so -3 becomes 0xFFFFFFFD and is not sign-extended to the width of a pointer.
            DWORD_PTR argument = by_value ? reinterpret_cast<DWORD_PTR>(&value)
                                          : static_cast<DWORD_PTR>(static_cast<DWORD>(step.value));
            // Filled with a value that no step expects, so the index check below proves that the
            // seek wrote it.
            DWORD index = 0xDEAD;
            CEOID found = CeSeekDatabase(m_handle, step.type, argument, &index);
            if (step.expected < 0) {
                EXPECT_EQ(found, 0u) << c.name << " step " << i;
                // A failed seek leaves the position at the end.
                EXPECT_EQ(read_current(m_handle).error, DWORD(ERROR_NO_MORE_ITEMS))
                    << c.name << " step " << i;
            } else {
                EXPECT_EQ(found, m_oids[step.expected]) << c.name << " step " << i;
                EXPECT_EQ(index, DWORD(step.expected)) << c.name << " step " << i;
                // The handle has no auto-increment, so this read leaves the position where the
                // next step needs it.
                EXPECT_EQ(read_current(m_handle).oid, found) << c.name << " step " << i;
            }
        }
    }
}

TEST_F(SeekTest, SeekByCeoidFindsOnlyLiveRecords)
{
    DWORD index = 0;
    EXPECT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, m_oids[3], &index), m_oids[3]);
    EXPECT_EQ(index, 3u);
    ASSERT_TRUE(CeDeleteRecord(m_handle, m_oids[3]));
    // The same CEOID that was found before the delete; 0, tried next, names no record at all.
    EXPECT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, m_oids[3], &index), 0u);
    EXPECT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, 0, &index), 0u);
    EXPECT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, m_oids[4], nullptr), m_oids[4])
        << "the index pointer may be null";
}

TEST_F(SeekTest, ValueSeeksNeedTheHandlesSortProperty)
{
    CEPROPVAL other = str(key_text, u"x");
    CEPROPVAL right = i4(key_i4, 10);
    DWORD index;
    // The value is well formed, but its property is not the one the handle is sorted by. That the
    // database has an order for it does not help.
    EXPECT_EQ(
        CeSeekDatabase(m_handle, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&other), &index), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // An argument of 0 is a null CEPROPVAL pointer for this seek type; it must be refused and not
    // read.
    EXPECT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_VALUEFIRSTEQUAL, 0, &index), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CeSeekDatabase(m_handle, 0x400, 0, &index), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // A handle opened without a sort order has no key to compare with, so even a value that suits
    // m_handle is refused.
    HANDLE unsorted = open(u"Seek");
    EXPECT_EQ(
        CeSeekDatabase(unsorted, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&right), &index), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    HANDLE by_text = open(u"Seek", key_text);
    // The new record has a text but no number, just the reverse of the five from SetUp.
    CEOID named = put(by_text, { str(key_text, u"Named") });
    CEPROPVAL wanted = str(key_text, u"Named");
    EXPECT_EQ(
        CeSeekDatabase(by_text, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &index),
        named);
    EXPECT_EQ(index, 0u) << "descending: the one text key comes before the records without one";
}

TEST_F(SeekTest, ANewHandleIsAtTheFirstRecord)
{
    // The handle was opened while the database was still empty and has not been moved by a seek.
    // It must stand at the first record in key order even though that record was added later.
    ReadRecord record = read_current(m_handle);
    EXPECT_EQ(record.oid, m_oids[0]);
}

}
