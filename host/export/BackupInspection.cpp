// The backup file's layout check and the report of `vantrel backup show`,
// read through the restore's own reader, whose damage flags it puts in
// words.
#include "BackupInspection.h"

#include "DueText.h"
#include "TerminalText.h"

#include <Restore.h>

#include <kernel/Utf.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Export {

namespace {

    // Judges a backup file by its size and count, then prints its records as text or JSON while
    // the restore's reader goes through them. show_backup_file hands an Inspection to
    // readBackupFile: the counted callback works out the layout and prints the head, and the shown
    // callback prints one record and moves the index on. The head must come first, because it
    // opens the JSON array the records go into. The ending and the verdict then rest on the layout
    // and the totals left in the Inspection.
    std::string plural(uint64_t n, char const* one, char const* many)
    {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    }

    // The reader's damage as the report says it, in the order of the fields.
    std::vector<std::string> damage_texts(DueRecord const& due, DWORD flags)
    {
        std::vector<std::string> damage;
        // These helpers go by the flags alone; the field's value or capacity only serves the
        // wording, so no rule of the reader is repeated here.
        auto text = [&](DWORD flag, char const* name, size_t capacity) {
            if (flags & flag)
                damage.push_back(std::string(name) + " has no terminator within its "
                    + std::to_string(capacity) + " characters");
        };
        auto flag_value = [&](DWORD flag, char const* name, LONG value) {
            if (flags & flag)
                damage.push_back(std::string(name) + " is " + std::to_string(value) + ", not 0 or 1");
        };
        text(DUE_DAMAGE_TITLE, "title", DUE_TITLE_LENGTH);
        if (flags & DUE_DAMAGE_DATE)
            damage.push_back("the due date " + iso_date_time(due.dueDate) + " is not a valid date and time");
        flag_value(DUE_DAMAGE_REMIND, "remind", due.remind);
        if (flags & DUE_DAMAGE_AMOUNT)
            damage.push_back("the amount is not a finite number");
        text(DUE_DAMAGE_PAY_TO, "pay to", DUE_PAY_TO_LENGTH);
        text(DUE_DAMAGE_ACCOUNT_NO, "account no", DUE_ACCOUNT_NO_LENGTH);
        flag_value(DUE_DAMAGE_PAID, "paid", due.paid);
        text(DUE_DAMAGE_NOTES, "notes", DUE_NOTES_LENGTH);
        return damage;
    }

    // Program data on a terminal: control characters as escapes, so that a text
    // cannot drive the terminal.
    std::string plain(std::string const& utf8)
    {
        return terminal_text(utf8);
    }

    std::string json_strings(std::vector<std::string> const& texts)
    {
        // An empty list gives "[]", so an undamaged record still has its damage member.
        std::string out = "[";
        for (size_t i = 0; i < texts.size(); ++i)
            out += (i ? ", " : "") + json_string(texts[i]);
        return out + "]";
    }

    // A JSON number; a value JSON cannot hold (NaN, infinity) as a string.
    std::string json_amount(double amount)
    {
        return std::isfinite(amount) ? amount_text(amount) : json_string(amount_text(amount));
    }

    std::string text_of(WCHAR const* field, size_t capacity)
    {
        // The capacity goes along because a damaged field may have no terminator to stop at.
        return field_utf8(field, capacity);
    }

    void print_text_record(
        std::ostream& out, uint64_t index, DueRecord const& due, std::vector<std::string> const& damage)
    {
        // The index counts from 0 but people count from 1: index 0 is "due 1", and its offset is
        // the first byte after the count.
        out << "due " << index + 1 << " (offset " << backup_count_bytes + index * backup_record_bytes << ")"
            << (damage.empty() ? "" : " DAMAGED") << "\n";
        out << "  oid          " << due.oid << "\n";
        out << "  title        " << plain(text_of(due.title, DUE_TITLE_LENGTH)) << "\n";
        out << "  due date     " << iso_date_time(due.dueDate) << "\n";
        out << "  amount       " << amount_text(due.amount) << "\n";
        out << "  pay to       " << plain(text_of(due.payTo, DUE_PAY_TO_LENGTH)) << "\n";
        out << "  account no   " << plain(text_of(due.accountNo, DUE_ACCOUNT_NO_LENGTH)) << "\n";
        out << "  notes        " << plain(text_of(due.notes, DUE_NOTES_LENGTH)) << "\n";
        out << "  remind       " << due.remind << "\n";
        out << "  paid         " << due.paid << "\n";
        out << "  series id    " << due.seriesId << "\n";
        for (auto const& problem : damage)
            out << "  damaged:     " << problem << "\n";
    }

    void print_json_record(
        std::ostream& out, uint64_t index, DueRecord const& due, std::vector<std::string> const& damage)
    {
        // Here the index stays zero-based, unlike in the text report. No comma or newline follows
        // the record, since the shown callback writes the separators.
        out << "    {\"index\": " << index
            << ", \"offset\": " << backup_count_bytes + index * backup_record_bytes
            << ", \"oid\": " << due.oid
            << ", \"title\": " << json_string(text_of(due.title, DUE_TITLE_LENGTH))
            << ", \"dueDate\": " << json_string(iso_date_time(due.dueDate))
            << ", \"amount\": " << json_amount(due.amount)
            << ", \"payTo\": " << json_string(text_of(due.payTo, DUE_PAY_TO_LENGTH))
            << ", \"accountNo\": " << json_string(text_of(due.accountNo, DUE_ACCOUNT_NO_LENGTH))
            << ", \"notes\": " << json_string(text_of(due.notes, DUE_NOTES_LENGTH))
            << ", \"remind\": " << due.remind << ", \"paid\": " << due.paid
            << ", \"seriesId\": " << due.seriesId << ", \"damage\": " << json_strings(damage) << "}";
    }

}

BackupLayout backup_layout(uint64_t size, std::optional<int32_t> count)
{
    // When a count is given, size must be at least backup_count_bytes, because the unsigned
    // subtraction below would otherwise wrap to a huge body.
    BackupLayout layout;
    layout.size = size;
    layout.count = count;
    if (!count) {
        layout.problems.push_back(size == 0
                ? "the file is empty: it has no count"
                : "the file is " + plural(size, "byte", "bytes") + " long, too short for its 4-byte count");
        return layout;
    }
    uint64_t body = size - backup_count_bytes;
    layout.whole_records = body / backup_record_bytes;
    layout.partial_bytes = body % backup_record_bytes;
    // Has to return before the cast below, which would turn -1 into an enormous number of records.
    if (*count < 0) {
        layout.problems.push_back(
            "the count is negative (" + std::to_string(*count) + "): a restore adds nothing from this file");
        if (body > 0)
            layout.problems.push_back(
                "the " + plural(body, "byte", "bytes") + " after the count are not covered by it");
        return layout;
    }
    uint64_t expected = static_cast<uint64_t>(*count);
    // This problem does not end the check: a file with too high a count can still have exactly the
    // size its count asks for.
    if (*count > backup_max_count)
        layout.problems.push_back("the count " + std::to_string(*count) + " is more than a device holds ("
            + std::to_string(backup_max_count) + " dues)");
    // Worked out in 64 bits, so that a large count from a damaged file cannot overflow the
    // product.
    uint64_t expected_size = backup_count_bytes + expected * backup_record_bytes;
    layout.whole = size == expected_size;
    // A count of 5 with only 3 whole records gives 3, and a count of 2 with 3 whole records gives
    // 2. show_backup_file later holds the number of records it was handed against this.
    layout.records_to_read = std::min(expected, layout.whole_records);
    if (size < expected_size) {
        std::string problem = "the file ends early: its count says " + plural(expected, "record", "records")
            + " (" + std::to_string(expected_size) + " bytes), it holds "
            + plural(layout.whole_records, "whole record", "whole records");
        // Added only when the file breaks off inside a record; a cut exactly between two records
        // leaves no partial bytes to mention.
        if (layout.partial_bytes)
            problem += " and " + std::to_string(layout.partial_bytes) + " of the "
                + std::to_string(backup_record_bytes) + " bytes of the next";
        layout.problems.push_back(problem);
    } else if (size > expected_size) {
        // The excess is given in bytes even when it would make up whole records, as nothing after
        // the counted ones is read as a due.
        layout.problems.push_back(plural(size - expected_size, "byte follows", "bytes follow")
            + " the last of its " + plural(expected, "record", "records") + "; a restore ignores them");
    }
    return layout;
}

std::vector<std::string> record_damage(DueRecord const& due)
{
    // Gives a record from any source the same wording as the report, with dueDamage supplying the
    // flags that the reader passes to its callback.
    return damage_texts(due, dueDamage(&due));
}

namespace {

    // What the reader's callbacks print to.
    struct Inspection {
        // Borrowed from show_backup_file's caller, and set before the reader runs because both
        // callbacks write through it.
        std::ostream* out { nullptr };
        bool json { false };
        std::string path;
        uint64_t size { 0 };
        // Stays false when the reader never gets as far as a count, which tells show_backup_file
        // to print the head itself.
        bool counted { false };
        BackupLayout layout;
        // Serves both as the number of records printed so far and as the zero-based index of the
        // next one.
        uint64_t shown { 0 };
        // Counts records, not problems: a record with three damaged fields adds one.
        uint64_t damaged { 0 };

        void print_head(std::optional<int32_t> count)
        {
            // Kept in the Inspection because show_backup_file needs it again for the ending and
            // the verdict. The JSON head leaves the "dues" array open, so each path after it has
            // to close the array.
            layout = backup_layout(size, count);
            counted = true;
            if (json) {
                *out << "{\n  \"file\": " << json_string(path) << ",\n  \"size\": " << size
                     << ",\n  \"count\": " << (count ? std::to_string(*count) : "null")
                     << ",\n  \"whole\": " << (layout.whole ? "true" : "false")
                     << ",\n  \"problems\": " << json_strings(layout.problems) << ",\n  \"dues\": [";
            } else {
                *out << "file         " << plain(path) << "\n";
                *out << "size         " << size << " bytes\n";
                *out << "count        " << (count ? std::to_string(*count) : "(none)") << "\n";
                *out << "state        " << (layout.whole ? "whole" : "not whole") << "\n";
                for (auto const& problem : layout.problems)
                    *out << "problem      " << problem << "\n";
            }
        }
    };

    void counted(void* context, LONG count, LONG)
    {
        // The context is the Inspection that show_backup_file put first in its BackupFileReader;
        // the cast holds only as long as that stays so.
        static_cast<Inspection*>(context)->print_head(count);
    }

    BOOL shown(void* context, DueRecord const* image, DWORD damage_flags)
    {
        auto& inspection = *static_cast<Inspection*>(context);
        auto damage = damage_texts(*image, damage_flags);
        inspection.damaged += damage.empty() ? 0 : 1;
        // The separator goes before a record and not after it, so a read that stops early leaves
        // no trailing comma.
        if (inspection.json) {
            *inspection.out << (inspection.shown ? ",\n" : "\n");
            print_json_record(*inspection.out, inspection.shown, *image, damage);
        } else {
            print_text_record(*inspection.out, inspection.shown, *image, damage);
        }
        // Moved on only after printing, since the separator and the record's number and offset all
        // use the old value.
        ++inspection.shown;
        return TRUE;
    }

}

bool show_backup_file(
    std::filesystem::path const& path, ReportFormat format, std::ostream& out, std::string& error)
{
    // False has two meanings, told apart by error: it is set when the file could not be opened or
    // changed during the read, and left untouched when the report is complete but found problems
    // or damage.
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "\"" + path.string() + "\" is not a file";
        return false;
    }
    // The size is taken once, before reading, and the whole layout is judged by it. If this call
    // fails the file is not opened, so the null check below covers both failures.
    uint64_t size = std::filesystem::file_size(path, code);
    FILE* file = code ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open \"" + path.string() + "\"";
        return false;
    }
    Inspection inspection;
    inspection.out = &out;
    inspection.json = format == ReportFormat::Json;
    inspection.path = path.string();
    inspection.size = size;
    // The restore's own reader, so that the file is judged by the rules a
    // restore applies.
    BackupFileReader reader { &inspection, counted, shown };
    RestoreReport report {};
    readBackupFile(file, &reader, &report);
    std::fclose(file);
    // Without a count the head is still owed: it reports the missing count as a problem and, in
    // JSON, opens the array that the ending closes.
    if (!inspection.counted)
        inspection.print_head(std::nullopt);
    BackupLayout const& layout = inspection.layout;
    if (inspection.shown < layout.records_to_read) {
        // The file shrank while it was read.
        error = "\"" + path.string() + "\" changed while it was read";
        // Closes what the head opened so that the output remains valid JSON. The damagedRecords
        // total is left out, as the records were not all seen.
        if (inspection.json)
            out << "\n  ]\n}\n";
        return false;
    }
    if (inspection.json) {
        // With no records the bracket closes on the same line as "[]"; otherwise it goes on a line
        // of its own below the last record.
        out << (layout.records_to_read ? "\n  ]" : "]") << ",\n  \"damagedRecords\": " << inspection.damaged
            << "\n}\n";
    } else {
        out << plural(layout.records_to_read, "due", "dues") << " shown, " << inspection.damaged
            << " damaged\n";
    }
    // A matching size is not enough: a count beyond what a device holds leaves whole true but adds
    // a problem, and a damaged record shows in neither.
    return layout.whole && layout.problems.empty() && inspection.damaged == 0;
}

}
