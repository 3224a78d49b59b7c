// The date-time picker's message sequences: a change by the user (a keypad
// digit) is told to the parent with DTN_DATETIMECHANGE, carrying the new
// value; moving between fields and a change by the program are not told.
#include "ControlsFixture.h"

#include <MessageSequence.h>

using Sequence::Code;
using Sequence::Control;
using Sequence::Parent;
using Sequence::WParam;
using Testing::PhoneTest;

namespace {

HWND make_picker(HWND parent)
{
    return CreateWindowExW(0, DATETIMEPICK_CLASSW, u"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 2, 2, 170, 20, parent,
        reinterpret_cast<HMENU>(1012), nullptr, nullptr);
}

// A keypad digit types into the current field and tells the parent once.
Sequence::Message const digit_types_into_the_field[] = {
    { WM_KEYDOWN, Control | WParam, '3' },
    { WM_NOTIFY, Parent | Code, 0, 0, UINT(DTN_DATETIMECHANGE) },
};

// Up and Down are the dialog's (they move to the next control): the picker
// changes nothing and tells nothing.
Sequence::Message const up_is_not_the_pickers[] = {
    { WM_KEYDOWN, Control | WParam, VK_UP },
};

// Left and Right only move between fields: nothing changes, nothing is told.
Sequence::Message const right_moves_between_fields[] = {
    { WM_KEYDOWN, Control | WParam, VK_RIGHT },
};

// DTM_SETSYSTEMTIME is the program's own change: no notification.
Sequence::Message const set_by_the_program[] = {
    { DTM_SETSYSTEMTIME, Control | WParam, GDT_VALID },
};

}

class DateTimePickerSequence : public PhoneTest { };

TEST_F(DateTimePickerSequence, KeysAndProgramChanges)
{
    Sequence::Recorder recorder;
    HWND picker = make_picker(recorder.parent());
    SetFocus(picker);
    recorder.watch(picker);

    recorder.clear();
    SendMessageW(picker, WM_KEYDOWN, '3', 0);
    EXPECT_TRUE(Sequence::matches(digit_types_into_the_field, recorder.received(), "digit 3"));

    recorder.clear();
    SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
    EXPECT_TRUE(Sequence::matches(up_is_not_the_pickers, recorder.received(), "Up"));

    recorder.clear();
    SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_TRUE(Sequence::matches(right_moves_between_fields, recorder.received(), "Right"));

    recorder.clear();
    SYSTEMTIME time {};
    time.wYear = 2006;
    time.wMonth = 2;
    time.wDay = 28;
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    EXPECT_TRUE(Sequence::matches(set_by_the_program, recorder.received(), "DTM_SETSYSTEMTIME"));
}

TEST_F(DateTimePickerSequence, TheNotificationCarriesTheNewValue)
{
    Sequence::Recorder recorder;
    HWND picker = make_picker(recorder.parent());
    SYSTEMTIME time {};
    time.wYear = 2005;
    time.wMonth = 5;
    time.wDay = 14;
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
    SetFocus(picker);
    SYSTEMTIME told {};
    recorder.parent_answer = [&](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        auto const* change = reinterpret_cast<NMDATETIMECHANGE const*>(lParam);
        if (message == WM_NOTIFY && change->nmhdr.code == UINT(DTN_DATETIMECHANGE))
            told = change->st;
        return std::nullopt;
    };
    SendMessageW(picker, WM_KEYDOWN, '3', 0);
    SYSTEMTIME now {};
    ASSERT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&now)), GDT_VALID);
    EXPECT_EQ(told.wYear, now.wYear);
    EXPECT_EQ(told.wMonth, now.wMonth);
    EXPECT_EQ(told.wDay, now.wDay);
    EXPECT_EQ(now.wMonth, 3) << "the digit typed the month, the first field";
}
