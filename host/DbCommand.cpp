// `vantrel db [--device DIR] list` and `vantrel db [--device DIR] dump NAME
// [--json]`: the property databases of a device's object store (CEOID, type,
// sort orders, record count) and the records of one of them (CEOID, then
// each property's identifier, type and value; FILETIMEs also as ISO
// date-times, texts as UTF-8). Opens the store read-only, so it works beside
// a running device and sees what that device has committed.
#include "HostCommand.h"

#include <ShownText.h>

#include <kernel/CivilTime.h>
#include <kernel/Utf.h>
#include <objectstore/DatabaseHandle.h>
#include <objectstore/ObjectStore.h>
#include <objectstore/StoreInstance.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

using namespace ObjectStore;

constexpr uint32_t sort_descending = 0x1;
constexpr uint32_t sort_case_insensitive = 0x2;
constexpr uint32_t sort_unknown_first = 0x4;

std::string hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", value);
    return buffer;
}

char const* type_name(ValueType type)
{
    switch (type) {
    case ValueType::Int16:
        return "I2";
    case ValueType::Int32:
        return "I4";
    case ValueType::Double:
        return "R8";
    case ValueType::Bool:
        return "BOOL";
    case ValueType::UInt16:
        return "UI2";
    case ValueType::UInt32:
        return "UI4";
    case ValueType::String:
        return "LPWSTR";
    case ValueType::FileTime:
        return "FILETIME";
    case ValueType::Blob:
        return "BLOB";
    }
    return "UNKNOWN";
}

std::string sort_text(SortSpec const& order)
{
    std::string text = hex(order.propid) + ((order.flags & sort_descending) ? " descending" : " ascending");
    if (order.flags & sort_case_insensitive)
        text += " case-insensitive";
    if (order.flags & sort_unknown_first)
        text += " unknown-first";
    return text;
}

using Export::json_string;

// Control characters shown as escapes, so that a text cannot disturb the
// terminal or the layout.
std::string plain_string(std::string_view utf8)
{
    std::string out = "\"";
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

std::u16string text_of(PropertyView const& view)
{
    std::u16string text(view.bytes.size() / 2, u'\0');
    std::memcpy(text.data(), view.bytes.data(), text.size() * 2);
    return text;
}

std::string hex_bytes(std::span<std::byte const> bytes)
{
    std::string out;
    char pair[3];
    for (auto byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(byte));
        out += pair;
    }
    return out;
}

std::string number_text(PropertyView const& view)
{
    switch (type_of(view.propid)) {
    case ValueType::Int16:
        return std::to_string(static_cast<int16_t>(view.fixed));
    case ValueType::Int32:
    case ValueType::Bool:
        return std::to_string(static_cast<int32_t>(view.fixed));
    case ValueType::UInt16:
        return std::to_string(static_cast<uint16_t>(view.fixed));
    case ValueType::UInt32:
        return std::to_string(static_cast<uint32_t>(view.fixed));
    case ValueType::FileTime:
        return std::to_string(view.fixed);
    case ValueType::Double: {
        double value;
        std::memcpy(&value, &view.fixed, sizeof value);
        if (!std::isfinite(value))
            return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
        char buffer[40];
        std::snprintf(buffer, sizeof buffer, "%.17g", value);
        return buffer;
    }
    default:
        return std::to_string(view.fixed);
    }
}

void print_property_text(PropertyView const& view, std::ostream& out)
{
    char number[8];
    std::snprintf(number, sizeof number, "%u", view.propid >> 16);
    out << "  " << hex(view.propid) << " (" << number << ") " << type_name(type_of(view.propid)) << " ";
    switch (type_of(view.propid)) {
    case ValueType::String:
        out << plain_string(Kernel::utf8_from_utf16(text_of(view)));
        break;
    case ValueType::Blob:
        out << view.bytes.size() << " bytes " << hex_bytes(view.bytes);
        break;
    case ValueType::FileTime:
        out << number_text(view) << " (" << iso_time(view.fixed).value_or("not a date") << ")";
        break;
    default:
        out << number_text(view);
    }
    out << "\n";
}

std::string property_json(PropertyView const& view)
{
    std::ostringstream out;
    out << "{\"propid\": " << view.propid << ", \"id\": " << (view.propid >> 16) << ", \"type\": \""
        << type_name(type_of(view.propid)) << "\", \"value\": ";
    switch (type_of(view.propid)) {
    case ValueType::String:
        out << json_string(Kernel::utf8_from_utf16(text_of(view)));
        break;
    case ValueType::Blob:
        out << json_string(hex_bytes(view.bytes));
        break;
    case ValueType::Double: {
        std::string text = number_text(view);
        // JSON has no NaN or infinities.
        out << (text == "NaN" || text.ends_with("Infinity") ? json_string(text) : text);
        break;
    }
    case ValueType::FileTime: {
        out << number_text(view) << ", \"iso\": ";
        auto iso = iso_time(view.fixed);
        out << (iso ? json_string(*iso) : "null");
        break;
    }
    default:
        out << number_text(view);
    }
    out << "}";
    return out.str();
}

std::string database_json(DatabaseInfo const& info)
{
    std::ostringstream out;
    out << "{\"oid\": " << info.oid << ", \"name\": " << json_string(Kernel::utf8_from_utf16(info.name))
        << ", \"type\": " << info.type << ", \"records\": " << info.record_count << ", \"sortOrders\": [";
    for (size_t i = 0; i < info.sort_specs.size(); ++i) {
        auto const& order = info.sort_specs[i];
        out << (i ? ", " : "") << "{\"propid\": " << order.propid
            << ", \"descending\": " << ((order.flags & sort_descending) ? "true" : "false")
            << ", \"caseInsensitive\": " << ((order.flags & sort_case_insensitive) ? "true" : "false")
            << ", \"unknownFirst\": " << ((order.flags & sort_unknown_first) ? "true" : "false") << "}";
    }
    out << "]}";
    return out.str();
}

class CollectRecord final : public ReadSink {
public:
    Result<void> accept(ObjectStore::IndexedRecord const& record) override
    {
        bytes = record.properties;
        return {};
    }
    std::string bytes;
};

int list_databases(Store& store, bool json)
{
    auto databases = store.databases();
    if (databases.is_error()) {
        std::cerr << "vantrel db: cannot read the databases: " << databases.error().message << "\n";
        return exit_failure;
    }
    if (json) {
        std::cout << "[";
        for (size_t i = 0; i < databases.value().size(); ++i)
            std::cout << (i ? ",\n " : "") << database_json(databases.value()[i]);
        std::cout << "]\n";
        return exit_success;
    }
    if (databases.value().empty()) {
        std::cout << "no databases\n";
        return exit_success;
    }
    for (auto const& info : databases.value()) {
        std::cout << hex(info.oid) << "  type " << info.type << "  " << info.record_count << " records  "
                  << plain_string(Kernel::utf8_from_utf16(info.name)) << "\n";
        for (auto const& order : info.sort_specs)
            std::cout << "    sort " << sort_text(order) << "\n";
    }
    return exit_success;
}

int dump_database(Store& store, std::string const& name, bool json)
{
    auto found = store.find_database(Kernel::utf16_from_utf8(name));
    if (found.is_error()) {
        std::cerr << "vantrel db: cannot read the databases: " << found.error().message << "\n";
        return exit_failure;
    }
    if (!found.value()) {
        std::cerr << "vantrel db: no database named \"" << name << "\"\n";
        return exit_failure;
    }
    DatabaseInfo info = *found.value();
    auto opened = DatabaseHandle::open(store, info, 0, DatabaseHandle::AutoIncrement::Yes);
    if (opened.is_error()) {
        std::cerr << "vantrel db: cannot open \"" << name << "\": " << opened.error().message << "\n";
        return exit_failure;
    }
    auto handle = opened.release_value();
    std::ostringstream out;
    if (json)
        out << "{\"database\": " << database_json(info) << ",\n \"records\": [";
    else
        out << "database " << hex(info.oid) << " " << plain_string(Kernel::utf8_from_utf16(info.name)) << ", "
            << info.record_count << " records\n";
    size_t count = 0;
    while (true) {
        CollectRecord record;
        auto read = handle->read(record);
        if (read.is_error()) {
            if (read.error().kind == ErrorKind::NoMoreItems)
                break;
            std::cerr << "vantrel db: cannot read \"" << name << "\": " << read.error().message << "\n";
            return exit_failure;
        }
        auto bytes = std::as_bytes(std::span(record.bytes.data(), record.bytes.size()));
        if (json) {
            out << (count ? ",\n  " : "\n  ") << "{\"oid\": " << read.value() << ", \"properties\": [";
            bool first = true;
            for_each_property(bytes, [&](PropertyView const& view) {
                out << (first ? "" : ", ") << property_json(view);
                first = false;
            });
            out << "]}";
        } else {
            out << "record " << hex(read.value()) << "\n";
            for_each_property(bytes, [&](PropertyView const& view) { print_property_text(view, out); });
        }
        ++count;
    }
    if (json)
        out << (count ? "\n " : "") << "]}\n";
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
    auto store = current_store();
    int result = exit_failure;
    if (store.is_error())
        std::cerr << "vantrel db: cannot read \"" << file.string() << "\": " << store.error().message << "\n";
    else if (is_list)
        result = list_databases(*store.value(), line.has("--json"));
    else
        result = dump_database(*store.value(), line.arguments[1], line.has("--json"));
    ObjectStore::close();
    return result;
}

HostCommand const db_command { "db", "list the object store's databases or dump one's records", run_db,
    { { "--json", nullptr, "print JSON" } }, "db [--device DIR] list | dump NAME [--json]" };

}
