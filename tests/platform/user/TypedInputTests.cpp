// A character typed on the PC keyboard is routed by the window manager when
// it takes it: to a window that asks for characters as WM_CHAR; elsewhere,
// and while a menu's loop reads the keys, a digit is the digit key and Space
// the Space key, each pressed and released before the next input.
#include "ControlsFixture.h"

#include <user/MenuMode.h>

#include <string>

using Testing::PhoneTest;

namespace {

std::string g_seen;
bool g_wants_chars = false;

LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_GETDLGCODE:
        return g_wants_chars ? DLGC_WANTCHARS : 0;
    case WM_CHAR:
        g_seen += "char " + std::string(1, char(wparam)) + ";";
        return 0;
    case WM_KEYDOWN:
        g_seen += "down " + std::to_string(wparam) + ";";
        return 0;
    case WM_KEYUP:
        g_seen += "up " + std::to_string(wparam) + ";";
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
}

class TypedInput : public PhoneTest {
protected:
    void SetUp() override
    {
        PhoneTest::SetUp();
        g_seen.clear();
        WNDCLASSW wc {};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = u"TypedInputTarget";
        RegisterClassW(&wc);
        m_target = CreateWindowExW(0, u"TypedInputTarget", u"", WS_POPUP | WS_VISIBLE, 0, 20, 100, 100,
            nullptr, nullptr, nullptr, nullptr);
        SetFocus(m_target);
    }

    // Types `text` and runs the message loop until the phone runs dry.
    std::string typed(std::u16string_view text)
    {
        m_phone.type(text);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        return g_seen;
    }

    HWND m_target { nullptr };
};

}

TEST_F(TypedInput, GoesByWhatTheFocusedWindowTakes)
{
    struct Case {
        char const* name;
        bool wants_chars;
        bool menu_mode;
        std::u16string_view text;
        std::string seen;
    } const cases[] = {
        { "a field takes everything as characters", true, false, u"5a ", "char 5;char a;char  ;" },
        { "elsewhere digits and Space are keys", false, false, u"5a ",
            "down 53;up 53;char a;down 32;up 32;" },
        { "a menu's loop reads digits as keys", true, true, u"7b ", "down 55;up 55;char b;char  ;" },
    };
    for (auto const& c : cases) {
        g_seen.clear();
        g_wants_chars = c.wants_chars;
        std::optional<User::MenuMode> menu_mode;
        if (c.menu_mode)
            menu_mode.emplace();
        EXPECT_EQ(typed(c.text), c.seen) << c.name;
        EXPECT_EQ(User::in_menu_mode(), c.menu_mode) << c.name;
    }
    EXPECT_FALSE(User::in_menu_mode());
}

TEST_F(TypedInput, IsRoutedWhenTakenSoItFollowsTheFocusTheKeysBeforeItLeft)
{
    // The field asks for characters only once an earlier input gave it the
    // focus; the digit typed after that input reaches it as a character.
    g_wants_chars = false;
    m_phone.type(u"1");
    m_phone.then([] { g_wants_chars = true; });
    EXPECT_EQ(typed(u"2"), "down 49;up 49;char 2;");
}
