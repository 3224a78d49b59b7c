// Monthly and yearly series entered on their pages by keys: the day limited
// to each month, the year turning, the pickers' range rules, Paid on the
// first member only, Cancel, and the day suffixes.
#include "DialogScenario.h"

#include <algorithm>

namespace {

using Series = DialogScenario;

struct Day {
    WORD year, month, day;
    bool operator==(Day const&) const = default;
};

std::ostream& operator<<(std::ostream& out, Day const& d)
{
    return out << d.year << "-" << d.month << "-" << d.day;
}

std::vector<Day> seriesDays(std::vector<DueRecord> const& dues, DWORD seriesId)
{
    std::vector<Day> days;
    for (DueRecord const& record : dues) {
        if (record.seriesId == seriesId)
            days.push_back({ record.dueDate.wYear, record.dueDate.wMonth, record.dueDate.wDay });
    }
    std::sort(days.begin(), days.end(),
        [](Day a, Day b) { return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day); });
    return days;
}

std::string twoDigits(int value)
{
    char text[8];
    snprintf(text, sizeof text, "%02d", value);
    return text;
}

class SeriesPages : public DialogScenario {
protected:
    // Sets a "MMMM / yyyy" or "yyyy " picker: the year first, so that the
    // ending month never passes through a month before the starting one.
    void setMonthPicker(int id, int year, int month)
    {
        focus(id);
        press(Key::Right);
        pressDigits(std::to_string(year).c_str());
        press(Key::Left);
        pressDigits(twoDigits(month).c_str());
    }
    void setYearPicker(int id, int year)
    {
        focus(id);
        pressDigits(std::to_string(year).c_str());
    }

    // New > Monthly with the day and the months, then the editor's title.
    void addMonthly(int day, int startYear, int startMonth, int endYear, int endMonth, char16_t const* title,
        bool paid = false)
    {
        choose(Key::Soft1, IDM_NEW_MONTHLY);
        focus(IDC_SERIES_DAY);
        pressDigits(twoDigits(day).c_str());
        setMonthPicker(IDC_START_MONTH, startYear, startMonth);
        setMonthPicker(IDC_END_MONTH, endYear, endMonth);
        press(Key::Soft1);
        typeInto(IDC_TITLE, title);
        if (paid)
            toggle(IDC_PAID);
        press(Key::Soft1);
    }

    void addYearly(int day, int month, int startYear, int endYear, char16_t const* title)
    {
        choose(Key::Soft1, IDM_NEW_YEARLY);
        focus(IDC_DAY_AND_MONTH);
        pressDigits(twoDigits(day).c_str());
        press(Key::Right);
        pressDigits(twoDigits(month).c_str());
        setYearPicker(IDC_END_YEAR, endYear);
        setYearPicker(IDC_START_YEAR, startYear);
        press(Key::Soft1);
        typeInto(IDC_TITLE, title);
        press(Key::Soft1);
    }

    DWORD seriesOf(char16_t const* title)
    {
        for (DueRecord const& record : storedDues()) {
            if (std::u16string(record.title) == title)
                return record.seriesId;
        }
        return 0;
    }
};

TEST_F(SeriesPages, MonthlyDaysAreLimitedToEachMonth)
{
    struct Case {
        char16_t const* title;
        int day, startYear, startMonth, endYear, endMonth;
        std::vector<Day> days;
    } cases[] = {
        { u"31 non-leap", 31, 2005, 1, 2005, 5,
            { { 2005, 1, 31 }, { 2005, 2, 28 }, { 2005, 3, 31 }, { 2005, 4, 30 }, { 2005, 5, 31 } } },
        { u"31 leap", 31, 2008, 1, 2008, 5,
            { { 2008, 1, 31 }, { 2008, 2, 29 }, { 2008, 3, 31 }, { 2008, 4, 30 }, { 2008, 5, 31 } } },
        { u"30 across February", 30, 2005, 1, 2005, 3,
            { { 2005, 1, 30 }, { 2005, 2, 28 }, { 2005, 3, 30 } } },
        { u"30 starting in a leap February", 30, 2004, 2, 2004, 3, { { 2004, 2, 29 }, { 2004, 3, 29 } } },
        { u"30 across a leap February", 30, 2004, 1, 2004, 3,
            { { 2004, 1, 30 }, { 2004, 2, 29 }, { 2004, 3, 30 } } },
        { u"29 non-leap", 29, 2005, 1, 2005, 3, { { 2005, 1, 29 }, { 2005, 2, 28 }, { 2005, 3, 29 } } },
        { u"31 from April", 31, 2005, 4, 2005, 7,
            { { 2005, 4, 30 }, { 2005, 5, 30 }, { 2005, 6, 30 }, { 2005, 7, 30 } } },
        { u"one month", 15, 2005, 6, 2005, 6, { { 2005, 6, 15 } } },
        { u"across the year", 10, 2005, 11, 2006, 2,
            { { 2005, 11, 10 }, { 2005, 12, 10 }, { 2006, 1, 10 }, { 2006, 2, 10 } } },
    };
    start();
    for (Case const& c : cases) {
        SCOPED_TRACE(narrow(c.title));
        addMonthly(c.day, c.startYear, c.startMonth, c.endYear, c.endMonth, c.title);
        DWORD seriesId = seriesOf(c.title);
        ASSERT_NE(seriesId, 0u);
        EXPECT_EQ(seriesDays(storedDues(), seriesId), c.days);
    }
}

TEST_F(SeriesPages, MembersShareTheEditorsFieldsAndOnlyTheFirstIsPaid)
{
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    focus(IDC_SERIES_DAY);
    pressDigits("05");
    setMonthPicker(IDC_END_MONTH, 2005, 8);
    press(Key::Soft1);
    typeInto(IDC_TITLE, u"Insurance");
    toggle(IDC_REMIND);
    replaceText(IDC_AMOUNT, u"45.5");
    toggle(IDC_PAID);
    typeInto(IDC_NOTES, u"policy 12");
    press(Key::Soft1);

    auto dues = storedDues();
    ASSERT_EQ(dues.size(), 4u);
    std::sort(dues.begin(), dues.end(),
        [](DueRecord const& a, DueRecord const& b) { return a.dueDate.wMonth < b.dueDate.wMonth; });
    for (DueRecord const& member : dues) {
        SCOPED_TRACE(member.dueDate.wMonth);
        EXPECT_EQ(std::u16string(member.title), u"Insurance");
        EXPECT_DOUBLE_EQ(member.amount, 45.5);
        EXPECT_EQ(member.remind, 1);
        EXPECT_EQ(std::u16string(member.notes), u"policy 12");
        EXPECT_EQ(member.seriesId, dues[0].seriesId);
        EXPECT_EQ(member.dueDate.wDay, 5);
        // The time of day comes from the page's pickers: the local time it opened.
        EXPECT_EQ(member.dueDate.wHour, 10);
        EXPECT_EQ(member.dueDate.wMinute, 30);
        EXPECT_EQ(member.paid, member.dueDate.wMonth == 5 ? 1 : 0);
        // A paid member has no reminder; the others have one each.
        EXPECT_EQ(hasReminder(member.oid), member.paid == 0);
    }
    EXPECT_NE(dues[0].seriesId, 0u);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(SeriesPages, YearlyOnTheTwentyNinthOfFebruary)
{
    start();
    addYearly(29, 2, 2008, 2012, u"Leap");
    EXPECT_EQ(seriesDays(storedDues(), seriesOf(u"Leap")),
        (std::vector<Day> {
            { 2008, 2, 29 }, { 2009, 2, 28 }, { 2010, 2, 28 }, { 2011, 2, 28 }, { 2012, 2, 29 } }));
    addYearly(31, 12, 2006, 2006, u"One year");
    EXPECT_EQ(seriesDays(storedDues(), seriesOf(u"One year")), (std::vector<Day> { { 2006, 12, 31 } }));
}

TEST_F(SeriesPages, MonthlyRangeKeepsTheEndAfterTheStart)
{
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    // A new starting month drags the ending month along.
    setMonthPicker(IDC_START_MONTH, 2005, 8);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wMonth, 8);
    // An ending month before the starting one snaps back to it.
    focus(IDC_END_MONTH);
    pressDigits("03");
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wMonth, 8);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wYear, 2005);
    setMonthPicker(IDC_END_MONTH, 2006, 3);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wMonth, 3);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wYear, 2006);
    // Moving the start again drags the end along even when it was later.
    setMonthPicker(IDC_START_MONTH, 2005, 9);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wYear, 2005);
    EXPECT_EQ(pickerValue(IDC_END_MONTH).wMonth, 9);
    press(Key::Soft2);
    EXPECT_TRUE(storedDues().empty());
}

TEST_F(SeriesPages, YearlyRangeRefusesAStartAfterTheEnd)
{
    start();
    choose(Key::Soft1, IDM_NEW_YEARLY);
    setYearPicker(IDC_START_YEAR, 2007);
    EXPECT_EQ(pickerValue(IDC_START_YEAR).wYear, 2005);
    setYearPicker(IDC_END_YEAR, 2003);
    EXPECT_EQ(pickerValue(IDC_END_YEAR).wYear, 2005);
    setYearPicker(IDC_END_YEAR, 2009);
    setYearPicker(IDC_START_YEAR, 2007);
    EXPECT_EQ(pickerValue(IDC_START_YEAR).wYear, 2007);
    EXPECT_EQ(pickerValue(IDC_END_YEAR).wYear, 2009);
    press(Key::Soft2);
}

TEST_F(SeriesPages, CancelOnThePageOrInTheEditorAddsNothing)
{
    seed({ due(u"a", at(2005, 5, 2)), due(u"b", at(2005, 5, 3)) });
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    press(Key::Soft2);
    EXPECT_EQ(storedDues().size(), 2u);
    choose(Key::Soft1, IDM_NEW_YEARLY);
    press(Key::Soft1);
    ASSERT_TRUE(dialogShown(IDC_TITLE));
    typeInto(IDC_TITLE, u"never");
    press(Key::Soft2);
    EXPECT_FALSE(dialogShown(IDC_DAY_AND_MONTH));
    EXPECT_EQ(storedDues().size(), 2u);
    EXPECT_EQ(rowCount(), 2);
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(SeriesPages, DayPickersOfferEveryDayAndTheSuffixFollows)
{
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    EXPECT_EQ(text(IDC_DAY_SUFFIX), u"th"); // the 14th, the day the page opened
    struct Case {
        char const* digits;
        WORD day;
        char16_t const* suffix;
    } cases[] = {
        { "01", 1, u"st" },
        { "02", 2, u"nd" },
        { "03", 3, u"rd" },
        { "04", 4, u"th" },
        { "11", 11, u"th" },
        { "12", 12, u"th" },
        { "13", 13, u"th" },
        { "21", 21, u"st" },
        { "22", 22, u"nd" },
        { "23", 23, u"rd" },
        { "30", 30, u"th" },
        { "31", 31, u"st" },
    };
    focus(IDC_SERIES_DAY);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.digits);
        pressDigits(c.digits);
        EXPECT_EQ(pickerValue(IDC_SERIES_DAY).wDay, c.day);
        EXPECT_EQ(text(IDC_DAY_SUFFIX), c.suffix);
    }
    press(Key::Soft2);

    // 29 February is offered although 2005 is not a leap year.
    choose(Key::Soft1, IDM_NEW_YEARLY);
    focus(IDC_DAY_AND_MONTH);
    press(Key::Right);
    pressDigits("02");
    press(Key::Left);
    pressDigits("29");
    EXPECT_EQ(pickerValue(IDC_DAY_AND_MONTH).wMonth, 2);
    EXPECT_EQ(pickerValue(IDC_DAY_AND_MONTH).wDay, 29);
    press(Key::Soft2);
}

// After a restored due with the largest identifier, a new series still gets
// an identifier other than 0: the smallest one no stored due uses. Its rows
// show the series sign and Delete offers the whole series, which removes
// only its own members and their reminders.
TEST_F(SeriesPages, ANewSeriesAfterTheLargestIdentifierIsNotSeriesZero)
{
    std::vector<CEOID> seeded = seed({ due(u"Restored", at(2005, 5, 3), 1.0, 0, 1, 0xFFFFFFFF),
        due(u"One", at(2005, 6, 1), 1.0, 0, 1, 1), due(u"Two", at(2005, 6, 2), 1.0, 0, 0, 2) });
    start();
    choose(Key::Soft1, IDM_NEW_MONTHLY);
    focus(IDC_SERIES_DAY);
    pressDigits("10");
    setMonthPicker(IDC_END_MONTH, 2005, 7);
    press(Key::Soft1);
    typeInto(IDC_TITLE, u"New");
    toggle(IDC_REMIND);
    press(Key::Soft1);

    std::vector<DueRecord> members;
    for (DueRecord const& record : storedDues()) {
        if (std::u16string(record.title) == u"New")
            members.push_back(record);
    }
    ASSERT_EQ(members.size(), 3u);
    for (DueRecord const& member : members) {
        EXPECT_EQ(member.seriesId, 3u);
        EXPECT_TRUE(hasReminder(member.oid));
    }

    // The May member's row, right of the seeded one, shows the series sign.
    ASSERT_EQ(rowTitles(), (std::vector<std::u16string> { u"Restored", u"New" }));
    RECT row = device().on_gui([] {
        RECT rect {};
        rect.left = LVIR_BOUNDS;
        SendMessageW(mainList(), LVM_GETITEMRECT, 1, (LPARAM)&rect);
        MapWindowPoints(mainList(), nullptr, (POINT*)&rect, 2);
        return rect;
    });
    EXPECT_EQ(device().pixel(row.right - 42 + 5, row.top + 2), 0x008000u) << "the series sign's arrow";

    selectRow(1);
    choose(Key::Soft2, IDM_DELETE);
    // Only the series choice has "Whole Series" on its soft key.
    choose(Key::Soft1, IDM_WHOLE_SERIES);
    auto left = storedDues();
    ASSERT_EQ(left.size(), 3u);
    for (DueRecord const& member : members)
        EXPECT_FALSE(hasReminder(member.oid));
    EXPECT_EQ(seriesOf(u"Restored"), 0xFFFFFFFFu);
    EXPECT_EQ(seriesOf(u"One"), 1u);
    EXPECT_EQ(seriesOf(u"Two"), 2u);
    EXPECT_TRUE(hasReminder(seeded[0]));
    EXPECT_TRUE(hasReminder(seeded[1]));
}

}
