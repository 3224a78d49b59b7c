// The rows, columns, item states, selection mark and scroll position of a
// report-mode list view, with the single-selection rule and keyboard moves.
// No window here: the window procedure turns the changes into LVN_ messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Controls {

struct ListColumn {
    int width { 0 };
    int format { 0 }; // LVCFMT_LEFT / RIGHT / CENTER
    std::u16string text;
};

// What a row showed in words when it was last painted (whoever painted it:
// the list or its parent's custom draw), texts and named pictures each in
// reading order.
struct DrawnRow {
    std::vector<std::u16string> texts;
    std::vector<std::u16string> pictures;
};

struct ListItem {
    std::vector<std::u16string> texts; // one per column; missing ones are empty
    intptr_t param { 0 };
    unsigned state { 0 };
    int image { -1 };
    // Forgotten when the item's text, data or image changes, until the
    // repaint that change brings.
    std::optional<DrawnRow> drawn {};
};

// One item's state before and after a change, for LVN_ITEMCHANGED.
struct StateChange {
    int item;
    unsigned old_state;
    unsigned new_state;
};

class ListViewModel {
public:
    static constexpr unsigned focused_bit = 0x0001; // LVIS_FOCUSED
    static constexpr unsigned selected_bit = 0x0002; // LVIS_SELECTED

    void set_single_selection(bool single) { m_single_selection = single; }

    int column_count() const { return static_cast<int>(m_columns.size()); }
    ListColumn const& column(int index) const { return m_columns[static_cast<size_t>(index)]; }
    // Inserts before `index` (clamped to the end); returns the index used.
    int insert_column(int index, ListColumn);
    bool set_column_width(int index, int width);
    int total_column_width() const;

    int count() const { return static_cast<int>(m_items.size()); }
    bool valid(int item) const { return item >= 0 && item < count(); }
    ListItem const& item(int index) const { return m_items[static_cast<size_t>(index)]; }
    // Inserts before `index` (clamped to the end); -1 for a negative index.
    // The selection mark and the focus move along with their items.
    int insert_item(int index, ListItem);
    bool delete_item(int index);
    void delete_all();

    std::u16string text(int item, int sub_item) const;
    bool set_text(int item, int sub_item, std::u16string);
    bool set_param(int item, intptr_t);
    bool set_image(int item, int image);
    void set_drawn(int item, DrawnRow);

    unsigned state(int item, unsigned mask) const;
    // LVM_SETITEMSTATE: item -1 means every item. In single-selection mode
    // selecting one item deselects the others and focusing one unfocuses the
    // others. Returns every item whose state changed, in the order the
    // changes were made (items losing a state first).
    std::vector<StateChange> set_state(int item, unsigned state, unsigned mask);

    int selection_mark() const { return m_selection_mark; }
    // Returns the previous mark; -1 clears it.
    int set_selection_mark(int item);
    int focused_item() const;
    // LVM_GETNEXTITEM for LVNI_ALL / SELECTED / FOCUSED, searching after
    // `start` (-1 from the beginning) in row order.
    int next_item(int start, unsigned flags) const;
    int selected_count() const;

    // Up (-1) or Down (+1): from the focused item, else the selection mark,
    // the next row becomes selected, focused and the selection mark. Nothing
    // at either end. Returns the state changes.
    std::vector<StateChange> move_selection(int delta);

    int top_index() const { return m_top; }
    void set_top_index(int top);
    // Scrolls the fewest rows so `item` is inside the `rows_per_page` rows
    // from the top; false when it already was (or the item is not there).
    bool ensure_visible(int item, int rows_per_page);

private:
    std::vector<ListColumn> m_columns;
    std::vector<ListItem> m_items;
    int m_selection_mark { -1 };
    int m_top { 0 };
    bool m_single_selection { false };
};

}
