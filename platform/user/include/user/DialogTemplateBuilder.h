// Dialog templates built in memory: the classic DLGTEMPLATE layout with its
// DLGITEMTEMPLATE items, as DialogBoxIndirectParamW reads it. The shell's
// full-screen pages and the tests' dialogs are made with it.
//
//     auto bytes = User::DialogTemplateBuilder(WS_POPUP | WS_CAPTION, 0, 0, 106, 90, u"Main")
//                      .item(u"Edit", u"", 100, WS_TABSTOP, 4, 4, 98, 12)
//                      .build();
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace User {

enum class TemplateFont {
    // DS_SETFONT with 8 pt "System", as resource scripts usually give.
    System8,
    // No font: the dialog and its items draw with the default face.
    None,
};

class DialogTemplateBuilder {
public:
    DialogTemplateBuilder(uint32_t style, int x, int y, int cx, int cy, std::u16string_view title,
        std::u16string_view class_name = {}, TemplateFont = TemplateFont::System8);
    // An item of `class_name` (a class name, not an atom), WS_CHILD and
    // WS_VISIBLE added to `style`; coordinates in dialog units.
    DialogTemplateBuilder& item(std::u16string_view class_name, std::u16string_view text, int id,
        uint32_t style, int x, int y, int cx, int cy);
    // The template's bytes; its data (vector storage) is aligned as
    // DialogBoxIndirectParamW needs.
    std::vector<uint8_t> build() const;

private:
    struct Item {
        std::u16string class_name;
        std::u16string text;
        int id;
        uint32_t style;
        int x, y, cx, cy;
    };
    uint32_t m_style;
    int m_x, m_y, m_cx, m_cy;
    std::u16string m_title;
    std::u16string m_class;
    TemplateFont m_font;
    std::vector<Item> m_items;
};

}
