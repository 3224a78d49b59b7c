// The picture formatter as the date-time picker uses it: date and time
// letters together, and the span of the output each field fills.
#include "NlsTestSupport.h"

#include <nls/PictureFormatter.h>

namespace {

using Nls::PictureField;

// The expected field carries its text rather than an offset, so a wrong start or length shows up
// as a wrong piece of the output.
struct Span {
    PictureField field;
    char16_t const* text;
};

// Formats with the fallback locale and cuts each reported span out of the result. The size
// assertion comes before the loop because a shorter field list would be indexed past its end. It
// leaves only this helper, so the calling test goes on to its next picture.
void expect_fields(std::u16string_view picture, Nls::CalendarDateTime const& when, char16_t const* text,
    std::vector<Span> const& spans)
{
    auto formatted
        = Nls::format_picture(picture, when, Nls::fallback_locale(), Nls::PictureLetters::DateAndTime);
    EXPECT_EQ(utf8(formatted.text), utf8(text)) << utf8(picture);
    ASSERT_EQ(formatted.fields.size(), spans.size()) << utf8(picture);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_EQ(formatted.fields[i].field, spans[i].field) << utf8(picture) << " field " << i;
        EXPECT_EQ(utf8(formatted.text.substr(formatted.fields[i].start, formatted.fields[i].length)),
            utf8(spans[i].text))
            << utf8(picture) << " field " << i;
    }
}

// The afternoon hour tells the two clocks apart: 22 prints as 10 with hh and as 22 with H.
Nls::CalendarDateTime const evening { 2005, 5, 14, 22, 31, 56 };

TEST(NlsPictureFormatter, ThePickersFormatsReportTheirFields)
{
    expect_fields(u"MM/dd/yy hh:mm tt", evening, u"05/14/05 10:31 PM",
        { { PictureField::Month, u"05" }, { PictureField::Day, u"14" }, { PictureField::Year, u"05" },
            { PictureField::Hour12, u"10" }, { PictureField::Minute, u"31" },
            { PictureField::TimeMarker, u"PM" } });
    // The trailing space and the slash appear in the text but get no span, so two fields cover
    // "May" and "2005" only.
    expect_fields(u"MMMM / yyyy ", evening, u"May / 2005 ",
        { { PictureField::Month, u"May" }, { PictureField::Year, u"2005" } });
    expect_fields(u"dd / MMMM", evening, u"14 / May",
        { { PictureField::Day, u"14" }, { PictureField::Month, u"May" } });
    expect_fields(u"yyyy ", evening, u"2005 ", { { PictureField::Year, u"2005" } });
    expect_fields(u"dd", evening, u"14", { { PictureField::Day, u"14" } });
    // Quoted letters are copied without their quotes and are not reported. The first field
    // therefore starts after "at ", at offset 3.
    expect_fields(u"'at' H:mm", evening, u"at 22:31",
        { { PictureField::Hour24, u"22" }, { PictureField::Minute, u"31" } });
}

TEST(NlsPictureFormatter, FieldLettersAreReported)
{
    auto tokens = Nls::parse_picture(u"MMMM d, yyyy 'h' dddd", Nls::PictureLetters::DateAndTime);
    // The seven are MMMM, a space, d, a comma with its space, yyyy, the quoted piece with its
    // spaces, and dddd.
    ASSERT_EQ(tokens.size(), 7u);
    EXPECT_FALSE(tokens[0].is_literal);
    EXPECT_EQ(tokens[0].letters, 4);
    EXPECT_EQ(utf8(tokens[1].literal), " ");
    EXPECT_EQ(tokens[2].field, PictureField::Day);
    EXPECT_EQ(tokens[2].letters, 1);
    // The space before the quotes, the quoted h and the space after them join into one literal.
    // The h must not turn into an hour field, although time letters are allowed here.
    EXPECT_EQ(utf8(tokens[5].literal), " h ");
    // Four d's name the weekday, while the single d above is the day number. Both use the same
    // letter, so the run length decides the field.
    EXPECT_EQ(tokens[6].field, PictureField::DayName);
    EXPECT_EQ(tokens[6].letters, 4);
}

TEST(NlsPictureFormatter, DroppedFieldsTakeTheirSeparator)
{
    Nls::TimeOptions options;
    options.no_seconds = true;
    auto formatted = Nls::format_picture(
        u"h:mm:ss tt", evening, Nls::fallback_locale(), Nls::PictureLetters::Time, options);
    EXPECT_EQ(utf8(formatted.text), "10:31 PM");
    ASSERT_EQ(formatted.fields.size(), 3u);
    // Offsets count in the finished text: "10:31 " is six characters long, so the marker starts at
    // 6. The dropped seconds took their colon along and left no gap.
    EXPECT_EQ(formatted.fields[2].start, 6u);

    Nls::TimeOptions no_marker;
    no_marker.no_time_marker = true;
    formatted = Nls::format_picture(
        u"tt h:mm", evening, Nls::fallback_locale(), Nls::PictureLetters::Time, no_marker);
    // A marker at the front has no separator before it, so the space after it goes instead.
    EXPECT_EQ(utf8(formatted.text), "10:31");
}

// The calendar itself is the kernel's (tests/platform/kernel/CivilTimeTests).
TEST(NlsPictureFormatter, ValidDatesAreThoseASystemTimeHolds)
{
    // A SYSTEMTIME year ends at 30827, so the last day of that year is accepted and the next day
    // is not.
    EXPECT_FALSE(Nls::is_valid_date(30828, 1, 1));
    EXPECT_TRUE(Nls::is_valid_date(30827, 12, 31));
}

TEST(NlsPictureFormatter, GenitiveMonthNamesStandNextToADayNumber)
{
    Nls::Locale locale = Nls::fallback_locale();
    std::vector<std::u16string> genitive;
    // The prefix makes the genitive form differ from the plain name, since the fallback names
    // alone would not show which list was used.
    for (int month = 1; month <= 12; ++month)
        genitive.push_back(u"of-" + locale.month_name(month, false));
    locale.set_genitive_month_names(genitive);
    auto with_day = Nls::format_picture(u"d MMMM", evening, locale, Nls::PictureLetters::Date);
    EXPECT_EQ(utf8(with_day.text), "14 of-May");
    auto without_day = Nls::format_picture(u"MMMM yyyy", evening, locale, Nls::PictureLetters::Date);
    EXPECT_EQ(utf8(without_day.text), "May 2005");
    // A weekday name is no day number, so dddd beside the month keeps the plain form even though
    // it is made of the same letter as d.
    auto with_day_name = Nls::format_picture(u"dddd MMMM", evening, locale, Nls::PictureLetters::Date);
    EXPECT_EQ(utf8(with_day_name.text), "Saturday May");
}

}
