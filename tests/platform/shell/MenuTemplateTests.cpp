// Menu templates as LoadMenuW reads them, and the lookups by command that
// EnableMenuItem and CheckMenuItem rely on (reaching into sub-menus).
#include <shell/Menu.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds template bytes: words and strings in resource order.
class TemplateBytes {
public:
    // The header is two zero words, so the first item starts at byte 4.
    TemplateBytes() { words({ 0, 0 }); }
    TemplateBytes& words(std::initializer_list<uint16_t> values)
    {
        for (auto v : values)
            push(v);
        return *this;
    }
    TemplateBytes& item(uint16_t flags, uint16_t id, std::u16string_view text)
    {
        push(flags);
        push(id);
        return string(text);
    }
    TemplateBytes& popup(uint16_t flags, std::u16string_view text)
    {
        // 0x10 marks a pop-up. No id word follows its flags, unlike in item(), so the text comes
        // straight after.
        push(flags | 0x10);
        return string(text);
    }
    std::span<std::byte const> span() const { return m_bytes; }
    // n must not exceed the bytes held, or the unsigned subtraction wraps to a huge size.
    void truncate(size_t n) { m_bytes.resize(m_bytes.size() - n); }

private:
    TemplateBytes& string(std::u16string_view text)
    {
        for (auto c : text)
            push(c);
        // The terminator is written for empty text too, so item(0, 0, u"") becomes three zero
        // words, which the parser reports as a separator.
        push(0);
        return *this;
    }
    void push(uint16_t v)
    {
        // Low byte first: 40069 is 0x9C85 and is stored as 0x85, 0x9C.
        m_bytes.push_back(std::byte(v & 0xFF));
        m_bytes.push_back(std::byte(v >> 8));
    }
    std::vector<std::byte> m_bytes;
};

// Set on the last item of a level. A pop-up carries it when the pop-up itself is the last of its
// own level.
constexpr uint16_t end = 0x80;

// Menu 114 of the main screen: two pop-ups, "Options" with a sub-menu.
TemplateBytes main_menu()
{
    // The list is flat: a pop-up's items follow it directly, up to the one marked end. So 40046
    // closes "Status", 40072 is back in "Options", and 40050 closes "Options". The end flag on
    // "Options" itself closes the top level.
    TemplateBytes bytes;
    bytes.popup(0, u"New")
        .item(0, 40069, u"Due")
        .item(0, 0, u"")
        .item(end, 40080, u"Backup")
        .popup(end, u"Options")
        .popup(0, u"Status")
        .item(0, 40045, u"Paid")
        .item(end, 40046, u"UnPaid")
        .item(0x08, 40072, u"Show Dues by Month")
        .item(end | 0x01, 40050, u"Exit");
    return bytes;
}

}

TEST(MenuTemplate, ParsesPopupsSeparatorsAndFlags)
{
    auto bytes = main_menu();
    auto menu = Shell::parse_menu_template(bytes.span());
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->count(), 2);
    auto* new_popup = menu->items()[0].popup;
    ASSERT_TRUE(new_popup);
    EXPECT_EQ(menu->items()[0].text, u"New");
    ASSERT_EQ(new_popup->count(), 3);
    EXPECT_TRUE(new_popup->items()[1].is_separator());
    EXPECT_EQ(new_popup->items()[2].id, 40080u);
    auto* options = menu->items()[1].popup;
    ASSERT_EQ(options->count(), 3);
    EXPECT_TRUE(options->items()[1].is_checked());
    EXPECT_TRUE(options->items()[2].is_grayed());
    // MF_END is a template marker, not a state the item keeps.
    EXPECT_EQ(options->items()[2].flags & 0x80, 0u);
}

TEST(MenuTemplate, FindByCommandReachesSubMenus)
{
    auto bytes = main_menu();
    auto menu = Shell::parse_menu_template(bytes.span());
    auto* options = menu->items()[1].popup;
    // The search starts at "Options" and finds 40045 one level down. From the top menu, 40046 lies
    // two levels down.
    auto* paid = options->find_by_command(40045);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->text, u"Paid");
    EXPECT_EQ(menu->find_by_command(40046)->text, u"UnPaid");
    EXPECT_EQ(menu->find_by_command(12345), nullptr);
    // By position (MF_BYPOSITION) looks at this level only.
    EXPECT_EQ(options->find(0, 0x400)->text, u"Status");
    EXPECT_EQ(options->find(5, 0x400), nullptr);
}

TEST(MenuTemplate, DamagedTemplatesAreRefused)
{
    auto bytes = main_menu();
    // "Exit" and its terminator take the last ten bytes. Cutting six removes the terminator, "t"
    // and "i", so the text runs off the end of the data.
    bytes.truncate(6);
    EXPECT_EQ(Shell::parse_menu_template(bytes.span()), nullptr);

    TemplateBytes wrong_header;
    wrong_header.words({ 1, 0 });
    EXPECT_EQ(Shell::parse_menu_template(wrong_header.span()), nullptr);

    std::vector<std::byte> empty;
    EXPECT_EQ(Shell::parse_menu_template(empty), nullptr);
}

TEST(MenuHandles, DestroyedMenusAreUnknown)
{
    auto bytes = main_menu();
    void* handle = Shell::register_menu(Shell::parse_menu_template(bytes.span()));
    auto* menu = Shell::menu_from_handle(handle);
    ASSERT_TRUE(menu);
    // A sub-menu has a handle of its own, which is known as soon as the menu it hangs from is
    // registered.
    void* options = Shell::menu_handle(menu->items()[1].popup);
    EXPECT_TRUE(Shell::menu_from_handle(options));
    EXPECT_TRUE(Shell::destroy_menu(handle));
    EXPECT_EQ(Shell::menu_from_handle(handle), nullptr);
    // Destroying the top menu takes its sub-menus with it, so their handles stop resolving as
    // well.
    EXPECT_EQ(Shell::menu_from_handle(options), nullptr);
    EXPECT_FALSE(Shell::destroy_menu(handle));
}
