// The exported property-database calls: argument checks, conversion between
// CEPROPVAL arrays and the store's properties, read buffers, and the mapping
// of store errors to the documented failure results and last-error codes.
#include "DatabaseHandle.h"
#include "StoreInstance.h"
#include <kernel/Utf.h>

#include <cstring>
#include <typeinfo>
#include <windbase.h>
#include <windows.h>

#include "ErrorCodes.h"

using namespace ObjectStore;

namespace {

// Sets the last error of a failed call and gives its failure result.
template<typename T> T fail(Error const& error, T failure_result)
{
    // The failure value is passed in because it differs by call: 0 for a CEOID, FALSE for a BOOL,
    // INVALID_HANDLE_VALUE for an open or enumeration handle.
    SetLastError(win32_error(error.kind));
    return failure_result;
}

template<typename T> T fail(DWORD code, T failure_result)
{
    SetLastError(code);
    return failure_result;
}

// Null, empty and overlong names all give false. CeOpenDatabase looks at the first character again
// to report an empty name differently.
bool valid_name(WCHAR const* name)
{
    if (!name)
        return false;
    size_t length = Kernel::wide_length(name);
    return length > 0 && length <= max_name_length;
}

// A count of 0 is valid even with a null array. The count is checked before the loop reads any
// entry.
bool valid_sort_specs(WORD count, SORTORDERSPEC const* orders)
{
    if (count > CEDB_MAXSORTORDER || (count > 0 && !orders))
        return false;
    // Any flag bit outside these four makes the whole call fail instead of being ignored.
    constexpr DWORD known_flags
        = CEDB_SORT_DESCENDING | CEDB_SORT_CASEINSENSITIVE | CEDB_SORT_UNKNOWNFIRST | CEDB_SORT_GENERICORDER;
    for (WORD i = 0; i < count; ++i) {
        auto type = type_of(orders[i].propid);
        // Binary properties cannot be sort keys.
        if (!is_known_type(type) || type == ValueType::Blob || (orders[i].dwFlags & ~known_flags))
            return false;
    }
    return true;
}

struct Handle {
    DatabaseHandle* database { nullptr };
};

// Every call that looks a handle up holds lock_store().
DatabaseHandle* database_from(HANDLE handle)
{
    // The class is final: comparing the exact type is enough, and cheaper
    // than a cast on a call made once per record of a walk.
    auto* object = Kernel::object_from_handle_untyped(handle);
    if (!object || typeid(*object) != typeid(DatabaseHandle))
        return nullptr;
    auto* database = static_cast<DatabaseHandle*>(object);
    // A handle can still exist while its database is no longer usable; such a handle gets the same
    // null, and so the same ERROR_INVALID_HANDLE, as an unknown one.
    if (!database->store_locked())
        return nullptr;
    return database;
}

// The store's form of one CEPROPVAL; false when the value cannot be stored.
bool property_from(CEPROPVAL const& value, PropertyChange& change, size_t& data_size)
{
    auto type = type_of(value.propid);
    if (!is_known_type(type))
        return false;
    change.value.propid = value.propid;
    change.remove = (value.wFlags & CEDB_PROPDELETE) != 0;
    // A removal needs only the property id. The value is not read, so it may be uninitialized, and
    // it adds nothing to the size.
    if (change.remove)
        return true;
    switch (type) {
    case ValueType::Int16:
        // Signed values are sign-extended to 64 bits: -1 is held as sixteen F digits, and the cast
        // back to SHORT in fill_value() gives -1 again.
        change.value.fixed = static_cast<uint64_t>(static_cast<int64_t>(value.val.iVal));
        break;
    case ValueType::UInt16:
        change.value.fixed = value.val.uiVal;
        break;
    case ValueType::Int32:
        change.value.fixed = static_cast<uint64_t>(static_cast<int64_t>(value.val.lVal));
        break;
    case ValueType::UInt32:
        change.value.fixed = value.val.ulVal;
        break;
    case ValueType::Bool:
        change.value.fixed = static_cast<uint64_t>(static_cast<int64_t>(value.val.boolVal));
        break;
    case ValueType::Double:
        // The bits of the double are copied, not converted to an integer, so fractions and special
        // values survive.
        std::memcpy(&change.value.fixed, &value.val.dblVal, 8);
        break;
    case ValueType::FileTime:
        // The high half is widened before the shift; shifting a 32-bit DWORD by 32 would be
        // undefined. High 1 and low 2 give 0x100000002.
        change.value.fixed = (static_cast<uint64_t>(value.val.filetime.dwHighDateTime) << 32)
            | value.val.filetime.dwLowDateTime;
        break;
    case ValueType::String: {
        if (!value.val.lpwstr)
            return false;
        size_t bytes = Kernel::wide_length(value.val.lpwstr) * sizeof(WCHAR);
        // The terminator counts toward the limit although it is not part of the stored bytes;
        // fill_value() adds it again on reading.
        if (bytes + sizeof(WCHAR) > CEDB_MAXPROPDATASIZE)
            return false;
        change.value.bytes = std::span(reinterpret_cast<std::byte const*>(value.val.lpwstr), bytes);
        data_size += bytes + sizeof(WCHAR);
        return true;
    }
    case ValueType::Blob:
        // An empty blob may have a null pointer; a blob with a length may not.
        if (value.val.blob.dwCount > 0 && !value.val.blob.lpb)
            return false;
        if (value.val.blob.dwCount > CEDB_MAXPROPDATASIZE)
            return false;
        change.value.bytes
            = std::span(reinterpret_cast<std::byte const*>(value.val.blob.lpb), value.val.blob.dwCount);
        data_size += value.val.blob.dwCount;
        return true;
    }
    // Each fixed-size value counts as 8 bytes toward the record limit, whatever its own width.
    data_size += 8;
    return true;
}

// Rounds up to an even size: 5 becomes 6, 6 stays 6. Padding blobs this way keeps a string placed
// after one on a WCHAR boundary.
size_t even(size_t bytes)
{
    return (bytes + 1) & ~size_t(1);
}

// Must agree with how far fill_value() advances `data`, since lay_out() sizes the buffer from this
// sum. The text "Hi" has 4 stored bytes and takes 6 here; fixed-size values live inside the
// CEPROPVAL and take none.
size_t data_bytes(PropertyView const& view)
{
    auto type = type_of(view.propid);
    if (type == ValueType::String)
        return view.bytes.size() + sizeof(WCHAR);
    if (type == ValueType::Blob)
        return even(view.bytes.size());
    return 0;
}

// Lays one property out: its CEPROPVAL, and its text or bytes at `data`.
void fill_value(CEPROPVAL& out, PropertyView const& view, BYTE*& data)
{
    // Every field is set and the union cleared first, so a narrow value such as a SHORT leaves no
    // old buffer contents in the remaining bytes.
    out.propid = view.propid;
    out.wLenData = 0;
    out.wFlags = 0;
    std::memset(&out.val, 0, sizeof(out.val));
    switch (type_of(view.propid)) {
    case ValueType::Int16:
        out.val.iVal = static_cast<SHORT>(view.fixed);
        break;
    case ValueType::UInt16:
        out.val.uiVal = static_cast<USHORT>(view.fixed);
        break;
    case ValueType::Int32:
        out.val.lVal = static_cast<LONG>(view.fixed);
        break;
    case ValueType::UInt32:
        out.val.ulVal = static_cast<ULONG>(view.fixed);
        break;
    case ValueType::Bool:
        out.val.boolVal = static_cast<BOOL>(view.fixed);
        break;
    case ValueType::Double:
        std::memcpy(&out.val.dblVal, &view.fixed, 8);
        break;
    case ValueType::FileTime:
        out.val.filetime.dwLowDateTime = static_cast<DWORD>(view.fixed);
        out.val.filetime.dwHighDateTime = static_cast<DWORD>(view.fixed >> 32);
        break;
    case ValueType::String:
        // The pointer is absolute, into the caller's buffer. keep_layout() relies on this when it
        // turns pointers into offsets.
        out.val.lpwstr = reinterpret_cast<LPWSTR>(data);
        std::memcpy(data, view.bytes.data(), view.bytes.size());
        std::memset(data + view.bytes.size(), 0, sizeof(WCHAR));
        data += view.bytes.size() + sizeof(WCHAR);
        break;
    case ValueType::Blob:
        // The count is the true length, without the padding byte. An empty blob still gets a
        // non-null pointer, to where its data would have been.
        out.val.blob.dwCount = static_cast<DWORD>(view.bytes.size());
        out.val.blob.lpb = data;
        if (!view.bytes.empty())
            std::memcpy(data, view.bytes.data(), view.bytes.size());
        data += even(view.bytes.size());
        break;
    }
}

// Turns the properties of the record being read into the caller's buffer:
// the CEPROPVAL array first, the strings and blobs after it.
class BufferSink final : public ReadSink {
public:
    // Holds the caller's own pointers and writes through them. A null `wanted` asks for every
    // property, and `count` is then output; otherwise `count` is input, the length of `wanted`.
    BufferSink(DWORD flags, LPWORD count, CEPROPID const* wanted, LPBYTE* buffer, LPDWORD size)
        : m_flags(flags)
        , m_count(count)
        , m_wanted(wanted)
        , m_buffer(buffer)
        , m_size(size)
    {
    }

    Result<void> accept(IndexedRecord const& record) override
    {
        // A walk reads only the front of the record (its layout); the stored
        // properties are looked at only when they are to be laid out.
        if (!m_wanted && !record.unpacked.empty())
            return copy_unpacked(record);
        // keep_layout() must run only after a successful layout, because it copies what lay_out()
        // just put in the caller's buffer; TRY leaves early on failure.
        TRY(lay_out(std::as_bytes(std::span(record.properties.data(), record.properties.size()))));
        if (!m_wanted)
            keep_layout(record);
        return {};
    }

    // Takes raw stored properties with no record object to hold a layout, so nothing is kept for
    // later reads.
    Result<void> accept_stored(std::span<std::byte const> properties) override { return lay_out(properties); }

private:
    // Every property, laid out once for the record as the call hands it out
    // (the first full read keeps a copy of the caller's buffer, its pointers
    // as offsets); a later read copies that and turns the offsets back.
    void keep_layout(IndexedRecord const& record)
    {
        // Copies the bytes laid out, not *m_size, since the caller's buffer may be larger than the
        // record.
        record.unpacked.assign(reinterpret_cast<char const*>(*m_buffer), m_laid_out_size);
        // Adding the negated address subtracts it in unsigned arithmetic. With the buffer at
        // 0x5000, a string at 0x5040 is kept as offset 0x40; a later read into a buffer at 0x9000
        // makes it 0x9040.
        shift_pointers(reinterpret_cast<CEPROPVAL*>(record.unpacked.data()), *m_count,
            uintptr_t(0) - reinterpret_cast<uintptr_t>(*m_buffer));
        record.unpacked_count = *m_count;
    }

    Result<void> copy_unpacked(IndexedRecord const& record)
    {
        // Has to come first: it may replace the caller's block, and the pointers below must be
        // based on the address finally handed out.
        TRY(make_room(record.unpacked.size()));
        std::memcpy(*m_buffer, record.unpacked.data(), record.unpacked.size());
        shift_pointers(reinterpret_cast<CEPROPVAL*>(*m_buffer), record.unpacked_count,
            reinterpret_cast<uintptr_t>(*m_buffer));
        *m_count = record.unpacked_count;
        return {};
    }

    // Moves every pointer of the values (which the types tell) by `by`
    // bytes, wrapping: from the buffer to offsets and back.
    static void shift_pointers(CEPROPVAL* values, WORD count, uintptr_t by)
    {
        for (WORD i = 0; i < count; ++i) {
            // Only strings and blobs hold pointers; adding to any other type would corrupt its
            // value. A new pointer-carrying type would need a branch here as well as in
            // fill_value().
            auto type = type_of(values[i].propid);
            if (type == ValueType::String)
                values[i].val.lpwstr
                    = reinterpret_cast<LPWSTR>(reinterpret_cast<uintptr_t>(values[i].val.lpwstr) + by);
            else if (type == ValueType::Blob)
                values[i].val.blob.lpb
                    = reinterpret_cast<LPBYTE>(reinterpret_cast<uintptr_t>(values[i].val.blob.lpb) + by);
        }
    }

    // Works in two passes: find the properties and add up the size, then get the buffer and fill
    // it. Both passes go through view_for(), so they agree on what is written.
    Result<void> lay_out(std::span<std::byte const> record)
    {
        // Up to the first few properties are found without allocating.
        constexpr size_t inline_capacity = 16;
        // The views refer to the record's bytes without copying them, so `record` must stay in
        // place until the layout is finished.
        PropertyView inline_views[inline_capacity];
        std::vector<PropertyView> more;
        size_t found = 0;
        auto keep = [&](PropertyView const& view) {
            if (found < inline_capacity)
                inline_views[found] = view;
            else {
                // On the 17th property the 16 inline views are moved over first, so `more` holds
                // the complete list in order. From then on `views` points at the vector instead of
                // the array.
                if (more.empty())
                    more.assign(inline_views, inline_views + inline_capacity);
                more.push_back(view);
            }
            ++found;
        };
        if (!for_each_property(record, keep))
            return Error { ErrorKind::Corrupt, "a stored record is damaged" };
        PropertyView const* views = more.empty() ? inline_views : more.data();

        // With a list, the output has one entry per requested id, in the order asked, whether or
        // not the record has it. Without one, it has one entry per stored property.
        size_t const wanted_count = m_wanted ? *m_count : found;
        auto view_for = [&](size_t i) -> PropertyView const* {
            if (!m_wanted)
                return &views[i];
            // A linear search per requested id. An id asked for twice matches twice, and its data
            // is then counted and written twice.
            for (size_t j = 0; j < found; ++j) {
                if (views[j].propid == m_wanted[i])
                    return &views[j];
            }
            return nullptr;
        };

        size_t needed = wanted_count * sizeof(CEPROPVAL);
        size_t present = 0;
        for (size_t i = 0; i < wanted_count; ++i) {
            if (auto const* view = view_for(i)) {
                needed += data_bytes(*view);
                ++present;
            }
        }
        // The size is reported through a DWORD, so a larger total would be cut off there.
        if (needed > 0xFFFFFFFFu)
            return Error { ErrorKind::InvalidParameter, "the record does not fit in a buffer" };
        // The count goes back through a WORD. The check comes before make_room(), so the caller's
        // buffer is still untouched on this failure.
        if (!m_wanted && found > 0xFFFF)
            return Error { ErrorKind::InvalidParameter, "too many properties" };

        if (auto ready = make_room(needed); ready.is_error())
            return ready;
        // Remembered for keep_layout(), which needs the size in use, not the size of the buffer.
        m_laid_out_size = needed;

        auto* values = reinterpret_cast<CEPROPVAL*>(*m_buffer);
        // The data area starts straight after the value array; `data` then moves forward with each
        // string or blob that fill_value() writes.
        BYTE* data = *m_buffer + wanted_count * sizeof(CEPROPVAL);
        for (size_t i = 0; i < wanted_count; ++i) {
            if (auto const* view = view_for(i)) {
                fill_value(values[i], *view, data);
            } else {
                // A missing property keeps its place in the array with its id and
                // CEDB_PROPNOTFOUND, so the caller can match entries to its list by index.
                std::memset(&values[i], 0, sizeof(CEPROPVAL));
                values[i].propid = m_wanted[i];
                values[i].wFlags = CEDB_PROPNOTFOUND;
            }
        }
        if (!m_wanted)
            *m_count = static_cast<WORD>(found);
        // Checked after the array is filled, so the buffer holds the not-found entries even though
        // the call fails. Asking for zero properties is not an error.
        if (m_wanted && wanted_count > 0 && present == 0)
            return Error { ErrorKind::NoData, "none of the properties asked for exists" };
        return {};
    }

    // On success *m_buffer has at least `needed` bytes and may be a different block, so callers
    // must read the pointer again afterwards. A buffer that is already large enough keeps its
    // recorded size.
    Result<void> make_room(size_t needed)
    {
        bool big_enough = *m_buffer && *m_size >= needed;
        if (big_enough)
            return {};
        // Without permission to reallocate, the needed size goes back through *m_size so the
        // caller can retry; its buffer is neither freed nor changed.
        if (!(m_flags & CEDB_ALLOWREALLOC)) {
            *m_size = static_cast<DWORD>(needed);
            return Error { ErrorKind::InsufficientBuffer, "the buffer is too small" };
        }
        // The old contents are not needed, so a fresh block replaces it.
        if (*m_buffer)
            LocalFree(*m_buffer);
        *m_buffer = static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, needed > 0 ? needed : 1));
        // The old block is already gone here, so after a failed allocation the caller is left with
        // a null buffer pointer and the size that was needed.
        if (!*m_buffer) {
            *m_size = static_cast<DWORD>(needed);
            return Error { ErrorKind::InsufficientBuffer, "the buffer could not be allocated" };
        }
        *m_size = static_cast<DWORD>(needed);
        return {};
    }

    DWORD m_flags;
    LPWORD m_count;
    CEPROPID const* m_wanted;
    LPBYTE* m_buffer;
    LPDWORD m_size;
    size_t m_laid_out_size { 0 };
};

// Walks a list of ids taken when the enumeration was opened, so databases created later do not
// appear and a deleted one may still be returned.
class DatabaseEnumeration final : public Kernel::KernelObject {
public:
    explicit DatabaseEnumeration(std::vector<uint32_t> databases)
        : m_databases(std::move(databases))
    {
    }
    std::optional<uint32_t> next()
    {
        // Once the end is reached every further call gives nothing; there is no rewind.
        if (m_next >= m_databases.size())
            return {};
        return m_databases[m_next++];
    }

private:
    std::vector<uint32_t> m_databases;
    size_t m_next { 0 };
};

void fill_database_info(CEDBASEINFO& out, DatabaseInfo const& info)
{
    // Clearing first leaves zeros after the copied name and in the unused sort entries.
    std::memset(&out, 0, sizeof(out));
    out.dwFlags = CEDB_VALIDNAME | CEDB_VALIDTYPE | CEDB_VALIDSORTSPEC | CEDB_VALIDMODTIME;
    size_t length = std::min(info.name.size(), max_name_length);
    std::memcpy(out.szDbaseName, info.name.data(), length * sizeof(WCHAR));
    // Larger numbers are capped, not wrapped: 70000 records are shown as 65535, where a plain cast
    // would show 4464.
    out.dwDbaseType = info.type;
    // The record count is a WORD in this structure.
    out.wNumRecords = static_cast<WORD>(std::min<uint64_t>(info.record_count, 0xFFFF));
    out.wNumSortOrder = static_cast<WORD>(info.sort_specs.size());
    out.dwSize = static_cast<DWORD>(std::min<uint64_t>(info.data_size, 0xFFFFFFFF));
    out.ftLastModified.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(info.modified));
    out.ftLastModified.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(info.modified) >> 32);
    for (size_t i = 0; i < info.sort_specs.size() && i < CEDB_MAXSORTORDER; ++i) {
        out.rgSortSpecs[i].propid = info.sort_specs[i].propid;
        out.rgSortSpecs[i].dwFlags = info.sort_specs[i].flags;
    }
}

// Shared by both create calls, which take the store lock before calling it. The name and sort
// orders are checked before the store is opened, so bad arguments change nothing.
CEOID create_database(WCHAR const* name, DWORD type, WORD count, SORTORDERSPEC const* orders)
{
    if (!valid_name(name) || !valid_sort_specs(count, orders))
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    auto store = current_store();
    if (store.is_error())
        return fail(store.error(), CEOID(0));
    std::vector<SortSpec> sort_specs;
    for (WORD i = 0; i < count; ++i)
        sort_specs.push_back({ orders[i].propid, orders[i].dwFlags });
    auto created = store.value()->create_database(
        std::u16string_view(name, Kernel::wide_length(name)), type, std::move(sort_specs));
    if (created.is_error())
        return fail(created.error(), CEOID(0));
    return created.value();
}

}

extern "C" {

CEOID WINAPI CeCreateDatabase(
    LPWSTR lpszName, DWORD dwDbaseType, WORD wNumSortOrder, SORTORDERSPEC* rgSortSpecs)
{
    auto lock = lock_store();
    return create_database(lpszName, dwDbaseType, wNumSortOrder, rgSortSpecs);
}

CEOID WINAPI CeCreateDatabaseEx(CEDBASEINFO* lpCEDBInfo)
{
    auto lock = lock_store();
    if (!lpCEDBInfo || !(lpCEDBInfo->dwFlags & CEDB_VALIDNAME))
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    // The name must be terminated inside its array.
    WCHAR name[CEDB_MAXDBASENAMELEN + 1] = {};
    // The local array has one extra zeroed element, so the length scan below stops even if the
    // caller's array has no terminator. A name that fills the array completely then measures
    // CEDB_MAXDBASENAMELEN and is refused.
    std::memcpy(name, lpCEDBInfo->szDbaseName, sizeof(lpCEDBInfo->szDbaseName));
    if (Kernel::wide_length(name) >= CEDB_MAXDBASENAMELEN)
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    // Fields whose valid flag is not set are ignored and treated as 0, so whatever the caller left
    // in them has no effect.
    DWORD type = (lpCEDBInfo->dwFlags & CEDB_VALIDTYPE) ? lpCEDBInfo->dwDbaseType : 0;
    WORD count = (lpCEDBInfo->dwFlags & CEDB_VALIDSORTSPEC) ? lpCEDBInfo->wNumSortOrder : 0;
    return create_database(name, type, count, lpCEDBInfo->rgSortSpecs);
}

BOOL WINAPI CeDeleteDatabase(CEOID oidDbase)
{
    auto lock = lock_store();
    auto store = current_store();
    if (store.is_error())
        return fail(store.error(), FALSE);
    auto deleted = store.value()->delete_database(oidDbase);
    // An unknown id is reported as a bad parameter here, not with the code that NotFound maps to
    // elsewhere.
    if (deleted.is_error())
        return fail(deleted.error().kind == ErrorKind::NotFound ? ERROR_INVALID_PARAMETER
                                                                : win32_error(deleted.error().kind),
            FALSE);
    return TRUE;
}

HANDLE WINAPI CeOpenDatabase(PCEOID poid, LPWSTR lpszName, CEPROPID propid, DWORD dwFlags, HWND)
{
    auto lock = lock_store();
    // Either a name or an id pointer is needed. When both are given the name decides, and *poid is
    // not read, only written on success.
    if ((!lpszName && !poid) || (dwFlags & ~DWORD(CEDB_AUTOINCREMENT)))
        return fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    // An empty name is treated as a database that does not exist; an overlong one is a bad
    // parameter.
    if (lpszName && !valid_name(lpszName))
        return fail(lpszName[0] ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    auto store = current_store();
    if (store.is_error())
        return fail(store.error(), INVALID_HANDLE_VALUE);
    auto found = lpszName
        ? store.value()->find_database(std::u16string_view(lpszName, Kernel::wide_length(lpszName)))
        : store.value()->database(*poid);
    if (found.is_error())
        return fail(found.error(), INVALID_HANDLE_VALUE);
    if (!found.value())
        return fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    DatabaseInfo info = std::move(*found.value());
    // Taken before `info` is moved into the handle below, because the caller still needs the id
    // afterwards.
    uint32_t oid = info.oid;
    auto auto_increment = (dwFlags & CEDB_AUTOINCREMENT) ? DatabaseHandle::AutoIncrement::Yes
                                                         : DatabaseHandle::AutoIncrement::No;
    auto opened = DatabaseHandle::open(*store.value(), std::move(info), propid, auto_increment);
    if (opened.is_error())
        return fail(opened.error(), INVALID_HANDLE_VALUE);
    // Written only after the open succeeded, so a failed call leaves the caller's id as it was.
    if (poid)
        *poid = oid;
    return Kernel::register_handle(opened.release_value());
}

CEOID WINAPI CeSeekDatabase(HANDLE hDatabase, DWORD dwSeekType, DWORD_PTR dwValue, LPDWORD lpdwIndex)
{
    auto lock = lock_store();
    auto* database = database_from(hDatabase);
    if (!database)
        return fail(ERROR_INVALID_HANDLE, CEOID(0));
    // For the value seeks dwValue is the address of a CEPROPVAL, while for the others it is a
    // number. The value goes through the same conversion as a write, and one flagged for deletion
    // is refused because it has nothing to compare.
    auto value_seek = [&](ValueSeek kind) -> Result<DatabaseHandle::Found> {
        auto const* value = reinterpret_cast<CEPROPVAL const*>(dwValue);
        if (!value)
            return Error { ErrorKind::InvalidParameter, "no value to seek" };
        PropertyChange change;
        size_t ignored = 0;
        if (!property_from(*value, change, ignored) || change.remove)
            return Error { ErrorKind::InvalidParameter, "the value cannot be compared" };
        return database->seek_value(kind, change.value);
    };
    auto result = [&]() -> Result<DatabaseHandle::Found> {
        switch (dwSeekType) {
        case CEDB_SEEK_CEOID:
            return database->seek_oid(static_cast<uint32_t>(dwValue));
        case CEDB_SEEK_BEGINNING:
            return database->seek_beginning(static_cast<uint32_t>(dwValue));
        case CEDB_SEEK_END:
            return database->seek_end(static_cast<uint32_t>(dwValue));
        case CEDB_SEEK_CURRENT:
            // A negative count arrives as a DWORD cast from a signed long.
            return database->seek_current(static_cast<int32_t>(static_cast<uint32_t>(dwValue)));
        case CEDB_SEEK_VALUEFIRSTEQUAL:
            return value_seek(ValueSeek::FirstEqual);
        case CEDB_SEEK_VALUENEXTEQUAL:
            return value_seek(ValueSeek::NextEqual);
        case CEDB_SEEK_VALUEGREATER:
            return value_seek(ValueSeek::Greater);
        case CEDB_SEEK_VALUESMALLER:
            return value_seek(ValueSeek::Smaller);
        }
        return Error { ErrorKind::InvalidParameter, "unknown seek type" };
    }();
    if (result.is_error())
        return fail(result.error(), CEOID(0));
    // The index is written only for a successful seek, and the caller may pass null if it does not
    // want it.
    if (lpdwIndex)
        *lpdwIndex = result.value().index;
    return result.value().oid;
}

CEOID WINAPI CeReadRecordProps(HANDLE hDbase, DWORD dwFlags, LPWORD lpcPropID, CEPROPID* rgPropID,
    LPBYTE* lplpBuffer, LPDWORD lpcbBuffer)
{
    auto lock = lock_store();
    auto* database = database_from(hDbase);
    if (!database)
        return fail(ERROR_INVALID_HANDLE, CEOID(0));
    // The pointer to the buffer pointer is required, but the buffer itself may be null; with
    // CEDB_ALLOWREALLOC the sink then allocates one. Any other flag is refused.
    if (!lpcPropID || !lpcbBuffer || !lplpBuffer || (dwFlags & ~DWORD(CEDB_ALLOWREALLOC)))
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    // The sink writes directly to the caller's count, buffer pointer and size, so these can change
    // even when the read fails, for example to report the needed size.
    BufferSink sink(dwFlags, lpcPropID, rgPropID, lplpBuffer, lpcbBuffer);
    auto read = database->read(sink);
    if (read.is_error())
        return fail(read.error(), CEOID(0));
    return read.value();
}

CEOID WINAPI CeWriteRecordProps(HANDLE hDbase, CEOID oidRecord, WORD cPropID, CEPROPVAL* rgPropVal)
{
    auto lock = lock_store();
    auto* database = database_from(hDbase);
    if (!database)
        return fail(ERROR_INVALID_HANDLE, CEOID(0));
    if (cPropID > 0 && !rgPropVal)
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    std::vector<PropertyChange> changes(cPropID);
    size_t data_size = 0;
    // All values are converted before anything is written, so one bad property rejects the whole
    // call and leaves the record unchanged.
    for (WORD i = 0; i < cPropID; ++i) {
        if (!property_from(rgPropVal[i], changes[i], data_size))
            return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    }
    // The limit applies to the values passed in this call; removals count as zero, and properties
    // already stored in the record are not included.
    if (data_size > CEDB_MAXRECORDSIZE)
        return fail(ERROR_INVALID_PARAMETER, CEOID(0));
    auto written = database->write(oidRecord, changes);
    if (written.is_error())
        return fail(written.error(), CEOID(0));
    return written.value();
}

BOOL WINAPI CeDeleteRecord(HANDLE hDatabase, CEOID oidRecord)
{
    auto lock = lock_store();
    auto* database = database_from(hDatabase);
    if (!database)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    auto removed = database->remove(oidRecord);
    if (removed.is_error())
        return fail(removed.error(), FALSE);
    return TRUE;
}

BOOL WINAPI CeOidGetInfo(CEOID oid, CEOIDINFO* oidInfo)
{
    auto lock = lock_store();
    if (!oidInfo)
        return fail(ERROR_INVALID_PARAMETER, FALSE);
    if (oid == 0)
        return fail(ERROR_INVALID_HANDLE, FALSE);
    auto store = current_store();
    if (store.is_error())
        return fail(store.error(), FALSE);
    // The id is tried as a database first and as a record only if that finds nothing. The output
    // is cleared and filled only once the kind is known, so a failed call leaves it alone.
    auto database = store.value()->database(oid);
    if (database.is_error())
        return fail(database.error(), FALSE);
    if (database.value()) {
        std::memset(oidInfo, 0, sizeof(*oidInfo));
        oidInfo->wObjType = OBJTYPE_DATABASE;
        fill_database_info(oidInfo->infDatabase, *database.value());
        return TRUE;
    }
    auto parent = store.value()->database_of_record(oid);
    if (parent.is_error())
        return fail(parent.error(), FALSE);
    if (!parent.value())
        return fail(ERROR_INVALID_HANDLE, FALSE);
    std::memset(oidInfo, 0, sizeof(*oidInfo));
    oidInfo->wObjType = OBJTYPE_RECORD;
    oidInfo->infRecord.oidParent = *parent.value();
    return TRUE;
}

HANDLE WINAPI CeFindFirstDatabase(DWORD dwDbaseType)
{
    auto lock = lock_store();
    auto store = current_store();
    if (store.is_error())
        return fail(store.error(), INVALID_HANDLE_VALUE);
    auto databases = store.value()->databases(dwDbaseType);
    if (databases.is_error())
        return fail(databases.error(), INVALID_HANDLE_VALUE);
    // Only the ids are kept; the rest of each database's information is dropped, and a program
    // fetches it with CeOidGetInfo.
    std::vector<uint32_t> oids;
    for (auto const& database : databases.value())
        oids.push_back(database.oid);
    // A type with no databases still gives a handle; the first CeFindNextDatabase on it then
    // reports ERROR_NO_MORE_ITEMS.
    return Kernel::register_handle(std::make_unique<DatabaseEnumeration>(std::move(oids)));
}

CEOID WINAPI CeFindNextDatabase(HANDLE hEnum)
{
    auto lock = lock_store();
    auto* enumeration = Kernel::object_from_handle<DatabaseEnumeration>(hEnum);
    if (!enumeration)
        return fail(ERROR_INVALID_HANDLE, CEOID(0));
    auto next = enumeration->next();
    // Both failures return 0, so a caller has to look at the last error to tell the normal end of
    // the walk from a bad handle.
    if (!next)
        return fail(ERROR_NO_MORE_ITEMS, CEOID(0));
    return *next;
}
}
