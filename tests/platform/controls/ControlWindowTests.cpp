// Conformance of the control windows: the messages, notifications and
// results the program relies on, the keys a phone user presses, and pixels
// at known places.
#include "ControlsFixture.h"

#include <MessageSequence.h>

#include <aygshell.h>
#include <gdi/GdiDevice.h>
#include <look/Look.h>
#include <user/WindowSystem.h>

using Testing::PhoneTest;

namespace {

HWND child(
    HWND parent, char16_t const* cls, char16_t const* text, DWORD style, int id, RECT r = { 2, 2, 172, 22 })
{
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
        r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

std::u16string text_of(HWND hwnd)
{
    WCHAR buffer[512];
    int n = GetWindowTextW(hwnd, buffer, 512);
    return std::u16string(buffer, static_cast<size_t>(n));
}

void back(HWND, bool down)
{
    // What a dialog does with its overridden Back: hand it to the focus.
    SHSendBackToFocusWindow(WM_HOTKEY, 0xC11B, MAKELPARAM(down ? 0 : MOD_KEYUP, VK_TBACK));
}

}

class Controls_ : public PhoneTest { };

TEST_F(Controls_, InitCommonControlsExChecksTheSizeAndRegistersEveryClass)
{
    INITCOMMONCONTROLSEX init { 8, ICC_DATE_CLASSES };
    EXPECT_TRUE(InitCommonControlsEx(&init));
    INITCOMMONCONTROLSEX wrong { 12, ICC_DATE_CLASSES };
    EXPECT_FALSE(InitCommonControlsEx(&wrong));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
    for (auto* name : { u"Static", u"Button", u"Edit", WC_LISTVIEWW, DATETIMEPICK_CLASSW, UPDOWN_CLASSW }) {
        WNDCLASSW wc;
        EXPECT_TRUE(GetClassInfoW(nullptr, name, &wc))
            << std::string(name, name + std::char_traits<char16_t>::length(name));
    }
}

// Controls ask for the look's fonts while they handle keys and describe
// themselves, not only in their paint: asking must not count as drawing,
// or every wait would compose the screen again for nothing.
TEST_F(Controls_, TheLooksFontsLeaveThePictureAsItIs)
{
    auto before = User::picture_generation();
    EXPECT_NE(Look::default_font(), nullptr);
    EXPECT_NE(Look::bold_font(), nullptr);
    EXPECT_NE(Look::large_font(), nullptr);
    EXPECT_EQ(User::picture_generation(), before);
}

TEST_F(Controls_, CheckBoxTogglesWithActionAndArrowsAndNotifies)
{
    Sequence::Recorder parent;
    HWND box
        = child(parent.parent(), u"Button", u"Remind Me", BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP, 1010);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PostMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED); // posted: not yet
    pump();
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SetFocus(box);
    SendMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(box, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(Sequence::count(parent.received(), WM_COMMAND, BN_CLICKED), 2);
    // Up and Down belong to the dialog, which moves the focus with them.
    MSG down { box, WM_KEYDOWN, VK_DOWN, 0, 0, {} };
    EXPECT_FALSE(
        SendMessageW(box, WM_GETDLGCODE, VK_DOWN, reinterpret_cast<LPARAM>(&down)) & DLGC_WANTARROWS);

    HWND plain = child(parent.parent(), u"Button", u"Plain", BS_CHECKBOX, 1011, { 2, 30, 172, 50 });
    SendMessageW(plain, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(Controls_, CheckBoxWithLeftTextDrawsItsBoxAtTheRight)
{
    Sequence::Recorder parent;
    HWND box
        = child(parent.parent(), u"Button", u"Paid", BS_AUTOCHECKBOX | BS_LEFTTEXT, 1017, { 0, 0, 100, 16 });
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
    // The box is 11 pixels square, 2 pixels from the right edge, centred.
    int left = 100 - 11 - 2;
    int top = 20 + (16 - 11) / 2;
    EXPECT_NE(pixel(left, top + 5), rgb(255, 255, 255)); // its border
    EXPECT_EQ(pixel(left + 2, top + 2), rgb(255, 255, 255)); // inside, off the tick
    EXPECT_NE(pixel(left + 4, top + 7), rgb(255, 255, 255)); // the tick
}

TEST_F(Controls_, EditTextLimitsAndGetTextBuffer)
{
    Sequence::Recorder parent;
    HWND edit = child(parent.parent(), u"Edit", u"Electricity", ES_AUTOHSCROLL, 1008);
    WCHAR small[4];
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_EQ(std::u16string(small), u"Ele");
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 11);
    EXPECT_EQ(text_of(edit), u"Electricity");
    SendMessageW(edit, EM_LIMITTEXT, 12, 0);
    SetFocus(edit);
    for (char16_t c : std::u16string(u"XYZ"))
        SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(text_of(edit), u"ElectricityX");
    EXPECT_GE(Sequence::count(parent.received(), WM_COMMAND, EN_CHANGE), 1);
    EXPECT_EQ(Sequence::count(parent.received(), WM_COMMAND, EN_MAXTEXT), 2);
}

TEST_F(Controls_, AnEditTakes32767CharactersUntilEmLimitTextSaysOtherwise)
{
    Sequence::Recorder parent;
    HWND edit = child(parent.parent(), u"Edit", u"", ES_AUTOHSCROLL | ES_MULTILINE, 1008);
    SetFocus(edit);
    // Typed text stops at the documented default; what is past it is
    // refused with EN_MAXTEXT, and the text the window reports is whole.
    for (int i = 0; i < 32767 + 10; ++i)
        SendMessageW(edit, WM_CHAR, u'a' + i % 26, 0);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 32767);
    EXPECT_EQ(Sequence::count(parent.received(), WM_COMMAND, EN_MAXTEXT), 10);
    pump();
    std::u16string whole(40000, u'\0');
    EXPECT_EQ(GetWindowTextW(edit, whole.data(), int(whole.size())), 32767);
    // EM_LIMITTEXT 0 lifts the limit to its largest value.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    SendMessageW(edit, WM_CHAR, u'z', 0);
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 32768);
}

TEST_F(Controls_, BackDeletesBeforeTheCaretAndHoldClearsWhereAsked)
{
    Sequence::Recorder parent;
    HWND edit = child(parent.parent(), u"Edit", u"Water", ES_AUTOHSCROLL, 1008);
    SetFocus(edit);
    SendMessageW(edit, WM_KEYDOWN, VK_LEFT, 0);
    back(edit, true);
    back(edit, false);
    EXPECT_EQ(text_of(edit), u"Watr");

    // Held without ES_EX_CLEARONBACKPRESSHOLD: after the long press it
    // keeps deleting before the caret; what follows the caret stays.
    back(edit, true);
    m_clock.advance_ms(500);
    pump();
    EXPECT_EQ(text_of(edit), u"War") << "a press deletes one; the hold has not begun";
    for (int step = 0; step < 10; ++step) {
        m_clock.advance_ms(100);
        pump();
    }
    back(edit, false);
    EXPECT_EQ(text_of(edit), u"r");
    m_clock.advance_ms(1500);
    pump();
    EXPECT_EQ(text_of(edit), u"r") << "letting go stops it";
    SetWindowTextW(edit, u"War");
    SendMessageW(edit, WM_KEYDOWN, VK_END, 0);

    EXPECT_EQ(SendMessageW(edit, EM_SETEXTENDEDSTYLE, 0, -211), 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETEXTENDEDSTYLE, 0, 0), ES_EX_CLEARONBACKPRESSHOLD);
    back(edit, true);
    m_clock.advance_ms(1500);
    pump();
    back(edit, false);
    EXPECT_EQ(text_of(edit), u"");

    // A short press with the style set deletes one character.
    SetWindowTextW(edit, u"Gas");
    back(edit, true);
    m_clock.advance_ms(100);
    pump();
    back(edit, false);
    m_clock.advance_ms(1500);
    pump();
    EXPECT_EQ(text_of(edit), u"Ga");
}

TEST_F(Controls_, NumbersModeTakesKeypadDigitsTextModeSpellsLetters)
{
    Sequence::Recorder parent;
    HWND amount = child(parent.parent(), u"Edit", u"", ES_AUTOHSCROLL, 1011);
    EXPECT_TRUE(SendMessageW(amount, EM_SETINPUTMODE, 0, EIM_NUMBERS));
    SetFocus(amount);
    // The keypad gives a key press, and TranslateMessage its character.
    for (UINT key : { '1', '2' }) {
        MSG msg { amount, WM_KEYDOWN, key, 0, 0, {} };
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        pump();
    }
    SendMessageW(amount, WM_CHAR, u'.', 0); // typed on the PC keyboard
    EXPECT_EQ(text_of(amount), u"12.");

    HWND title = child(parent.parent(), u"Edit", u"", ES_AUTOHSCROLL, 1008, { 2, 30, 172, 50 });
    SetFocus(title);
    for (UINT key : { '2', '2', '3' })
        SendMessageW(title, WM_KEYDOWN, key, 0);
    EXPECT_EQ(text_of(title), u"bd");
}

TEST_F(Controls_, MultiLineEditKeepsUpDownWhileTheCaretCanMove)
{
    Sequence::Recorder parent;
    HWND notes = child(
        parent.parent(), u"Edit", u"one\r\ntwo", ES_MULTILINE | ES_WANTRETURN, 1015, { 2, 2, 172, 60 });
    MSG up { notes, WM_KEYDOWN, VK_UP, 0, 0, {} };
    MSG down { notes, WM_KEYDOWN, VK_DOWN, 0, 0, {} };
    EXPECT_TRUE(SendMessageW(notes, WM_GETDLGCODE, VK_UP, reinterpret_cast<LPARAM>(&up)) & DLGC_WANTARROWS);
    EXPECT_FALSE(
        SendMessageW(notes, WM_GETDLGCODE, VK_DOWN, reinterpret_cast<LPARAM>(&down)) & DLGC_WANTARROWS);
    SendMessageW(notes, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(text_of(notes), u"one\r\ntwo\r\n");
}

TEST_F(Controls_, StaticWrapsAndAligns)
{
    Sequence::Recorder parent;
    HWND right = child(parent.parent(), u"Static", u"Total", SS_RIGHT, 1021, { 0, 0, 176, 16 });
    HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SendMessageW(right, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(right, WM_GETFONT, 0, 0)), font);
    // Right-aligned: ink near the right edge, none at the left.
    auto screen = capture();
    bool ink_right = false;
    bool ink_left = false;
    for (int y = 20; y < 36; ++y) {
        for (int x = 0; x < 176; ++x) {
            if (screen.at(x, y) != rgb(255, 255, 255))
                (x > 120 ? ink_right : ink_left) = true;
        }
    }
    EXPECT_TRUE(ink_right);
    EXPECT_FALSE(ink_left);
}

TEST_F(Controls_, HoldingBackKeepsDeletingInAMultiLineField)
{
    Sequence::Recorder parent;
    HWND notes = child(
        parent.parent(), u"Edit", u"Call the bank", ES_MULTILINE | ES_WANTRETURN, 1015, { 2, 2, 172, 60 });
    SetFocus(notes);
    back(notes, true);
    EXPECT_EQ(text_of(notes), u"Call the ban");
    m_clock.advance_ms(800); // the hold begins
    pump();
    for (int i = 0; i < 3; ++i) {
        m_clock.advance_ms(100); // and repeats
        pump();
    }
    back(notes, false);
    m_clock.advance_ms(1000);
    pump();
    EXPECT_EQ(text_of(notes), u"Call the");
}

TEST_F(Controls_, StarCyclesTheInputMode)
{
    Sequence::Recorder parent;
    HWND edit = child(parent.parent(), u"Edit", u"", ES_AUTOHSCROLL, 1008);
    SetFocus(edit);
    SendMessageW(edit, WM_KEYDOWN, VK_TSTAR, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_NUMBERS);
    SendMessageW(edit, WM_KEYDOWN, '4', 0);
    SendMessageW(edit, WM_KEYDOWN, VK_TSTAR, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETINPUTMODE, 0, 0), EIM_SPELL);
    SendMessageW(edit, WM_KEYDOWN, '4', 0);
    EXPECT_EQ(text_of(edit), u"4g");
}
