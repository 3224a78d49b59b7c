// The list view model: items, sub-item texts, the single-selection rule,
// the selection mark, keyboard moves and scrolling into view.
#include <controls/ListViewModel.h>

#include <gtest/gtest.h>

using Controls::ListItem;
using Controls::ListViewModel;

static constexpr unsigned focused = ListViewModel::focused_bit;
static constexpr unsigned selected = ListViewModel::selected_bit;

// The column comes first because a text can only be set in a column that exists. Inserting at
// count() appends, and the number 100 + i differs from row to row. The list starts with no row
// selected, focused or marked.
static ListViewModel list_of(int rows)
{
    ListViewModel model;
    model.set_single_selection(true);
    model.insert_column(0, { 165, 0, u"Kestrio" });
    for (int i = 0; i < rows; ++i)
        model.insert_item(model.count(), ListItem { { u"row" }, 100 + i });
    return model;
}

// An index past the end becomes the end, so 99 gives row 2, but a negative one is refused with -1.
// The mark follows its row: an insertion above moves it from 1 to 2, and deleting that row resets
// it to -1.
TEST(ListViewModel, InsertClampsToTheEndAndMovesTheMark)
{
    auto model = list_of(2);
    EXPECT_EQ(model.insert_item(99, ListItem { { u"last" } }), 2);
    EXPECT_EQ(model.insert_item(-1, ListItem {}), -1);
    model.set_selection_mark(1);
    model.insert_item(0, ListItem { { u"first" } });
    EXPECT_EQ(model.selection_mark(), 2);
    model.delete_item(2);
    EXPECT_EQ(model.selection_mark(), -1);
}

// Three columns allow sub-items 0 to 2. One that was never set reads as empty text.
TEST(ListViewModel, SubItemTextsNeedAColumn)
{
    ListViewModel model;
    for (int i = 0; i < 3; ++i)
        model.insert_column(i, { 50, 0, u"c" });
    model.insert_item(0, ListItem { { u"Title" } });
    EXPECT_TRUE(model.set_text(0, 2, u"Rent"));
    EXPECT_EQ(model.text(0, 2), u"Rent");
    EXPECT_EQ(model.text(0, 1), u"");
    EXPECT_FALSE(model.set_text(0, 3, u"no column"));
    EXPECT_FALSE(model.set_text(1, 0, u"no row"));
}

// The changes come in order, the row that loses the selection before the one that gains it, so a
// caller can pass them on as they stand.
TEST(ListViewModel, SingleSelectionDeselectsThePreviousRow)
{
    auto model = list_of(3);
    model.set_state(0, selected, selected);
    auto changes = model.set_state(2, selected, selected);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].item, 0);
    EXPECT_EQ(changes[0].new_state, 0u);
    EXPECT_EQ(changes[1].item, 2);
    EXPECT_EQ(changes[1].new_state, selected);
    EXPECT_EQ(model.selected_count(), 1);
    // Setting the same state again changes nothing.
    EXPECT_TRUE(model.set_state(2, selected, selected).empty());
    // The selection mark is separate from the selected state.
    EXPECT_EQ(model.selection_mark(), -1);
}

// From the mark at 1, one step down lands on row 2. Focus and selection arrive together as one
// change, since no other row had them to lose. Moving back strips both from row 2 and takes the
// mark along.
TEST(ListViewModel, MoveSelectionStartsAtTheMarkWhenNothingIsFocused)
{
    auto model = list_of(3);
    model.set_selection_mark(1);
    auto changes = model.move_selection(+1);
    EXPECT_EQ(model.selection_mark(), 2);
    EXPECT_EQ(model.state(2, focused | selected), focused | selected);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(model.move_selection(+1).empty()); // at the end
    model.move_selection(-1);
    EXPECT_EQ(model.selection_mark(), 1);
    EXPECT_EQ(model.state(2, focused | selected), 0u);
    EXPECT_EQ(model.focused_item(), 1);
}

// With no mark and no focus there is no row to step from, so up and down both land on row 0.
TEST(ListViewModel, MoveSelectionWithoutMarkTakesTheFirstRow)
{
    for (int delta : { -1, +1 }) {
        auto model = list_of(3);
        EXPECT_EQ(model.move_selection(delta).size(), 1u) << delta;
        EXPECT_EQ(model.selection_mark(), 0) << delta;
        EXPECT_EQ(model.state(0, focused | selected), focused | selected) << delta;
    }
}

TEST(ListViewModel, AKeySelectsTheMarkedRowOfAOneRowList)
{
    // The main screen marks row 0 without selecting it; either arrow must
    // then select it rather than do nothing at the list's end.
    for (int delta : { -1, +1 }) {
        auto model = list_of(1);
        model.set_selection_mark(0);
        auto changes = model.move_selection(delta);
        ASSERT_EQ(changes.size(), 1u) << delta;
        EXPECT_EQ(model.state(0, focused | selected), focused | selected) << delta;
        // The row is now focused and selected, so a second press in the same direction has nothing
        // left to change.
        EXPECT_TRUE(model.move_selection(delta).empty()) << delta;
    }
}

// The second argument is the number of rows that fit. Rows 0 to 4 show at first, so 4 needs no
// scrolling. Row 7 becomes the last one shown, 7 - 5 + 1 = 3 at the top; row 1 lies above that and
// becomes the top itself.
TEST(ListViewModel, EnsureVisibleScrollsTheFewestRows)
{
    auto model = list_of(10);
    EXPECT_FALSE(model.ensure_visible(4, 5));
    EXPECT_TRUE(model.ensure_visible(7, 5));
    EXPECT_EQ(model.top_index(), 3);
    EXPECT_TRUE(model.ensure_visible(1, 5));
    EXPECT_EQ(model.top_index(), 1);
}

// The search begins after the given row, so -1 covers the whole list and starting at 2 does not
// find row 2 again. Flags of 0 ask for no state and simply give the next row.
TEST(ListViewModel, NextItemFindsSelectedAndFocusedRows)
{
    auto model = list_of(4);
    model.set_state(2, selected | focused, selected | focused);
    EXPECT_EQ(model.next_item(-1, selected), 2);
    EXPECT_EQ(model.next_item(2, selected), -1);
    EXPECT_EQ(model.next_item(-1, focused), 2);
    EXPECT_EQ(model.next_item(0, 0), 1);
}
