// Properties as the store keeps them: the serialised form of a record (one
// value per row) and the byte-comparable sort keys its indexes are built on.
#pragma once

#include "Result.h"
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ObjectStore {

// The value type is the low word of a property identifier.
enum class ValueType : uint16_t {
    Int16 = 2,
    Int32 = 3,
    Double = 5,
    Bool = 11,
    UInt16 = 18,
    UInt32 = 19,
    String = 31,
    FileTime = 64,
    Blob = 65,
};

inline ValueType type_of(uint32_t propid)
{
    return static_cast<ValueType>(propid & 0xffff);
}
bool is_known_type(ValueType);
// Strings and blobs carry bytes; every other type fits in 64 bits.
inline bool has_bytes(ValueType type)
{
    return type == ValueType::String || type == ValueType::Blob;
}

// One property, pointing into memory it does not own.
//  - numbers: `fixed` holds the value (Int16/Int32/Bool sign-extended,
//    UInt16/UInt32 zero-extended, Double as its bit pattern, FileTime as
//    high << 32 | low);
//  - String: `bytes` are the UTF-16LE code units without a terminator;
//  - Blob: `bytes` are the blob.
struct PropertyView {
    uint32_t propid { 0 };
    uint64_t fixed { 0 };
    std::span<std::byte const> bytes;
};

struct PropertyChange {
    PropertyView value;
    bool remove { false };
};

// The serialised record: for each property its identifier, then eight bytes
// for a number or a 32-bit length and the bytes for a string or a blob.
std::string encode_record(std::span<PropertyView const>);

// Calls `visit(PropertyView const&)` for each property in stored order.
// False when the bytes are not a well-formed record.
template<typename Visitor> bool for_each_property(std::span<std::byte const> record, Visitor&& visit);

// The record's properties after a write: replaced in place, new ones
// appended, removed ones dropped. The views point into `old_record` and
// `changes`.
Result<std::vector<PropertyView>> merge_properties(
    std::span<std::byte const> old_record, std::span<PropertyChange const> changes);

// Sort keys compare bytewise (memcmp) in the order the sort flags ask for.
// A missing property sorts after all others, or before them with
// CEDB_SORT_UNKNOWNFIRST; equal keys are ordered by CEOID by the index.
std::string sort_key(PropertyView const* property, uint32_t sort_flags);
// The key of the record, found by the sort order's property identifier.
std::string sort_key_of_record(std::span<std::byte const> record, uint32_t sort_propid, uint32_t sort_flags);

namespace Detail {
    uint32_t load_u32(std::byte const*);
    uint64_t load_u64(std::byte const*);
}

template<typename Visitor> bool for_each_property(std::span<std::byte const> record, Visitor&& visit)
{
    size_t offset = 0;
    size_t const size = record.size();
    while (offset < size) {
        if (size - offset < 8)
            return false; // an identifier and a length, at the least
        PropertyView view;
        view.propid = Detail::load_u32(record.data() + offset);
        offset += 4;
        if (has_bytes(type_of(view.propid))) {
            uint32_t length = Detail::load_u32(record.data() + offset);
            offset += 4;
            if (size - offset < length)
                return false;
            view.bytes = record.subspan(offset, length);
            offset += length;
        } else {
            if (size - offset < 8)
                return false;
            view.fixed = Detail::load_u64(record.data() + offset);
            offset += 8;
        }
        visit(static_cast<PropertyView const&>(view));
    }
    return true;
}

}
