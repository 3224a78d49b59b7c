// Serialised records and sort keys of the object store.
#include "Property.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ObjectStore {

// Packs property views into record bytes, merges changes into a stored record, and derives the
// byte strings that put records in order. merge_properties returns views of the kind encode_record
// takes, and they borrow their bytes, so the old record and the changes must stay alive until the
// new record is encoded. sort_key_of_record walks a record with for_each_property and gives the
// property it finds, or null, to sort_key. Records hold numbers in the machine's own byte order,
// hence this check, while sort keys are written big-endian.
static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

namespace Detail {
    // Copies the bytes instead of casting the pointer, because a string or blob of odd length
    // leaves the fields after it unaligned. The caller must have checked that four bytes remain,
    // as for_each_property does.
    uint32_t load_u32(std::byte const* p)
    {
        uint32_t value;
        std::memcpy(&value, p, 4);
        return value;
    }
    uint64_t load_u64(std::byte const* p)
    {
        uint64_t value;
        std::memcpy(&value, p, 8);
        return value;
    }
}

// type_of casts whatever the low word holds, so a ValueType can lie outside the enumerators; such
// a value falls through the switch to false.
bool is_known_type(ValueType type)
{
    switch (type) {
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Double:
    case ValueType::Bool:
    case ValueType::UInt16:
    case ValueType::UInt32:
    case ValueType::String:
    case ValueType::FileTime:
    case ValueType::Blob:
        return true;
    }
    return false;
}

static void append_u32(std::string& out, uint32_t value)
{
    out.append(reinterpret_cast<char const*>(&value), 4);
}

std::string encode_record(std::span<PropertyView const> properties)
{
    // The exact size is added up first so that the appends need one allocation: a number takes 4 +
    // 8 = 12 bytes, a string of three code units 4 + 4 + 6 = 14.
    size_t size = 0;
    for (auto const& property : properties)
        size += 4 + (has_bytes(type_of(property.propid)) ? 4 + property.bytes.size() : 8);
    std::string out;
    out.reserve(size);
    for (auto const& property : properties) {
        append_u32(out, property.propid);
        if (has_bytes(type_of(property.propid))) {
            append_u32(out, static_cast<uint32_t>(property.bytes.size()));
            out.append(reinterpret_cast<char const*>(property.bytes.data()), property.bytes.size());
        } else {
            out.append(reinterpret_cast<char const*>(&property.fixed), 8);
        }
    }
    return out;
}

Result<std::vector<PropertyView>> merge_properties(
    std::span<std::byte const> old_record, std::span<PropertyChange const> changes)
{
    std::vector<PropertyView> properties;
    properties.reserve(changes.size());
    bool well_formed
        = for_each_property(old_record, [&](PropertyView const& view) { properties.push_back(view); });
    if (!well_formed)
        return Error { ErrorKind::Corrupt, "a stored record is damaged" };
    // Changes apply in order, each to the result of those before it, so a new property set and
    // then removed in one list is left out. Removing an absent property does nothing.
    for (auto const& change : changes) {
        auto existing = std::find_if(properties.begin(), properties.end(),
            [&](PropertyView const& view) { return view.propid == change.value.propid; });
        if (change.remove) {
            if (existing != properties.end())
                properties.erase(existing);
        } else if (existing != properties.end()) {
            *existing = change.value;
        } else {
            properties.push_back(change.value);
        }
    }
    return properties;
}

static void append_big_endian(std::string& out, uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Case folding for case-insensitive sort orders: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic capitals map to their small letters.
static uint16_t fold_case(uint16_t unit)
{
    if (unit >= 'A' && unit <= 'Z')
        return unit + 0x20;
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
        return unit + 0x20;
    if (unit >= 0x100 && unit <= 0x17F && unit != 0x130 && unit != 0x131 && unit != 0x138 && unit != 0x149
        && unit != 0x178 && unit != 0x17F) {
        // In these two ranges the capitals are the odd units (0x139 goes to 0x13A); elsewhere in
        // the block they are the even ones (0x100 goes to 0x101).
        bool odd_pairs = (unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E);
        if (odd_pairs)
            return (unit % 2 == 1) ? unit + 1 : unit;
        return (unit % 2 == 0) ? unit + 1 : unit;
    }
    if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2)
        return unit + 0x20;
    if (unit >= 0x410 && unit <= 0x42F)
        return unit + 0x20;
    if (unit >= 0x400 && unit <= 0x40F)
        return unit + 0x50;
    return unit;
}

// Key bytes: a presence byte, then the value encoded so that memcmp order is
// value order (numbers big-endian with the sign bit flipped, strings as
// big-endian code units closed by 0x0000). A descending order inverts the
// value bytes; the string terminator makes that correct for prefixes too.
std::string sort_key(PropertyView const* property, uint32_t sort_flags)
{
    constexpr uint32_t descending = 0x1;
    constexpr uint32_t case_insensitive = 0x2;
    constexpr uint32_t unknown_first = 0x4;
    std::string key;
    if (!property) {
        // Present properties start with 0x01, so 0x00 sorts before them and 0x02 after. Returning
        // here keeps the descending flag from moving a missing property to the other end.
        key.push_back((sort_flags & unknown_first) ? '\x00' : '\x02');
        return key;
    }
    key.push_back('\x01');
    switch (type_of(property->propid)) {
    case ValueType::Int16:
        // With the sign bit flipped, -1 (0xffff) becomes 0x7fff and sorts below 0, which becomes
        // 0x8000.
        append_big_endian(key, static_cast<uint16_t>(property->fixed) ^ 0x8000u, 2);
        break;
    case ValueType::Int32:
    case ValueType::Bool:
        append_big_endian(key, static_cast<uint32_t>(property->fixed) ^ 0x80000000u, 4);
        break;
    case ValueType::UInt16:
        append_big_endian(key, static_cast<uint16_t>(property->fixed), 2);
        break;
    case ValueType::UInt32:
        append_big_endian(key, static_cast<uint32_t>(property->fixed), 4);
        break;
    case ValueType::FileTime:
        append_big_endian(key, property->fixed, 8);
        break;
    case ValueType::Double: {
        uint64_t bits = property->fixed;
        // The bit patterns of negative doubles grow as their values fall, so all their bits are
        // inverted; the others just get the top bit set. The keys of -2.0, -1.0 and 1.0 then begin
        // 0x3fff, 0x400f and 0xbff0, in rising order.
        bits = (bits & 0x8000000000000000ull) ? ~bits : bits ^ 0x8000000000000000ull;
        append_big_endian(key, bits, 8);
        break;
    }
    case ValueType::String: {
        size_t units = property->bytes.size() / 2;
        key.reserve(1 + units * 2 + 2);
        for (size_t i = 0; i < units; ++i) {
            uint16_t unit;
            std::memcpy(&unit, property->bytes.data() + i * 2, 2);
            // A zero unit would read as the terminator, so the key ends here and any text after it
            // has no effect on the order.
            if (unit == 0)
                break;
            if (sort_flags & case_insensitive)
                unit = fold_case(unit);
            append_big_endian(key, unit, 2);
        }
        append_big_endian(key, 0, 2);
        break;
    }
    case ValueType::Blob:
        break;
    }
    // The presence byte at index 0 is left alone. For "a" the value bytes 00 61 00 00 become ff 9e
    // ff ff, which sort after those of "ab", ff 9e ff 9d ff ff.
    if (sort_flags & descending) {
        for (size_t i = 1; i < key.size(); ++i)
            key[i] = static_cast<char>(~static_cast<unsigned char>(key[i]));
    }
    return key;
}

std::string sort_key_of_record(std::span<std::byte const> record, uint32_t sort_propid, uint32_t sort_flags)
{
    PropertyView found;
    bool present = false;
    for_each_property(record, [&](PropertyView const& view) {
        if (!present && view.propid == sort_propid) {
            found = view;
            present = true;
        }
    });
    return sort_key(present ? &found : nullptr, sort_flags);
}

}
