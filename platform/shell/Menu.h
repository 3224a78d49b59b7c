// Menus as the shell keeps them: items with flags, command ids, texts and
// pop-ups, the menu-template parser behind LoadMenuW, and the lookups by
// command (reaching into pop-ups) or by position that EnableMenuItem,
// CheckMenuItem and GetMenuState use. HMENU values name Menu objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Shell {

class Menu;

struct MenuItem {
    unsigned flags { 0 }; // MF_GRAYED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    unsigned id { 0 };
    std::u16string text;
    Menu* popup { nullptr }; // owned by the item's menu

    bool is_separator() const { return flags & separator_flag; }
    bool is_grayed() const { return flags & (grayed_flag | disabled_flag); }
    bool is_checked() const { return flags & checked_flag; }

    static constexpr unsigned grayed_flag = 0x0001;
    static constexpr unsigned disabled_flag = 0x0002;
    static constexpr unsigned checked_flag = 0x0008;
    static constexpr unsigned popup_flag = 0x0010;
    static constexpr unsigned end_flag = 0x0080;
    static constexpr unsigned separator_flag = 0x0800;
};

class Menu {
public:
    Menu() = default;
    ~Menu();
    Menu(Menu const&) = delete;
    Menu& operator=(Menu const&) = delete;

    std::vector<MenuItem>& items() { return m_items; }
    std::vector<MenuItem> const& items() const { return m_items; }
    int count() const { return static_cast<int>(m_items.size()); }

    // Adds an item; a pop-up item takes ownership of `popup`.
    void append(MenuItem);
    bool insert(size_t position, MenuItem);
    // Removes an item; a removed pop-up is destroyed only when `destroy`.
    bool remove(size_t position, bool destroy);

    // The item with this command anywhere in this menu or its pop-ups (a
    // pop-up item matches by its own id too), depth first as the API does.
    MenuItem* find_by_command(unsigned id);
    MenuItem* at(size_t position);
    // By command or by position, as the MF_BYPOSITION flag chooses.
    MenuItem* find(unsigned id_or_position, unsigned flags);

private:
    std::vector<MenuItem> m_items;
};

// Parses a menu template (the RT_MENU resource): a header of version 0 and
// header size 0, then the items, pop-ups followed by their children and
// MF_END closing every level. nullptr for damaged data.
std::unique_ptr<Menu> parse_menu_template(std::span<std::byte const>);

// The handle table: HMENU values the API hands out. A menu owned by another
// menu's pop-up item is reachable through its own handle as well.
void* menu_handle(Menu*);
Menu* menu_from_handle(void*);
void* register_menu(std::unique_ptr<Menu>);
// Destroys a registered menu and its pop-ups; false for an unknown handle.
bool destroy_menu(void* handle);

}
