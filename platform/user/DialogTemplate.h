// Dialog templates as stored in resources (DLGTEMPLATE with its items, and
// the extended DLGTEMPLATEEX form), parsed with every length checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace User {

// A name that is either a string or an ordinal (0xFFFF followed by a WORD).
struct NameOrOrdinal {
    std::u16string name;
    uint16_t ordinal { 0 };
    bool is_ordinal() const { return ordinal != 0; }
    bool is_empty() const { return !ordinal && name.empty(); }
};

struct DialogItemTemplate {
    uint32_t style { 0 };
    uint32_t ex_style { 0 };
    int x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    uint32_t id { 0 };
    NameOrOrdinal window_class;
    NameOrOrdinal title;
    std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
    bool extended { false };
    uint32_t style { 0 };
    uint32_t ex_style { 0 };
    int x { 0 }, y { 0 }, cx { 0 }, cy { 0 };
    NameOrOrdinal menu;
    NameOrOrdinal window_class;
    std::u16string title;
    int point_size { 0 }; // 0 without DS_SETFONT
    int weight { 400 };
    bool italic { false };
    std::u16string face;
    std::vector<DialogItemTemplate> items;
};

// Parses at most `size` bytes; nullopt for a damaged template.
std::optional<DialogTemplate> parse_dialog_template(void const* data, size_t size);

// The class name the atoms of dialog items stand for ("Button", "Edit", ...).
std::u16string predefined_class_name(uint16_t atom);

}
