// The soft-key menu-bar definition (an RCDATA resource of 16-bit words):
// the menu's id, the button count, then per button its image, command,
// state, style, label string id, a reserved 0 and the index of its pop-up in
// the menu (NOMENU for a plain button).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Shell {

struct MenuBarButton {
    int16_t image { -2 };
    uint16_t command { 0 };
    uint16_t state { 0 };
    uint16_t style { 0 };
    uint16_t label_id { 0 };
    uint16_t popup_index { 0xFFFF };

    bool is_dropdown() const { return style & 0x0008; } // TBSTYLE_DROPDOWN
    bool has_popup() const { return popup_index != 0xFFFF; }
    bool is_enabled() const { return state & 0x0004; } // TBSTATE_ENABLED
};

struct MenuBarDefinition {
    uint16_t menu_id { 0 };
    std::vector<MenuBarButton> buttons;
};

// nullopt when the data is shorter than its button count says.
std::optional<MenuBarDefinition> parse_menu_bar_definition(std::span<std::byte const>);

}
