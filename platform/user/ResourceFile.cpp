// Parsing of .res files and lookup of their entries.
#include "ResourceFile.h"
#include "Text16.h"

#include <cstring>

namespace User {

namespace {

    // Turns .res bytes into a list of entries and picks one by type, name and language. parse
    // walks the records from the front, with every read checked against the end, and one malformed
    // record fails the whole file. Entry data is a view into the caller's bytes, which must
    // therefore outlive the ResourceFile, while names are built as strings of their own. find
    // scans the entries in file order.
    constexpr Kernel::ErrorCode error_invalid_data = 13;

    bool read_word(std::span<uint8_t const> bytes, size_t offset, uint16_t& out)
    {
        // The offset is compared first so that the subtraction cannot wrap below zero. The copy
        // allows for data that is not aligned.
        if (offset > bytes.size() || bytes.size() - offset < 2)
            return false;
        std::memcpy(&out, bytes.data() + offset, 2);
        return true;
    }

    bool read_dword(std::span<uint8_t const> bytes, size_t offset, uint32_t& out)
    {
        if (offset > bytes.size() || bytes.size() - offset < 4)
            return false;
        std::memcpy(&out, bytes.data() + offset, 4);
        return true;
    }

    // A name-or-ordinal field inside the header [offset, end).
    bool read_name(std::span<uint8_t const> bytes, size_t& offset, size_t end, NameOrOrdinal& out)
    {
        uint16_t first;
        if (offset + 2 > end || !read_word(bytes, offset, first))
            return false;
        // 0xFFFF announces an ordinal in the next word; any other first word is already the first
        // character of a name.
        if (first == 0xFFFF) {
            if (offset + 4 > end || !read_word(bytes, offset + 2, out.ordinal))
                return false;
            // Ordinal 0 is stored as 0xFFFF, which is the value parse looks for in the leading
            // marker entry.
            if (out.ordinal == 0)
                out.ordinal = 0xFFFF;
            offset += 4;
            return true;
        }
        // The first word has not been consumed, so it is read again as a character. A name without
        // its closing zero inside the header is an error.
        for (;;) {
            uint16_t c;
            if (offset + 2 > end || !read_word(bytes, offset, c))
                return false;
            offset += 2;
            if (c == 0)
                return true;
            out.name += char16_t(c);
        }
    }

}

bool names_match(NameOrOrdinal const& a, NameOrOrdinal const& b)
{
    // As soon as one side is an ordinal only the numbers count; two names are compared without
    // regard to case.
    if (a.is_ordinal() || b.is_ordinal())
        return a.ordinal == b.ordinal;
    return equal_ignoring_case(a.name, b.name);
}

Kernel::Result<ResourceFile> ResourceFile::parse(std::span<uint8_t const> bytes)
{
    ResourceFile file;
    file.m_bytes = bytes;
    size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
        uint32_t data_size, header_size;
        if (!read_dword(bytes, offset, data_size) || !read_dword(bytes, offset + 4, header_size))
            return Kernel::Error { error_invalid_data };
        // The fixed part of a header is 32 bytes with two one-WORD ordinals.
        if (header_size < 32 || header_size % 4 || header_size > bytes.size() - offset)
            return Kernel::Error { error_invalid_data };
        size_t header_end = offset + header_size;
        // Comparing with what is left, rather than adding the sizes up, keeps a huge size from
        // overflowing past the check.
        if (data_size > bytes.size() - header_end)
            return Kernel::Error { error_invalid_data };
        ResourceEntry entry;
        size_t cursor = offset + 8;
        if (!read_name(bytes, cursor, header_end, entry.type)
            || !read_name(bytes, cursor, header_end, entry.name))
            return Kernel::Error { error_invalid_data };
        // Names can end on an odd word, so the fixed fields start at the next multiple of 4: 42
        // becomes 44. Rounding the file offset works because each record itself starts on a
        // multiple of 4.
        cursor = (cursor + 3) & ~size_t(3);
        uint32_t data_version;
        // 16 bytes must remain here, of which the first eight are read.
        if (cursor + 16 > header_end || !read_dword(bytes, cursor, data_version)
            || !read_word(bytes, cursor + 4, entry.memory_flags)
            || !read_word(bytes, cursor + 6, entry.language))
            return Kernel::Error { error_invalid_data };
        entry.data = bytes.subspan(header_end, data_size);
        // The leading empty entry only marks the format.
        bool is_marker = first && data_size == 0 && entry.type.ordinal == 0xFFFF && entry.type.name.empty();
        if (first && !is_marker && !(data_size == 0 && entry.type.is_empty()))
            return Kernel::Error { error_invalid_data };
        if (!first)
            file.m_entries.push_back(std::move(entry));
        first = false;
        // Data is padded to a multiple of 4, so 5 bytes take up 8. The last record may lack its
        // padding, and the limit then ends the loop exactly at the end.
        size_t next = header_end + ((size_t(data_size) + 3) & ~size_t(3));
        offset = std::min(next, bytes.size());
    }
    // Empty input never reached the marker entry, so it is not a valid file.
    if (first)
        return Kernel::Error { error_invalid_data };
    return file;
}

// The result points into this object's own list and is valid only while that list stays unchanged.
// Null means that nothing matched.
ResourceEntry const* ResourceFile::find(
    NameOrOrdinal const& type, NameOrOrdinal const& name, uint16_t language) const
{
    ResourceEntry const* neutral = nullptr;
    ResourceEntry const* english = nullptr;
    ResourceEntry const* any = nullptr;
    for (auto const& entry : m_entries) {
        if (!names_match(entry.type, type) || !names_match(entry.name, name))
            continue;
        // A specific language must match exactly, with no fallback to another one.
        if (language != 0xFFFF) {
            if (entry.language == language)
                return &entry;
            continue;
        }
        // The low ten bits are the primary language, so 0x0400 counts as neutral just like 0. The
        // scan goes on to the end, because a neutral entry wins over an English one even when it
        // comes later; among equals the first is kept.
        if ((entry.language & 0x3FF) == 0 && !neutral)
            neutral = &entry;
        if (entry.language == 0x0409 && !english)
            english = &entry;
        if (!any)
            any = &entry;
    }
    if (neutral)
        return neutral;
    if (english)
        return english;
    return any;
}

}
