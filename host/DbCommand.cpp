// `vantrel db [--device DIR] list` and `vantrel db [--device DIR] dump NAME
// [--json]`: the property databases of a device's object store (CEOID, type,
// sort orders, record count) and the records of one of them (CEOID, then
// each property's identifier, type and value; FILETIMEs also as ISO
// date-times, texts as UTF-8). Opens the store read-only, so it works beside
// a running device and sees what that device has committed.
#include "HostCommand.h"

#include <TerminalText.h>

#include <kernel/CivilTime.h>
#include <kernel/Utf.h>
#include <objectstore/ObjectStore.h>

#include <windbase.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Always ten characters, zero-padded, so 26 gives "0x0000001A" and the CEOIDs in a listing line
// up; that and the terminator fit easily in the buffer.
std::string hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

// What a failed database call's last error means to the person who asked.
std::string failure_text(DWORD error)
{
    // The listed codes fall through to the last return, which appends the number, as in "the store
    // is locked (error 33)".
    std::string text;
    switch (error) {
    case ERROR_FILE_CORRUPT:
        text = "the store is damaged";
        break;
    case ERROR_BAD_FORMAT:
        text = "the file is not an object store";
        break;
    case ERROR_LOCK_VIOLATION:
        text = "the store is locked";
        break;
    case ERROR_READ_FAULT:
        text = "the file could not be read";
        break;
    case ERROR_OPEN_FAILED:
        text = "the file could not be opened";
        break;
    case ERROR_NOT_ENOUGH_MEMORY:
        text = "out of memory";
        break;
    default:
        // A code without a phrase of its own is returned at once, so that the number is not given
        // twice: 5 becomes just "error 5".
        return "error " + std::to_string(error);
    }
    return text + " (error " + std::to_string(error) + ")";
}

// A property identifier carries its type in the low word and its number in the high word.
// 0x0001001F is therefore property 1 of type LPWSTR, and only the low word decides the name here.
char const* type_name(CEPROPID propid)
{
    switch (TypeFromPropID(propid)) {
    case CEVT_I2:
        return "I2";
    case CEVT_I4:
        return "I4";
    case CEVT_R8:
        return "R8";
    case CEVT_BOOL:
        return "BOOL";
    case CEVT_UI2:
        return "UI2";
    case CEVT_UI4:
        return "UI4";
    case CEVT_LPWSTR:
        return "LPWSTR";
    case CEVT_FILETIME:
        return "FILETIME";
    case CEVT_BLOB:
        return "BLOB";
    }
    return "UNKNOWN";
}

// Ascending is the absence of the descending flag, so a direction is always printed; the other two
// flags add words only when set.
std::string sort_text(SORTORDERSPEC const& order)
{
    std::string text
        = hex(order.propid) + ((order.dwFlags & CEDB_SORT_DESCENDING) ? " descending" : " ascending");
    if (order.dwFlags & CEDB_SORT_CASEINSENSITIVE)
        text += " case-insensitive";
    if (order.dwFlags & CEDB_SORT_UNKNOWNFIRST)
        text += " unknown-first";
    return text;
}

using Export::json_string;

// Control characters shown as escapes, so that a text cannot disturb the
// terminal or the layout.
std::string plain_string(std::string_view utf8)
{
    std::string out = "\"";
    // The bytes are taken as unsigned so that UTF-8 lead and continuation bytes (0x80 and up) fail
    // the control character test and pass through unchanged. As a signed char they would be
    // negative and each be escaped.
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Gives nullopt for ticks that do not fit the signed type, tested before the cast would turn them
// negative, and for those civil_from_ticks refuses. The text dump then shows "not a date" and the
// JSON dump null, both beside the raw tick count.
std::optional<std::string> iso_time(uint64_t ticks)
{
    if (ticks > static_cast<uint64_t>(INT64_MAX))
        return std::nullopt;
    auto civil = Kernel::civil_from_ticks(static_cast<Kernel::Ticks>(ticks));
    if (!civil)
        return std::nullopt;
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", civil->year, civil->month,
        civil->day, civil->hour, civil->minute, civil->second, civil->millisecond);
    return std::string(buffer);
}

uint64_t ticks_of(FILETIME const& time)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A null pointer counts as an empty text; any other must be terminated, because the view's length
// is found by scanning for the zero.
std::string utf8_text(WCHAR const* text)
{
    return Kernel::utf8_from_utf16(text ? std::u16string_view(text) : std::u16string_view());
}

// A null pointer gives an empty span whatever the count says. The span only borrows the bytes,
// which in a dump lie in the record buffer that the next read reuses.
std::span<BYTE const> blob_bytes(CEPROPVAL const& value)
{
    if (!value.val.blob.lpb)
        return {};
    return std::span(value.val.blob.lpb, value.val.blob.dwCount);
}

// Two lowercase digits per byte without separators, so the bytes 0A FF become "0aff".
std::string hex_bytes(std::span<BYTE const> bytes)
{
    std::string out;
    char pair[3];
    for (auto byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(byte));
        out += pair;
    }
    return out;
}

// The number alone, without quotes, for both the text and the JSON output. The casts fix the
// 32-bit width and signedness whatever size the host's type has, booleans stay numeric, and a type
// not listed is shown as its unsigned 32-bit member.
std::string number_text(CEPROPVAL const& value)
{
    switch (TypeFromPropID(value.propid)) {
    case CEVT_I2:
        return std::to_string(value.val.iVal);
    case CEVT_I4:
        return std::to_string(static_cast<int32_t>(value.val.lVal));
    case CEVT_BOOL:
        return std::to_string(static_cast<int32_t>(value.val.boolVal));
    case CEVT_UI2:
        return std::to_string(value.val.uiVal);
    case CEVT_UI4:
        return std::to_string(static_cast<uint32_t>(value.val.ulVal));
    case CEVT_FILETIME:
        return std::to_string(ticks_of(value.val.filetime));
    case CEVT_R8: {
        double number = value.val.dblVal;
        // printf would write "inf" or "nan" here; these fixed words are the ones property_json
        // looks for when it decides whether to quote.
        if (!std::isfinite(number))
            return std::isnan(number) ? "NaN" : (number > 0 ? "Infinity" : "-Infinity");
        char buffer[40];
        // Seventeen significant digits are enough to read back the identical double, at the price
        // of output such as 0.10000000000000001 for 0.1.
        std::snprintf(buffer, sizeof buffer, "%.17g", number);
        return buffer;
    }
    default:
        return std::to_string(static_cast<uint32_t>(value.val.ulVal));
    }
}

void print_property_text(CEPROPVAL const& value, std::ostream& out)
{
    // The identifier is a 16-bit word, so at most five digits and the terminator are written.
    char number[8];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(PropIdFromPropID(value.propid)));
    out << "  " << hex(value.propid) << " (" << number << ") " << type_name(value.propid) << " ";
    switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR:
        out << plain_string(utf8_text(value.val.lpwstr));
        break;
    case CEVT_BLOB:
        out << blob_bytes(value).size() << " bytes " << hex_bytes(blob_bytes(value));
        break;
    case CEVT_FILETIME:
        out << number_text(value) << " (" << iso_time(ticks_of(value.val.filetime)).value_or("not a date")
            << ")";
        break;
    default:
        out << number_text(value);
    }
    out << "\n";
}

std::string property_json(CEPROPVAL const& value)
{
    std::ostringstream out;
    // The object is left open after "value": so that each case below adds just its value, and
    // FILETIME can add a further key before the closing brace.
    out << "{\"propid\": " << value.propid << ", \"id\": " << PropIdFromPropID(value.propid)
        << ", \"type\": \"" << type_name(value.propid) << "\", \"value\": ";
    switch (TypeFromPropID(value.propid)) {
    case CEVT_LPWSTR:
        out << json_string(utf8_text(value.val.lpwstr));
        break;
    case CEVT_BLOB:
        out << json_string(hex_bytes(blob_bytes(value)));
        break;
    case CEVT_R8: {
        // The suffix test catches both "Infinity" and "-Infinity"; finite numbers go out unquoted.
        std::string text = number_text(value);
        // JSON has no NaN or infinities.
        out << (text == "NaN" || text.ends_with("Infinity") ? json_string(text) : text);
        break;
    }
    case CEVT_FILETIME: {
        out << number_text(value) << ", \"iso\": ";
        auto iso = iso_time(ticks_of(value.val.filetime));
        out << (iso ? json_string(*iso) : "null");
        break;
    }
    default:
        out << number_text(value);
    }
    out << "}";
    return out.str();
}

// A database as CeOidGetInfo describes it.
struct Database {
    CEOID oid { 0 };
    CEDBASEINFO info {};

    std::string name() const
    {
        // The name is terminated inside its array; a full array is read whole.
        size_t length = 0;
        while (length < CEDB_MAXDBASENAMELEN && info.szDbaseName[length])
            ++length;
        return Kernel::utf8_from_utf16(std::u16string_view(info.szDbaseName, length));
    }
    std::span<SORTORDERSPEC const> sort_orders() const
    {
        // The stored count is capped at the array's size, so a larger one cannot lead past its
        // end. The span points into this object and must not outlive it.
        return std::span(info.rgSortSpecs, std::min<size_t>(info.wNumSortOrder, CEDB_MAXSORTORDER));
    }
};

// The database with this CEOID; nullopt with the last error set when there is
// none (it was deleted since it was listed) or it cannot be read.
std::optional<Database> describe(CEOID oid)
{
    CEOIDINFO object {};
    if (!CeOidGetInfo(oid, &object))
        return std::nullopt;
    // A CEOID can also name a file, folder or record. Such an object gets ERROR_INVALID_HANDLE,
    // which all_databases takes to mean "no longer a database" and skips.
    if (object.wObjType != OBJTYPE_DATABASE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    return Database { oid, object.infDatabase };
}

std::string database_json(Database const& database)
{
    std::ostringstream out;
    out << "{\"oid\": " << database.oid << ", \"name\": " << json_string(database.name())
        << ", \"type\": " << database.info.dwDbaseType << ", \"records\": " << database.info.wNumRecords
        << ", \"sortOrders\": [";
    bool first = true;
    for (auto const& order : database.sort_orders()) {
        out << (first ? "" : ", ") << "{\"propid\": " << order.propid
            << ", \"descending\": " << ((order.dwFlags & CEDB_SORT_DESCENDING) ? "true" : "false")
            << ", \"caseInsensitive\": " << ((order.dwFlags & CEDB_SORT_CASEINSENSITIVE) ? "true" : "false")
            << ", \"unknownFirst\": " << ((order.dwFlags & CEDB_SORT_UNKNOWNFIRST) ? "true" : "false") << "}";
        first = false;
    }
    out << "]}";
    return out.str();
}

// Every database in CEOID order, as CeFindFirstDatabase hands them out; false
// with the last error when they cannot be read.
bool all_databases(std::vector<Database>& databases)
{
    // Type 0 asks for databases of every type.
    HANDLE enumeration = CeFindFirstDatabase(0);
    if (enumeration == INVALID_HANDLE_VALUE)
        return false;
    DWORD error = 0;
    while (true) {
        CEOID oid = CeFindNextDatabase(enumeration);
        // Zero means either the end or a failure; only the last error tells them apart, and
        // ERROR_NO_MORE_ITEMS is the normal end.
        if (!oid) {
            error = GetLastError();
            break;
        }
        if (auto database = describe(oid))
            databases.push_back(*database);
        else if (GetLastError() != ERROR_INVALID_HANDLE) {
            error = GetLastError();
            break;
        }
        // A database deleted since the enumeration began is left out.
    }
    CloseHandle(enumeration);
    // Set again after CloseHandle, which may change the last error, because list_databases reads
    // it to explain a failure.
    SetLastError(error);
    return error == ERROR_NO_MORE_ITEMS;
}

int list_databases(bool json)
{
    // All databases are gathered before anything is printed, so a failed read leaves standard
    // output empty.
    std::vector<Database> databases;
    if (!all_databases(databases)) {
        std::cerr << "vantrel db: cannot read the databases: " << failure_text(GetLastError()) << "\n";
        return exit_failure;
    }
    // Handled before the check for an empty list, so that JSON readers get "[]" and not the
    // sentence "no databases".
    if (json) {
        std::cout << "[";
        for (size_t i = 0; i < databases.size(); ++i)
            std::cout << (i ? ",\n " : "") << database_json(databases[i]);
        std::cout << "]\n";
        return exit_success;
    }
    if (databases.empty()) {
        std::cout << "no databases\n";
        return exit_success;
    }
    for (auto const& database : databases) {
        std::cout << hex(database.oid) << "  type " << database.info.dwDbaseType << "  "
                  << database.info.wNumRecords << " records  " << plain_string(database.name()) << "\n";
        for (auto const& order : database.sort_orders())
            std::cout << "    sort " << sort_text(order) << "\n";
    }
    return exit_success;
}

// Writes every record of an open database, from the first in CEOID order;
// false with the last error when a read fails.
bool write_records(HANDLE handle, bool json, std::ostream& out, size_t& count)
{
    DWORD index = 0;
    if (!CeSeekDatabase(handle, CEDB_SEEK_BEGINNING, 0, &index))
        return GetLastError() == ERROR_NO_MORE_ITEMS; // an empty database
    // Starts as null with size 0: CEDB_ALLOWREALLOC lets the read allocate the buffer and grow it
    // for larger records. One buffer serves all records and is freed once after the loop.
    LPBYTE buffer = nullptr;
    DWORD size = 0;
    bool complete = true;
    while (true) {
        WORD properties = 0;
        // The null list asks for all properties. Nothing here moves to the next record; the loop
        // relies on the handle having been opened with CEDB_AUTOINCREMENT and would otherwise read
        // the first record forever.
        CEOID oid = CeReadRecordProps(handle, CEDB_ALLOWREALLOC, &properties, nullptr, &buffer, &size);
        if (!oid) {
            complete = GetLastError() == ERROR_NO_MORE_ITEMS;
            break;
        }
        // The property array stands at the start of the buffer, and its texts and blobs point into
        // the same buffer, so a record must be written out before the next read.
        auto values = std::span(reinterpret_cast<CEPROPVAL const*>(buffer), properties);
        if (json) {
            out << (count ? ",\n  " : "\n  ") << "{\"oid\": " << oid << ", \"properties\": [";
            for (size_t i = 0; i < values.size(); ++i)
                out << (i ? ", " : "") << property_json(values[i]);
            out << "]}";
        } else {
            out << "record " << hex(oid) << "\n";
            for (auto const& value : values)
                print_property_text(value, out);
        }
        ++count;
    }
    // Kept across LocalFree, which may change the last error the caller reports.
    DWORD error = GetLastError();
    LocalFree(buffer);
    SetLastError(error);
    return complete;
}

int dump_database(std::string const& name, bool json)
{
    std::u16string wide_name = Kernel::utf16_from_utf8(name);
    CEOID oid = 0;
    // With a CEOID of 0 the database is looked up by name and its CEOID stored in oid. Sort order
    // 0 gives the records in CEOID order, and the auto-increment flag is what moves write_records
    // forward.
    HANDLE handle = CeOpenDatabase(&oid, wide_name.data(), 0, CEDB_AUTOINCREMENT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // An empty name or one longer than a database name can be names
        // nothing, as does a name no database has.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_PARAMETER)
            std::cerr << "vantrel db: no database named \"" << name << "\"\n";
        else
            std::cerr << "vantrel db: cannot open \"" << name << "\": " << failure_text(error) << "\n";
        return exit_failure;
    }
    auto database = describe(oid);
    // The records are collected here and printed only once all are read, so a failure halfway
    // leaves no partial dump on standard output.
    std::ostringstream records;
    size_t count = 0;
    bool read = database && write_records(handle, json, records, count);
    // Holds the error of whichever step failed, describe or write_records, and is taken before
    // CloseHandle can replace it.
    DWORD error = GetLastError();
    CloseHandle(handle);
    if (!read) {
        std::cerr << "vantrel db: cannot read \"" << name << "\": " << failure_text(error) << "\n";
        return exit_failure;
    }
    std::ostringstream out;
    if (json)
        out << "{\"database\": " << database_json(*database) << ",\n \"records\": [" << records.str()
            << (count ? "\n " : "") << "]}\n";
    else
        out << "database " << hex(oid) << " " << plain_string(database->name()) << ", "
            << database->info.wNumRecords << " records\n"
            << records.str();
    std::cout << out.str();
    return exit_success;
}

int run_db(CommandLine const& line)
{
    if (line.arguments.empty()) {
        std::cerr << "vantrel db: say what to do: \"list\" or \"dump NAME\" (see vantrel db --help)\n";
        return exit_usage;
    }
    std::string const& action = line.arguments.front();
    bool is_list = action == "list";
    bool is_dump = action == "dump";
    if (!is_list && !is_dump) {
        std::cerr << "vantrel db: unknown action \"" << action << "\"; use \"list\" or \"dump NAME\"\n";
        return exit_usage;
    }
    // The action itself is counted. "list extra" has two arguments where one is wanted, so
    // arguments[1], "extra", is the one reported; too few can only happen to "dump".
    size_t wanted = is_list ? 1 : 2;
    if (line.arguments.size() != wanted) {
        std::cerr << (line.arguments.size() < wanted
                ? "vantrel db: dump needs the name of a database\n"
                : "vantrel db: unexpected argument \"" + line.arguments[wanted] + "\"\n");
        return exit_usage;
    }

    std::filesystem::path folder = line.options.state_folder_path();
    if (!inspected_folder_usable("vantrel db", folder))
        return exit_failure;
    std::error_code error;
    // Looked for before opening, so that a device without a store gets its own message. With the
    // error_code overload a failing lookup does not throw and ends in that same message.
    std::filesystem::path file = ObjectStore::store_file_in(folder);
    if (!std::filesystem::exists(file, error)) {
        std::cerr << "vantrel db: the device at \"" << folder.string() << "\" has no object store yet\n";
        return exit_failure;
    }
    std::string reason;
    if (!ObjectStore::open_read_only(file, &reason)) {
        std::cerr << "vantrel db: cannot read \"" << file.string() << "\": " << reason << "\n";
        return exit_failure;
    }
    bool json = line.has("--json");
    // The result is held so that the store is closed after a failed command as well as a
    // successful one.
    int result = is_list ? list_databases(json) : dump_database(line.arguments[1], json);
    ObjectStore::close();
    return result;
}

HostCommand const db_command { "db", "list the object store's databases or dump one's records", run_db,
    { { "--json", nullptr, "print JSON" } }, "db [--device DIR] list | dump NAME [--json]" };

}
