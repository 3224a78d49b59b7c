// Runs sequences of property-database calls decoded from the input against
// the object store and against a plain in-memory model of one database
// sorted on one property, and aborts on the first answer that differs:
// writes (new records and changed or deleted properties), deletes, reads by
// identifier, record counts, walks in sort order and seeks by position and
// by value. Each input starts from an empty store: nothing is committed and
// everything is rolled back at its end.
#include <windbase.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include <FuzzRequire.h>

namespace {

// Three properties: the sort key (UI4), a text and a blob.
constexpr CEPROPID keyProperty = 0x00010013;
// The low 16 bits of a property identifier give its type and the high 16 bits its number, so this
// is number 2 of type 0x001F, a text.
constexpr CEPROPID textProperty = 0x0002001F;
constexpr CEPROPID blobProperty = 0x00030041;

// Only the member that fits the property's type is filled; the others keep their defaults, so the
// defaulted comparison in effect compares that one member.
struct Value {
    uint32_t number { 0 };
    std::u16string text;
    std::vector<uint8_t> blob;
    bool operator==(Value const&) const = default;
};
using Record = std::map<CEPROPID, Value>;

class Input {
public:
    Input(uint8_t const* data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    bool empty() const { return m_at >= m_size; }
    // Past the end every byte reads as 0, so a step begun on the last byte still runs to its end
    // with fixed choices.
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // The limit must not be 0, and the result never exceeds 255. That still reaches every record,
    // since 200 steps can add at most 200 of them.
    uint32_t small(uint32_t limit) { return byte() % limit; }

private:
    uint8_t const* m_data;
    size_t m_size;
    size_t m_at { 0 };
};

Value valueFor(CEPROPID property, Input& in)
{
    Value value;
    if (property == keyProperty) {
        value.number = in.small(8); // few keys, so equal keys are common
    } else if (property == textProperty) {
        uint32_t length = in.small(12);
        // Drawing only letters keeps a null out of the text, which would otherwise come back cut
        // short through the null-terminated string.
        for (uint32_t i = 0; i < length; ++i)
            value.text += static_cast<char16_t>(u'a' + in.small(26));
    } else {
        uint32_t length = in.small(20);
        for (uint32_t i = 0; i < length; ++i)
            value.blob.push_back(in.byte());
    }
    return value;
}

// The result borrows the text and blob pointers from the value, so the value must stay alive and
// unchanged until the store call has returned.
CEPROPVAL propval(CEPROPID property, Value const& value)
{
    CEPROPVAL prop;
    memset(&prop, 0, sizeof(prop));
    prop.propid = property;
    if (property == keyProperty)
        prop.val.ulVal = value.number;
    else if (property == textProperty)
        prop.val.lpwstr = const_cast<LPWSTR>(value.text.c_str());
    else {
        prop.val.blob.dwCount = static_cast<DWORD>(value.blob.size());
        prop.val.blob.lpb = const_cast<BYTE*>(value.blob.data());
    }
    return prop;
}

// Reads the current record of the handle; nullopt when the read fails.
std::optional<std::pair<CEOID, Record>> readCurrent(HANDLE handle)
{
    WORD count = 0;
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    // With no list of identifiers the call returns all properties of the record, and with a null
    // buffer it allocates one itself, which must go back through LocalFree. On a handle opened
    // with CEDB_AUTOINCREMENT it also moves on to the next record.
    CEOID oid = CeReadRecordProps(handle, CEDB_ALLOWREALLOC, &count, nullptr, &buffer, &size);
    if (oid == 0) {
        LocalFree(buffer);
        return std::nullopt;
    }
    Record record;
    auto const* values = reinterpret_cast<CEPROPVAL const*>(buffer);
    for (WORD i = 0; i < count; ++i) {
        Value value;
        CEPROPID property = values[i].propid;
        if (property == keyProperty)
            value.number = values[i].val.ulVal;
        else if (property == textProperty)
            value.text = values[i].val.lpwstr;
        else if (property == blobProperty)
            value.blob.assign(values[i].val.blob.lpb, values[i].val.blob.lpb + values[i].val.blob.dwCount);
        else
            abort();
        require(record.emplace(property, value).second);
    }
    // Texts and blobs point into the buffer, so it is freed only after the loop has copied them.
    LocalFree(buffer);
    return std::make_pair(oid, record);
}

// The model's sort order: ascending key, records without a key after all
// others; equal keys in no defined order.
std::optional<uint32_t> keyOf(Record const& record)
{
    auto it = record.find(keyProperty);
    if (it == record.end())
        return std::nullopt;
    return it->second.number;
}
bool keyBefore(std::optional<uint32_t> a, std::optional<uint32_t> b)
{
    // A present key comes before a missing one, and two missing keys count as equal: (3, none)
    // gives true, (none, 3) and (none, none) give false. std::sort needs this strict order.
    if (!a || !b)
        return a.has_value() && !b.has_value();
    return *a < *b;
}

// Entry i is the key that the record at position i must have. Identifiers are left out because
// records with equal keys may come in either order.
std::vector<std::optional<uint32_t>> sortedKeys(std::map<CEOID, Record> const& model)
{
    std::vector<std::optional<uint32_t>> keys;
    for (auto const& [oid, record] : model)
        keys.push_back(keyOf(record));
    std::sort(keys.begin(), keys.end(), keyBefore);
    return keys;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, on the first input. Later inputs share the open store, which is why
    // each must leave it empty.
    static bool ready = [] {
        // mkdtemp writes the real name over the X's, and the array is static because the exit
        // handler still needs it after this lambda has returned.
        static char folder[] = "/tmp/vantrel-fuzz-store-XXXXXX";
        require(mkdtemp(folder) != nullptr);
        Kernel::set_state_folder(folder);
        require(ObjectStore::open(ObjectStore::store_file_in(folder)));
        std::atexit([] {
            ObjectStore::close();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)ready;

    SORTORDERSPEC order { keyProperty, 0 };
    WCHAR name[] = u"fuzz model";
    CEOID database = CeCreateDatabase(name, 0, 1, &order);
    // The name is free again only because the previous input's database was rolled back.
    require(database != 0);
    CEOID openedOid = 0;
    HANDLE handle = CeOpenDatabase(&openedOid, name, keyProperty, CEDB_AUTOINCREMENT, nullptr);
    require(handle != INVALID_HANDLE_VALUE);

    std::map<CEOID, Record> model;
    Input in(data, size);
    for (int step = 0; step < 200 && !in.empty(); ++step) {
        switch (in.small(8)) {
        case 0:
        case 1: { // a new record with some of the properties
            Record record;
            std::vector<CEPROPVAL> values;
            for (CEPROPID property : { keyProperty, textProperty, blobProperty }) {
                if (in.small(4) != 0)
                    record[property] = valueFor(property, in);
            }
            // The entries point into the record's own strings and vectors, so they are built only
            // once the record is complete.
            for (auto const& [property, value] : record)
                values.push_back(propval(property, value));
            if (values.empty())
                break;
            CEOID oid = CeWriteRecordProps(handle, 0, static_cast<WORD>(values.size()), values.data());
            require(oid != 0 && !model.count(oid));
            model[oid] = record;
            break;
        }
        case 2: { // change or delete one property of an existing record
            if (model.empty())
                break;
            auto it
                = std::next(model.begin(), static_cast<long>(in.small(static_cast<uint32_t>(model.size()))));
            static const CEPROPID properties[] = { keyProperty, textProperty, blobProperty };
            CEPROPID property = properties[in.small(3)];
            CEPROPVAL value;
            Value newValue = valueFor(property, in);
            bool remove = in.small(3) == 0;
            value = propval(property, newValue);
            if (remove)
                value.wFlags = CEDB_PROPDELETE;
            // The property may already be missing; the write must still return the identifier, and
            // a record that loses its last property stays in the model.
            require(CeWriteRecordProps(handle, it->first, 1, &value) == it->first);
            if (remove)
                it->second.erase(property);
            else
                it->second[property] = newValue;
            break;
        }
        case 3: { // delete a record, or one that is gone
            if (model.empty() || in.small(4) == 0) {
                require(!CeDeleteRecord(handle, 0x7FFFFFF0));
                break;
            }
            auto it
                = std::next(model.begin(), static_cast<long>(in.small(static_cast<uint32_t>(model.size()))));
            require(CeDeleteRecord(handle, it->first));
            require(CeSeekDatabase(handle, CEDB_SEEK_CEOID, it->first, nullptr) == 0);
            model.erase(it);
            break;
        }
        case 4: { // read one record by identifier
            if (model.empty())
                break;
            auto it
                = std::next(model.begin(), static_cast<long>(in.small(static_cast<uint32_t>(model.size()))));
            require(CeSeekDatabase(handle, CEDB_SEEK_CEOID, it->first, nullptr) == it->first);
            auto read = readCurrent(handle);
            require(read && read->first == it->first && read->second == it->second);
            break;
        }
        case 5: { // the record count
            CEOIDINFO info;
            require(CeOidGetInfo(database, &info));
            require(info.wObjType == OBJTYPE_DATABASE && info.infDatabase.wNumRecords == model.size());
            break;
        }
        case 6: { // a whole walk in sort order
            std::map<CEOID, Record> walked;
            std::optional<uint32_t> previous;
            bool first = true;
            if (CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, nullptr) != 0) {
                // The walk ends on any failed read; one that stops early is caught below, where
                // the walked records must equal the model.
                while (auto read = readCurrent(handle)) {
                    auto key = keyOf(read->second);
                    // Equal neighbours pass: keys 2, 2, 5, none are in order, while 5 then 2
                    // fails. The first record is exempt because previous starts empty, which sorts
                    // after every key.
                    require(first || !keyBefore(key, previous));
                    previous = key;
                    first = false;
                    require(walked.emplace(read->first, read->second).second);
                }
            } else {
                require(model.empty());
            }
            require(walked == model);
            break;
        }
        case 7: { // seeks by position and by value
            auto keys = sortedKeys(model);
            // Reaches up to two positions past the last record: with 3 keys the index is 0 to 4,
            // and 3 and 4 must find nothing.
            DWORD index = in.small(static_cast<uint32_t>(keys.size() + 2));
            DWORD found = 0;
            CEOID oid = CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, index, &found);
            if (index < keys.size()) {
                require(oid != 0 && model.count(oid) && keyOf(model[oid]) == keys[index]);
            } else {
                require(oid == 0);
            }
            CEPROPVAL wanted;
            memset(&wanted, 0, sizeof(wanted));
            wanted.propid = keyProperty;
            wanted.val.ulVal = in.small(8);
            oid = CeSeekDatabase(
                handle, CEDB_SEEK_VALUEFIRSTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &found);
            // Records without a key never count as equal: with keys 1, 4, 4, none and 4 wanted,
            // the first seek succeeds and one more follows, giving 2.
            bool any = std::count(keys.begin(), keys.end(), std::optional<uint32_t>(wanted.val.ulVal)) > 0;
            require((oid != 0) == any);
            if (oid) {
                require(keyOf(model[oid]) == wanted.val.ulVal);
                // The equal ones follow one by one, then the walk of equals ends.
                size_t equal = 1;
                while (CeSeekDatabase(
                    handle, CEDB_SEEK_VALUENEXTEQUAL, reinterpret_cast<DWORD_PTR>(&wanted), &found))
                    ++equal;
                require(equal
                    == static_cast<size_t>(
                        std::count(keys.begin(), keys.end(), std::optional<uint32_t>(wanted.val.ulVal))));
            }
            break;
        }
        }
    }
    CloseHandle(handle);
    // Undoes the database and its records together, so that the next input can create one of the
    // same name.
    ObjectStore::rollback_pending();
    return 0;
}
