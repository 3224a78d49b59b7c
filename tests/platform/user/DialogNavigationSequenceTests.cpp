// The dialog manager's keyboard navigation as message sequences: Down and Up
// move the focus between tab stops, asking each control first whether it
// wants the key, with the focus notifications in order.
#include "ControlsFixture.h"

#include <MessageSequence.h>

using Sequence::Code;
using Sequence::Control;
using Sequence::Id;
using Sequence::Parent;
using Sequence::WParam;
using Testing::PhoneTest;

namespace {

constexpr int first_edit = 11;
constexpr int check_box = 12;
constexpr int second_edit = 13;

Sequence::Recorder* g_recorder = nullptr;

INT_PTR CALLBACK navigation_dialog(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        for (int id : { first_edit, check_box, second_edit })
            g_recorder->watch(GetDlgItem(dialog, id));
        g_recorder->watch_as_parent(dialog);
        return TRUE;
    }
    return FALSE;
}

// Down on the first edit: the dialog manager asks the edit whether it wants
// the key (WM_GETDLGCODE); a single-line edit does not want Down, so the
// focus moves to the next tab stop: the edit loses it (and tells EN_KILLFOCUS),
// then the check box gets it. The key's release goes to the new focus.
Sequence::Message const down_to_the_next_tab_stop[] = {
    { WM_GETDLGCODE, Control | Id, 0, 0, 0, first_edit },
    { WM_KILLFOCUS, Control | Id, 0, 0, 0, first_edit },
    { WM_COMMAND, Parent | Code | Id, 0, 0, EN_KILLFOCUS, first_edit },
    { WM_SETFOCUS, Control | Id, 0, 0, 0, check_box },
    { WM_KEYUP, Control | Id | WParam, VK_DOWN, 0, 0, check_box },
};

// Up from the check box goes back to the first edit.
Sequence::Message const up_to_the_previous_tab_stop[] = {
    { WM_GETDLGCODE, Control | Id, 0, 0, 0, check_box },
    { WM_KILLFOCUS, Control | Id, 0, 0, 0, check_box },
    { WM_SETFOCUS, Control | Id, 0, 0, 0, first_edit },
    { WM_COMMAND, Parent | Code | Id, 0, 0, EN_SETFOCUS, first_edit },
    { WM_KEYUP, Control | Id | WParam, VK_UP, 0, 0, first_edit },
};

}

class DialogNavigationSequence : public PhoneTest { };

TEST_F(DialogNavigationSequence, DownAndUpMoveBetweenTabStops)
{
    Sequence::Recorder recorder;
    g_recorder = &recorder;
    Testing::TemplateBuilder dialog(WS_POPUP | WS_CAPTION | DS_SETFONT, u"Form", 106, 90);
    dialog.item(u"Edit", u"Rent", WS_TABSTOP | ES_AUTOHSCROLL, 3, 10, 90, 12, first_edit)
        .item(u"Button", u"Remind Me", WS_TABSTOP | BS_AUTOCHECKBOX, 3, 24, 65, 10, check_box)
        .item(u"Edit", u"", WS_TABSTOP | ES_AUTOHSCROLL, 3, 38, 90, 12, second_edit);

    std::vector<Sequence::Message> after_down;
    std::vector<Sequence::Message> after_up;
    m_phone.then([&] { recorder.clear(); });
    m_phone.key(VK_DOWN);
    m_phone.then([&] {
        after_down = recorder.received();
        recorder.clear();
    });
    m_phone.key(VK_UP);
    m_phone.then([&] {
        after_up = recorder.received();
        EndDialog(GetActiveWindow(), 1);
    });
    EXPECT_EQ(DialogBoxIndirectParamW(nullptr, dialog.get(), nullptr, navigation_dialog, 0), 1);
    g_recorder = nullptr;
    EXPECT_TRUE(Sequence::matches(down_to_the_next_tab_stop, after_down, "Down"));
    EXPECT_TRUE(Sequence::matches(up_to_the_previous_tab_stop, after_up, "Up"));
}
