// The edit control's message sequences: typing, text set by the program, the
// limit and the focus, each with the EN_ notifications its parent hears, in
// order, against tables of the documented behaviour.
#include "ControlsFixture.h"

#include <MessageSequence.h>

using Sequence::Code;
using Sequence::Control;
using Sequence::Parent;
using Sequence::WParam;
using Testing::PhoneTest;

namespace {

constexpr int edit_id = 1008;

HWND make_edit(HWND parent, DWORD style = ES_AUTOHSCROLL)
{
    return CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 2, 2, 170, 20, parent,
        reinterpret_cast<HMENU>(edit_id), nullptr, nullptr);
}

// A typed character: EN_UPDATE before the new text is shown, EN_CHANGE
// after, both as WM_COMMAND with the edit's id.
Sequence::Message const typed_character[] = {
    { WM_CHAR, Control | WParam, u'a' },
    { WM_COMMAND, Parent | Code | Sequence::Id, 0, 0, EN_UPDATE, edit_id },
    { WM_COMMAND, Parent | Code | Sequence::Id, 0, 0, EN_CHANGE, edit_id },
};

// The same character once through the queue and once sent: how it came is
// recorded, and the notifications are sent from inside its handling either
// way.
Sequence::Message const queued_character[] = {
    { WM_CHAR, Control | WParam | Sequence::Posted, u'a' },
    { WM_COMMAND, Parent | Code | Sequence::Sent, 0, 0, EN_UPDATE },
    { WM_COMMAND, Parent | Code | Sequence::Sent, 0, 0, EN_CHANGE },
};
Sequence::Message const sent_character[] = {
    { WM_CHAR, Control | WParam | Sequence::Sent, u'b' },
    { WM_COMMAND, Parent | Code | Sequence::Sent, 0, 0, EN_UPDATE },
    { WM_COMMAND, Parent | Code | Sequence::Sent, 0, 0, EN_CHANGE },
};

// WM_SETTEXT on a single-line edit notifies as a typed change does.
Sequence::Message const text_set_single_line[] = {
    { WM_SETTEXT, Control },
    { WM_COMMAND, Parent | Code, 0, 0, EN_UPDATE },
    { WM_COMMAND, Parent | Code, 0, 0, EN_CHANGE },
};

// A multi-line edit sends nothing for WM_SETTEXT.
Sequence::Message const text_set_multi_line[] = {
    { WM_SETTEXT, Control },
};

// A character past EM_LIMITTEXT's limit is refused with EN_MAXTEXT and no
// change.
Sequence::Message const past_the_limit[] = {
    { WM_CHAR, Control | WParam, u'd' },
    { WM_COMMAND, Parent | Code, 0, 0, EN_MAXTEXT },
};

Sequence::Message const focus_in_and_out[] = {
    { WM_SETFOCUS, Control },
    { WM_COMMAND, Parent | Code, 0, 0, EN_SETFOCUS },
    { WM_KILLFOCUS, Control },
    { WM_COMMAND, Parent | Code, 0, 0, EN_KILLFOCUS },
};

}

class EditSequence : public PhoneTest { };

TEST_F(EditSequence, TypedCharacter)
{
    Sequence::Recorder recorder;
    HWND edit = make_edit(recorder.parent());
    SetFocus(edit);
    recorder.watch(edit);
    recorder.clear();
    SendMessageW(edit, WM_CHAR, u'a', 0);
    EXPECT_TRUE(Sequence::matches(typed_character, recorder.received(), "typed a"));
}

TEST_F(EditSequence, ACharacterIsRecordedAsPostedOrSent)
{
    Sequence::Recorder recorder;
    HWND edit = make_edit(recorder.parent());
    SetFocus(edit);
    recorder.watch(edit);
    recorder.clear();
    PostMessageW(edit, WM_CHAR, u'a', 0);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
    EXPECT_TRUE(Sequence::matches(queued_character, recorder.received(), "a posted a"));
    recorder.clear();
    SendMessageW(edit, WM_CHAR, u'b', 0);
    EXPECT_TRUE(Sequence::matches(sent_character, recorder.received(), "a sent b"));
}

TEST_F(EditSequence, TextSetByTheProgram)
{
    Sequence::Recorder recorder;
    HWND single = make_edit(recorder.parent());
    recorder.watch(single);
    recorder.clear();
    SetWindowTextW(single, u"Rent");
    EXPECT_TRUE(Sequence::matches(text_set_single_line, recorder.received(), "single-line WM_SETTEXT"));

    HWND multi = make_edit(recorder.parent(), ES_MULTILINE);
    recorder.watch(multi);
    recorder.clear();
    SetWindowTextW(multi, u"Rent");
    EXPECT_TRUE(Sequence::matches(text_set_multi_line, recorder.received(), "multi-line WM_SETTEXT"));
}

TEST_F(EditSequence, PastTheLimit)
{
    Sequence::Recorder recorder;
    HWND edit = make_edit(recorder.parent());
    SendMessageW(edit, EM_LIMITTEXT, 3, 0);
    SetWindowTextW(edit, u"abc");
    SetFocus(edit);
    recorder.watch(edit);
    recorder.clear();
    SendMessageW(edit, WM_CHAR, u'd', 0);
    EXPECT_TRUE(Sequence::matches(past_the_limit, recorder.received(), "fourth character, limit 3"));
    WCHAR text[8] {};
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(std::u16string(text), u"abc");
}

TEST_F(EditSequence, FocusInAndOut)
{
    Sequence::Recorder recorder;
    HWND edit = make_edit(recorder.parent());
    HWND other = CreateWindowExW(0, u"Button", u"x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 150, 50, 20,
        recorder.parent(), reinterpret_cast<HMENU>(9), nullptr, nullptr);
    SetFocus(other);
    recorder.watch(edit);
    recorder.clear();
    SetFocus(edit);
    SetFocus(other);
    EXPECT_TRUE(Sequence::matches(focus_in_and_out, recorder.received(), "focus"));
}
