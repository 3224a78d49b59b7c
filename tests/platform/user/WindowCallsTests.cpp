// Window calls the program does not make today, each as documented: dialog
// item numbers and check marks, parents and children, client coordinates,
// the update region, scroll bars, key states and the dialog base units.
#include "ControlsFixture.h"

using Testing::PhoneTest;

namespace {

// Builds small window trees on the fixture's phone and checks each call against what it reports or
// changes. child() and top() make most of the windows, visible and without a caption, so tests
// differ mainly in class, style, id and position. Where a test needs input or time, it drives
// m_phone and m_clock, then takes the messages from the queue itself.
class WindowCalls : public PhoneTest {
protected:
    HWND child(HWND parent, char16_t const* cls, DWORD style, int id, int y)
    {
        // For a child window the menu argument carries the control id, widened through INT_PTR to
        // pointer size.
        return CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 4, y, 100, 16, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    HWND top(int x = 10, int y = 30)
    {
        // A plain pop-up has no border or caption, so its client area starts at exactly x, y; the
        // coordinate test counts on it.
        return CreateWindowExW(
            0, u"Static", u"top", WS_POPUP | WS_VISIBLE, x, y, 150, 150, nullptr, nullptr, nullptr, nullptr);
    }
};

}

TEST_F(WindowCalls, DialogItemNumbers)
{
    HWND parent = top();
    child(parent, u"Edit", 0, 10, 0);
    struct Case {
        char const* name;
        char16_t const* text;
        BOOL is_signed;
        UINT value;
        // A value of 0 alone cannot tell "12a" from a real zero; the translated flag does.
        BOOL translated;
    } const cases[] = {
        { "plain", u"42", FALSE, 42, TRUE },
        { "leading blanks", u"  7", FALSE, 7, TRUE },
        { "signed negative", u"-12", TRUE, UINT(-12), TRUE },
        { "letters", u"12a", FALSE, 0, FALSE },
        { "empty", u"", FALSE, 0, FALSE },
    };
    for (auto const& c : cases) {
        SetDlgItemTextW(parent, 10, c.text);
        // -1 is neither TRUE nor FALSE, so the check fails if the call leaves the flag alone.
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(parent, 10, &translated, c.is_signed), c.value) << c.name;
        EXPECT_EQ(translated, c.translated) << c.name;
    }
    EXPECT_TRUE(SetDlgItemInt(parent, 10, UINT(-5), TRUE));
    WCHAR text[16] {};
    GetDlgItemTextW(parent, 10, text, 16);
    EXPECT_EQ(std::u16string(text), u"-5");
    // 4000000000 is above the signed limit of 2147483647, so it prints correctly only if the value
    // is taken as unsigned.
    EXPECT_TRUE(SetDlgItemInt(parent, 10, 4000000000u, FALSE));
    GetDlgItemTextW(parent, 10, text, 16);
    EXPECT_EQ(std::u16string(text), u"4000000000");
}

TEST_F(WindowCalls, CheckMarksOfButtonsAndRadioGroups)
{
    HWND parent = top();
    child(parent, u"Button", BS_CHECKBOX, 20, 0);
    for (int id = 21; id <= 23; ++id)
        child(parent, u"Button", BS_RADIOBUTTON, id, 20 * (id - 20));
    EXPECT_TRUE(CheckDlgButton(parent, 20, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 20), UINT(BST_CHECKED));
    EXPECT_TRUE(CheckDlgButton(parent, 20, BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 20), UINT(BST_UNCHECKED));
    EXPECT_TRUE(CheckRadioButton(parent, 21, 23, 22));
    EXPECT_EQ(IsDlgButtonChecked(parent, 21), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 22), UINT(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 23), UINT(BST_UNCHECKED));
    // Moving the check to 23 must clear 22 as well, since the call sets one button and clears the
    // rest of the range 21 to 23.
    EXPECT_TRUE(CheckRadioButton(parent, 21, 23, 23));
    EXPECT_EQ(IsDlgButtonChecked(parent, 22), UINT(BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 23), UINT(BST_CHECKED));
}

TEST_F(WindowCalls, ParentsChildrenAndCoordinates)
{
    HWND first = top(10, 30);
    HWND second = top(20, 40);
    HWND a = child(first, u"Static", 0, 1, 0);
    HWND b = child(first, u"Static", 0, 2, 20);
    // The tree is first with a and b, and inner below a, so a walk from first meets three windows.
    HWND inner = child(a, u"Static", 0, 3, 0);
    EXPECT_TRUE(IsChild(first, a));
    EXPECT_TRUE(IsChild(first, inner)) << "a grandchild is a child too";
    EXPECT_FALSE(IsChild(second, a));
    EXPECT_FALSE(IsChild(a, first));

    std::vector<HWND> seen;
    EXPECT_TRUE(EnumChildWindows(
        first,
        [](HWND hwnd, LPARAM param) -> BOOL {
            // The lambda captures nothing, as a callback needs a plain function pointer; the
            // vector travels through the LPARAM.
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen.size(), 3u) << "children and their children";
    seen.clear();
    EnumChildWindows(
        first,
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            // The window is stored before FALSE is returned, so the count is 1 and not 0.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.size(), 1u) << "FALSE from the callback stops the walk";

    // Done after the walks, whose count of three needs b still under first.
    EXPECT_EQ(SetParent(b, second), first) << "SetParent answers the old parent";
    EXPECT_EQ(GetParent(b), second);
    EXPECT_TRUE(IsChild(second, b));

    // first has its client corner at (10, 30), so (25, 45) becomes (15, 15), and the way back must
    // restore it.
    POINT point { 25, 45 };
    EXPECT_TRUE(ScreenToClient(first, &point));
    EXPECT_EQ(point.x, 15);
    EXPECT_EQ(point.y, 15);
    POINT back = point;
    ClientToScreen(first, &back);
    EXPECT_EQ(back.x, 25);
    EXPECT_EQ(back.y, 45);
}

TEST_F(WindowCalls, TheUpdateRegion)
{
    HWND window = top();
    // A new visible window still owes its first paint. Without the pump the update region would
    // not be empty and the next check would fail.
    pump();
    RECT update {};
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE)) << "painted: nothing to update";
    RECT part { 10, 10, 20, 30 };
    InvalidateRect(window, &part, TRUE);
    EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &part));
    EXPECT_TRUE(ValidateRect(window, &part));
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_TRUE(ValidateRect(window, nullptr)) << "NULL validates the whole window";
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
}

TEST_F(WindowCalls, ScrollBarPositionsAndRanges)
{
    HWND window = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 20, 176, 100,
        nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(SetScrollRange(window, SB_VERT, 0, 50, FALSE));
    int low = -1;
    int high = -1;
    EXPECT_TRUE(GetScrollRange(window, SB_VERT, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 50);
    EXPECT_EQ(SetScrollPos(window, SB_VERT, 20, FALSE), 0) << "SetScrollPos answers the old position";
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 20);
    // No page size is set, so the position may go up to the full maximum of 50; 80 is cut back to
    // it.
    SetScrollPos(window, SB_VERT, 80, FALSE);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 50) << "the position stays inside the range";
    EXPECT_TRUE(ShowScrollBar(window, SB_VERT, FALSE));
    EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
    EXPECT_TRUE(ShowScrollBar(window, SB_VERT, TRUE));
    EXPECT_NE(GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL, 0);
}

TEST_F(WindowCalls, KeyStatesFollowTheKeysDown)
{
    HWND window = top();
    SetFocus(window);
    EXPECT_EQ(GetKeyState(VK_DOWN) & 0x8000, 0);
    SHORT while_down = 0;
    SHORT async_while_down = 0;
    m_phone.key_down(VK_DOWN);
    // Placed between key down and key up, so the samples are taken while the key is held. They go
    // into locals captured by reference and are checked once the loop has ended.
    m_phone.then([&] {
        while_down = GetKeyState(VK_DOWN);
        async_while_down = GetAsyncKeyState(VK_DOWN);
    });
    m_phone.key_up(VK_DOWN);
    MSG msg;
    // GetMessageW answers 0 for WM_QUIT, which ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    EXPECT_NE(while_down & 0x8000, 0) << "the high bit says the key is down";
    EXPECT_NE(async_while_down & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_DOWN) & 0x8000, 0);
}

TEST_F(WindowCalls, DialogBaseUnitsAreThoseOfTheSystemFont)
{
    LONG units = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(units), 0);
    EXPECT_GT(HIWORD(units), LOWORD(units)) << "a character cell is taller than wide";
    // MapDialogRect with a dialog whose font is the system font at 8 pt
    // gives the same units: 4 horizontal and 8 vertical dialog units.
    Testing::TemplateBuilder dialog(WS_POPUP | DS_SETFONT, u"d", 40, 40);
    HWND made = CreateDialogIndirectParamW(
        nullptr, dialog.get(), nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(made, nullptr);
    // MapDialogRect scales x by the horizontal unit / 4 and y by the vertical unit / 8, so 4 by 8
    // comes out as exactly one character cell.
    RECT rect { 0, 0, 4, 8 };
    MapDialogRect(made, &rect);
    EXPECT_EQ(rect.right, LOWORD(units));
    EXPECT_EQ(rect.bottom, HIWORD(units));
    DestroyWindow(made);
}

TEST_F(WindowCalls, GroupItemsWrapWithinTheirGroupAndSkipWhatCannotTakeFocus)
{
    HWND parent = top();
    // Two groups, a1..a3 (a3 disabled) and b1..b3 (b2 hidden), and a group
    // of one.
    HWND a1 = child(parent, u"Static", WS_GROUP, 1, 0);
    // Without WS_GROUP a control joins the group opened by the last one that has it, in creation
    // order.
    HWND a2 = child(parent, u"Static", 0, 2, 10);
    HWND a3 = child(parent, u"Static", 0, 3, 20);
    HWND b1 = child(parent, u"Static", WS_GROUP, 4, 30);
    HWND b2 = child(parent, u"Static", 0, 5, 40);
    HWND b3 = child(parent, u"Static", 0, 6, 50);
    HWND c1 = child(parent, u"Static", WS_GROUP, 7, 60);
    EnableWindow(a3, FALSE);
    ShowWindow(b2, SW_HIDE);
    // For a2, next is the disabled a3, so the search wraps to a1. With no control given, next
    // starts from c1, alone in its group, and previous starts from a1 and wraps past a3 to a2. c1
    // finds no other member and is returned itself.
    struct Case {
        char const* name;
        HWND from;
        BOOL previous;
        HWND expected;
    } const cases[] = {
        { "next in the group", a1, FALSE, a2 },
        { "past a disabled last member to the first", a2, FALSE, a1 },
        { "previous wraps to the last that can take focus", a1, TRUE, a2 },
        { "previous", a2, TRUE, a1 },
        { "past a hidden member", b1, FALSE, b3 },
        { "the last wraps to the first", b3, FALSE, b1 },
        { "previous from the first", b1, TRUE, b3 },
        { "a group of one gives the control back", c1, FALSE, c1 },
        { "no control: next from the last control", nullptr, FALSE, c1 },
        { "no control: previous from the first control", nullptr, TRUE, a2 },
    };
    for (auto const& c : cases)
        EXPECT_EQ(GetNextDlgGroupItem(parent, c.from, c.previous), c.expected) << c.name;
    EXPECT_EQ(GetNextDlgGroupItem(reinterpret_cast<HWND>(0x1234), a1, FALSE), nullptr) << "not a window";
    HWND childless = top();
    EXPECT_EQ(GetNextDlgGroupItem(childless, nullptr, FALSE), nullptr);
}

TEST_F(WindowCalls, MessageTimeIsWhenTheMessageWasPostedAndWaitingLeavesTheQueue)
{
    HWND window = top();
    pump();
    PostMessageW(window, WM_USER + 1, 0, 0);
    // The messages are posted 250 ms apart and taken a further 1000 ms later, so a time read at
    // retrieval would give a difference of 0.
    m_clock.advance_ms(250);
    PostMessageW(window, WM_USER + 2, 0, 0);
    m_clock.advance_ms(1000);
    MSG msg {};
    // The filter keeps other queued messages from being taken in place of the two posted here.
    ASSERT_TRUE(GetMessageW(&msg, window, WM_USER + 1, WM_USER + 2));
    EXPECT_EQ(msg.message, UINT(WM_USER + 1));
    LONG first = GetMessageTime();
    EXPECT_EQ(LONG(msg.time), first);
    ASSERT_TRUE(GetMessageW(&msg, window, WM_USER + 1, WM_USER + 2));
    EXPECT_EQ(GetMessageTime() - first, 250) << "the time each was posted, not when it was taken";
    m_clock.advance_ms(500);
    EXPECT_EQ(GetMessageTime() - first, 250) << "the last message's time until the next is taken";

    // WaitMessage returns once something is queued, and leaves it there.
    PostMessageW(window, WM_USER + 3, 0, 0);
    EXPECT_TRUE(WaitMessage());
    // Finding the message here proves that WaitMessage did not remove it; taking it out leaves the
    // next wait to the key.
    EXPECT_TRUE(PeekMessageW(&msg, window, WM_USER + 3, WM_USER + 3, PM_REMOVE));
    m_phone.key_down(VK_DOWN);
    EXPECT_TRUE(WaitMessage()) << "waits for the key";
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(VK_DOWN));
}
