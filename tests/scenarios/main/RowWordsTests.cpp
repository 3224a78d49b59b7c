// The main list in the window tree reads as its rows show: each row's
// texts and the words of its pictures, from the row drawing itself (the
// bell is "reminder", the circular arrows "series").
#include "ProgramScenario.h"

#include <user/WindowTree.h>

namespace {

using Texts = std::vector<std::string>;

TEST_F(ProgramScenario, TheTreeReadsEachRowsTextsAndPictures)
{
    seed({
        due(u"Gas", at(2005, 5, 3), 42.5, 0, 1),
        due(u"Rent", at(2005, 5, 10), 650, 0, 1, 7),
        due(u"Water", at(2005, 5, 20), 18, 1, 0, 7),
        due(u"Phone", at(2005, 5, 28), 30),
    });
    start();
    auto tree = device().tree();
    auto const* list = User::find_node(tree, [](auto const& node) { return node.id == IDC_DUE_LIST; });
    ASSERT_NE(list, nullptr) << device().tree_json();
    auto const& a = list->accessible;
    EXPECT_EQ(a.role, "list");
    EXPECT_EQ(a.row_count, 4);
    ASSERT_EQ(a.rows.size(), 4u) << device().tree_json();

    struct Case {
        std::string title;
        std::string amount;
        Texts pictures;
    } const cases[] = {
        { "Gas", "$42.50", { "reminder" } },
        // The series sign sits left of the bell's place.
        { "Rent", "$650.00", { "series", "reminder" } },
        { "Water [Paid]", "$18.00", { "series" } },
        { "Phone", "$30.00", {} },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].title);
        auto const& row = a.rows[i];
        EXPECT_EQ(row.index, int(i));
        ASSERT_EQ(row.texts.size(), 3u);
        EXPECT_EQ(row.texts[0], cases[i].title);
        EXPECT_EQ(row.texts[2], cases[i].amount);
        EXPECT_EQ(row.pictures, cases[i].pictures);
    }
    EXPECT_EQ(a.selected_row, selectionMark());
    EXPECT_TRUE(a.rows[size_t(selectionMark())].selected);

    // Moving the selection is read at once from the repainted rows.
    press(Key::Down);
    tree = device().tree();
    list = User::find_node(tree, [](auto const& node) { return node.id == IDC_DUE_LIST; });
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->accessible.selected_row, selectionMark());
}

}
