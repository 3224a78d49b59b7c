// The iCalendar writer read back by a small reader that follows the RFC's
// rules: CRLF line ends, lines of at most 75 octets folded with one space,
// TEXT escapes.
#include "ExportTestSupport.h"

#include <Calendar.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace {

using namespace ExportTest;

// Checks the iCalendar writer by reading its output back into a tree. parse takes the text through
// physical_lines, which checks line ends, length and UTF-8, and then unfold, which joins
// continuation lines, before it nests the properties into Component objects. Values stay escaped
// until a test calls unescape. Most reader checks are expectations that let the test go on, so one
// bad calendar can report several failures. Tests about changes share one EventStamps between
// writes, while the write_calendar helper starts with new stamps on each call.
struct ContentLine {
    std::string name;
    std::string params; // ";RELATED=START" or empty
    std::string value;
};

// One BEGIN/END block. Lines and children keep the order in which they were written, and the tests
// rely on that when they pick events and alarms by index.
struct Component {
    std::string kind;
    std::vector<ContentLine> lines;
    std::vector<Component> children;

    // Returns each match in written order, and an empty vector when the property is absent, so a
    // test can also check that something was left out.
    std::vector<std::string> values(std::string const& name) const
    {
        std::vector<std::string> found;
        for (auto const& line : lines) {
            if (line.name == name)
                found.push_back(line.value);
        }
        return found;
    }
    // For properties that must occur exactly once. A missing one records a failure and gives an
    // empty string, a repeated one records a failure and gives the first value, so the caller can
    // go on.
    std::string value(std::string const& name) const
    {
        auto found = values(name);
        EXPECT_EQ(found.size(), 1u) << name << " in " << kind;
        return found.empty() ? std::string() : found.front();
    }
};

// Reads the sequence length from the lead byte, then requires that many bytes less one of the form
// 10xxxxxx. For example 0xE5 masked with 0xF0 is 0xE0, so three bytes are expected. A continuation
// byte in lead position matches no pattern, gets length 0 and fails.
bool is_complete_utf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        // The unsigned type matters: where char is signed, a byte from 0x80 up would be negative
        // and pass as one-byte ASCII.
        unsigned char c = text[i];
        size_t length = c < 0x80 ? 1
            : (c & 0xE0) == 0xC0 ? 2
            : (c & 0xF0) == 0xE0 ? 3
            : (c & 0xF8) == 0xF0 ? 4
                                 : 0;
        // A sequence that runs past the end is incomplete, which is how a character cut by a fold
        // shows on the line before the fold.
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
        // Without a closing CRLF the rest counts as the last line. The start then moves past the
        // end of the text and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a bare CR or LF in: " << line;
        // The limit counts bytes, not characters. It includes the leading space of a continuation
        // line but not the CRLF.
        EXPECT_LE(line.size(), 75u) << line;
        std::string_view content(line);
        if (!content.empty() && content.front() == ' ')
            content.remove_prefix(1);
        // Each physical line has to be whole UTF-8 by itself. Checking only after unfolding would
        // miss a split character, because joining the lines repairs it.
        EXPECT_TRUE(is_complete_utf8(content)) << "a fold inside a UTF-8 sequence: " << line;
        lines.push_back(line);
        start = end + 2;
    }
    return lines;
}

// Joins each line that begins with a space or tab to the line before. Only that one character is
// removed, so "ab" followed by "  c" gives "ab c" and a space belonging to the text survives a
// fold beside it.
std::vector<std::string> unfold(std::vector<std::string> const& physical)
{
    std::vector<std::string> logical;
    for (auto const& line : physical) {
        if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
            // A continuation line at the very start has nothing to join. It is reported and its
            // text dropped.
            EXPECT_FALSE(logical.empty());
            if (!logical.empty())
                logical.back() += line.substr(1);
        } else {
            logical.push_back(line);
        }
    }
    return logical;
}

// Undoes the TEXT escapes and is strict about it: a bare comma or semicolon, a lone final
// backslash or an unknown escape is a failure, so a writer that forgets to escape cannot pass
// unnoticed.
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
        // The expectation above does not stop the function, so this keeps the next read inside the
        // string.
        if (i + 1 >= value.size())
            break;
        // Taking both characters of the pair together keeps an escaped backslash from joining what
        // follows: two backslashes and an n read as one backslash and a plain n, not as a line
        // break.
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

// Keeps the open components on a stack. BEGIN pushes one, END pops it and hands it to its parent,
// and other lines go to the innermost open component.
Component parse(std::string const& text)
{
    std::vector<Component> stack;
    Component root;
    for (auto const& line : unfold(physical_lines(text))) {
        // The first colon ends the name and parameters, so later colons stay in the value:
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
            Component done = std::move(stack.back());
            stack.pop_back();
            // The component that leaves the stack empty is the outermost one and becomes the
            // result.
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

// Turns CRLF, a lone CR and a lone LF into one LF each, since the writer uses the same escape for
// all three. "a\r\nb\rc" becomes "a\nb\nc"; the extra step over the LF keeps a CRLF from counting
// twice.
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

// The time of writing in most tests, which appears in the events as 20240309T080706Z.
SYSTEMTIME const stamp = date_of(2024, 3, 9, 8, 7, 6);
// Two device identifiers of the same form, so that UIDs for the same record on different phones
// can be compared.
std::string const device_a = "0123456789abcdef0123456789abcdef";
std::string const device_b = "fedcba9876543210fedcba9876543210";

// A first export: every event is new.
std::string write_calendar(std::span<Export::StoredDue const> dues, SYSTEMTIME const& now,
    std::optional<Export::AdvanceNotice> notice = std::nullopt, std::string const& device = device_a)
{
    Export::EventStamps stamps;
    return Export::write_calendar(dues, { device, notice }, stamps, now);
}

TEST(Calendar, AnEmptyStoreGivesAValidCalendarWithoutEvents)
{
    std::string text = write_calendar({}, stamp);
    Component calendar = parse(text);
    EXPECT_EQ(calendar.kind, "VCALENDAR");
    EXPECT_EQ(calendar.value("VERSION"), "2.0");
    EXPECT_FALSE(calendar.value("PRODID").empty());
    EXPECT_TRUE(calendar.children.empty());
}

TEST(Calendar, HardTextsComeBackAfterUnfoldingAndUnescaping)
{
    // Each text goes into all four fields at once, so one round covers escaping in both the
    // summary and the description.
    for (auto const& text : hard_texts) {
        DueSketch order;
        order.title = text;
        order.pay_to = text;
        order.account_no = text;
        order.notes = text + text + text; // long enough to fold
        auto due = make_due(order);
        Component calendar = parse(write_calendar(std::span(&due, 1), stamp));
        ASSERT_EQ(calendar.children.size(), 1u) << text;
        Component const& event = calendar.children.front();
        // An empty title is replaced by "Due", and an empty payee leaves out the " to " part. With
        // the text "A" the summary is "A: 750.00 to A", with an empty text it is "Due: 750.00".
        std::string expected_title = normalised_breaks(text.empty() ? "Due" : text);
        std::string pay_to = text.empty() ? "" : " to " + normalised_breaks(text);
        EXPECT_EQ(unescape(event.value("SUMMARY")), expected_title + ": 750.00" + pay_to) << text;
        std::string description = unescape(event.value("DESCRIPTION"));
        if (!text.empty()) {
            // The line break in front of the label requires it to begin its own line of the
            // description. The notes are looked for after a blank line instead.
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
    // Only a due that is unpaid and has its reminder set gets an alarm. The series number has no
    // influence on that.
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
        Component event = parse(write_calendar(std::span(&due, 1), stamp)).children.at(0);
        EXPECT_EQ(event.kind, "VEVENT") << c.name;
        EXPECT_EQ(event.value("DTSTART"), "20050514T223156")
            << c.name << ": floating local time, no Z, no TZID";
        // Unlike the start, the time stamps carry a Z. They come from the time of writing, not
        // from the due.
        EXPECT_EQ(event.value("DTSTAMP"), "20240309T080706Z") << c.name;
        EXPECT_EQ(event.value("LAST-MODIFIED"), "20240309T080706Z") << c.name;
        EXPECT_EQ(event.value("SEQUENCE"), "0") << c.name;
        EXPECT_EQ(event.value("UID"), "due-42@" + device_a + ".vantrel.invalid") << c.name;
        EXPECT_EQ(event.value("STATUS"), "CONFIRMED") << c.name;
        EXPECT_EQ(event.value("CATEGORIES"), c.categories) << c.name;
        // A series of 0 means that the property is absent altogether, not written as 0.
        EXPECT_EQ(event.values("X-VANTREL-SERIES-ID"),
            c.series ? std::vector<std::string> { "4" } : std::vector<std::string> {})
            << c.name;
        EXPECT_EQ(unescape(event.value("SUMMARY")).ends_with(" (paid)"), c.paid == 1) << c.name;
        // Has to stop the test on a mismatch, because the alarm is taken with front() below.
        ASSERT_EQ(event.children.size(), c.alarm ? 1u : 0u) << c.name;
        if (c.alarm) {
            Component const& alarm = event.children.front();
            EXPECT_EQ(alarm.kind, "VALARM");
            EXPECT_EQ(alarm.value("ACTION"), "DISPLAY");
            EXPECT_EQ(unescape(alarm.value("DESCRIPTION")), unescape(event.value("SUMMARY")));
            // ACTION, DESCRIPTION and TRIGGER fill the three lines, so a further property in the
            // alarm fails here.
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
    auto once = parse(write_calendar(dues, stamp));
    // Writes only the second record, at another time. Its UID must equal the one from the full
    // export, so neither the position in the list nor the time of writing may enter it.
    auto again = parse(write_calendar(std::span(dues).subspan(1), date_of(2025, 1, 1)));
    auto other_device = parse(write_calendar(dues, stamp, std::nullopt, device_b));
    EXPECT_NE(once.children.at(0).value("UID"), once.children.at(1).value("UID"));
    EXPECT_EQ(once.children.at(1).value("UID"), again.children.at(0).value("UID"));
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE(once.children.at(i).value("UID"), other_device.children.at(i).value("UID"))
            << "the same record on two phones";
}

TEST(Calendar, TheCalendarIsNamedAndAsksToBeFetchedAgain)
{
    Component calendar = parse(write_calendar({}, stamp));
    EXPECT_EQ(calendar.value("NAME"), "Vantrel dues");
    EXPECT_EQ(calendar.value("X-WR-CALNAME"), "Vantrel dues");
    // Searched by hand because the parameters are wanted too, and value() returns only the text
    // after the colon.
    auto refresh = std::find_if(
        calendar.lines.begin(), calendar.lines.end(), [](auto& l) { return l.name == "REFRESH-INTERVAL"; });
    ASSERT_NE(refresh, calendar.lines.end());
    EXPECT_EQ(refresh->params, ";VALUE=DURATION");
    EXPECT_EQ(refresh->value, "PT15M");
}

TEST(Calendar, AnEventReadsTheSameUntilItsDueChanges)
{
    Export::StoredDue dues[]
        = { make_due({ .title = "Rent", .remind = 1, .oid = 3 }), make_due({ .title = "Power", .oid = 5 }) };
    // Shared by all the writes below. Each write compares with what the previous one left here, so
    // their order matters.
    Export::EventStamps stamps;
    Export::CalendarSettings settings { device_a, std::nullopt };
    std::string first = Export::write_calendar(dues, settings, stamps, stamp);
    std::string second = Export::write_calendar(dues, settings, stamps, date_of(2024, 4, 1, 12, 0, 0));
    // The second write is weeks later and must still match to the byte, so an event's time stamps
    // tell when it last changed, not when it was exported.
    EXPECT_EQ(first, second) << "nothing changed, so nothing may read as changed";

    dues[0].due.paid = 1;
    auto changed = parse(Export::write_calendar(dues, settings, stamps, date_of(2024, 5, 2, 13, 0, 0)));
    auto before = parse(first);
    Component const& paid = changed.children.at(0);
    EXPECT_EQ(paid.value("DTSTAMP"), "20240502T130000Z");
    EXPECT_EQ(paid.value("LAST-MODIFIED"), "20240502T130000Z");
    // The sequence goes up by one from the first write's 0, and both time stamps move to the time
    // of this write.
    EXPECT_EQ(paid.value("SEQUENCE"), "1");
    // Power was not touched. Its lines must match one by one, including the stamps from the first
    // write.
    EXPECT_EQ(changed.children.at(1).lines.size(), before.children.at(1).lines.size());
    for (size_t i = 0; i < before.children.at(1).lines.size(); ++i)
        EXPECT_EQ(changed.children.at(1).lines[i].value, before.children.at(1).lines[i].value)
            << "the unchanged due's " << before.children.at(1).lines[i].name;

    // Turning the advance notice on changes the alarms of the due with a
    // reminder only; Paid has just taken that one's away.
    dues[0].due.paid = 0;
    Export::CalendarSettings noticed { device_a, Export::AdvanceNotice { 3, 9, 0 } };
    auto with_notice = parse(Export::write_calendar(dues, noticed, stamps, date_of(2024, 6, 1)));
    // Compared with the previous write, Rent is unpaid again and has its alarms back, so it goes
    // from 1 to 2. Power has no reminder, gets no alarm from the notice and stays at 0.
    EXPECT_EQ(with_notice.children.at(0).value("SEQUENCE"), "2");
    EXPECT_EQ(with_notice.children.at(1).value("SEQUENCE"), "0");
}

TEST(Calendar, TheAdvanceNoticeIsASecondAlarmDaysBeforeAtItsTime)
{
    struct Case {
        char const* name;
        SYSTEMTIME due;
        Export::AdvanceNotice notice;
        char const* trigger;
    };
    // The trigger is the span from the notice to the due. Three days before 14 May at 09:00 is 11
    // May 09:00, and from there to 14:30 on the 14th is 3 days, 5 hours and 30 minutes. When the
    // due is earlier in the day the span falls short of the full days: 13 May 09:00 to 14 May
    // 08:00 is 23 hours. Units that are zero are left out.
    Case const cases[] = {
        { "later in the day than the notice", date_of(2005, 5, 14, 14, 30, 0), { 3, 9, 0 }, "-P3DT5H30M" },
        { "earlier in the day than the notice", date_of(2005, 5, 14, 8, 0, 0), { 1, 9, 0 }, "-PT23H" },
        { "at the notice's time", date_of(2005, 5, 14, 9, 0, 0), { 2, 9, 0 }, "-P2D" },
        { "with seconds", date_of(2005, 5, 14, 22, 31, 56), { 7, 22, 30 }, "-P7DT1M56S" },
        { "across a month and a leap day", date_of(2024, 3, 1, 9, 0, 0), { 2, 9, 0 }, "-P2D" },
        { "a minute after midnight", date_of(2005, 1, 1, 0, 0, 0), { 1, 23, 59 }, "-PT1M" },
    };
    for (auto const& c : cases) {
        auto due = make_due({ .date = c.due, .remind = 1 });
        Component event = parse(write_calendar(std::span(&due, 1), stamp, c.notice)).children.at(0);
        ASSERT_EQ(event.children.size(), 2u) << c.name;
        // The alarm at the due time comes first and the advance notice second; the indexes here
        // depend on that order.
        EXPECT_EQ(event.children[0].value("TRIGGER"), "PT0S") << c.name;
        EXPECT_EQ(event.children[1].value("TRIGGER"), c.trigger) << c.name;
        EXPECT_TRUE(unescape(event.children[1].value("DESCRIPTION")).starts_with("Due in ")) << c.name;
    }
    // Paid wins over both the reminder and the notice setting.
    auto paid = make_due({ .remind = 1, .paid = 1 });
    EXPECT_TRUE(parse(write_calendar(std::span(&paid, 1), stamp, Export::AdvanceNotice {}))
                    .children.at(0)
                    .children.empty())
        << "a paid due has no alarm at all";
}

TEST(Calendar, KeptStampsReadBackAndDamageIsRefused)
{
    Export::EventStamps stamps;
    stamps.stamp(3, "one", stamp);
    // The largest 32-bit value, to show that a record number is not narrowed or read as signed on
    // the way through the text.
    stamps.stamp(4294967295u, "two", date_of(2030, 12, 31, 23, 59, 59));
    stamps.stamp(3, "changed", date_of(2024, 3, 10));
    auto text = stamps.text();
    auto read = Export::EventStamps::parse(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(), text);
    // The content is the same as last stamped for record 3, so the sequence stays at 1 although
    // the time given is years later. This works only if the text keeps enough to recognise
    // unchanged content.
    EXPECT_EQ(read->stamp(3, "changed", date_of(2031, 1, 1)).sequence, 1u);
    // In turn: the text short of its last character, a second field that is not hexadecimal, a
    // month 13, a fifth field, and a blank line. Each must refuse the whole text.
    for (std::string damaged : { text.substr(0, text.size() - 1), std::string("3 zz 20240309T080706Z 0\n"),
             std::string("3 0000000000000001 20241309T080706Z 0\n"),
             std::string("3 0000000000000001 20240309T080706Z 0 extra\n"), std::string("\n") })
        EXPECT_FALSE(Export::EventStamps::parse(damaged)) << damaged;
    // Drops the stamps of records not in the set, here 4294967295.
    read->keep_only({ 3 });
    EXPECT_EQ(read->size(), 1u);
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
        // The name takes 8 octets, and the padding moves the first character from octet 8 to octet
        // 15. That covers each remainder for characters of two, three and four bytes.
        for (size_t pad = 0; pad < 8; ++pad) {
            std::string line = "SUMMARY:" + std::string(pad, 'x');
            for (int i = 0; i < 60; ++i)
                line += c.character;
            std::string folded = Export::fold_line(line);
            auto physical = physical_lines(folded);
            EXPECT_EQ(unfold(physical), std::vector<std::string> { line }) << c.name << " pad " << pad;
            for (size_t i = 1; i < physical.size(); ++i)
                EXPECT_EQ(physical[i].front(), ' ') << c.name;
            // A four-byte character can leave at most three octets unused. Without padding, 8 and
            // 16 times 4 make 72, and one more character would reach 76.
            EXPECT_GE(physical.front().size(), 72u) << "lines are filled, not cut early";
        }
    }
    EXPECT_EQ(Export::fold_line(std::string(75, 'a')), std::string(75, 'a') + "\r\n") << "75 octets fit";
    // One octet too many moves to a second line, whose leading space is not part of the content.
    EXPECT_EQ(Export::fold_line(std::string(76, 'a')), std::string(75, 'a') + "\r\n a\r\n");
}

TEST(Calendar, TextEscapes)
{
    struct Case {
        char const* input;
        char const* escaped;
    };
    // CRLF, a lone CR and a lone LF each become one escaped break. The bell character is dropped
    // while the tab stays. A backslash typed before an n is doubled, so it cannot be read back as
    // a break.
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
