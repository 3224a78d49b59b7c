// A test dialog with a soft-key menu bar, on the headless phone, with the
// main screen's kind of resources: menu 114 with its menu bar, and a bar of
// two plain keys (115).
#pragma once

#include "ControlsFixture.h"
#include "ResourceBuilder.h"

#include <aygshell.h>
#include <shell/PopupMenu.h>
#include <shell/SoftKeyBar.h>

namespace Testing {

// Runs a test dialog with a soft-key bar and records what the shell sends to it. SetUp builds and
// installs the resources and points the globals at the fixture's record. A test then queues steps
// on m_phone and calls run_dialog(), whose dialog procedure creates the bar chosen by g_bar_id and
// notes commands, hot keys and menu openings. Changes to the globals must come after SetUp and
// before run_dialog(), since they are read in WM_INITDIALOG. The record outlives the dialog, so it
// can be checked afterwards.
struct DialogRecord {
    // In order of arrival, and only those sent with a zero lParam; notifications from the dialog's
    // controls are left out.
    std::vector<UINT> commands;
    std::vector<LPARAM> hot_keys;
    int init_menu_popups { 0 };
    RECT dialog_rect {};
    HWND bar { nullptr };
    BOOL bar_created { FALSE };
};

// test_dialog writes through this pointer, so it must be set before a dialog is created.
inline DialogRecord* g_dialog = nullptr;
inline UINT g_bar_id = 114;
inline bool g_override_back = true;
inline HINSTANCE g_instance = nullptr;

inline INT_PTR CALLBACK test_dialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: {
        SHINITDLGINFO init { SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN };
        SHInitDialog(&init);
        // Taken after SHInitDialog, so it holds the full-screen rectangle and not the template's
        // size.
        GetWindowRect(dialog, &g_dialog->dialog_rect);
        SHMENUBARINFO bar {};
        bar.cbSize = 36;
        bar.hwndParent = dialog;
        bar.nToolBarId = g_bar_id;
        bar.hInstRes = g_instance;
        g_dialog->bar_created = SHCreateMenuBar(&bar);
        g_dialog->bar = bar.hwndMB;
        // The flags are passed as both mask and value: Back's default action is off, and the key
        // arrives as WM_HOTKEY instead. Without this the dialog gets IDCANCEL.
        if (g_override_back)
            SendMessageW(bar.hwndMB, SHCMBM_OVERRIDEKEY, VK_TBACK,
                MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY));
        return TRUE;
    }
    case WM_COMMAND:
        // Soft keys and menus send commands without a control window.
        if (lParam == 0)
            g_dialog->commands.push_back(LOWORD(wParam));
        return TRUE;
    case WM_HOTKEY:
        // Back arrives once for the press and once for the release. Both are recorded, then passed
        // on so that a focused edit can delete a character.
        g_dialog->hot_keys.push_back(lParam);
        if (HIWORD(lParam) == VK_TBACK)
            SHSendBackToFocusWindow(WM_HOTKEY, wParam, lParam);
        return TRUE;
    case WM_INITMENUPOPUP:
        ++g_dialog->init_menu_popups;
        return FALSE;
    default:
        return FALSE;
    }
}

class ShellTest : public PhoneTest {
protected:
    void SetUp() override
    {
        PhoneTest::SetUp();
        MenuWords menu;
        menu.popup(0, u"New")
            .item(0, 40069, u"Due")
            .item(0, 0, u"")
            .item(0x80, 40080, u"Backup")
            .popup(0x80, u"Options")
            .popup(0, u"Status")
            .item(0, 40045, u"Paid")
            .item(0x80, 40046, u"UnPaid")
            .item(0, 40072, u"Show Dues by Month")
            .item(0, 0, u"")
            .item(0x80, 40050, u"Exit");
        m_resources.words_resource(4, 114, menu.words());
        // The menu id and the button count come first, then seven words for each button. Among
        // these the second is the command, the fifth the label's string id and the last the
        // position of its pop-up in menu 114: 1 gives 40001 the "Options" menu.
        m_resources.words_resource(
            10, 114, { 114, 2, 0xFFFE, 40040, 4, 0x18, 40042, 0, 0, 0xFFFE, 40001, 4, 0x18, 40003, 0, 1 });
        // 0xFFFF as the last word means no pop-up, so these keys only send 40023 and 40026.
        m_resources.words_resource(10, 115,
            { 115, 2, 0xFFFE, 40023, 4, 0x10, 40020, 0, 0xFFFF, 0xFFFE, 40026, 4, 0x10, 40022, 0, 0xFFFF });
        m_resources.words_resource(10, 116,
            { 116, 3, 0xFFFE, 1, 4, 0, 40020, 0, 0xFFFF, 0xFFFE, 2, 4, 0, 40020, 0, 0xFFFF, 0xFFFE, 3, 4, 0,
                40020, 0, 0xFFFF });
        m_resources.string(40042, u"New");
        m_resources.string(40003, u"Options");
        m_resources.string(40020, u"Save");
        m_resources.string(40022, u"Cancel");
        // Comes after the last resource is added, because the strings are packed and the image is
        // registered here.
        g_instance = static_cast<HINSTANCE>(m_resources.install());
        g_dialog = &m_record;
        g_bar_id = 114;
        g_override_back = true;
    }

    void TearDown() override
    {
        g_dialog = nullptr;
        PhoneTest::TearDown();
    }

    // Runs the test dialog over the script queued so far; the script must
    // end it (end_dialog) or it ends when the script runs dry.
    INT_PTR run_dialog()
    {
        TemplateBuilder dialog(
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, u"Vantrel", 106, 90);
        dialog.item(u"Edit", u"Rent", WS_TABSTOP | ES_AUTOHSCROLL, 3, 10, 90, 12, 1008)
            .item(u"Button", u"Remind Me", WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 3, 24, 65, 10, 1010);
        return DialogBoxIndirectParamW(g_instance, dialog.get(), nullptr, test_dialog, 0);
    }

    void end_dialog(INT_PTR result = 0)
    {
        // The active window is looked up when the step runs, not when it is queued. The result is
        // copied because this call has returned by then.
        m_phone.then([result] { EndDialog(GetActiveWindow(), result); });
    }

    ResourceBuilder m_resources;
    DialogRecord m_record;
};

}
