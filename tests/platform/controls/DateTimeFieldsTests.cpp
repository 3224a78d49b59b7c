// The date-time picker's fields: which fields a format shows, stepping with
// wrap-around, the day kept inside its month, and keypad entry.
#include <controls/DateTimeFields.h>
#include <nls/Locale.h>

#include <gtest/gtest.h>

using Controls::CalendarDateTime;
using Controls::DateTimeFields;
using Controls::PictureField;

// Each test builds a field model through `picker`, which sets the format first and then a value it
// expects to be accepted. It then moves, steps or types, and reads the result from `value()` or
// `render()`. Fields are numbered from zero in the order the format shows them, and separators
// take no number. No window takes part, so keys appear here as direct calls. The table of
// `TypedCase` entries runs one typing scenario per row, while the plain tests cover sequences
// where earlier calls affect later ones.
static DateTimeFields picker(std::u16string format, CalendarDateTime value)
{
    DateTimeFields fields;
    fields.set_format(std::move(format));
    EXPECT_TRUE(fields.set_value(value));
    return fields;
}

TEST(DateTimeFields, FieldsFollowTheFormatAndWrap)
{
    auto fields = picker(u"MM/dd/yy hh:mm tt", { 2005, 5, 31, 23, 59, 0 });
    EXPECT_EQ(fields.field_count(), 6);
    EXPECT_EQ(fields.current_field(), PictureField::Month);
    // Going back from the first field lands on the last, so the two calls below pass through the
    // month and stop at the day.
    fields.previous_field();
    EXPECT_EQ(fields.current_field(), PictureField::TimeMarker);
    fields.next_field();
    fields.next_field();
    EXPECT_EQ(fields.current_field(), PictureField::Day);

    // A weekday name follows from the date and can't be edited, so it gives no field and a step
    // has nothing to change.
    auto day_only = picker(u"dddd", { 2005, 5, 31, 0, 0, 0 });
    EXPECT_EQ(day_only.field_count(), 0);
    EXPECT_FALSE(day_only.step(1));
}

TEST(DateTimeFields, TheDayStaysInsideItsMonth)
{
    auto fields = picker(u"dd / MMMM / yyyy", { 2005, 1, 31, 10, 0, 0 });
    fields.select_field(1); // month
    // 31 January steps to February 2005, which has 28 days, so the day is clamped instead of
    // spilling into March.
    fields.step(1);
    EXPECT_EQ(fields.value().month, 2);
    EXPECT_EQ(fields.value().day, 28);
    fields.select_field(0);
    fields.step(1); // wraps inside February
    EXPECT_EQ(fields.value().day, 1);
    fields.step(-1);
    EXPECT_EQ(fields.value().day, 28);

    auto leap = picker(u"dd / MMMM / yyyy", { 2004, 2, 29, 0, 0, 0 });
    leap.select_field(2);
    // Changing the year clamps too: 29 February 2004 becomes 28 February 2005.
    leap.step(1);
    EXPECT_EQ(leap.value().year, 2005);
    EXPECT_EQ(leap.value().day, 28);
}

TEST(DateTimeFields, StepWrapsTimeFieldsAndTogglesTheMarker)
{
    auto fields = picker(u"hh:mm tt", { 2005, 5, 1, 23, 59, 0 });
    fields.select_field(1);
    fields.step(1);
    EXPECT_EQ(fields.value().minute, 0);
    EXPECT_EQ(fields.value().hour, 23); // minutes wrap alone
    fields.select_field(2);
    // Stepping the marker moves the hour by twelve, here from 23 to 11.
    fields.step(1);
    EXPECT_EQ(fields.value().hour, 11);
    fields.select_field(0);
    // The hour steps on the 24-hour value: 11 AM becomes 12, which is noon, so the marker changes
    // with it.
    fields.step(1);
    EXPECT_EQ(fields.value().hour, 12);
}

// One row of the typing table. `field` is the zero-based index to select, `digits` are typed one
// by one, and `expected` is the whole value, so a row also catches a change to a field it didn't
// type in. Seconds are not compared. `name` becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct TypedCase {
    char const* name;
    char16_t const* format;
    int field;
    char const* digits;
    CalendarDateTime expected;
};

class DateTimeTyping : public testing::TestWithParam<TypedCase> { };

TEST_P(DateTimeTyping, KeypadEntry)
{
    auto const& c = GetParam();
    // April has 30 days, which lets a typed 31 show clamping. A refused or pending entry must
    // leave this starting value as it is.
    auto fields = picker(c.format, { 2005, 4, 15, 9, 30, 0 });
    fields.select_field(c.field);
    // The field is not left after the last digit, so an unfinished entry stays pending and the old
    // value is what gets compared.
    for (char const* d = c.digits; *d; ++d)
        fields.type_digit(*d - '0');
    auto const& v = fields.value();
    EXPECT_EQ(v.year, c.expected.year) << c.name;
    EXPECT_EQ(v.month, c.expected.month) << c.name;
    EXPECT_EQ(v.day, c.expected.day) << c.name;
    EXPECT_EQ(v.hour, c.expected.hour) << c.name;
    EXPECT_EQ(v.minute, c.expected.minute) << c.name;
}

// A digit completes at once when no second digit could follow it: 5 as a day, 2 as a month, 3 as a
// 24-hour hour, 7 as a minute. A 3 as a day waits, since 30 and 31 are possible. Typing 12 at 9:30
// AM keeps the morning half and so gives hour 0.
INSTANTIATE_TEST_SUITE_P(Digits, DateTimeTyping,
    testing::Values(TypedCase { "day_two_digits", u"dd", 0, "21", { 2005, 4, 21, 9, 30, 0 } },
        TypedCase { "day_past_the_month_is_its_last", u"dd", 0, "31", { 2005, 4, 30, 9, 30, 0 } },
        TypedCase { "day_above_31_refused", u"dd", 0, "32", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "day_first_digit_pending", u"dd", 0, "3", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "month_ten", u"MMMM / yyyy ", 0, "10", { 2005, 10, 15, 9, 30, 0 } },
        TypedCase { "month_one_pending", u"MMMM / yyyy ", 0, "1", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "month_leading_zero", u"MM", 0, "05", { 2005, 5, 15, 9, 30, 0 } },
        TypedCase { "month_two_completes", u"MM", 0, "2", { 2005, 2, 15, 9, 30, 0 } },
        TypedCase { "month_zero_refused", u"MM", 0, "00", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "year_three_digits_pending", u"yyyy ", 0, "201", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "hour24_two_digits", u"HH:mm", 0, "23", { 2005, 4, 15, 23, 30, 0 } },
        TypedCase { "hour24_three_completes", u"HH:mm", 0, "3", { 2005, 4, 15, 3, 30, 0 } },
        TypedCase { "day_single_digit_completes", u"dd", 0, "5", { 2005, 4, 5, 9, 30, 0 } },
        TypedCase { "month_by_number_where_named", u"MMMM / yyyy ", 0, "11", { 2005, 11, 15, 9, 30, 0 } },
        TypedCase { "month_thirteen_refused", u"MM", 0, "13", { 2005, 4, 15, 9, 30, 0 } },
        TypedCase { "year_four_digits", u"yyyy ", 0, "2010", { 2010, 4, 15, 9, 30, 0 } },
        TypedCase { "year_two_digits", u"MM/dd/yy", 2, "07", { 2007, 4, 15, 9, 30, 0 } },
        TypedCase { "hour_twelve_keeps_half", u"hh:mm tt", 0, "12", { 2005, 4, 15, 0, 30, 0 } },
        TypedCase { "minute", u"hh:mm tt", 1, "45", { 2005, 4, 15, 9, 45, 0 } },
        TypedCase { "minute_high_digit_completes", u"hh:mm tt", 1, "7", { 2005, 4, 15, 9, 7, 0 } },
        TypedCase { "marker_digit_toggles", u"hh:mm tt", 2, "1", { 2005, 4, 15, 21, 30, 0 } }),
    [](auto const& info) { return std::string(info.param.name); });

// A pending entry completes when the field is left, and the day the user
// typed survives a later month or year while it fits, clamped otherwise.
TEST(DateTimeFields, PendingEntriesAndTheRememberedDay)
{
    auto fields = picker(u"dd / MMMM / yyyy", { 2004, 4, 15, 0, 0, 0 });
    // False means the value has not changed yet: 1 could still become 10 to 19.
    EXPECT_FALSE(fields.type_digit(1));
    EXPECT_TRUE(fields.typing());
    Nls::Locale const& en = Nls::fallback_locale();
    EXPECT_EQ(fields.render(en).text, u"1 / April / 2004") << "the pending digit shows in its field";
    EXPECT_EQ(fields.value().day, 15) << "but is not yet the value";
    EXPECT_TRUE(fields.next_field()) << "leaving the field completes the entry";
    EXPECT_EQ(fields.value().day, 1);

    fields.select_field(0);
    fields.type_digit(3);
    // The second digit completes 31, which is remembered as typed although April can show only 30.
    EXPECT_TRUE(fields.type_digit(1));
    EXPECT_EQ(fields.value().day, 30) << "31 in April shows as its last day";
    fields.next_field();
    fields.type_digit(5);
    EXPECT_EQ(fields.value().month, 5);
    EXPECT_EQ(fields.value().day, 31) << "the typed 31 comes back in May";
    // The 0 waits and the 2 completes February. The day is worked out from the remembered 31, not
    // from the day last shown.
    fields.type_digit(0);
    fields.type_digit(2);
    EXPECT_EQ(fields.value().month, 2);
    EXPECT_EQ(fields.value().day, 29) << "and is the last day of a leap February";
    fields.next_field();
    for (char const* d = "2005"; *d; ++d)
        fields.type_digit(*d - '0');
    EXPECT_EQ(fields.value().day, 28);
    fields.previous_field();
    // Back in the month field, 3 completes March. The 31 returns after being clamped to 29 and
    // then to 28, so clamping must not overwrite the remembered day.
    fields.type_digit(3);
    EXPECT_EQ(fields.value().month, 3);
    EXPECT_EQ(fields.value().day, 31);

    // A value set from outside forgets the typed day.
    EXPECT_TRUE(fields.set_value({ 2005, 4, 30, 0, 0, 0 }));
    // With the typed 31 forgotten, moving from April to May keeps 30.
    fields.select_field(1);
    fields.type_digit(5);
    EXPECT_EQ(fields.value().day, 30);
}

TEST(DateTimeFields, EmptyMarkersShowAsAmAndPm)
{
    auto fields = picker(u"MM/dd/yy hh:mm tt", { 2005, 4, 15, 22, 30, 0 });
    // The German locale stands for one without marker texts; the rendered time must still tell
    // 22:30 from 10:30.
    Nls::Locale german = *Nls::builtin_locale("de-DE");
    EXPECT_EQ(fields.render(german).text, u"04/15/05 10:30 PM");
    fields.set_value({ 2005, 4, 15, 10, 30, 0 });
    EXPECT_EQ(fields.render(german).text, u"04/15/05 10:30 AM");
    EXPECT_EQ(fields.render(Nls::fallback_locale()).text, u"04/15/05 10:30 AM");
}

TEST(DateTimeFields, MarkerLetters)
{
    auto fields = picker(u"hh:mm tt", { 2005, 4, 15, 9, 30, 0 });
    fields.select_field(2);
    // The result tells whether the value changed: P moves 9 to 21, a second p finds it already in
    // the afternoon, and a moves it back. Either letter case is accepted.
    EXPECT_TRUE(fields.type_marker(u'P'));
    EXPECT_EQ(fields.value().hour, 21);
    EXPECT_FALSE(fields.type_marker(u'p'));
    EXPECT_TRUE(fields.type_marker(u'a'));
    EXPECT_EQ(fields.value().hour, 9);
}

TEST(DateTimeFields, RejectsImpossibleValues)
{
    DateTimeFields fields;
    fields.set_format(u"dd");
    // The whole value is checked, not just the day the format shows: 2005 has no 29 February, and
    // hours end at 23.
    EXPECT_FALSE(fields.set_value({ 2005, 2, 29, 0, 0, 0 }));
    EXPECT_FALSE(fields.set_value({ 2005, 1, 1, 24, 0, 0 }));
    EXPECT_TRUE(fields.set_value({ 2004, 2, 29, 0, 0, 0 }));
}

TEST(DateTimeFields, AddDaysCrossesMonthsAndYears)
{
    auto fields = picker(u"dd", { 2004, 12, 30, 0, 0, 0 });
    // Unlike a step, which wraps inside its field, adding days carries: 30 December plus 7 is 6
    // January of the next year.
    fields.add_days(7);
    EXPECT_EQ(fields.value().year, 2005);
    EXPECT_EQ(fields.value().month, 1);
    EXPECT_EQ(fields.value().day, 6);
    fields.add_days(-7);
    EXPECT_EQ(fields.value().day, 30);
}
