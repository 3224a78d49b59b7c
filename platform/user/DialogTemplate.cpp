// Reads DLGTEMPLATE / DLGITEMTEMPLATE and DLGTEMPLATEEX / DLGITEMTEMPLATEEX:
// a header, then menu, class and title as WORD-aligned name-or-ordinal
// fields, the font when DS_SETFONT is set, and the items, each aligned to
// a DWORD.
#include "DialogTemplate.h"

#include <algorithm>
#include <cstring>

namespace User {

namespace {

    // Turns the raw bytes of a dialog resource into a DialogTemplate, or into nothing when the
    // bytes end too soon. Reader walks the buffer with one offset and one failure flag; once a
    // read does not fit, the flag stays down and later reads give zeros or empty values. That lets
    // parse_dialog_template read a run of fields in stored order and test ok() once after the
    // header and once per item. The order of the reads is the format itself, so moving or dropping
    // one shifts the fields after it.
    constexpr uint32_t ds_setfont = 0x40;

    class Reader {
    public:
        Reader(uint8_t const* data, size_t size)
            : m_data(data)
            , m_size(size)
        {
        }

        bool ok() const { return m_ok; }
        size_t offset() const { return m_offset; }

        uint16_t word()
        {
            if (!need(2))
                return 0;
            uint16_t value;
            std::memcpy(&value, m_data + m_offset, 2);
            m_offset += 2;
            return value;
        }
        uint32_t dword()
        {
            // Two statements fix the order of the reads, low word first: the words 0x0040 and
            // 0x80C8 give 0x80C80040.
            uint32_t low = word();
            uint32_t high = word();
            return low | (high << 16);
        }
        int16_t short_value() { return int16_t(word()); }
        uint8_t byte()
        {
            if (!need(1))
                return 0;
            return m_data[m_offset++];
        }

        // Ends at the terminating zero, which is consumed, or at the end of the data, in which
        // case the text so far comes back and ok() turns false.
        std::u16string string()
        {
            std::u16string text;
            for (;;) {
                uint16_t c = word();
                if (!m_ok || c == 0)
                    break;
                text += char16_t(c);
            }
            return text;
        }

        NameOrOrdinal name_or_ordinal()
        {
            NameOrOrdinal result;
            if (!need(2))
                return result;
            // The first word is only looked at here: when it is neither 0 nor 0xFFFF it is already
            // the name's first character, and string() has to read it again.
            uint16_t first;
            std::memcpy(&first, m_data + m_offset, 2);
            if (first == 0) {
                m_offset += 2;
            } else if (first == 0xFFFF) {
                m_offset += 2;
                result.ordinal = word();
                if (result.ordinal == 0)
                    result.ordinal = 0xFFFF; // keeps "ordinal 0" distinguishable from none
            } else {
                result.name = string();
            }
            return result;
        }

        std::vector<uint8_t> bytes(size_t count)
        {
            if (!need(count))
                return {};
            std::vector<uint8_t> out(m_data + m_offset, m_data + m_offset + count);
            m_offset += count;
            return out;
        }

        void align(size_t to)
        {
            // Rounds up from the start of the template, not from the memory address: offset 22
            // becomes 24, and 24 stays. The clamp keeps m_offset within m_size, so the subtraction
            // in need() cannot wrap.
            size_t aligned = (m_offset + to - 1) / to * to;
            m_offset = std::min(aligned, m_size);
        }

    private:
        bool need(size_t count)
        {
            if (!m_ok || m_size - m_offset < count || m_offset > m_size) {
                m_ok = false;
                return false;
            }
            return true;
        }

        uint8_t const* m_data;
        size_t m_size;
        size_t m_offset { 0 };
        bool m_ok { true };
    };

}

std::u16string predefined_class_name(uint16_t atom)
{
    switch (atom) {
    case 0x80:
        return u"Button";
    case 0x81:
        return u"Edit";
    case 0x82:
        return u"Static";
    case 0x83:
        return u"ListBox";
    case 0x84:
        return u"ScrollBar";
    case 0x85:
        return u"ComboBox";
    default:
        return {};
    }
}

std::optional<DialogTemplate> parse_dialog_template(void const* data, size_t size)
{
    if (!data)
        return std::nullopt;
    Reader reader(static_cast<uint8_t const*>(data), size);
    DialogTemplate result;
    uint16_t version = reader.word();
    uint16_t signature = reader.word();
    unsigned item_count = 0;
    // The classic form has no signature. Its first two words are the low and high halves of the
    // style, which the other branch joins again.
    if (reader.ok() && version == 1 && signature == 0xFFFF) {
        result.extended = true;
        reader.dword(); // help id
        result.ex_style = reader.dword();
        result.style = reader.dword();
    } else {
        result.style = uint32_t(version) | (uint32_t(signature) << 16);
        result.ex_style = reader.dword();
    }
    item_count = reader.word();
    result.x = reader.short_value();
    result.y = reader.short_value();
    result.cx = reader.short_value();
    result.cy = reader.short_value();
    result.menu = reader.name_or_ordinal();
    result.window_class = reader.name_or_ordinal();
    result.title = reader.string();
    if (result.style & ds_setfont) {
        result.point_size = reader.word();
        if (result.extended) {
            result.weight = reader.word();
            result.italic = reader.byte() != 0;
            reader.byte(); // character set
        }
        result.face = reader.string();
    }
    // Checked before the items, so that a count read from a truncated header is not used.
    if (!reader.ok())
        return std::nullopt;

    // A template cannot hold more items than bytes allow (18 each at least).
    if (item_count > size / 18)
        return std::nullopt;
    for (unsigned i = 0; i < item_count; ++i) {
        reader.align(4);
        DialogItemTemplate item;
        if (result.extended) {
            reader.dword(); // help id
            item.ex_style = reader.dword();
            item.style = reader.dword();
        } else {
            item.style = reader.dword();
            item.ex_style = reader.dword();
        }
        item.x = reader.short_value();
        item.y = reader.short_value();
        item.cx = reader.short_value();
        item.cy = reader.short_value();
        item.id = result.extended ? reader.dword() : reader.word();
        item.window_class = reader.name_or_ordinal();
        item.title = reader.name_or_ordinal();
        uint16_t extra = reader.word();
        // The classic form counts the size word itself; the extended one
        // does not.
        if (extra > 0) {
            // With a size word of 6 the classic form has 4 bytes of data and the extended one 6. A
            // classic size of 1 is taken as no data, which avoids a negative length.
            size_t payload = result.extended ? extra : (extra >= 2 ? extra - 2 : 0);
            item.creation_data = reader.bytes(payload);
        }
        if (!reader.ok())
            return std::nullopt;
        result.items.push_back(std::move(item));
    }
    return result;
}

}
