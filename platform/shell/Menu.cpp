// Menu items, the menu-template parser and the menu handle table.
#include "Menu.h"

#include <cstring>
#include <unordered_set>

namespace Shell {

// Every live Menu, so a stale or foreign HMENU fails cleanly.
static std::unordered_set<Menu*>& live_menus()
{
    // Built on first use, so a call during static initialisation still finds a constructed set.
    // The set only records addresses; a menu is owned by the pop-up item that holds it or by
    // whoever holds its handle.
    static std::unordered_set<Menu*> menus;
    return menus;
}

static void forget(Menu* menu)
{
    live_menus().erase(menu);
}

// Deleting each pop-up runs this destructor again one level down, so a whole tree leaves the live
// set together. Items without a pop-up hold null, which delete ignores.
Menu::~Menu()
{
    for (auto& item : m_items)
        delete item.popup;
    forget(this);
}

// The pop-up joins the live set here, which makes its handle resolve. A set ignores duplicates, so
// a menu that was already registered can be appended too.
void Menu::append(MenuItem item)
{
    if (item.popup)
        live_menus().insert(item.popup);
    m_items.push_back(std::move(item));
}

// A position past the end is clamped and appends: 9 in a menu of three items becomes 3.
bool Menu::insert(size_t position, MenuItem item)
{
    if (position > m_items.size())
        position = m_items.size();
    if (item.popup)
        live_menus().insert(item.popup);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
    return true;
}

// Without `destroy` the pop-up stays alive and in the live set, and whoever holds its handle
// becomes responsible for it.
bool Menu::remove(size_t position, bool destroy)
{
    if (position >= m_items.size())
        return false;
    // Must come before the erase, which drops the last pointer this menu has to the pop-up;
    // MenuItem itself frees nothing.
    if (destroy)
        delete m_items[position].popup;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    return true;
}

// Searches a pop-up's children before the pop-up item's own id, and the first match wins. The
// result points into a vector, so adding or removing items can invalidate it.
MenuItem* Menu::find_by_command(unsigned id)
{
    for (auto& item : m_items) {
        if (item.popup) {
            if (auto* found = item.popup->find_by_command(id))
                return found;
            // Pop-up items from a template keep id 0, which here means "no id", so a search for 0
            // passes over them.
            if (item.id == id && id != 0)
                return &item;
        } else if (!item.is_separator() && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

MenuItem* Menu::at(size_t position)
{
    return position < m_items.size() ? &m_items[position] : nullptr;
}

MenuItem* Menu::find(unsigned id_or_position, unsigned flags)
{
    constexpr unsigned by_position = 0x0400;
    if (flags & by_position)
        return at(id_or_position);
    return find_by_command(id_or_position);
}

namespace {

    class TemplateReader {
    public:
        explicit TemplateReader(std::span<std::byte const> data)
            : m_data(data)
        {
        }

        // Copies with memcpy because the data need not be aligned for 16-bit reads. At the end of
        // the data it returns nullopt and leaves the offset where it was.
        std::optional<uint16_t> word()
        {
            if (m_offset + 2 > m_data.size())
                return std::nullopt;
            uint16_t value;
            std::memcpy(&value, m_data.data() + m_offset, 2);
            m_offset += 2;
            return value;
        }

        // Consumes the terminating zero without storing it, so a lone zero word is an empty
        // string. Data that ends before the terminator gives nullopt.
        std::optional<std::u16string> string()
        {
            std::u16string text;
            while (true) {
                auto c = word();
                if (!c)
                    return std::nullopt;
                if (*c == 0)
                    return text;
                text.push_back(static_cast<char16_t>(*c));
            }
        }

    private:
        std::span<std::byte const> m_data;
        size_t m_offset { 0 };
    };

    // Reads one level up to and including its MF_END item.
    bool read_level(TemplateReader& reader, Menu& menu, int depth)
    {
        // The top level has depth 0, so 17 nested levels are accepted and damaged data cannot
        // recurse without limit.
        if (depth > 16)
            return false;
        while (true) {
            auto flags = reader.word();
            if (!flags)
                return false;
            MenuItem item;
            // The end mark only describes the place in the template, so it is not stored; the loop
            // keeps testing the raw `*flags`.
            item.flags = *flags & ~MenuItem::end_flag;
            // A pop-up item has no id word in the template; reading one would shift everything
            // after it.
            if (!(*flags & MenuItem::popup_flag)) {
                auto id = reader.word();
                if (!id)
                    return false;
                item.id = *id;
            }
            auto text = reader.string();
            if (!text)
                return false;
            item.text = std::move(*text);
            // A separator is written as an item with no flags, no id and no text.
            if (!(*flags & MenuItem::popup_flag) && item.id == 0 && item.text.empty())
                item.flags |= MenuItem::separator_flag;
            if (*flags & MenuItem::popup_flag) {
                // Held by a unique_ptr until its level is complete, so a failure further down
                // frees the part already read.
                auto popup = std::make_unique<Menu>();
                if (!read_level(reader, *popup, depth + 1))
                    return false;
                item.popup = popup.release();
            }
            menu.append(std::move(item));
            // A last item that is a pop-up carries the end mark ahead of its children, so the mark
            // is acted on only after they have been read.
            if (*flags & MenuItem::end_flag)
                return true;
        }
    }

}

std::unique_ptr<Menu> parse_menu_template(std::span<std::byte const> data)
{
    TemplateReader reader(data);
    auto version = reader.word();
    auto header_size = reader.word();
    if (!version || !header_size || *version != 0 || *header_size != 0)
        return nullptr;
    auto menu = std::make_unique<Menu>();
    if (!read_level(reader, *menu, 0))
        return nullptr;
    return menu;
}

void* menu_handle(Menu* menu)
{
    return menu;
}

// The value is only looked up, not dereferenced, until it is found in the live set, so a handle to
// a destroyed menu can be passed in.
Menu* menu_from_handle(void* handle)
{
    auto* menu = static_cast<Menu*>(handle);
    return live_menus().contains(menu) ? menu : nullptr;
}

// Ownership leaves the unique_ptr here; the menu then lives until destroy_menu or the destructor
// of a menu it was attached to.
void* register_menu(std::unique_ptr<Menu> menu)
{
    auto* raw = menu.release();
    live_menus().insert(raw);
    // The pop-ups were registered as they were appended.
    return raw;
}

bool destroy_menu(void* handle)
{
    auto* menu = menu_from_handle(handle);
    if (!menu)
        return false;
    // A pop-up destroyed on its own leaves its parent's item without one.
    for (auto* other : live_menus()) {
        for (auto& item : other->items()) {
            if (item.popup == menu)
                item.popup = nullptr;
        }
    }
    // Has to follow the loop: the destructor erases from the live set, which would invalidate the
    // loop's iterator.
    delete menu;
    return true;
}

}
