// The CSV writer of the export.
#include "Spreadsheet.h"

#include "DueText.h"

namespace Export {

namespace {

    // The apostrophe goes in before the CSV quoting, so that it ends up inside the quotes as part
    // of the value: =A1,B1 becomes "'=A1,B1" with its double quotes. Only the first character
    // decides.
    std::string text_cell(std::string text, FormulaGuard guard)
    {
        if (guard == FormulaGuard::Guarded && !text.empty()) {
            char first = text.front();
            if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t'
                || first == '\r')
                text.insert(text.begin(), '\'');
        }
        return csv_field(text);
    }

    // Joins the fields as they are; a text must have gone through csv_field() before, or a comma
    // in it would shift the columns after it.
    void add_row(std::string& out, std::initializer_list<std::string> fields)
    {
        bool first = true;
        for (auto const& field : fields) {
            if (!first)
                out += ',';
            first = false;
            out += field;
        }
        out += "\r\n";
    }

}

// A value without special characters is returned bare. Otherwise say "hi" becomes "say ""hi""",
// the outer quotes enclosing the field.
std::string csv_field(std::string_view value)
{
    if (value.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string write_csv(std::span<StoredDue const> dues, FormulaGuard guard)
{
    std::string out;
    add_row(out,
        { "oid", "title", "due_date", "amount", "pay_to", "account_no", "notes", "remind", "paid",
            "series_id" });
    for (auto const& stored : dues) {
        DueRecord const& due = stored.due;
        // The order must match the header row above. Numbers and the date bypass text_cell(), so a
        // negative amount stays a number such as -5.00 and gets no apostrophe even when Guarded.
        // The first column is the record's own oid field, not the database's record_oid.
        add_row(out,
            { std::to_string(due.oid), text_cell(field_utf8(due.title), guard), iso_date_time(due.dueDate),
                amount_text(due.amount), text_cell(field_utf8(due.payTo), guard),
                text_cell(field_utf8(due.accountNo), guard), text_cell(field_utf8(due.notes), guard),
                std::to_string(due.remind), std::to_string(due.paid), std::to_string(due.seriesId) });
    }
    return out;
}

}
