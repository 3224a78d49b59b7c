// The edit control's text model: typing, Back, caret moves, limits and
// multi-tap, as the edit window procedure relies on them.
#include <controls/EditBuffer.h>

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Controls::EditBuffer;
using Controls::LineMode;

// set_text leaves the caret at the end, 4. Two moves left put it at 2, so Back takes the "e" at
// index 1 and the caret follows to 1. At the start there is nothing to delete and the call says
// so.
TEST(EditBuffer, BackDeletesTheCharacterBeforeTheCaret)
{
    EditBuffer buffer(LineMode::Single);
    buffer.set_text(u"Rent");
    EXPECT_EQ(buffer.caret(), 4u);
    buffer.move_left();
    buffer.move_left();
    EXPECT_TRUE(buffer.delete_before_caret());
    EXPECT_EQ(buffer.text(), u"Rnt");
    EXPECT_EQ(buffer.caret(), 1u);
    buffer.move_home();
    EXPECT_FALSE(buffer.delete_before_caret());
    EXPECT_EQ(buffer.text(), u"Rnt");
}

TEST(EditBuffer, TypingInsertsAtTheCaretAndRespectsTheLimit)
{
    EditBuffer buffer(LineMode::Single);
    buffer.set_text(u"ac");
    buffer.move_left();
    EXPECT_TRUE(buffer.insert(u"b"));
    EXPECT_EQ(buffer.text(), u"abc");
    buffer.set_limit(4);
    // Three of the four places are taken, so only the "x" goes in, at the caret between "b" and
    // "c". A partly inserted text still returns true; false means nothing fitted.
    EXPECT_TRUE(buffer.insert(u"xyz"));
    EXPECT_EQ(buffer.text(), u"abxc");
    EXPECT_FALSE(buffer.insert(u"q"));
    // WM_SETTEXT is not cut by the limit, as with the API.
    buffer.set_text(u"longer than four");
    EXPECT_EQ(buffer.text(), u"longer than four");
}

TEST(EditBuffer, TheLimitNeverKeepsHalfACharacter)
{
    // Two UTF-16 units, a surrogate pair, and the limit counts units. With a limit of 3, "ab"
    // leaves room for one half only, so neither half may remain, whether they come together or one
    // by one. After "a" both fit: 1 + 2 = 3.
    std::u16string const coin = u"\U0001F4B0";
    struct Case {
        char const* name;
        std::vector<std::u16string> typed;
        std::u16string shown;
    } const cases[] = {
        { "a pair cut by the limit", { u"ab" + coin }, u"ab" },
        { "a pair typed unit by unit at the limit", { u"ab", coin.substr(0, 1), coin.substr(1) }, u"ab" },
        { "a pair that fits whole", { u"a", coin.substr(0, 1), coin.substr(1) }, u"a" + coin },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        EditBuffer buffer(LineMode::Single);
        buffer.set_limit(3);
        for (auto const& unit : row.typed)
            buffer.insert(unit);
        EXPECT_EQ(buffer.text(), row.shown);
    }
}

// The single-line buffer treats breaks in two ways: insert drops them and joins the rest, set_text
// keeps only the first line. In the multi-line one, Home goes to the start of the current line, 3
// + 2 = 5.
TEST(EditBuffer, SingleLineDropsLineBreaksMultiLineKeepsThem)
{
    EditBuffer single(LineMode::Single);
    single.insert(u"a\r\nb");
    EXPECT_EQ(single.text(), u"ab");
    single.set_text(u"first\nsecond");
    EXPECT_EQ(single.text(), u"first");

    EditBuffer multi(LineMode::Multi);
    multi.set_text(u"one\r\ntwo");
    EXPECT_EQ(multi.line_count(), 2u);
    multi.move_home();
    EXPECT_EQ(multi.caret(), 5u);
    EXPECT_TRUE(multi.delete_before_caret()); // CR LF goes as one
    EXPECT_EQ(multi.text(), u"onetwo");
}

// The lines start at 0, 7 and 10. From column 4 the short "xy" stops the caret at 7 + 2 = 9, and
// the next move goes on from that column 2, to 10 + 2 = 12, not from the first 4.
TEST(EditBuffer, UpAndDownKeepTheColumn)
{
    EditBuffer multi(LineMode::Multi);
    multi.set_text(u"abcdef\nxy\nlonger");
    multi.select(4, 4);
    EXPECT_TRUE(multi.move_down());
    EXPECT_EQ(multi.caret(), 9u); // end of "xy"
    EXPECT_TRUE(multi.move_down());
    EXPECT_EQ(multi.caret(), 12u);
    EXPECT_FALSE(multi.move_down());
    EXPECT_TRUE(multi.move_up());
    EXPECT_TRUE(multi.move_up());
    EXPECT_FALSE(multi.move_up());
    EXPECT_EQ(multi.line_of(multi.caret()), 0u);
}

TEST(EditBuffer, SelectionIsReplacedByTypingAndDeletedByBack)
{
    EditBuffer buffer(LineMode::Single);
    buffer.set_text(u"12.50");
    // The largest size_t as the end selects up to the end of the text.
    buffer.select(0, static_cast<size_t>(-1));
    EXPECT_TRUE(buffer.has_selection());
    buffer.insert(u"7");
    EXPECT_EQ(buffer.text(), u"7");
    buffer.set_text(u"abc");
    buffer.select(1, 3);
    buffer.delete_before_caret();
    EXPECT_EQ(buffer.text(), u"a");
}

TEST(EditBuffer, MultiTapCyclesLettersOfOneKey)
{
    EditBuffer buffer(LineMode::Single);
    buffer.multitap('2');
    buffer.multitap('2');
    buffer.multitap('2');
    EXPECT_EQ(buffer.text(), u"c");
    buffer.multitap('3'); // another key starts a new letter
    EXPECT_EQ(buffer.text(), u"cd");
    buffer.end_multitap();
    buffer.multitap('3');
    EXPECT_EQ(buffer.text(), u"cdd");
    // The last "d" is still open, so these taps change it instead of adding letters: e, f, 3, then
    // d again.
    for (int i = 0; i < 4; ++i)
        buffer.multitap('3'); // wraps around "def3"
    EXPECT_EQ(buffer.text(), u"cdd");
}
