// CeWriteRecordProps and CeReadRecordProps: every value type round trips,
// writes replace only the given properties, and read buffers are laid out
// and grown as CEDB_ALLOWREALLOC callers expect.
#include "StoreFixture.h"

#include <cstring>

namespace {

// Writes records through one unsorted handle and reads them back, checking values, flags, sizes
// and the pointers inside the returned buffer. A seek by CEOID comes before a read, since a write
// by itself is not relied on to position the handle. A read returns an array of CEPROPVALs
// followed by the text and blob data they point to, in a buffer that belongs to the caller. Calls
// that must fail are checked by their return value and mostly by the last error too.
class RecordTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        create(u"Records");
        m_handle = open(u"Records");
        // A fatal failure in SetUp keeps the test body from running, so no test works with a bad
        // handle.
        ASSERT_NE(m_handle, INVALID_HANDLE_VALUE);
    }
    HANDLE m_handle { nullptr };
};

TEST_F(RecordTest, EveryValueTypeRoundTrips)
{
    // The bytes 0 and 255 are there on purpose: data handled as text would end at the first 0.
    std::vector<BYTE> bytes = { 0, 1, 2, 255, 7 };
    // An empty blob must come back as a property that is present with no bytes, not as a missing
    // one.
    std::vector<BYTE> empty_bytes;
    std::vector<CEPROPVAL> values = {
        i2(PROP(1, CEVT_I2), -12345),
        [] {
            CEPROPVAL v {};
            v.propid = PROP(2, CEVT_UI2);
            // The highest unsigned 16-bit value; taken for a signed one it would come back as -1.
            v.val.uiVal = 65535;
            return v;
        }(),
        i4(PROP(3, CEVT_I4), -2000000000),
        ui4(PROP(4, CEVT_UI4), 4000000000u),
        [] {
            CEPROPVAL v {};
            v.propid = PROP(5, CEVT_BOOL);
            v.val.boolVal = TRUE;
            return v;
        }(),
        r8(PROP(6, CEVT_R8), -1234.5625),
        ft(PROP(7, CEVT_FILETIME), 0x01D9ABCDEF012345ull),
        str(PROP(8, CEVT_LPWSTR), u"Gas \u00e9lectricit\u00e9 \u20ac"),
        str(PROP(9, CEVT_LPWSTR), u""),
        blob(PROP(10, CEVT_BLOB), bytes),
        blob(PROP(11, CEVT_BLOB), empty_bytes),
    };
    CEOID oid = put(m_handle, values);
    ASSERT_NE(oid, 0u);
    DWORD index;
    ASSERT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index), oid);
    ReadRecord record = read_current(m_handle);
    ASSERT_EQ(record.oid, oid);
    // Fatal, because the loop below indexes the values read by the positions of those written.
    ASSERT_EQ(record.values.size(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(record.values[i].propid, values[i].propid) << "properties come back in the order written";
    EXPECT_EQ(record.find(PROP(1, CEVT_I2))->val.iVal, -12345);
    EXPECT_EQ(record.find(PROP(2, CEVT_UI2))->val.uiVal, 65535);
    EXPECT_EQ(record.find(PROP(3, CEVT_I4))->val.lVal, -2000000000);
    EXPECT_EQ(record.find(PROP(4, CEVT_UI4))->val.ulVal, 4000000000u);
    EXPECT_EQ(record.find(PROP(5, CEVT_BOOL))->val.boolVal, TRUE);
    // Can be compared exactly: .5625 is 9/16, which a double holds without rounding.
    EXPECT_EQ(record.find(PROP(6, CEVT_R8))->val.dblVal, -1234.5625);
    // The 64-bit time 0x01D9ABCDEF012345 splits into the high half 0x01D9ABCD and the low half
    // 0xEF012345.
    EXPECT_EQ(record.find(PROP(7, CEVT_FILETIME))->val.filetime.dwHighDateTime, 0x01D9ABCDu);
    EXPECT_EQ(record.find(PROP(7, CEVT_FILETIME))->val.filetime.dwLowDateTime, 0xEF012345u);
    EXPECT_EQ(record.find(PROP(8, CEVT_LPWSTR))->text, u"Gas \u00e9lectricit\u00e9 \u20ac");
    // An empty text is a value of its own: find must return an entry for it, where a missing
    // property gives null.
    EXPECT_EQ(record.find(PROP(9, CEVT_LPWSTR))->text, u"");
    EXPECT_EQ(record.find(PROP(10, CEVT_BLOB))->bytes, bytes);
    EXPECT_TRUE(record.find(PROP(11, CEVT_BLOB))->bytes.empty());
}

TEST_F(RecordTest, WritingAnExistingRecordReplacesOnlyTheGivenProperties)
{
    CEOID oid = put(
        m_handle, { ui4(PROP(1, CEVT_UI4), 1), str(PROP(2, CEVT_LPWSTR), u"old"), i4(PROP(3, CEVT_I4), 3) });
    // Property 2 is replaced and property 4 added. Properties 1 and 3 are not in the list and must
    // stay as they are.
    EXPECT_EQ(put(m_handle, { str(PROP(2, CEVT_LPWSTR), u"new"), i4(PROP(4, CEVT_I4), 4) }, oid), oid);
    CEPROPVAL remove = ui4(PROP(1, CEVT_UI4), 0);
    // The flag turns the entry from a write into a removal, so the 0 given above is not stored as
    // a new value.
    remove.wFlags = CEDB_PROPDELETE;
    EXPECT_EQ(put(m_handle, { remove }, oid), oid);
    DWORD index;
    CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index);
    ReadRecord record = read_current(m_handle);
    // Three were written and one was added, which makes four, and one was removed.
    ASSERT_EQ(record.values.size(), 3u);
    EXPECT_EQ(record.find(PROP(1, CEVT_UI4)), nullptr) << "CEDB_PROPDELETE removed it";
    EXPECT_EQ(record.find(PROP(2, CEVT_LPWSTR))->text, u"new");
    EXPECT_EQ(record.find(PROP(3, CEVT_I4))->val.lVal, 3);
    EXPECT_EQ(record.find(PROP(4, CEVT_I4))->val.lVal, 4);
    // A property with the same number but another type is another property.
    EXPECT_EQ(put(m_handle, { ui4(PROP(3, CEVT_UI4), 33) }, oid), oid);
    CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index);
    EXPECT_EQ(read_current(m_handle).values.size(), 4u);
}

TEST_F(RecordTest, ReadingAListMarksMissingProperties)
{
    CEOID oid = put(m_handle, { ui4(PROP(1, CEVT_UI4), 11), str(PROP(2, CEVT_LPWSTR), u"two") });
    DWORD index;
    CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index);
    // The list is in another order than the record and names one property the record lacks. The
    // result must follow the list, entry for entry.
    std::vector<CEPROPID> wanted = { PROP(2, CEVT_LPWSTR), PROP(5, CEVT_I4), PROP(1, CEVT_UI4) };
    ReadRecord record = read_current(m_handle, &wanted);
    ASSERT_EQ(record.oid, oid);
    ASSERT_EQ(record.values.size(), 3u);
    EXPECT_EQ(record.values[0].text, u"two");
    EXPECT_EQ(record.values[1].propid, PROP(5, CEVT_I4));
    // A missing property still takes its slot, with its propid and this flag, so the entries after
    // it keep their places.
    EXPECT_EQ(record.values[1].flags, CEDB_PROPNOTFOUND);
    EXPECT_EQ(record.values[2].val.ulVal, 11u);

    std::vector<CEPROPID> none = { PROP(7, CEVT_I4) };
    ReadRecord nothing = read_current(m_handle, &none);
    // With none of the listed properties present the read fails as a whole, instead of returning
    // an array of nothing but missing marks.
    EXPECT_EQ(nothing.oid, 0u);
    EXPECT_EQ(nothing.error, DWORD(ERROR_NO_DATA));
}

TEST_F(RecordTest, ReadBufferHoldsValuesThenTexts)
{
    CEOID oid = put(m_handle, { str(PROP(1, CEVT_LPWSTR), u"abc"), ui4(PROP(2, CEVT_UI4), 2) });
    DWORD index;
    CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index);

    // Without CEDB_ALLOWREALLOC a small buffer fails and tells the size.
    BYTE small[8];
    LPBYTE buffer = small;
    DWORD size = sizeof(small);
    WORD count = 0;
    EXPECT_EQ(CeReadRecordProps(m_handle, 0, &count, nullptr, &buffer, &size), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // Two CEPROPVALs plus "abc" with its terminator, four characters. The number needs no room of
    // its own, as it sits inside its CEPROPVAL.
    EXPECT_EQ(size, 2 * sizeof(CEPROPVAL) + 4 * sizeof(WCHAR));
    EXPECT_EQ(buffer, small);

    // A buffer of just the reported size must do, so the size reported is the full need and not
    // merely a hint.
    std::vector<BYTE> exact(size);
    buffer = exact.data();
    EXPECT_EQ(CeReadRecordProps(m_handle, 0, &count, nullptr, &buffer, &size), oid);
    EXPECT_EQ(count, 2);
    auto const* values = reinterpret_cast<CEPROPVAL const*>(exact.data());
    // The text starts right behind the array of two values, with no gap.
    EXPECT_EQ(reinterpret_cast<BYTE const*>(values[0].val.lpwstr), exact.data() + 2 * sizeof(CEPROPVAL));
    EXPECT_EQ(std::u16string(values[0].val.lpwstr), u"abc");

    // With it, a too-small LocalAlloc block is replaced by a larger one.
    buffer = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, 4));
    // Goes in as the size of the block handed over and comes out as the size of the block
    // returned.
    size = 4;
    EXPECT_EQ(CeReadRecordProps(m_handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), oid);
    // The returned size may be above the need, so only the lower bound is checked.
    EXPECT_GE(size, 2 * sizeof(CEPROPVAL) + 4 * sizeof(WCHAR));
    EXPECT_EQ(std::u16string(reinterpret_cast<CEPROPVAL*>(buffer)[0].val.lpwstr), u"abc");
    // buffer now names the replacement block, which is the caller's to free; the pointer from
    // LocalAlloc must not be used again.
    LocalFree(buffer);
}

// The store keeps the first full read's layout and copies it for every
// later read: what it copies must point into the new buffer, whatever buffer
// the first read was laid out in.
TEST_F(RecordTest, AReadAfterTheFirstPointsIntoItsOwnBuffer)
{
    // The record has a text, a blob and a number: two values with pointers to fix up and one
    // without.
    std::vector<BYTE> bytes = { 9, 8, 7 };
    CEOID oid = put(m_handle,
        { str(PROP(1, CEVT_LPWSTR), u"Rent"), blob(PROP(2, CEVT_BLOB), bytes), ui4(PROP(3, CEVT_UI4), 3) });
    DWORD index;
    CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index);

    // The first read goes into a caller's buffer larger than the record.
    std::vector<BYTE> roomy(512, 0xEE);
    LPBYTE first = roomy.data();
    DWORD first_size = DWORD(roomy.size());
    WORD count = 0;
    // The handle has no auto-increment, so this read and the two in the loop all read the same
    // record without another seek.
    ASSERT_EQ(CeReadRecordProps(m_handle, 0, &count, nullptr, &first, &first_size), oid);
    ASSERT_EQ(count, 3);

    for (int read = 0; read < 2; ++read) {
        // A null buffer of size 0 together with CEDB_ALLOWREALLOC makes the read allocate the
        // block itself.
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        ASSERT_EQ(CeReadRecordProps(m_handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), oid);
        ASSERT_EQ(count, 3);
        auto const* values = reinterpret_cast<CEPROPVAL const*>(buffer);
        // Tells whether a range lies wholly behind the three CEPROPVALs and before the end of the
        // returned block. A pointer still aimed at roomy, or at an earlier block, fails this even
        // if the data there reads correctly.
        auto inside = [&](void const* p, size_t length) {
            auto const* at = static_cast<BYTE const*>(p);
            return at >= buffer + 3 * sizeof(CEPROPVAL) && at + length <= buffer + size;
        };
        // Five characters: "Rent" and its terminator, which must be inside the block as well.
        EXPECT_TRUE(inside(values[0].val.lpwstr, 5 * sizeof(WCHAR))) << read;
        EXPECT_EQ(std::u16string(values[0].val.lpwstr), u"Rent") << read;
        // Fatal, because the comparison below reads three bytes through the blob pointer.
        ASSERT_EQ(values[1].val.blob.dwCount, 3u) << read;
        EXPECT_TRUE(inside(values[1].val.blob.lpb, 3)) << read;
        EXPECT_EQ(std::vector<BYTE>(values[1].val.blob.lpb, values[1].val.blob.lpb + 3), bytes) << read;
        EXPECT_EQ(values[2].val.ulVal, 3u) << read;
        LocalFree(buffer);
    }
    // The first caller's buffer still holds its own, untouched copy.
    auto const* kept = reinterpret_cast<CEPROPVAL const*>(roomy.data());
    // The later reads must not have redirected the first buffer's pointers: its text is still
    // right behind its own three values.
    EXPECT_EQ(reinterpret_cast<BYTE const*>(kept[0].val.lpwstr), roomy.data() + 3 * sizeof(CEPROPVAL));
    EXPECT_EQ(std::u16string(kept[0].val.lpwstr), u"Rent");
}

// A read after the first fixes up the kept layout's pointers: every text
// and blob, wherever it stands among the values, and in records of more
// values than the layout's pointer list can name.
TEST_F(RecordTest, EveryTextAndBlobOfAKeptLayoutPointsAtItsOwnData)
{
    // Values take turns as text, blob and number. The largest record, with 130 values, has 44
    // texts, 43 blobs and 43 numbers, so 87 pointers to fix up.
    for (int value_count : { 3, 63, 64, 65, 130 }) {
        // Sized in full before the loop, because the CEPROPVALs point into these strings and
        // vectors. Growing the outer vector later could move its elements and leave the pointers
        // dangling.
        std::vector<std::u16string> texts(value_count);
        std::vector<std::vector<BYTE>> bytes(value_count);
        std::vector<CEPROPVAL> values;
        for (int i = 0; i < value_count; ++i) {
            // Property numbers start at 1, and the type bits stay 0 until each branch ORs in its
            // own. The check below gets i back as the high word minus 1.
            CEPROPID id = PROP(WORD(i + 1), 0);
            if (i % 3 == 0) {
                // Length and letter both vary with i, so a pointer to a neighbour's text mostly
                // shows up as a wrong value: i = 9 gives "text jj", i = 21 just "text ".
                texts[i] = u"text " + std::u16string(size_t(i % 7), u'a' + char16_t(i % 26));
                values.push_back(str(id | CEVT_LPWSTR, texts[i].c_str()));
            } else if (i % 3 == 1) {
                // One to five bytes, all with the value of i: i = 4 gives five bytes of 4. No blob
                // here is empty.
                bytes[i].assign(size_t(i % 5 + 1), BYTE(i));
                values.push_back(blob(id | CEVT_BLOB, bytes[i]));
            } else {
                values.push_back(ui4(id | CEVT_UI4, DWORD(i)));
            }
        }
        CEOID oid = put(m_handle, values);
        ASSERT_NE(oid, 0u) << value_count;
        DWORD index;
        // The first round makes the kept layout and the next two copy it, so both ways of filling
        // a buffer pass the same checks.
        for (int read = 0; read < 3; ++read) {
            ASSERT_EQ(CeSeekDatabase(m_handle, CEDB_SEEK_CEOID, oid, &index), oid);
            LPBYTE buffer = nullptr;
            DWORD size = 0;
            WORD count = 0;
            ASSERT_EQ(CeReadRecordProps(m_handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), oid);
            ASSERT_EQ(count, value_count);
            auto const* read_values = reinterpret_cast<CEPROPVAL const*>(buffer);
            // As in the test above, but the data area starts behind as many CEPROPVALs as this
            // record has.
            auto inside = [&](void const* p, size_t length) {
                auto const* at = static_cast<BYTE const*>(p);
                return at >= buffer + count * sizeof(CEPROPVAL) && at + length <= buffer + size;
            };
            for (int v = 0; v < count; ++v) {
                auto const& value = read_values[v];
                // Finds the value written from the propid and not from the position, so the data
                // is checked against its own property. The range check that follows protects the
                // lookups in texts and bytes.
                int i = HIWORD(value.propid) - 1;
                ASSERT_TRUE(i >= 0 && i < value_count) << value_count;
                if (i % 3 == 0) {
                    // Fatal and placed before the comparison, so that a stray pointer ends the
                    // test instead of being read through.
                    ASSERT_TRUE(inside(value.val.lpwstr, (texts[i].size() + 1) * sizeof(WCHAR)))
                        << value_count << " value " << i << " read " << read;
                    EXPECT_EQ(std::u16string(value.val.lpwstr), texts[i]) << value_count << " value " << i;
                } else if (i % 3 == 1) {
                    // The length has to match first, since the comparison below takes the written
                    // blob's size for the range it reads.
                    ASSERT_EQ(value.val.blob.dwCount, bytes[i].size()) << value_count << " value " << i;
                    ASSERT_TRUE(inside(value.val.blob.lpb, bytes[i].size()))
                        << value_count << " value " << i << " read " << read;
                    EXPECT_EQ(
                        std::vector<BYTE>(value.val.blob.lpb, value.val.blob.lpb + bytes[i].size()), bytes[i])
                        << value_count << " value " << i;
                } else {
                    EXPECT_EQ(value.val.ulVal, DWORD(i)) << value_count << " value " << i;
                }
            }
            LocalFree(buffer);
        }
    }
}

TEST_F(RecordTest, InvalidValuesAreRefusedAndWriteNothing)
{
    // One byte over the limit for a single property.
    std::vector<BYTE> huge(CEDB_MAXPROPDATASIZE + 1);
    // The characters alone take no more than the limit in bytes; the terminator's two bytes push
    // the text over it. The refusal shows that the terminator counts.
    std::u16string long_text(CEDB_MAXPROPDATASIZE / 2, u'x');
    // Used three times in one record below, 180000 bytes together, so that case is about the sum.
    std::vector<BYTE> big(60000);
    struct Case {
        char const* name;
        std::vector<CEPROPVAL> values;
    } const cases[] = {
        { "null text", { str(PROP(1, CEVT_LPWSTR), nullptr) } },
        { "unknown type", { [] {
             CEPROPVAL v {};
             v.propid = PROP(1, 77);
             return v;
         }() } },
        { "blob too large", { blob(PROP(1, CEVT_BLOB), huge) } },
        { "text too large", { str(PROP(1, CEVT_LPWSTR), long_text.c_str()) } },
        { "record too large",
            { ui4(PROP(9, CEVT_UI4), 9), blob(PROP(1, CEVT_BLOB), big), blob(PROP(2, CEVT_BLOB), big),
                blob(PROP(3, CEVT_BLOB), big) } },
    };
    for (auto const& c : cases) {
        // Reset for each case, or the error left by the case before would satisfy the check.
        SetLastError(0);
        auto values = c.values;
        EXPECT_EQ(put(m_handle, values), 0u) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << c.name;
    }
    // A record number that was never handed out: writing to it must fail and not create a record
    // under that number.
    EXPECT_EQ(put(m_handle, { ui4(PROP(1, CEVT_UI4), 1) }, 0xFFFFF0), 0u) << "unknown record";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(CeDeleteRecord(m_handle, 0xFFFFF0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    // The case of the record that is too large begins with a valid number, so this also shows that
    // a refused write leaves no part of itself behind.
    EXPECT_EQ(walk(u"Records", 0).size(), 0u) << "nothing was written";
}

TEST_F(RecordTest, RecordsOfOneDatabaseAreInvisibleToAnother)
{
    CEOID oid = put(m_handle, { ui4(PROP(1, CEVT_UI4), 1) });
    create(u"Elsewhere");
    HANDLE other = open(u"Elsewhere");
    DWORD index;
    // The CEOID names a live record, but one of another database. A seek through this handle must
    // treat it as unknown, and so must the write and the delete below.
    EXPECT_EQ(CeSeekDatabase(other, CEDB_SEEK_CEOID, oid, &index), 0u);
    EXPECT_EQ(put(other, { ui4(PROP(1, CEVT_UI4), 2) }, oid), 0u);
    EXPECT_FALSE(CeDeleteRecord(other, oid));
}

TEST_F(RecordTest, CallsOnBadHandlesFail)
{
    // Gives a handle value that was good once, next to the two that never were.
    HANDLE stale = open(u"Records");
    close(stale);
    for (HANDLE handle : { HANDLE(nullptr), INVALID_HANDLE_VALUE, stale }) {
        DWORD index;
        WORD count = 0;
        LPBYTE buffer = nullptr;
        DWORD size = 0;
        SetLastError(0);
        EXPECT_EQ(CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        // The other arguments are valid for a read that allocates its own buffer, so only the
        // handle can be the reason for the failure.
        EXPECT_EQ(CeReadRecordProps(handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_EQ(put(handle, { ui4(PROP(1, CEVT_UI4), 1) }), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        // The error tells that the handle is checked before the record: an unknown record on a
        // good handle gives ERROR_INVALID_PARAMETER instead.
        EXPECT_FALSE(CeDeleteRecord(handle, 1));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
}

}
