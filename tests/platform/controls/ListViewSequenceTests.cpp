// The list view's message sequences: what the list receives and what its
// parent hears, in order, against tables of the documented behaviour.
#include "ControlsFixture.h"

#include <MessageSequence.h>

using Sequence::Code;
using Sequence::Control;
using Sequence::Parent;
using Sequence::WParam;
using Testing::PhoneTest;

namespace {

HWND make_list(HWND parent, int rows)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"List1",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS
            | LVS_NOCOLUMNHEADER,
        0, 0, 176, 148, parent, reinterpret_cast<HMENU>(1007), nullptr, nullptr);
    LVCOLUMNW column {};
    column.mask = LVCF_WIDTH;
    column.cx = 165;
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < rows; ++i) {
        LVITEMW item {};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(u"Rent");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return list;
}

void select(HWND list, int row)
{
    LVITEMW state {};
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&state));
}

// LVM_DELETEALLITEMS: LVN_DELETEALLITEMS first; a parent that answers FALSE
// then hears LVN_DELETEITEM for each item.
Sequence::Message const delete_all[] = {
    { LVM_DELETEALLITEMS, Control },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_DELETEALLITEMS },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_DELETEITEM },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_DELETEITEM },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_DELETEITEM },
};

// A parent that answers TRUE to LVN_DELETEALLITEMS hears nothing more.
Sequence::Message const delete_all_suppressed[] = {
    { LVM_DELETEALLITEMS, Control },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_DELETEALLITEMS },
};

// Down in a single-selection list: the key reaches the list, the row that
// loses selection and focus is told first, then the row that gains them.
Sequence::Message const down_moves_the_selection[] = {
    { WM_KEYDOWN, Control | WParam, VK_DOWN },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_ITEMCHANGED },
    { WM_NOTIFY, Parent | Code, 0, 0, LVN_ITEMCHANGED },
};

// Action (Return) on a row: NM_RETURN, then LVN_ITEMACTIVATE for the row,
// as a list view activates items from the keyboard.
Sequence::Message const action_activates[] = {
    { WM_KEYDOWN, Control | WParam, VK_RETURN },
    { WM_NOTIFY, Parent | Code, 0, 0, UINT(NM_RETURN) },
    { WM_NOTIFY, Parent | Code, 0, 0, UINT(LVN_ITEMACTIVATE) },
};

// Focus: the list tells its parent NM_SETFOCUS and NM_KILLFOCUS.
Sequence::Message const focus_in_and_out[] = {
    { WM_SETFOCUS, Control },
    { WM_NOTIFY, Parent | Code, 0, 0, UINT(NM_SETFOCUS) },
    { WM_KILLFOCUS, Control },
    { WM_NOTIFY, Parent | Code, 0, 0, UINT(NM_KILLFOCUS) },
};

}

class ListViewSequence : public PhoneTest { };

TEST_F(ListViewSequence, DeleteAllItems)
{
    Sequence::Recorder recorder;
    HWND list = make_list(recorder.parent(), 3);
    recorder.watch(list);
    recorder.clear();
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_TRUE(Sequence::matches(delete_all, recorder.received(), "delete all, parent says FALSE"));

    HWND second = make_list(recorder.parent(), 2);
    recorder.watch(second);
    recorder.parent_answer = [](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_DELETEALLITEMS)
            return TRUE;
        return std::nullopt;
    };
    recorder.clear();
    SendMessageW(second, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_TRUE(
        Sequence::matches(delete_all_suppressed, recorder.received(), "delete all, parent says TRUE"));
}

TEST_F(ListViewSequence, DownMovesTheSelection)
{
    Sequence::Recorder recorder;
    HWND list = make_list(recorder.parent(), 4);
    select(list, 0);
    SetFocus(list);
    recorder.watch(list);
    std::vector<std::pair<int, UINT>> changes; // row, new state
    recorder.parent_answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        auto const* header = reinterpret_cast<NMLISTVIEW const*>(lParam);
        if (message == WM_NOTIFY && header->hdr.code == LVN_ITEMCHANGED)
            changes.emplace_back(header->iItem, header->uNewState & (LVIS_SELECTED | LVIS_FOCUSED));
        return std::nullopt;
    };
    recorder.clear();
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_TRUE(Sequence::matches(down_moves_the_selection, recorder.received(), "Down"));
    std::vector<std::pair<int, UINT>> const expected { { 0, 0 }, { 1, LVIS_SELECTED | LVIS_FOCUSED } };
    EXPECT_EQ(changes, expected);
}

TEST_F(ListViewSequence, FocusInAndOut)
{
    Sequence::Recorder recorder;
    HWND list = make_list(recorder.parent(), 2);
    HWND other = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 150, 50, 20,
        recorder.parent(), reinterpret_cast<HMENU>(9), nullptr, nullptr);
    SetFocus(other);
    recorder.watch(list);
    recorder.clear();
    SetFocus(list);
    SetFocus(other);
    EXPECT_TRUE(Sequence::matches(focus_in_and_out, recorder.received(), "focus"));
}

TEST_F(ListViewSequence, ActionActivatesTheSelectedRow)
{
    Sequence::Recorder recorder;
    HWND list = make_list(recorder.parent(), 3);
    select(list, 1);
    SetFocus(list);
    recorder.watch(list);
    recorder.clear();
    SendMessageW(list, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_TRUE(Sequence::matches(action_activates, recorder.received(), "Action"));
}
