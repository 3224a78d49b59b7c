// The list view as the main screen and the detail view use it: items and
// sub-items, item data, states and the selection mark, the notifications
// around deleting, row geometry from the image list, keyboard moves and
// the custom-draw cycle with a dialog parent's DWL_MSGRESULT.
#include "ControlsFixture.h"

#include <MessageSequence.h>

#include <gdi/DrawRecording.h>
#include <gdi/GdiDevice.h>
#include <user/WindowTree.h>

using Testing::PhoneTest;

namespace {

// Checks a report-style list view through the messages callers send it. The ListView tests create
// the list under a Sequence::Recorder's parent window, which collects notifications and can answer
// them, then compare return values, notification counts, rectangles and screen pixels. The
// CustomDraw tests put the list in a real dialog instead, where drawing_dialog logs each draw
// stage in the fixture's DrawLog and sends back the answers stored there. Both groups share one
// geometry: a list of 176 by 148 pixels, a first column of 165 and, where rows_of_28 is attached,
// rows of 28. Pixel checks add 20 to the list's own y.
constexpr DWORD list_style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL
    | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER;

// Each row gets 1000 plus its index as item data, so a test can tell rows apart although they all
// read "Rent". The column goes in before the items, as a report view shows items only through its
// columns.
HWND make_list(HWND parent, int rows, int height = 148)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, u"List1", list_style, 0, 0, 176, height, parent,
        reinterpret_cast<HMENU>(1007), nullptr, nullptr);
    LVCOLUMNW column {};
    column.mask = LVCF_WIDTH | LVCF_TEXT;
    column.cx = 165;
    column.pszText = const_cast<LPWSTR>(u"Kestrio");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (int i = 0; i < rows; ++i) {
        LVITEMW item {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(u"Rent");
        item.lParam = 1000 + i;
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    return list;
}

// Only the size matters here, so the strip is never painted. A strip 74 wide holds two whole
// images of 32, and the 10 pixels left over make no third. The image list keeps its own copy of
// the pixels, which is why the strip can be deleted at once. The caller gets the handle.
HIMAGELIST rows_of_28()
{
    HIMAGELIST images = ImageList_Create(32, 28, ILC_COLOR8 | ILC_MASK, 2, 1);
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 74, 28);
    ReleaseDC(nullptr, screen);
    ImageList_AddMasked(images, strip, RGB(255, 255, 255));
    DeleteObject(strip);
    return images;
}

}

class ListView : public PhoneTest { };

TEST_F(ListView, ItemsTextsAndData)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 3);
    // An index past the end appends.
    LVITEMW extra {};
    extra.mask = LVIF_TEXT;
    extra.iItem = 99;
    extra.pszText = const_cast<LPWSTR>(u"Water");
    // The return value is the index the item really got: 3, after rows 0 to 2, and not the 99
    // asked for.
    EXPECT_EQ(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&extra)), 3);

    LVITEMW item {};
    item.mask = LVIF_PARAM;
    item.iItem = 1;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    // make_list stored 1000 + 1 for row 1.
    EXPECT_EQ(item.lParam, 1001);
    // The rows now run from 0 to 3, so reading row 7 has to fail.
    item.iItem = 7;
    EXPECT_FALSE(SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));

    WCHAR buffer[4];
    LVITEMW text {};
    text.mask = LVIF_TEXT;
    text.iItem = 3;
    text.pszText = buffer;
    // The size counts the terminator, so "Water" is cut to three characters and a zero.
    text.cchTextMax = 4;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&text));
    EXPECT_EQ(std::u16string(buffer), u"Wat");
}

TEST_F(ListView, SubItemTextsOfTheDetailView)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 0);
    // Narrows the column that make_list created from 165 to 63. The cell edges checked at the end
    // build on this width.
    EXPECT_TRUE(SendMessageW(list, LVM_SETCOLUMNWIDTH, 0, 63));
    LVCOLUMNW column {};
    column.mask = LVCF_WIDTH;
    column.cx = 1;
    SendMessageW(list, LVM_INSERTCOLUMNW, 1, reinterpret_cast<LPARAM>(&column));
    // The same structure serves again, with only the width changed: the columns are now 63, 1 and
    // 120 wide.
    column.cx = 120;
    SendMessageW(list, LVM_INSERTCOLUMNW, 2, reinterpret_cast<LPARAM>(&column));
    LVITEMW row {};
    row.mask = LVIF_TEXT;
    row.pszText = const_cast<LPWSTR>(u"Title");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
    LVITEMW value {};
    // LVM_SETITEMTEXTW takes the row from wParam and the column from iSubItem, and needs no mask,
    // unlike the LVM_GETITEMW call below.
    value.iSubItem = 2;
    value.pszText = const_cast<LPWSTR>(u"Rent");
    EXPECT_TRUE(SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&value)));
    WCHAR buffer[32];
    LVITEMW read {};
    read.mask = LVIF_TEXT;
    read.iSubItem = 2;
    read.pszText = buffer;
    read.cchTextMax = 32;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(std::u16string(buffer), u"Rent");
    // The rectangle carries the request in: left holds the part wanted and top the sub-item index.
    // The reply overwrites both, so it has to be filled anew for each call.
    RECT cell { LVIR_BOUNDS, 2, 0, 0 };
    ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell)));
    // Column 2 starts after the first two, at 64, and ends at 184. That is past the list's width
    // of 176, so the bounds are not clipped to the window.
    EXPECT_EQ(cell.left, 63 + 1);
    EXPECT_EQ(cell.right, 63 + 1 + 120);
}

TEST_F(ListView, DeleteAllItemsNotifiesAsDocumented)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 3);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Sequence::count(parent.received(), WM_NOTIFY, LVN_DELETEALLITEMS), 1);
    // The recorder has been given no answer for LVN_DELETEALLITEMS, so the list goes on to
    // announce each of its three rows.
    EXPECT_EQ(Sequence::count(parent.received(), WM_NOTIFY, LVN_DELETEITEM), 3);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), -1);

    // A parent answering TRUE to LVN_DELETEALLITEMS gets no LVN_DELETEITEM.
    parent.clear();
    // The comparison itself is the answer: 1 for LVN_DELETEALLITEMS and 0 for other codes. The
    // clear before it matters, as the three LVN_DELETEITEM from the first list would otherwise be
    // counted below.
    parent.answer_notifications([](NMHDR* header) -> LRESULT { return header->code == LVN_DELETEALLITEMS; });
    HWND second = make_list(parent.parent(), 2);
    SendMessageW(second, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(Sequence::count(parent.received(), WM_NOTIFY, LVN_DELETEITEM), 0);
}

TEST_F(ListView, SelectionMarkAndSingleSelection)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 3);
    // Setting the mark returns the previous one: -1 while there is none, then 2 on the next call.
    // The mark is left at 1 for the last check.
    EXPECT_EQ(SendMessageW(list, LVM_SETSELECTIONMARK, 0, 2), -1);
    EXPECT_EQ(SendMessageW(list, LVM_SETSELECTIONMARK, 0, 1), 2);
    LVITEMW state {};
    // stateMask names the bits to change and state gives their new values, so setting both to the
    // same bit turns it on and leaves the other states alone.
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&state));
    // Drops the notification from selecting row 0, so that only the move from row 0 to row 2 is
    // counted.
    parent.clear();
    SendMessageW(list, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
    // The old row loses the state, the new one gains it: two changes.
    EXPECT_EQ(Sequence::count(parent.received(), WM_NOTIFY, LVN_ITEMCHANGED), 2);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 0, LVIS_SELECTED), 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 2, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1); // the mark is the caller's
}

TEST_F(ListView, TheSmallImageListSetsTheRowHeight)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 8);
    HIMAGELIST images = rows_of_28();
    EXPECT_EQ(ImageList_GetImageCount(images), 2);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    RECT row { LVIR_BOUNDS, 0, 0, 0 };
    ASSERT_TRUE(SendMessageW(list, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&row)));
    // Row 2 begins below two rows of 28, at 56, and ends at 84. Its right edge is the column's
    // 165, not the window's 176.
    EXPECT_EQ(row.top, 56);
    EXPECT_EQ(row.bottom, 84);
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, 165);
    // Only whole rows count: five take 140 pixels, and the 8 left over show part of a sixth.
    EXPECT_EQ(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 5); // 148 / 28
    DestroyWindow(list);
    ImageList_Destroy(images);
}

TEST_F(ListView, DownMovesSelectionFocusAndMarkAndScrolls)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 8);
    HIMAGELIST images = rows_of_28();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // Places the mark on row 0 without selecting the row. The first Down therefore goes to row 1
    // and causes a single LVN_ITEMCHANGED, as no other row has a state to lose.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 0);
    SetFocus(list);
    parent.clear();
    SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 1);
    EXPECT_EQ(
        SendMessageW(list, LVM_GETITEMSTATE, 1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(Sequence::count(parent.received(), WM_NOTIFY, LVN_ITEMCHANGED), 1);
    // Five more presses take the mark from row 1 to row 6, beyond the five rows that fit, so the
    // list has to scroll.
    for (int i = 0; i < 5; ++i)
        SendMessageW(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 6);
    // With five whole rows shown, row 6 is the last of them when the top row is 6 - 4 = 2.
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 2); // row 6 is the fifth row shown
    SendMessageW(list, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), 5);
    // Up must take the selection away from the row it leaves, as Down does.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMSTATE, 6, LVIS_SELECTED), 0);
    DestroyWindow(list);
    ImageList_Destroy(images);
}

namespace {

// What the dialog procedure records and how it replies. The answers are read at each notification,
// so a test can change one between two repaints. The defaults ask for item stages, then sub-item
// stages, and then keep the list from drawing over the parent's fill.
struct DrawLog {
    std::vector<std::pair<DWORD, int>> stages; // stage, item
    DWORD answer_prepaint { CDRF_NOTIFYITEMDRAW };
    DWORD answer_item { CDRF_NOTIFYSUBITEMDRAW };
    DWORD answer_subitem { CDRF_SKIPDEFAULT };
    COLORREF fill { RGB(167, 194, 150) };
};
// The dialog procedure is a plain callback and gets no pointer to the fixture, so it finds the log
// here. It has to be set before the first custom-draw notification is handled.
DrawLog* g_log = nullptr;

// A dialog procedure's return value only says whether the message was handled. The answer the list
// is to see travels separately, through DWL_MSGRESULT.
INT_PTR CALLBACK drawing_dialog(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
        // Logged before the stage is examined, so stages the switch has no case for are recorded
        // too.
        g_log->stages.push_back({ draw->nmcd.dwDrawStage, static_cast<int>(draw->nmcd.dwItemSpec) });
        DWORD answer = CDRF_DODEFAULT;
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            answer = g_log->answer_prepaint;
            break;
        case CDDS_ITEMPREPAINT:
            answer = g_log->answer_item;
            break;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            // Paints the row itself, as the main screen's row drawing does.
            RECT r = draw->nmcd.rc;
            HBRUSH brush = CreateSolidBrush(g_log->fill);
            FillRect(draw->nmcd.hdc, &r, brush);
            // The brush is made anew for every cell, so it has to be freed here: the repaint test
            // counts live drawing objects.
            DeleteObject(brush);
            answer = g_log->answer_subitem;
            break;
        }
        default:
            break;
        }
        // Must be stored before returning TRUE. Returning the CDRF value directly would lose it,
        // as the dialog only takes it as "handled".
        SetWindowLongW(dialog, DWL_MSGRESULT, static_cast<LONG>(answer));
        return TRUE;
    }
    return FALSE;
}

}

class CustomDraw : public PhoneTest {
protected:
    // Builds the dialog and its list completely before pointing g_log at this fixture's log. Tests
    // call pump() afterwards to let the first painting happen.
    HWND open_dialog(int rows)
    {
        Testing::TemplateBuilder dialog(WS_POPUP | WS_VISIBLE | DS_SETFONT, u"Vantrel", 106, 90);
        dialog.item(WC_LISTVIEWW, u"List1",
            LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER, 0, 0, 106, 73, 1007);
        m_template = std::move(dialog);
        HWND window = CreateDialogIndirectParamW(nullptr, m_template->get(), nullptr, drawing_dialog, 0);
        m_list = GetDlgItem(window, 1007);
        // The template gives sizes in dialog units, which depend on the font. This sets exact
        // pixels, so that the row and pixel positions in the tests hold.
        MoveWindow(m_list, 0, 0, 176, 148, FALSE);
        LVCOLUMNW column {};
        column.mask = LVCF_WIDTH;
        column.cx = 165;
        SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        m_images = rows_of_28();
        SendMessageW(m_list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_images));
        // Differs from the log's fill colour, so a pixel shows whether the parent's painting or
        // the list's background is on the screen.
        SendMessageW(m_list, LVM_SETBKCOLOR, 0, RGB(214, 227, 206));
        for (int i = 0; i < rows; ++i) {
            LVITEMW item {};
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = const_cast<LPWSTR>(u"row");
            SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        g_log = &m_log;
        return window;
    }
    // Clears the global pointer because m_log goes away with the fixture. The image list is
    // destroyed only after the base class has finished, so it is still there for anything the list
    // does until then. The handle is null if a test never opened the dialog.
    void TearDown() override
    {
        g_log = nullptr;
        PhoneTest::TearDown();
        if (m_images)
            ImageList_Destroy(m_images);
    }

    // Empty until open_dialog builds the template, as the builder needs its arguments when it is
    // constructed.
    std::optional<Testing::TemplateBuilder> m_template;
    HWND m_list { nullptr };
    HIMAGELIST m_images { nullptr };
    DrawLog m_log;
};

TEST_F(CustomDraw, StagesComeInOrderAndTheAnswersSteerThem)
{
    open_dialog(2);
    pump();
    // The first pump settles the painting caused by opening the dialog. Clearing after it leaves
    // only the stages of the repaint requested next.
    m_log.stages.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    pump();
    // With a single column, each item stage is followed by one sub-item stage. No post-paint stage
    // appears, as none of the answers asks for one.
    std::vector<std::pair<DWORD, int>> expected {
        { CDDS_PREPAINT, 0 },
        { CDDS_ITEMPREPAINT, 0 },
        { CDDS_ITEMPREPAINT | CDDS_SUBITEM, 0 },
        { CDDS_ITEMPREPAINT, 1 },
        { CDDS_ITEMPREPAINT | CDDS_SUBITEM, 1 },
    };
    EXPECT_EQ(m_log.stages, expected);
    // The parent's own fill stands: CDRF_SKIPDEFAULT drew nothing over it.
    EXPECT_EQ(pixel(10, 20 + 5), rgb(167, 194, 150));
    // The second row starts 28 below the first. The two rows end at 56, so the background check at
    // 100 lies well clear of them.
    EXPECT_EQ(pixel(10, 20 + 28 + 5), rgb(167, 194, 150));
    // Below the rows, the list's background colour.
    EXPECT_EQ(pixel(10, 20 + 100), rgb(214, 227, 206));

    // Without CDRF_NOTIFYITEMDRAW no item stages follow.
    m_log.answer_prepaint = CDRF_DODEFAULT;
    m_log.stages.clear();
    InvalidateRect(m_list, nullptr, TRUE);
    pump();
    // Stops the test here if the count is wrong, as the next line indexes the first entry.
    ASSERT_EQ(m_log.stages.size(), 1u);
    EXPECT_EQ(m_log.stages[0].first, static_cast<DWORD>(CDDS_PREPAINT));
}

TEST_F(CustomDraw, AThousandRepaintsLeakNoDrawingObject)
{
    open_dialog(6);
    pump();
    // Counted after a first full paint, so that objects created once and kept do not look like
    // leaks. A single object lost per repaint would then leave the count 1000 too high.
    int before = Gdi::live_object_count();
    for (int i = 0; i < 1000; ++i) {
        InvalidateRect(m_list, nullptr, TRUE);
        pump();
    }
    EXPECT_EQ(Gdi::live_object_count(), before);
}

TEST_F(ListView, DefaultDrawingHighlightsSelectedRowsWhereTheStyleSaysSo)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 3);
    HIMAGELIST images = rows_of_28();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    // A zero wParam means that no mask applies and the whole extended style is replaced by lParam.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
    EXPECT_EQ(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
    SendMessageW(list, LVM_SETBKCOLOR, 0, RGB(214, 227, 206));
    LVITEMW state {};
    state.state = state.stateMask = LVIS_SELECTED;
    SendMessageW(list, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&state));
    // LVS_SHOWSELALWAYS: highlighted without the focus, across the row.
    EXPECT_EQ(pixel(150, 20 + 28 + 2), rgb(0, 84, 166));
    // Row 0 is not selected, and at x = 150 it shows plain background. The same x in row 1 is far
    // to the right of the short text, so only a full-row highlight reaches it.
    EXPECT_EQ(pixel(150, 20 + 2), rgb(214, 227, 206));
    // Without this style a selected row is highlighted only while the list has the focus, which it
    // has not been given yet.
    SetWindowLongW(list, GWL_STYLE, GetWindowLongW(list, GWL_STYLE) & ~LVS_SHOWSELALWAYS);
    InvalidateRect(list, nullptr, TRUE);
    EXPECT_EQ(pixel(150, 20 + 28 + 2), rgb(214, 227, 206));
    // No InvalidateRect follows here: gaining the focus must itself bring the highlight back.
    SetFocus(list);
    EXPECT_EQ(pixel(150, 20 + 28 + 2), rgb(0, 84, 166));
    DestroyWindow(list);
    ImageList_Destroy(images);
}

// What the window tree says a list shows: the rows on screen as their
// custom draw painted them (texts and named pictures in reading order),
// the selected row also when it is out of view, and a row's own text while
// a change waits for its repaint.
TEST_F(ListView, TheTreeReadsRowsAsTheirPainterDrewThem)
{
    Sequence::Recorder parent;
    HWND list = make_list(parent.parent(), 12, 148);
    HIMAGELIST images = rows_of_28();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
    HDC screen = GetDC(nullptr);
    HBITMAP bell = CreateCompatibleBitmap(screen, 18, 15);
    ReleaseDC(nullptr, screen);
    // The tree reports a drawn bitmap by this name, which is how the picture checks below
    // recognise it.
    Gdi::set_bitmap_name(bell, u"reminder");
    parent.answer_notifications([&](NMHDR* header) -> LRESULT {
        if (header->code != static_cast<UINT>(NM_CUSTOMDRAW))
            return 0;
        auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
        switch (draw->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            return CDRF_NOTIFYITEMDRAW;
        case CDDS_ITEMPREPAINT:
            return CDRF_NOTIFYSUBITEMDRAW;
        case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
            int row = static_cast<int>(draw->nmcd.dwItemSpec);
            RECT bounds { LVIR_BOUNDS, draw->iSubItem, 0, 0 };
            SendMessageW(header->hwndFrom, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
            HDC dc = draw->nmcd.hdc;
            std::u16string amount = u"$" + std::u16string(1, char16_t(u'0' + row % 10));
            // The amount is drawn first although it stands lower in the row. The tree still has to
            // list "Due 0" before "$0", which shows that it orders texts by position and not by
            // drawing order.
            ExtTextOutW(dc, bounds.left + 120, bounds.top + 15, 0, nullptr, amount.c_str(),
                UINT(amount.size()), nullptr);
            RECT upper { bounds.left + 3, bounds.top, bounds.right, bounds.top + 14 };
            std::u16string title = u"Due " + std::u16string(1, char16_t(u'0' + row % 10));
            DrawTextW(dc, title.c_str(), -1, &upper, DT_SINGLELINE | DT_VCENTER);
            // Only even rows get the picture, so row 0 must report one and row 1 none.
            if (row % 2 == 0)
                TransparentImage(
                    dc, bounds.right - 21, bounds.top + 1, 18, 15, bell, 0, 0, 18, 15, RGB(255, 255, 255));
            // Keeps the list from drawing its own "Rent", which would otherwise turn up among the
            // row's texts.
            return CDRF_SKIPDEFAULT;
        }
        default:
            return CDRF_DODEFAULT;
        }
    });
    // No item state is set here: the tree takes the selected row from the mark.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 1);
    pump();

    // Builds a new tree on each call, so every check sees the current state. The node is returned
    // by value because the tree ends with the call. If the list is not found, an empty node comes
    // back and the checks fail without a null access.
    auto list_node = [&] {
        auto tree = User::build_window_tree();
        auto const* node = User::find_node(tree, [&](auto const& n) { return n.handle == list; });
        return node ? node->accessible : User::AccessibleNode {};
    };
    auto node = list_node();
    EXPECT_EQ(node.role, "list");
    EXPECT_EQ(node.row_count, 12);
    EXPECT_EQ(node.selected_row, 1);
    ASSERT_EQ(node.rows.size(), 5u); // 148 pixels hold five rows of 28
    EXPECT_EQ(node.rows[0].texts, (std::vector<std::string> { "Due 0", "$0" }));
    EXPECT_EQ(node.rows[0].pictures, (std::vector<std::string> { "reminder" }));
    EXPECT_TRUE(node.rows[1].selected);
    EXPECT_TRUE(node.rows[1].pictures.empty());

    // Selected out of view: the row comes too, with the list's own text, as
    // nothing has drawn it.
    SendMessageW(list, LVM_SETSELECTIONMARK, 0, 9);
    node = list_node();
    // The five visible rows plus row 9. Moving the mark has not scrolled the list, so row 9 comes
    // last.
    ASSERT_EQ(node.rows.size(), 6u);
    EXPECT_EQ(node.rows.back().index, 9);
    EXPECT_TRUE(node.rows.back().selected);
    EXPECT_EQ(node.rows.back().texts, (std::vector<std::string> { "Rent" }));

    // A changed row is not read from its old drawing.
    LVITEMW text {};
    text.pszText = const_cast<LPWSTR>(u"Water");
    SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&text));
    // There has been no repaint since the change, so row 0 gives its new item text instead of the
    // "Due 0" and "$0" still on the screen.
    EXPECT_EQ(list_node().rows[0].texts, (std::vector<std::string> { "Water" }));
    InvalidateRect(list, nullptr, TRUE);
    pump();
    // After the repaint the painter's texts count again. It never draws the item's own text, so
    // "Water" is gone.
    EXPECT_EQ(list_node().rows[0].texts, (std::vector<std::string> { "Due 0", "$0" }));

    DestroyWindow(list);
    ImageList_Destroy(images);
    // Deleted last, as the notification handler draws with it for as long as the list can paint.
    DeleteObject(bell);
}

TEST_F(ListView, ImageListDrawsThroughItsMaskOnly)
{
    // Two 4 x 4 images: red with a white (mask colour) pixel at (1, 1), and
    // blue.
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 8, 4);
    HBITMAP target = CreateCompatibleBitmap(screen, 8, 4);
    HDC source = CreateCompatibleDC(screen);
    HDC dest = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_source = SelectObject(source, strip);
    HGDIOBJ old_dest = SelectObject(dest, target);
    auto fill = [](HDC hdc, RECT rect, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(hdc, &rect, brush);
        DeleteObject(brush);
    };
    fill(source, { 0, 0, 4, 4 }, RGB(255, 0, 0));
    fill(source, { 4, 0, 8, 4 }, RGB(0, 0, 255));
    SetPixel(source, 1, 1, RGB(255, 255, 255));
    // Takes the strip out of the device context before the image lists read it, as a bitmap can be
    // selected into only one context at a time.
    SelectObject(source, old_source);

    HIMAGELIST masked = ImageList_Create(4, 4, ILC_COLOR8 | ILC_MASK, 2, 1);
    // The result is the index of the first image added, so 0 means success here and -1 would mean
    // failure.
    EXPECT_EQ(ImageList_AddMasked(masked, strip, RGB(255, 255, 255)), 0);
    HIMAGELIST plain = ImageList_Create(4, 4, ILC_COLOR8, 2, 1);
    EXPECT_EQ(ImageList_Add(plain, strip, nullptr), 0);
    DeleteObject(strip);

    COLORREF const green = RGB(0, 255, 0);
    COLORREF const red = RGB(255, 0, 0);
    COLORREF const white = RGB(255, 255, 255);
    // Each case draws at x = 2, so the image's pixel (1, 1) lands on (3, 1) and its corner on (2,
    // 0). Green in either place means that the target was left untouched.
    struct Case {
        char const* name;
        HIMAGELIST list;
        int index;
        UINT style;
        BOOL drawn;
        COLORREF at_mask; // (x + 1, 1) after drawing at x = 2
        COLORREF corner; // (x, 0)
    } const cases[] = {
        // With no background colour set, a masked image is transparent
        // whatever the style.
        { "masked, normal", masked, 0, ILD_NORMAL, TRUE, green, red },
        { "masked, transparent", masked, 0, ILD_TRANSPARENT, TRUE, green, red },
        { "second image", masked, 1, ILD_NORMAL, TRUE, RGB(0, 0, 255), RGB(0, 0, 255) },
        // An unmasked image is copied whatever the style.
        { "unmasked, transparent", plain, 0, ILD_TRANSPARENT, TRUE, white, red },
        { "past the last image", masked, 2, ILD_NORMAL, FALSE, green, green },
        { "negative index", masked, -1, ILD_NORMAL, FALSE, green, green },
        { "not an image list", reinterpret_cast<HIMAGELIST>(0x1234), 0, ILD_NORMAL, FALSE, green, green },
    };
    for (auto const& c : cases) {
        // Repaints the target for every case, so nothing drawn by the one before can pass for a
        // result.
        fill(dest, { 0, 0, 8, 4 }, green);
        EXPECT_EQ(ImageList_Draw(c.list, c.index, dest, 2, 0, c.style), c.drawn) << c.name;
        EXPECT_EQ(GetPixel(dest, 3, 1), c.at_mask) << c.name;
        EXPECT_EQ(GetPixel(dest, 2, 0), c.corner) << c.name;
        EXPECT_EQ(GetPixel(dest, 1, 0), green) << c.name << ": nothing left of x";
    }
    EXPECT_FALSE(ImageList_Draw(masked, 0, nullptr, 0, 0, ILD_NORMAL)) << "no device context";
    // The target must leave its device context before it is deleted, as a bitmap that is still
    // selected cannot be deleted.
    SelectObject(dest, old_dest);
    DeleteObject(target);
    DeleteDC(source);
    DeleteDC(dest);
    ImageList_Destroy(masked);
    ImageList_Destroy(plain);
}
