// A compiled resource file (Microsoft's .res format): a sequence of entries,
// each a header with type, name and language followed by the data, every
// part DWORD-aligned. The bytes stay where the module keeps them; entries
// point into them.
#pragma once

#include "DialogTemplate.h"

#include <kernel/Result.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace User {

struct ResourceEntry {
    NameOrOrdinal type;
    NameOrOrdinal name;
    uint16_t language { 0 };
    uint16_t memory_flags { 0 };
    std::span<uint8_t const> data;
};

class ResourceFile {
public:
    // Fails with ERROR_INVALID_DATA for anything damaged: a header that runs
    // past the end, a size that does not fit, a name without terminator.
    static Kernel::Result<ResourceFile> parse(std::span<uint8_t const> bytes);

    std::vector<ResourceEntry> const& entries() const { return m_entries; }

    // Language 0xFFFF means any: the neutral language first, then US
    // English, then the first one present.
    ResourceEntry const* find(
        NameOrOrdinal const& type, NameOrOrdinal const& name, uint16_t language = 0xFFFF) const;

    std::span<uint8_t const> bytes() const { return m_bytes; }

private:
    std::span<uint8_t const> m_bytes;
    std::vector<ResourceEntry> m_entries;
};

bool names_match(NameOrOrdinal const& a, NameOrOrdinal const& b);

}
