// A fresh store in a temporary state folder for each test, and small
// helpers to build property values and read records back.
#pragma once

#include <windbase.h>
#include <windows.h>

#include <TemporaryFolder.h>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <kernel/Environment.h>
#include <map>
#include <objectstore/ObjectStore.h>
#include <string>
#include <vector>

// Builds typed property values for the object store calls and runs each test against a store
// opened in its own folder. The builders return a CEPROPVAL; put() writes a set of them as one
// record, and read_current() turns what comes back into a ReadRecord that owns its text and bytes.
// walk() joins these: it opens a database with auto-increment, seeks to the beginning and reads
// until no record is left. Handles from open() stay in m_handles until close() or TearDown()
// closes them, ahead of the store itself.
inline CEPROPVAL ui4(CEPROPID id, ULONG value)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.ulVal = value;
    return v;
}
inline CEPROPVAL i4(CEPROPID id, LONG value)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.lVal = value;
    return v;
}
inline CEPROPVAL i2(CEPROPID id, SHORT value)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.iVal = value;
    return v;
}
inline CEPROPVAL r8(CEPROPID id, double value)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.dblVal = value;
    return v;
}
inline CEPROPVAL ft(CEPROPID id, uint64_t ticks)
{
    CEPROPVAL v {};
    v.propid = id;
    // The low and high halves are stored apart: 0x100000002 ticks give a low part of 2 and a high
    // part of 1.
    v.val.filetime.dwLowDateTime = static_cast<DWORD>(ticks);
    v.val.filetime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return v;
}
// Stores only the pointer, so the text must stay alive until the value has been written.
inline CEPROPVAL str(CEPROPID id, char16_t const* text)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.lpwstr = const_cast<LPWSTR>(text);
    return v;
}
// The value points into the vector, which must neither be resized nor destroyed before the write.
inline CEPROPVAL blob(CEPROPID id, std::vector<BYTE>& bytes)
{
    CEPROPVAL v {};
    v.propid = id;
    v.val.blob.dwCount = static_cast<DWORD>(bytes.size());
    v.val.blob.lpb = bytes.data();
    return v;
}

// One property as read back, with its text or bytes copied out.
struct ReadValue {
    CEPROPID propid { 0 };
    WORD flags { 0 };
    // For strings and blobs this holds a pointer into a buffer that read_current() has freed; use
    // text and bytes instead.
    CEVALUNION val {};
    std::u16string text;
    std::vector<BYTE> bytes;
};

struct ReadRecord {
    CEOID oid { 0 };
    DWORD error { 0 };
    std::vector<ReadValue> values;
    // A property that was asked for but is absent is still found, with CEDB_PROPNOTFOUND in its
    // flags; null means it was not returned at all. The pointer is good only while the record
    // lives.
    ReadValue const* find(CEPROPID id) const
    {
        for (auto const& value : values)
            if (value.propid == id)
                return &value;
        return nullptr;
    }
};

// Reads the current record with CEDB_ALLOWREALLOC from a null buffer.
inline ReadRecord read_current(HANDLE database, std::vector<CEPROPID> const* wanted = nullptr)
{
    ReadRecord record;
    WORD count = wanted ? static_cast<WORD>(wanted->size()) : 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    // Cleared first, so that record.error cannot be left over from an earlier call.
    SetLastError(0);
    record.oid = CeReadRecordProps(database, CEDB_ALLOWREALLOC, &count,
        wanted ? const_cast<CEPROPID*>(wanted->data()) : nullptr, &buffer, &size);
    record.error = GetLastError();
    if (record.oid != 0) {
        auto const* values = reinterpret_cast<CEPROPVAL const*>(buffer);
        for (WORD i = 0; i < count; ++i) {
            ReadValue value;
            value.propid = values[i].propid;
            value.flags = values[i].wFlags;
            value.val = values[i].val;
            if (TypeFromPropID(value.propid) == CEVT_LPWSTR && !(value.flags & CEDB_PROPNOTFOUND)) {
                EXPECT_GE(reinterpret_cast<BYTE*>(values[i].val.lpwstr), buffer);
                EXPECT_LT(reinterpret_cast<BYTE*>(values[i].val.lpwstr), buffer + size);
                value.text = values[i].val.lpwstr;
            }
            if (TypeFromPropID(value.propid) == CEVT_BLOB && !(value.flags & CEDB_PROPNOTFOUND))
                value.bytes.assign(
                    values[i].val.blob.lpb, values[i].val.blob.lpb + values[i].val.blob.dwCount);
            record.values.push_back(value);
        }
    }
    // The call allocated the buffer, so it is freed here, after the copies are made. If nothing
    // was allocated, the pointer is null and LocalFree() accepts that.
    LocalFree(buffer);
    return record;
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temporary.path().empty());
        m_folder = m_temporary.path();
        Kernel::set_state_folder(m_folder);
        std::string reason;
        ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << reason;
    }
    void TearDown() override
    {
        for (HANDLE handle : m_handles)
            CloseHandle(handle);
        ObjectStore::close();
    }

    std::filesystem::path store_file() const { return ObjectStore::store_file_in(m_folder); }
    // Commits, closes and opens the store again, so that nothing of it is
    // in memory; the handles open before are no longer usable.
    void reopen_store()
    {
        std::string reason;
        ASSERT_TRUE(ObjectStore::commit(&reason)) << reason;
        ObjectStore::close();
        ASSERT_TRUE(ObjectStore::open(store_file(), &reason)) << reason;
    }
    std::filesystem::path const& folder() const { return m_folder; }

    CEOID create(char16_t const* name, std::vector<SORTORDERSPEC> orders = {})
    {
        CEOID oid
            = CeCreateDatabase(const_cast<LPWSTR>(name), 0, static_cast<WORD>(orders.size()), orders.data());
        EXPECT_NE(oid, 0u) << "CeCreateDatabase failed with " << GetLastError();
        return oid;
    }
    // Opens and remembers the handle so the fixture closes it.
    HANDLE open(char16_t const* name, CEPROPID sort = 0, DWORD flags = 0, CEOID* oid = nullptr)
    {
        CEOID ignored = 0;
        HANDLE handle = CeOpenDatabase(oid ? oid : &ignored, const_cast<LPWSTR>(name), sort, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            m_handles.push_back(handle);
        return handle;
    }
    void close(HANDLE handle)
    {
        // Forgotten before it is closed, so that TearDown() does not close it a second time.
        std::erase(m_handles, handle);
        CloseHandle(handle);
    }
    // An oid of 0 adds a new record; any other names the record to change. The result is 0 on
    // failure.
    static CEOID put(HANDLE database, std::vector<CEPROPVAL> values, CEOID oid = 0)
    {
        return CeWriteRecordProps(database, oid, static_cast<WORD>(values.size()), values.data());
    }
    // Every record from the start, read with auto-increment.
    std::vector<CEOID> walk(char16_t const* name, CEPROPID sort)
    {
        HANDLE database = open(name, sort, CEDB_AUTOINCREMENT);
        std::vector<CEOID> oids;
        if (database == INVALID_HANDLE_VALUE)
            return oids;
        DWORD index = 0;
        CeSeekDatabase(database, CEDB_SEEK_BEGINNING, 0, &index);
        while (true) {
            ReadRecord record = read_current(database);
            if (record.oid == 0) {
                // Running off the end is the one expected way to stop; another error fails the
                // test but still ends the loop.
                EXPECT_EQ(record.error, DWORD(ERROR_NO_MORE_ITEMS));
                break;
            }
            oids.push_back(record.oid);
        }
        close(database);
        return oids;
    }

private:
    TemporaryFolder m_temporary { "objectstore" };
    std::filesystem::path m_folder;
    std::vector<HANDLE> m_handles;
};

// The number fills the high word and the type the low one, where TypeFromPropID() finds it:
// PROP(2, CEVT_I4) is 0x00020000 | CEVT_I4.
#define PROP(number, type) ((CEPROPID)(((DWORD)(number) << 16) | (type)))
