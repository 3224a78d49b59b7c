// The list view's data model: see ListViewModel.h.
#include "ListViewModel.h"

#include <algorithm>

namespace Controls {

// Edits the rows and columns behind a list view and answers queries about them, without painting
// or notifying anyone. Focus and selection are bits in each item's state, so they travel with the
// row, while m_selection_mark and m_top are plain row numbers that can need correcting when rows
// are deleted. set_state and move_selection hand back the changes they made for the caller to
// report. Changing an item's text, param or image drops its drawn record, which set_drawn fills
// again.
int ListViewModel::insert_column(int index, ListColumn column)
{
    index = std::clamp(index, 0, column_count());
    m_columns.insert(m_columns.begin() + index, std::move(column));
    // Sub-item texts belong to column positions; a new column shifts them.
    if (index > 0) {
        // Rows with no text at this position are left short, since text() reads a missing entry as
        // empty. With index 1, a row holding A, B becomes A, empty, B, while a row holding only A
        // stays as it is.
        for (auto& item : m_items) {
            if (static_cast<int>(item.texts.size()) > index)
                item.texts.insert(item.texts.begin() + index, std::u16string());
        }
    }
    return index;
}

bool ListViewModel::set_column_width(int index, int width)
{
    if (index < 0 || index >= column_count())
        return false;
    m_columns[static_cast<size_t>(index)].width = std::max(width, 0);
    return true;
}

int ListViewModel::total_column_width() const
{
    int width = 0;
    for (auto& column : m_columns)
        width += column.width;
    return width;
}

int ListViewModel::insert_item(int index, ListItem item)
{
    if (index < 0)
        return -1;
    index = std::min(index, count());
    // Gives every stored row a slot for sub-item 0, even when the caller supplied no texts.
    if (item.texts.empty())
        item.texts.emplace_back();
    m_items.insert(m_items.begin() + index, std::move(item));
    // A mark on or after the insertion point moves down with its row: mark 3 becomes 4 when
    // inserting at 3. No mark (-1) stays put because index is at least 0 here.
    if (m_selection_mark >= index)
        ++m_selection_mark;
    return index;
}

bool ListViewModel::delete_item(int index)
{
    if (!valid(index))
        return false;
    m_items.erase(m_items.begin() + index);
    if (m_selection_mark == index)
        m_selection_mark = -1;
    else if (m_selection_mark > index)
        --m_selection_mark;
    // count() is already the reduced number. With ten rows and m_top 9, deleting one leaves nine,
    // so m_top becomes 8.
    if (m_top > 0 && m_top >= count())
        m_top = std::max(count() - 1, 0);
    return true;
}

void ListViewModel::delete_all()
{
    m_items.clear();
    m_selection_mark = -1;
    m_top = 0;
}

// An invalid item, a negative sub-item and a text that was never set all give an empty string, so
// callers can't tell them apart.
std::u16string ListViewModel::text(int item, int sub_item) const
{
    if (!valid(item) || sub_item < 0)
        return {};
    auto const& texts = m_items[static_cast<size_t>(item)].texts;
    if (sub_item >= static_cast<int>(texts.size()))
        return {};
    return texts[static_cast<size_t>(sub_item)];
}

bool ListViewModel::set_text(int item, int sub_item, std::u16string text)
{
    if (!valid(item) || sub_item < 0)
        return false;
    // Sub-items exist for the columns; sub-item 0 always exists.
    if (sub_item > 0 && sub_item >= column_count())
        return false;
    auto& texts = m_items[static_cast<size_t>(item)].texts;
    // Fills the gap with empty strings: setting sub-item 3 on a row with one text grows it to
    // four, leaving 1 and 2 empty.
    if (static_cast<int>(texts.size()) <= sub_item)
        texts.resize(static_cast<size_t>(sub_item) + 1);
    texts[static_cast<size_t>(sub_item)] = std::move(text);
    m_items[static_cast<size_t>(item)].drawn.reset();
    return true;
}

bool ListViewModel::set_param(int item, intptr_t param)
{
    if (!valid(item))
        return false;
    m_items[static_cast<size_t>(item)].param = param;
    m_items[static_cast<size_t>(item)].drawn.reset();
    return true;
}

bool ListViewModel::set_image(int item, int image)
{
    if (!valid(item))
        return false;
    m_items[static_cast<size_t>(item)].image = image;
    m_items[static_cast<size_t>(item)].drawn.reset();
    return true;
}

void ListViewModel::set_drawn(int item, DrawnRow row)
{
    if (valid(item))
        m_items[static_cast<size_t>(item)].drawn = std::move(row);
}

unsigned ListViewModel::state(int item, unsigned mask) const
{
    if (!valid(item))
        return 0;
    return m_items[static_cast<size_t>(item)].state & mask;
}

std::vector<StateChange> ListViewModel::set_state(int target, unsigned state, unsigned mask)
{
    std::vector<StateChange> changes;
    auto apply = [&](int index, unsigned new_bits, unsigned bits_mask) {
        auto& item = m_items[static_cast<size_t>(index)];
        unsigned before = item.state;
        // Bits outside the mask survive: before 0x1, new bits 0x2 and mask 0x2 give 0x3. An
        // unchanged result is not recorded.
        unsigned after = (before & ~bits_mask) | (new_bits & bits_mask);
        if (after != before) {
            item.state = after;
            changes.push_back({ index, before, after });
        }
    };
    if (target == -1) {
        unsigned effective_mask = mask;
        // One list cannot select (or focus) every row when only one may be.
        if (m_single_selection && (state & selected_bit))
            effective_mask &= ~selected_bit;
        // Only setting focus on all rows is dropped; clearing it passes through, because the bit
        // is then absent from state.
        if (state & focused_bit)
            effective_mask &= ~focused_bit;
        for (int i = 0; i < count(); ++i)
            apply(i, state, effective_mask);
        return changes;
    }
    if (!valid(target))
        return changes;
    // Collects the bits being switched on that only one row may hold. Clearing a bit, or naming it
    // in state but not in mask, leaves the other rows alone.
    unsigned exclusive = 0;
    if (mask & state & focused_bit)
        exclusive |= focused_bit;
    if (m_single_selection && (mask & state & selected_bit))
        exclusive |= selected_bit;
    if (exclusive) {
        for (int i = 0; i < count(); ++i) {
            if (i != target && (m_items[static_cast<size_t>(i)].state & exclusive))
                apply(i, 0, exclusive);
        }
    }
    apply(target, state, mask);
    return changes;
}

int ListViewModel::set_selection_mark(int item)
{
    int previous = m_selection_mark;
    // Any invalid index clears the mark, not just -1.
    m_selection_mark = valid(item) ? item : -1;
    return previous;
}

int ListViewModel::focused_item() const
{
    return next_item(-1, focused_bit);
}

int ListViewModel::next_item(int start, unsigned flags) const
{
    // Other flags are ignored. With neither bit asked for, wanted is 0 and the first row after
    // start matches; with both, a row must be focused and selected.
    unsigned wanted = flags & (focused_bit | selected_bit);
    for (int i = std::max(start + 1, 0); i < count(); ++i) {
        if ((m_items[static_cast<size_t>(i)].state & wanted) == wanted)
            return i;
    }
    return -1;
}

int ListViewModel::selected_count() const
{
    int selected = 0;
    for (auto& item : m_items)
        selected += (item.state & selected_bit) ? 1 : 0;
    return selected;
}

std::vector<StateChange> ListViewModel::move_selection(int delta)
{
    if (count() == 0)
        return {};
    // Focus wins over the mark. With neither, the move lands on row 0 whatever delta is.
    int from = focused_item();
    if (from < 0)
        from = m_selection_mark;
    // A move past either end stays on the end row, so a key still selects a
    // row that holds the mark without being selected (a one-row list).
    int to = from < 0 ? 0 : std::clamp(from + delta, 0, count() - 1);
    std::vector<StateChange> changes;
    // Keyboard moves select a single row even where several may be selected.
    for (int i = 0; i < count(); ++i) {
        auto& item = m_items[static_cast<size_t>(i)];
        if (i != to && (item.state & (focused_bit | selected_bit))) {
            unsigned before = item.state;
            item.state &= ~(focused_bit | selected_bit);
            changes.push_back({ i, before, item.state });
        }
    }
    auto& target = m_items[static_cast<size_t>(to)];
    unsigned before = target.state;
    target.state |= focused_bit | selected_bit;
    if (target.state != before)
        changes.push_back({ to, before, target.state });
    // The mark moves even when no state changed. m_top is not touched, so scrolling to the row is
    // a separate ensure_visible() call.
    m_selection_mark = to;
    return changes;
}

void ListViewModel::set_top_index(int top)
{
    // The inner max keeps the upper bound at 0 for an empty list, as std::clamp needs bounds in
    // order.
    m_top = std::clamp(top, 0, std::max(count() - 1, 0));
}

bool ListViewModel::ensure_visible(int item, int rows_per_page)
{
    if (!valid(item))
        return false;
    rows_per_page = std::max(rows_per_page, 1);
    if (item < m_top) {
        m_top = item;
        return true;
    }
    // Puts the item on the last row of the page: item 12 with m_top 5 and 5 rows per page gives
    // m_top 8, showing rows 8 to 12.
    if (item >= m_top + rows_per_page) {
        m_top = item - rows_per_page + 1;
        return true;
    }
    return false;
}

}
