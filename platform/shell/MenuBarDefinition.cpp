// Reads the soft-key menu-bar definition: see MenuBarDefinition.h.
#include "MenuBarDefinition.h"

#include <cstring>

namespace Shell {

// Checks the button count against the data's length once, before any button is read, so that the
// unchecked `word_at` stays within bounds for the whole loop; an odd last byte is ignored.
std::optional<MenuBarDefinition> parse_menu_bar_definition(std::span<std::byte const> data)
{
    auto word_at = [&](size_t index) {
        uint16_t value;
        std::memcpy(&value, data.data() + index * 2, 2);
        return value;
    };
    size_t words = data.size() / 2;
    if (words < 2)
        return std::nullopt;
    MenuBarDefinition definition;
    definition.menu_id = word_at(0);
    size_t count = word_at(1);
    constexpr size_t words_per_button = 7;
    // Two buttons need 2 + 2 * 7 = 16 words, or 32 bytes. Longer data is accepted and the rest
    // ignored.
    if (words < 2 + count * words_per_button)
        return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
        size_t base = 2 + i * words_per_button;
        MenuBarButton button;
        button.image = static_cast<int16_t>(word_at(base));
        button.command = word_at(base + 1);
        button.state = word_at(base + 2);
        button.style = word_at(base + 3);
        button.label_id = word_at(base + 4);
        // Word 5 of each button is skipped as reserved.
        button.popup_index = word_at(base + 6);
        definition.buttons.push_back(button);
    }
    return definition;
}

}
