// DialogTemplateBuilder: see DialogTemplateBuilder.h.
#include "DialogTemplateBuilder.h"

#include <windows.h>

namespace User {

// Collects a dialog's header and controls in memory and writes them out as a classic template, in
// the layout that parse_dialog_template reads. The constructor makes the DS_SETFONT bit agree with
// the chosen font, because a reader expects the font fields exactly when that bit is set. item()
// copies its texts and returns the builder for chaining, and build() changes nothing, so it can be
// called again after more items.
DialogTemplateBuilder::DialogTemplateBuilder(uint32_t style, int x, int y, int cx, int cy,
    std::u16string_view title, std::u16string_view class_name, TemplateFont font)
    : m_style(font == TemplateFont::System8 ? style | DS_SETFONT : style & ~uint32_t(DS_SETFONT))
    , m_x(x)
    , m_y(y)
    , m_cx(cx)
    , m_cy(cy)
    , m_title(title)
    , m_class(class_name)
    , m_font(font)
{
}

DialogTemplateBuilder& DialogTemplateBuilder::item(std::u16string_view class_name, std::u16string_view text,
    int id, uint32_t style, int x, int y, int cx, int cy)
{
    m_items.push_back({ std::u16string(class_name), std::u16string(text), id, style, x, y, cx, cy });
    return *this;
}

static void put_word(std::vector<uint8_t>& out, uint16_t value)
{
    // Low byte first, whatever the host's byte order: 0x80C8 is stored as C8 80.
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

static void put_dword(std::vector<uint8_t>& out, uint32_t value)
{
    put_word(out, uint16_t(value));
    put_word(out, uint16_t(value >> 16));
}

static void put_string(std::vector<uint8_t>& out, std::u16string_view text)
{
    // The terminating zero is written for an empty text too, and there it reads back as an empty
    // name or title.
    for (char16_t c : text)
        put_word(out, c);
    put_word(out, 0);
}

std::vector<uint8_t> DialogTemplateBuilder::build() const
{
    std::vector<uint8_t> out;
    put_dword(out, m_style);
    put_dword(out, 0);
    put_word(out, uint16_t(m_items.size()));
    put_word(out, uint16_t(m_x));
    put_word(out, uint16_t(m_y));
    put_word(out, uint16_t(m_cx));
    put_word(out, uint16_t(m_cy));
    put_word(out, 0); // no menu
    if (m_class.empty())
        put_word(out, 0);
    else
        put_string(out, m_class);
    put_string(out, m_title);
    if (m_font == TemplateFont::System8) {
        put_word(out, 8);
        put_string(out, u"System");
    }
    for (auto const& item : m_items) {
        // Each item starts on a DWORD boundary.
        while (out.size() % 4)
            out.push_back(0);
        // Padding counts from the start of the buffer, as Reader::align does, so a header of 22
        // bytes gets two zeros.
        put_dword(out, item.style | WS_CHILD | WS_VISIBLE);
        put_dword(out, 0);
        put_word(out, uint16_t(item.x));
        put_word(out, uint16_t(item.y));
        put_word(out, uint16_t(item.cx));
        put_word(out, uint16_t(item.cy));
        // Only the low 16 bits are kept: an id of -1 is stored as 0xFFFF.
        put_word(out, uint16_t(item.id));
        put_string(out, item.class_name);
        put_string(out, item.text);
        put_word(out, 0); // no creation data
    }
    return out;
}

}
