// The date-time picker and the expandable edit: values in and out, the
// custom formats, keypad entry with DTN_DATETIMECHANGE, the full-screen
// pages reached with Action and their soft keys.
#include "ControlsFixture.h"

#include <MessageSequence.h>

#include <nls/Locale.h>

using Testing::PhoneTest;

namespace {

// Seconds, milliseconds and wDayOfWeek stay zero, and nothing is checked here, so a date that does
// not exist, such as 30 February, reaches the picker as it is written.
SYSTEMTIME date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0)
{
    SYSTEMTIME st {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    return st;
}

// Reading is not passive: DTM_GETSYSTEMTIME completes a digit still waiting for its second, which
// may notify the parent. Count notifications before calling this.
SYSTEMTIME value_of(HWND picker)
{
    SYSTEMTIME st {};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)), GDT_VALID);
    return st;
}

// The last DTN_DATETIMECHANGE a recorder parent saw.
NMDATETIMECHANGE g_last_change {};

}

// Gives each test a recorder parent that copies DTN_DATETIMECHANGE into g_last_change. Nothing
// clears that global between tests, so it means something only after a change has been told in the
// same test.
class Picker : public PhoneTest {
protected:
    void SetUp() override
    {
        PhoneTest::SetUp();
        Nls::set_device_locale("en-US");
        m_parent.emplace();
        // NMDATETIMECHANGE begins with its NMHDR, so once the code is known the header pointer can
        // be cast to the whole structure. It is copied because the pointer serves only while the
        // notification is being handled.
        m_parent->answer_notifications([](NMHDR* header) -> LRESULT {
            if (header->code == DTN_DATETIMECHANGE)
                g_last_change = *reinterpret_cast<NMDATETIMECHANGE*>(header);
            return 0;
        });
    }
    void TearDown() override
    {
        // The recorder goes before the base fixture is torn down, the reverse of SetUp. Holding it
        // in an optional is what lets the fixture choose both moments.
        m_parent.reset();
        PhoneTest::TearDown();
    }
    // A null format sends no DTM_SETFORMATW and leaves the format the style gives.
    // DisabledPickerIsDrawnGrey reads pixels by the position 4, 40, so the two must change
    // together.
    HWND make(char16_t const* format, DWORD style = 0)
    {
        HWND picker = CreateWindowExW(0, DATETIMEPICK_CLASSW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
            4, 40, 140, 18, m_parent->parent(), reinterpret_cast<HMENU>(1027), nullptr, nullptr);
        if (format)
            SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(format));
        return picker;
    }
    std::optional<Sequence::Recorder> m_parent;
};

// The format shows only month and year, yet the value holds the whole date and time. The expected
// numbers are the test phone's clock, and wDayOfWeek counts from Sunday as 0.
TEST_F(Picker, WithoutAValueItStartsAtTheLocalTime)
{
    HWND picker = make(u"MMMM / yyyy ");
    auto st = value_of(picker);
    EXPECT_EQ(st.wYear, 2005);
    EXPECT_EQ(st.wMonth, 5);
    EXPECT_EQ(st.wDay, 14);
    EXPECT_EQ(st.wHour, 9);
    EXPECT_EQ(st.wMinute, 30);
    EXPECT_EQ(st.wDayOfWeek, 6); // a Saturday
}

TEST_F(Picker, SetAndGetKeepTheWholeValue)
{
    HWND picker = make(u"MM/dd/yy hh:mm tt");
    auto due = date(2005, 6, 30, 23, 59);
    EXPECT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&due)));
    auto st = value_of(picker);
    EXPECT_EQ(st.wMonth, 6);
    EXPECT_EQ(st.wDay, 30);
    EXPECT_EQ(st.wHour, 23);
    // February 2005 has 28 days, so the message returns FALSE and the value of 30 June set before
    // it stays.
    auto impossible = date(2005, 2, 30);
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&impossible)));
    EXPECT_EQ(value_of(picker).wMonth, 6);
    // Setting a value is not a user's change.
    EXPECT_EQ(Sequence::count(m_parent->received(), WM_NOTIFY, DTN_DATETIMECHANGE), 0);
    // DTM_SETMCCOLOR returns the colour it replaces: white first, then on the second call the
    // colour the first one set.
    EXPECT_EQ(SendMessageW(picker, DTM_SETMCCOLOR, MCSC_MONTHBK, RGB(255, 235, 225)), RGB(255, 255, 255));
    EXPECT_EQ(SendMessageW(picker, DTM_SETMCCOLOR, MCSC_MONTHBK, RGB(1, 2, 3)), RGB(255, 235, 225));
}

TEST_F(Picker, KeypadEntryChangesTheChosenFieldAndNotifies)
{
    HWND picker = make(u"MM/dd/yy hh:mm tt");
    auto due = date(2005, 4, 15, 9, 30);
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&due));
    SetFocus(picker);
    SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0); // the day
    // A 2 may still become 20 to 29, so the field waits; the 8 completes 28 and the parent is
    // told.
    SendMessageW(picker, WM_KEYDOWN, '2', 0);
    SendMessageW(picker, WM_KEYDOWN, '8', 0);
    EXPECT_EQ(value_of(picker).wDay, 28);
    EXPECT_EQ(g_last_change.dwFlags, static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(g_last_change.st.wDay, 28);
    // Taken after 28 has been told, so the comparison below shows that the refused entry adds
    // nothing.
    int changes = Sequence::count(m_parent->received(), WM_NOTIFY, DTN_DATETIMECHANGE);
    // 32 is refused and the old day stays, without a notification.
    SendMessageW(picker, WM_KEYDOWN, '3', 0);
    SendMessageW(picker, WM_KEYDOWN, '2', 0);
    EXPECT_EQ(value_of(picker).wDay, 28);
    EXPECT_EQ(Sequence::count(m_parent->received(), WM_NOTIFY, DTN_DATETIMECHANGE), changes);
    // Left from the month wraps round to the AM/PM marker; P makes it PM.
    SendMessageW(picker, WM_KEYDOWN, VK_LEFT, 0);
    // The entry left the day current: the first Left goes to the month, this one wraps to the last
    // field. P then turns 9 into 9 + 12 = 21.
    SendMessageW(picker, WM_KEYDOWN, VK_LEFT, 0);
    SendMessageW(picker, WM_CHAR, u'P', 0);
    EXPECT_EQ(value_of(picker).wHour, 21);
}

// Digit entry through the window: keys (digits; > and < move between
// fields; k takes the focus away; s is a soft key's WM_CANCELMODE; g reads
// the value), the value read afterwards, and how many DTN_DATETIMECHANGE
// the parent saw. A pending digit never reaches the parent.
TEST_F(Picker, DigitEntryCompletesBeforeTheParentHearsOfIt)
{
    // The date fields are what a read after the keys must give; notifications is the count before
    // that read.
    struct Case {
        char const* name;
        char16_t const* format;
        char const* keys;
        WORD year, month, day, hour;
        int notifications;
    };
    // Each case starts from 15 April 2005, 9:30. A 1 in the month waits, as 10 to 12 are possible,
    // while a 7 completes at once. In "31>5" the typed 31 outlives April's 30 days and comes back
    // in May; in "31>06" June cuts it to 30. Day and month are each told, hence two notifications.
    static Case const cases[] = {
        { "month ten in two digits", u"MMMM / yyyy ", "10", 2005, 10, 15, 9, 1 },
        // Pending until read: then the read completes it (below).
        { "a first digit alone is pending", u"MMMM / yyyy ", "1", 2005, 1, 15, 9, 0 },
        { "leaving the field completes it", u"MMMM / yyyy ", "1>", 2005, 1, 15, 9, 1 },
        { "losing the focus completes it", u"MMMM / yyyy ", "1k", 2005, 1, 15, 9, 1 },
        { "a soft key completes it", u"MMMM / yyyy ", "1s", 2005, 1, 15, 9, 1 },
        { "reading the value completes it", u"MMMM / yyyy ", "1g", 2005, 1, 15, 9, 1 },
        { "a digit no second can extend", u"MMMM / yyyy ", "7", 2005, 7, 15, 9, 1 },
        { "four year digits", u"MMMM / yyyy ", ">2010", 2010, 4, 15, 9, 1 },
        { "an unfinished year is refused", u"MMMM / yyyy ", ">201<", 2005, 4, 15, 9, 0 },
        { "day then month keeps the typed day", u"dd / MMMM", "31>5", 2005, 5, 31, 9, 2 },
        { "day then a short month", u"dd / MMMM", "31>06", 2005, 6, 30, 9, 2 },
        { "hour in a twelve-hour field", u"hh:mm tt", "11", 2005, 4, 15, 11, 1 },
        { "the same value again is no change", u"MMMM / yyyy ", "04", 2005, 4, 15, 9, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        HWND picker = make(c.format);
        auto start = date(2005, 4, 15, 9, 30);
        SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&start));
        SetFocus(picker);
        // The recorder serves all the cases and is not cleared between them, so each one counts
        // from here.
        int before = Sequence::count(m_parent->received(), WM_NOTIFY, DTN_DATETIMECHANGE);
        for (char const* key = c.keys; *key; ++key) {
            SYSTEMTIME ignored {};
            switch (*key) {
            case '>':
                SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
                break;
            case '<':
                SendMessageW(picker, WM_KEYDOWN, VK_LEFT, 0);
                break;
            case 'k':
                SetFocus(m_parent->parent());
                break;
            case 's':
                SendMessageW(picker, WM_CANCELMODE, 0, 0);
                break;
            case 'g':
                SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&ignored));
                break;
            default:
                SendMessageW(picker, WM_CHAR, static_cast<WPARAM>(*key), 0);
                break;
            }
        }
        // Counted before value_of, whose read would complete a pending digit. The case "1" relies
        // on this: no notification here, yet month 1 below.
        EXPECT_EQ(
            Sequence::count(m_parent->received(), WM_NOTIFY, DTN_DATETIMECHANGE) - before, c.notifications);
        // Without a notification in this case g_last_change still holds what an earlier one left.
        if (c.notifications > 0) {
            EXPECT_EQ(g_last_change.st.wMonth, c.month);
            EXPECT_EQ(g_last_change.st.wDay, c.day);
        }
        auto st = value_of(picker);
        EXPECT_EQ(st.wYear, c.year);
        EXPECT_EQ(st.wMonth, c.month);
        EXPECT_EQ(st.wDay, c.day);
        EXPECT_EQ(st.wHour, c.hour);
        // The next picker takes the same place, parent and id, so this one must go first.
        DestroyWindow(picker);
    }
}

// The phone's steps are queued before Return is sent, because sending it opens the page and comes
// back only when the page has closed. The steps run in between, which is how the active window's
// caption can be read. Only the date changes: the hour stays 10 and the focus returns to the
// picker.
TEST_F(Picker, ActionOpensTheMonthCalendarAndDoneKeepsTheDay)
{
    HWND picker = make(u"MM/dd/yy hh:mm tt");
    auto due = date(2005, 5, 31, 10, 0);
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&due));
    SetFocus(picker);
    std::u16string caption;
    m_phone.then([&] {
        WCHAR text[64];
        GetWindowTextW(GetActiveWindow(), text, 64);
        caption = text;
    });
    m_phone.key(VK_DOWN); // a week on: 7 June
    m_phone.key(VK_LEFT); // 6 June
    m_phone.key(VK_TSOFT1); // Done
    SendMessageW(picker, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(caption, u"Date");
    auto st = value_of(picker);
    EXPECT_EQ(st.wMonth, 6);
    EXPECT_EQ(st.wDay, 6);
    EXPECT_EQ(st.wHour, 10);
    EXPECT_EQ(g_last_change.st.wDay, 6);
    EXPECT_EQ(GetFocus(), picker);
}

// The second visit starts again from the control's value, not from where the cancelled one
// stopped: one Down from 2005 gives 2006, where the two dropped moves would have led to 2008.
TEST_F(Picker, CancelOnThePageKeepsTheValue)
{
    HWND picker = make(u"yyyy ");
    auto due = date(2005, 5, 31);
    SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&due));
    SetFocus(picker);
    m_phone.key(VK_DOWN);
    m_phone.key(VK_DOWN);
    m_phone.key(VK_TSOFT2); // Cancel
    SendMessageW(picker, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(value_of(picker).wYear, 2005);
    m_phone.key(VK_DOWN);
    m_phone.key(VK_TSOFT1);
    SendMessageW(picker, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(value_of(picker).wYear, 2006);
}

TEST_F(Picker, DisabledPickerIsDrawnGrey)
{
    HWND picker = make(u"dd");
    EnableWindow(picker, FALSE);
    // Two pixels in from the picker's corner at 4, 40; the further 20 is added to the height only.
    EXPECT_EQ(pixel(4 + 2, 20 + 40 + 2), rgb(236, 236, 236));
    EnableWindow(picker, TRUE);
    EXPECT_EQ(pixel(4 + 2, 20 + 40 + 2), rgb(255, 255, 255));
}

class ExpandableEdit : public PhoneTest { };

TEST_F(ExpandableEdit, ActionOpensTheTextPageAndDoneWritesBack)
{
    Sequence::Recorder parent;
    HWND notes = CreateWindowExW(0, u"Edit", u"Call",
        WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL, 4, 140, 140, 18,
        parent.parent(), reinterpret_cast<HMENU>(1015), nullptr, nullptr);
    HWND spin = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_VISIBLE | 0x0265, 0, 0, 0, 0, parent.parent(),
        nullptr, nullptr, nullptr);
    // The up-down control's own window text becomes the caption of the page, as the check for
    // "Notes" shows.
    SetWindowTextW(spin, u"Notes");
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(notes), 0);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(spin, UDM_GETBUDDY, 0, 0)), notes);
    SetFocus(notes);

    std::u16string caption;
    m_phone.then([&] {
        WCHAR text[64];
        GetWindowTextW(GetActiveWindow(), text, 64);
        caption = text;
    });
    // The page opens with the edit's text and the caret behind it, so this gives "Call Bob"
    // without moving first.
    m_phone.type(u" Bob");
    m_phone.key(VK_TSOFT1); // Done
    SendMessageW(notes, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(caption, u"Notes");
    WCHAR text[64];
    GetWindowTextW(notes, text, 64);
    EXPECT_EQ(std::u16string(text), u"Call Bob");

    m_phone.type(u"!!!");
    m_phone.key(VK_TSOFT2); // Cancel
    SendMessageW(notes, WM_KEYDOWN, VK_RETURN, 0);
    GetWindowTextW(notes, text, 64);
    EXPECT_EQ(std::u16string(text), u"Call Bob");
    // Had either Return failed to open a page, its steps would still be waiting here.
    EXPECT_TRUE(m_phone.script_done());
}
