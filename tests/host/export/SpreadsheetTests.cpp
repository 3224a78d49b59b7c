// The CSV writer read back by a strict RFC 4180 reader: CRLF records, quoted
// fields with doubled quotes, nothing after a closing quote.
#include "ExportTestSupport.h"

#include <Spreadsheet.h>

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <vector>

namespace {

using namespace ExportTest;

using Rows = std::vector<std::vector<std::string>>;

// nullopt when the text breaks the grammar (a bare CR or LF outside quotes,
// a quote inside an unquoted field, text after a closing quote, a record
// without its CRLF).
std::optional<Rows> parse_csv(std::string const& text)
{
    // Each round of the loop reads one field and then its separator. The text a,"b""c" with its
    // CRLF gives one row of two fields, a and b"c.
    Rows rows;
    std::vector<std::string> row;
    size_t i = 0;
    while (i < text.size()) {
        std::string field;
        if (text[i] == '"') {
            ++i;
            for (;;) {
                // The text ended inside the quotes, so the field was never closed.
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"') {
                    // A doubled quote stands for one quote in the field and the quoted part goes
                    // on; a single one closes it.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
        } else {
            // A CR ends the field here without being judged; the CRLF check below rejects it when
            // no LF follows.
            while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                if (text[i] == '"' || text[i] == '\n')
                    return std::nullopt;
                field += text[i++];
            }
        }
        row.push_back(field);
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        // This also catches text after a closing quote and a last record without its CRLF: at the
        // end of the text compare sees an empty piece, which differs from CRLF.
        if (text.compare(i, 2, "\r\n") != 0)
            return std::nullopt;
        i += 2;
        rows.push_back(std::move(row));
        // A moved-from vector has no promised content, so it is cleared before the next record.
        row.clear();
    }
    return rows;
}

// The order is the column order, and the tests pick columns by number: 1 is the title, 3 the
// amount, 6 the notes.
std::vector<std::string> const header { "oid", "title", "due_date", "amount", "pay_to", "account_no", "notes",
    "remind", "paid", "series_id" };

TEST(Spreadsheet, AnEmptyStoreGivesOnlyTheHeader)
{
    auto rows = parse_csv(Export::write_csv({}, Export::FormulaGuard::Guarded));
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, Rows { header });
}

// Raw is needed for an exact comparison, since the guard would put an apostrophe before
// =SUM(A1:A9).
TEST(Spreadsheet, HardTextsComeBackExactly)
{
    std::vector<Export::StoredDue> dues;
    for (auto const& text : hard_texts) {
        DueSketch order;
        order.title = text;
        order.pay_to = text;
        order.account_no = text;
        order.notes = text;
        dues.push_back(make_due(order));
    }
    auto rows = parse_csv(Export::write_csv(dues, Export::FormulaGuard::Raw));
    ASSERT_TRUE(rows);
    // The extra row is the header. A line break that escaped its quotes would fail the parse or
    // change this count.
    ASSERT_EQ(rows->size(), dues.size() + 1);
    for (size_t i = 0; i < dues.size(); ++i) {
        auto const& row = rows->at(i + 1);
        ASSERT_EQ(row.size(), header.size());
        // These are the four text columns: title, pay_to, account_no and notes.
        for (size_t column : { 1, 4, 5, 6 })
            EXPECT_EQ(row[column], hard_texts[i]) << header[column];
    }
}

TEST(Spreadsheet, FieldsAreNumbersAndIsoDates)
{
    DueSketch order;
    order.oid = 12;
    order.remind = 1;
    order.paid = 0;
    order.series_id = 5;
    auto due = make_due(order);
    // date_of leaves the milliseconds at 0, so they are set here to make the fraction .250 appear
    // in the date.
    due.due.dueDate.wMilliseconds = 250;
    auto rows = parse_csv(Export::write_csv(std::span(&due, 1), Export::FormulaGuard::Guarded));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at(1),
        (std::vector<std::string> {
            "12", "Rent", "2005-05-14T22:31:56.250", "750.00", "ACME", "DE12 3456", "", "1", "0", "5" }));
}

// Each amount is written and parsed again. 1.0 / 3.0 shows that two decimals are not enough for
// every value, and 1e300 and 1e-7 try the far ends of the scale.
TEST(Spreadsheet, AmountsReadBackToTheSameDouble)
{
    double const amounts[]
        = { 0.0, 750.0, 12.5, -12.5, 0.1, 0.125, 1.0 / 3.0, 1e-7, 123456789.99, 1e300, -0.01 };
    for (double amount : amounts) {
        DueSketch order;
        order.amount = amount;
        auto due = make_due(order);
        auto rows = parse_csv(Export::write_csv(std::span(&due, 1), Export::FormulaGuard::Guarded));
        ASSERT_TRUE(rows);
        std::string const& text = rows->at(1).at(3);
        // The allowed set has room for a sign and an exponent but for no apostrophe, grouping
        // comma or word such as inf.
        EXPECT_EQ(text.find_first_not_of("0123456789.-e+"), std::string::npos) << text << ": a plain number";
        double back = 0;
        auto parsed = std::from_chars(text.data(), text.data() + text.size(), back);
        // The parse has to use up the whole text. Without this check a failed parse would leave
        // back at 0 and pass for the amount 0.0.
        EXPECT_EQ(parsed.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, amount) << text;
    }
}

// The first character decides: =, +, -, @ and a tab get an apostrophe in front, while an equals
// sign further in or an apostrophe already there changes nothing.
TEST(Spreadsheet, TextsThatASpreadsheetWouldRunAreGuarded)
{
    struct Case {
        char const* text;
        char const* guarded;
    };
    Case const cases[] = {
        { "=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")" },
        { "+49 30 1234", "'+49 30 1234" },
        { "-1+1", "'-1+1" },
        { "@SUM(A1)", "'@SUM(A1)" },
        { "\tTab", "'\tTab" },
        { "Plain = text", "Plain = text" },
        { "'quoted", "'quoted" },
    };
    for (auto const& c : cases) {
        DueSketch order;
        order.title = c.text;
        order.notes = c.text;
        // A negative amount also starts with a minus sign, so it shows that the guard is for text
        // columns and not for numbers.
        order.amount = -5;
        auto due = make_due(order);
        auto guarded = parse_csv(Export::write_csv(std::span(&due, 1), Export::FormulaGuard::Guarded));
        auto raw = parse_csv(Export::write_csv(std::span(&due, 1), Export::FormulaGuard::Raw));
        ASSERT_TRUE(guarded && raw);
        EXPECT_EQ(guarded->at(1).at(1), c.guarded);
        EXPECT_EQ(guarded->at(1).at(6), c.guarded);
        EXPECT_EQ(guarded->at(1).at(3), "-5.00") << "a negative amount stays a number";
        EXPECT_EQ(raw->at(1).at(1), c.text);
    }
}

}
