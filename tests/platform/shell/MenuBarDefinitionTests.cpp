// The soft-key menu-bar definition read from its 16-bit words.
#include <shell/MenuBarDefinition.h>

#include <gtest/gtest.h>

#include <vector>

// Turns 16-bit words into the bytes of a menu-bar definition, low byte first, so 0xFFFE becomes FE
// FF, and hands them to the parser. The tests then check the parsed fields, buttons without a
// pop-up, and data too short for its button count.
static std::vector<std::byte> words(std::initializer_list<uint16_t> values)
{
    std::vector<std::byte> bytes;
    for (auto v : values) {
        bytes.push_back(std::byte(v & 0xFF));
        bytes.push_back(std::byte(v >> 8));
    }
    return bytes;
}

TEST(MenuBarDefinition, ReadsButtonsOfTheMainScreen)
{
    // Menu bar 114: two drop-down soft keys opening pop-ups 0 and 1.
    auto data = words({ 114, 2, 0xFFFE, 40040, 4, 0x18, 40042, 0, 0, 0xFFFE, 40001, 4, 0x18, 40003, 0, 1 });
    auto definition = Shell::parse_menu_bar_definition(data);
    ASSERT_TRUE(definition);
    EXPECT_EQ(definition->menu_id, 114);
    ASSERT_EQ(definition->buttons.size(), 2u);
    auto const& right = definition->buttons[1];
    // The word 0xFFFE is read as signed, giving -2, while 40001 below stays positive and so is
    // read as unsigned.
    EXPECT_EQ(right.image, -2);
    EXPECT_EQ(right.command, 40001);
    EXPECT_EQ(right.label_id, 40003);
    EXPECT_TRUE(right.is_dropdown());
    EXPECT_TRUE(right.is_enabled());
    EXPECT_EQ(right.popup_index, 1);
}

TEST(MenuBarDefinition, PlainButtonsHaveNoPopup)
{
    auto data = words(
        { 115, 2, 0xFFFE, 40023, 4, 0x10, 40020, 0, 0xFFFF, 0xFFFE, 40026, 4, 0x10, 40022, 0, 0xFFFF });
    auto definition = Shell::parse_menu_bar_definition(data);
    ASSERT_TRUE(definition);
    // The last word of a button is its pop-up index, and 0xFFFF there means none.
    EXPECT_FALSE(definition->buttons[0].has_popup());
    EXPECT_FALSE(definition->buttons[0].is_dropdown());
}

TEST(MenuBarDefinition, ShortDataIsRefused)
{
    // Two buttons of seven words after two header words need 16 words, but only 9 are given.
    EXPECT_FALSE(Shell::parse_menu_bar_definition(words({ 114, 2, 0xFFFE, 40040, 4, 0x18, 40042, 0, 0 })));
    EXPECT_FALSE(Shell::parse_menu_bar_definition(words({ 114 })));
    // A count of 0 is complete, not short.
    auto none = Shell::parse_menu_bar_definition(words({ 126, 0 }));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->buttons.empty());
}
