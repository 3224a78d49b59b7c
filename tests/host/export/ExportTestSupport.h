// Dues made up for the export tests, and the texts that are hard to carry
// through a file format.
#pragma once

#include <DueText.h>
#include <StoredDues.h>
#include <kernel/Utf.h>

#include <cstring>
#include <string>

namespace ExportTest {

// Capacity counts WCHARs with the terminator, so it must be at least 1; a longer text is cut to
// capacity - 1 units.
inline void set_field(WCHAR* field, size_t capacity, std::string const& utf8)
{
    std::u16string text = Kernel::utf16_from_utf8(utf8);
    size_t length = std::min(text.size(), capacity - 1);
    // The copy takes UTF-16 units as they are, so WCHAR has to be as wide as char16_t.
    std::memcpy(field, text.data(), length * sizeof(WCHAR));
    field[length] = 0;
}

// Day of week and milliseconds stay 0; a test that needs them sets them on the result.
inline SYSTEMTIME date_of(int year, int month, int day, int hour = 9, int minute = 30, int second = 0)
{
    SYSTEMTIME time {};
    time.wYear = WORD(year);
    time.wMonth = WORD(month);
    time.wDay = WORD(day);
    time.wHour = WORD(hour);
    time.wMinute = WORD(minute);
    time.wSecond = WORD(second);
    return time;
}

// A test names just the fields it cares about. Designated initializers must follow the order of
// declaration here.
struct DueSketch {
    std::string title { "Rent" };
    SYSTEMTIME date { date_of(2005, 5, 14, 22, 31, 56) };
    double amount { 750.0 };
    std::string pay_to { "ACME" };
    std::string account_no { "DE12 3456" };
    std::string notes {};
    LONG remind { 0 };
    LONG paid { 0 };
    DWORD series_id { 0 };
    uint32_t oid { 7 };
};

inline Export::StoredDue make_due(DueSketch const& order)
{
    Export::StoredDue stored;
    // Zeroing first leaves zeros behind each text's terminator, and in any field not set below.
    std::memset(&stored.due, 0, sizeof stored.due);
    stored.record_oid = order.oid;
    stored.due.oid = order.oid;
    // The length constants are passed as whole capacities, so the longest title kept is
    // DUE_TITLE_LENGTH - 1 units.
    set_field(stored.due.title, DUE_TITLE_LENGTH, order.title);
    stored.due.dueDate = order.date;
    stored.due.amount = order.amount;
    set_field(stored.due.payTo, DUE_PAY_TO_LENGTH, order.pay_to);
    set_field(stored.due.accountNo, DUE_ACCOUNT_NO_LENGTH, order.account_no);
    set_field(stored.due.notes, DUE_NOTES_LENGTH, order.notes);
    stored.due.remind = order.remind;
    stored.due.paid = order.paid;
    stored.due.seriesId = order.series_id;
    return stored;
}

// Texts with every character a format has to escape or quote, and
// characters beyond Latin-1 and beyond the BMP.
inline std::string const hard_texts[] = {
    "Miete, Büro; \"Süd\"\n",
    "家賃",
    "Strom \xF0\x9F\x92\xA1 Abschlag",
    "back\\slash, comma; semi",
    "two\r\nlines\nand\rthree",
    "carriage\rreturn only",
    "",
    "=SUM(A1:A9)",
};

}
