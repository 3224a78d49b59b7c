// The iCalendar writer read back by a small reader that follows the RFC's
// rules: CRLF line ends, lines of at most 75 octets folded with one space,
// TEXT escapes.
#include "ExportTestSupport.h"

#include <Calendar.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using namespace ExportTest;

// One unfolded line, split as name, parameters and value. The parameters keep their leading
// semicolon, and the value is still escaped.
struct ContentLine {
    std::string name;
    std::string params; // ";RELATED=START" or empty
    std::string value;
};

// A BEGIN/END block with its own properties and the blocks nested in it. parse() returns the
// outermost one, so events are its children and alarms are children of an event.
struct Component {
    std::string kind;
    std::vector<ContentLine> lines;
    std::vector<Component> children;

    // Returns the values in file order and an empty list when the property is absent, so a test
    // can check for absence without a failure being recorded.
    std::vector<std::string> values(std::string const& name) const
    {
        std::vector<std::string> found;
        for (auto const& line : lines) {
            if (line.name == name)
                found.push_back(line.value);
        }
        return found;
    }
    // For properties that must occur exactly once. None or several is recorded as a failure, yet
    // the test continues with an empty string or the first value.
    std::string value(std::string const& name) const
    {
        auto found = values(name);
        EXPECT_EQ(found.size(), 1u) << name << " in " << kind;
        return found.empty() ? std::string() : found.front();
    }
};

// Tests whether the text is made of complete sequences: a lead byte followed by as many
// continuation bytes as it announces. It looks at structure only and does not reject overlong
// forms. E5 AE alone fails, because E5 announces three bytes and only two are there.
bool is_complete_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = text[i];
        // The high bits of the lead byte give the length. A continuation byte in this place gives
        // 0, which is how a line that starts in the middle of a character is noticed.
        size_t length = c < 0x80 ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// Splits at CRLF, checking the physical lines on the way.
std::vector<std::string> physical_lines(std::string const& text)
{
    std::vector<std::string> lines;
    EXPECT_TRUE(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n") << "the last line ends in CRLF";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        // A last line without CRLF is still returned; the step of two then moves past the end and
        // finishes the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Only CRLF pairs were split on, so any single CR or LF is still inside the line here.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in: " << line;
        // The size counts bytes, which are the octets the limit is about. The space that opens a
        // continuation line counts, the CRLF does not.
        EXPECT_LE(line.size(), 75u) << line;
        std::string_view content(line);
        if (!content.empty() && content.front() == ' ')
            content.remove_prefix(1);
        // Each physical line is checked before unfolding, because joining the lines would repair a
        // character cut in two and hide the mistake.
        EXPECT_TRUE(is_complete_utf8(content)) << "a fold inside a UTF-8 sequence: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Joins continuation lines to the line before them and drops exactly one leading blank. A second
// one belongs to the text: "SUMMARY:a" followed by "  b" gives "SUMMARY:a b".
std::vector<std::string> unfold(std::vector<std::string> const& physical)
{
    std::vector<std::string> logical;
    for (auto const& line : physical) {
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            EXPECT_FALSE(logical.empty());
            if (!logical.empty())
                logical.back() += line.substr(1);
        } else {
            logical.push_back(line);
        }
    }
    return logical;
}

// Undoes TEXT escaping in one pass from left to right, so an escaped backslash followed by n gives
// a backslash and an n, not a line break. Commas and semicolons without a backslash are recorded
// as failures but kept in the result.
std::string unescape(std::string const& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            EXPECT_TRUE(value[i] != ',' && value[i] != ';') << "unescaped separator in " << value;
            out += value[i];
            continue;
        }
        EXPECT_LT(i + 1, value.size()) << "a lone backslash at the end of " << value;
        if (i + 1 >= value.size())
            break;
        // Steps over the escaped character as well, so that it is not read again as the start of
        // another escape.
        char next = value[++i];
        if (next == 'n' || next == 'N')
            out += '\n';
        else if (next == '\\' || next == ',' || next == ';')
            out += next;
        else
            ADD_FAILURE() << "unknown escape \\" << next << " in " << value;
    }
    return out;
}

// Builds the tree with a stack of open components. BEGIN pushes one, other lines go to the
// innermost, and END moves the finished one into its parent, or into the root when none is left
// open. Checks on line length, folding and nesting run on the way, so each test that parses gets
// them too.
Component parse(std::string const& text)
{
    std::vector<Component> stack;
    Component root;
    for (auto const& line : unfold(physical_lines(text))) {
        // The first colon ends the name and parameters, and later ones stay in the value:
        // "SUMMARY:Rent: 750.00" has the value "Rent: 750.00".
        size_t colon = line.find(':');
        EXPECT_NE(colon, std::string::npos) << line;
        std::string head = line.substr(0, colon);
        ContentLine content;
        content.value = line.substr(colon + 1);
        size_t semicolon = head.find(';');
        // Without a semicolon the position is npos, and substr then takes the whole head as the
        // name.
        content.name = head.substr(0, semicolon);
        content.params = semicolon == std::string::npos ? "" : head.substr(semicolon);
        if (content.name == "BEGIN") {
            stack.push_back(Component { content.value, {}, {} });
        } else if (content.name == "END") {
            EXPECT_FALSE(stack.empty());
            EXPECT_EQ(stack.back().kind, content.value);
            // Moved out before the pop, which destroys the entry and makes the parent the new top
            // of the stack.
            Component done = std::move(stack.back());
            stack.pop_back();
            if (stack.empty())
                root = std::move(done);
            else
                stack.back().children.push_back(std::move(done));
        } else {
            EXPECT_FALSE(stack.empty()) << "a property outside any component: " << line;
            if (!stack.empty())
                stack.back().lines.push_back(content);
        }
    }
    EXPECT_TRUE(stack.empty()) << "components left open";
    return root;
}

// Turns CRLF and a single CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". The calendar has just one
// escape for a line break, so the original kind cannot come back, and expected texts are brought
// to the same form.
std::string normalised_breaks(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A fixed export time keeps the output repeatable; it is expected again below as the DTSTAMP
// 20240309T080706Z.
SYSTEMTIME const stamp = date_of(2024, 3, 9, 8, 7, 6);

TEST(Calendar, AnEmptyStoreGivesAValidCalendarWithoutEvents)
{
    std::string text = Export::write_calendar({}, stamp);
    Component calendar = parse(text);
    EXPECT_EQ(calendar.kind, "VCALENDAR");
    EXPECT_EQ(calendar.value("VERSION"), "2.0");
    EXPECT_FALSE(calendar.value("PRODID").empty());
    EXPECT_TRUE(calendar.children.empty());
}

TEST(Calendar, HardTextsComeBackAfterUnfoldingAndUnescaping)
{
    for (auto const& text : hard_texts) {
        DueSketch order;
        order.title = text;
        order.pay_to = text;
        order.account_no = text;
        order.notes = text + text + text; // long enough to fold
        auto due = make_due(order);
        Component calendar = parse(Export::write_calendar(std::span(&due, 1), stamp));
        ASSERT_EQ(calendar.children.size(), 1u) << text;
        Component const& event = calendar.children.front();
        // An empty title is replaced by "Due", and an empty payee drops the word "to" along with
        // the name. A summary thus reads "title: 750.00 to payee", or just "Due: 750.00".
        std::string expected_title = normalised_breaks(text.empty() ? "Due" : text);
        std::string pay_to = text.empty() ? "" : " to " + normalised_breaks(text);
        EXPECT_EQ(unescape(event.value("SUMMARY")), expected_title + ": 750.00" + pay_to) << text;
        std::string description = unescape(event.value("DESCRIPTION"));
        if (!text.empty()) {
            // The leading line break in the searched text demands that the label starts a line of
            // its own. The notes are expected after a blank line.
            EXPECT_NE(description.find("\nPay to: " + normalised_breaks(text)), std::string::npos)
                << description;
            EXPECT_NE(description.find("\nAccount no: " + normalised_breaks(text)), std::string::npos)
                << description;
            EXPECT_NE(description.find("\n\n" + normalised_breaks(order.notes)), std::string::npos)
                << description;
        }
    }
}

TEST(Calendar, EventsCarryDateStatusAlarmAndSeries)
{
    struct Case {
        char const* name;
        LONG remind;
        LONG paid;
        DWORD series;
        bool alarm;
        char const* categories;
    };
    // An alarm needs a reminder on a due that is still unpaid; the second row shows that payment
    // alone removes it. The series property appears only for a series number other than 0.
    Case const cases[] = {
        { "unpaid with reminder", 1, 0, 0, true, "Bill,Unpaid" },
        { "paid with reminder", 1, 1, 0, false, "Bill,Paid" },
        { "unpaid without reminder", 0, 0, 4, false, "Bill,Unpaid" },
        { "paid series member", 0, 1, 4, false, "Bill,Paid" },
    };
    for (auto const& c : cases) {
        DueSketch order;
        order.remind = c.remind;
        order.paid = c.paid;
        order.series_id = c.series;
        order.oid = 42;
        auto due = make_due(order);
        // at() throws if the event is missing. The event is copied into a local because the parsed
        // calendar is a temporary that ends with this statement.
        Component event = parse(Export::write_calendar(std::span(&due, 1), stamp)).children.at(0);
        EXPECT_EQ(event.kind, "VEVENT") << c.name;
        EXPECT_EQ(event.value("DTSTART"), "20050514T223156")
            << c.name << ": floating local time, no Z, no TZID";
        EXPECT_EQ(event.value("DTSTAMP"), "20240309T080706Z") << c.name;
        EXPECT_EQ(event.value("UID"), "due-42@vantrel.invalid") << c.name;
        EXPECT_EQ(event.value("STATUS"), "CONFIRMED") << c.name;
        EXPECT_EQ(event.value("CATEGORIES"), c.categories) << c.name;
        EXPECT_EQ(event.values("X-VANTREL-SERIES-ID"),
            c.series ? std::vector<std::string> { "4" } : std::vector<std::string> {})
            << c.name;
        // Compares two truths, so it also fails when an unpaid due carries the suffix.
        EXPECT_EQ(unescape(event.value("SUMMARY")).ends_with(" (paid)"), c.paid == 1) << c.name;
        ASSERT_EQ(event.children.size(), c.alarm ? 1u : 0u) << c.name;
        if (c.alarm) {
            Component const& alarm = event.children.front();
            EXPECT_EQ(alarm.kind, "VALARM");
            EXPECT_EQ(alarm.value("ACTION"), "DISPLAY");
            EXPECT_EQ(unescape(alarm.value("DESCRIPTION")), unescape(event.value("SUMMARY")));
            // Exactly ACTION, DESCRIPTION and TRIGGER, so an extra property in the alarm is
            // noticed as well.
            ASSERT_EQ(alarm.lines.size(), 3u);
            auto trigger = std::find_if(
                alarm.lines.begin(), alarm.lines.end(), [](auto& l) { return l.name == "TRIGGER"; });
            ASSERT_NE(trigger, alarm.lines.end());
            EXPECT_EQ(trigger->value, "PT0S") << "at the due time, as the device reminds";
        }
    }
}

TEST(Calendar, UidsAreStableAndDistinctPerRecord)
{
    DueSketch first;
    first.oid = 3;
    DueSketch second = first;
    second.oid = 11;
    second.title = "Changed title";
    Export::StoredDue dues[] = { make_due(first), make_due(second) };
    // Two records whose PROP_OID was left 0 still get distinct UIDs: they
    // come from the database's identifier.
    dues[0].due.oid = 0;
    dues[1].due.oid = 0;
    auto once = parse(Export::write_calendar(dues, stamp));
    // Exports only the second record, with another stamp and at another position. Its UID must not
    // change, or a calendar program would take a repeated import for a new event.
    auto again = parse(Export::write_calendar(std::span(dues).subspan(1), date_of(2025, 1, 1)));
    EXPECT_NE(once.children.at(0).value("UID"), once.children.at(1).value("UID"));
    EXPECT_EQ(once.children.at(1).value("UID"), again.children.at(0).value("UID"));
}

TEST(Calendar, FoldingKeepsUtf8SequencesWhole)
{
    // Every offset of a multi-byte character against the 75-octet limit.
    struct Case {
        char const* name;
        std::string character;
    };
    Case const cases[]
        = { { "two bytes", "ü" }, { "three bytes", "家" }, { "four bytes", "\xF0\x9F\x92\xA1" } };
    for (auto const& c : cases) {
        // "SUMMARY:" takes 8 octets, which leaves 67 on the first line. Eight paddings move the
        // limit across each byte position of a two-, three- or four-byte character.
        for (size_t pad = 0; pad < 8; ++pad) {
            std::string line = "SUMMARY:" + std::string(pad, 'x');
            // Sixty characters make at least 120 octets, so each line has to be folded at least
            // once.
            for (int i = 0; i < 60; ++i)
                line += c.character;
            std::string folded = Export::fold_line(line);
            auto physical = physical_lines(folded);
            EXPECT_EQ(unfold(physical), std::vector<std::string> { line }) << c.name << " pad " << pad;
            for (size_t i = 1; i < physical.size(); ++i)
                EXPECT_EQ(physical[i].front(), ' ') << c.name;
            // A four-byte character that does not fit leaves at most three octets unused, and 75 -
            // 3 = 72. With no padding, 16 such characters fill 8 + 64 = 72.
            EXPECT_GE(physical.front().size(), 72u) << "lines are filled, not cut early";
        }
    }
    EXPECT_EQ(Export::fold_line(std::string(75, 'a')), std::string(75, 'a') + "\r\n") << "75 octets fit";
    // One octet too many moves to a second line, behind the space that marks the continuation.
    EXPECT_EQ(Export::fold_line(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
}

TEST(Calendar, TextEscapes)
{
    struct Case {
        char const* input;
        char const* escaped;
    };
    // The rows also fix what is lost: the bell is dropped and the tab kept, and each kind of line
    // break becomes one \n. A backslash and an n typed by the user get a doubled backslash, so
    // they are not read back as a break.
    Case const cases[] = {
        { "a,b;c\\d", "a\\,b\\;c\\\\d" },
        { "one\r\ntwo", "one\\ntwo" },
        { "one\rtwo\nthree", "one\\ntwo\\nthree" },
        { "bell\x07 tab\t", "bell tab\t" },
        { "\\n is not a break", "\\\\n is not a break" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(Export::escape_text(c.input), c.escaped) << c.input;
}

}
