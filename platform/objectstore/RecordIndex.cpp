// The catalog and the records in memory, kept in step with the file.
#include "RecordIndex.h"

#include <kernel/Environment.h>

#include <utility>

namespace ObjectStore {

// Keeps several views of the same data in step: databases by CEOID and by folded name, the
// database of each record, and the sorted orders. Loading runs add_database, set_catalog_loaded,
// load_record for each record and then set_records_loaded; later changes go through the add,
// rewrite and remove methods, which also update the counters. A Database owns its records through
// unique_ptr while its orders hold raw pointers, so a record must leave the orders before it is
// freed. Folding lowers ASCII capitals alone, so other letters in a name must match exactly.
std::u16string fold_name(std::u16string_view name)
{
    std::u16string folded(name);
    for (auto& unit : folded) {
        if (unit >= u'A' && unit <= u'Z')
            unit = unit + 0x20;
    }
    return folded;
}

void RecordIndex::clear()
{
    m_has_catalog = false;
    m_has_records = false;
    m_databases.clear();
    m_by_folded_name.clear();
    m_database_of_record.clear();
}

void RecordIndex::add_database(DatabaseInfo info)
{
    uint32_t oid = info.oid;
    m_by_folded_name[fold_name(info.name)] = oid;
    Database& database = m_databases[oid];
    database.info = std::move(info);
}

void RecordIndex::set_catalog_loaded()
{
    size_t counted = 0;
    for (auto& [oid, database] : m_databases) {
        database.records.reserve(static_cast<size_t>(database.info.record_count));
        database.loading.reserve(static_cast<size_t>(database.info.record_count));
        counted += static_cast<size_t>(database.info.record_count);
    }
    m_database_of_record.reserve(counted);
    m_has_catalog = true;
}

// Leaves the counters alone, since the catalog's figures already include the records being loaded.
// For an unknown database nothing changes and the record is freed on return.
bool RecordIndex::load_record(uint32_t database_oid, std::unique_ptr<IndexedRecord> record)
{
    Database* found = database(database_oid);
    if (!found)
        return false;
    m_database_of_record[record->oid] = database_oid;
    found->loading.push_back(record.get());
    found->records.emplace(record->oid, std::move(record));
    return true;
}

void RecordIndex::set_records_loaded()
{
    // The file gives the records in CEOID order, so this order needs no sort.
    for (auto& [oid, database] : m_databases)
        database.by_oid.assign(std::exchange(database.loading, {}));
    m_has_records = true;
}

// The pointer leads into a std::map node, so it stays valid while other databases are added or
// removed, until this one is removed or clear runs.
RecordIndex::Database* RecordIndex::database(uint32_t oid)
{
    auto it = m_databases.find(oid);
    return it == m_databases.end() ? nullptr : &it->second;
}

RecordIndex::Database* RecordIndex::database_named(std::u16string_view folded_name)
{
    auto it = m_by_folded_name.find(std::u16string(folded_name));
    return it == m_by_folded_name.end() ? nullptr : database(it->second);
}

void RecordIndex::remove_database(uint32_t oid)
{
    Database* found = database(oid);
    if (!found)
        return;
    // The record list and the name are read from the Database, so both lookups are cleaned before
    // the entry itself is erased.
    for (auto const& [record_oid, record] : found->records)
        m_database_of_record.erase(record_oid);
    m_by_folded_name.erase(fold_name(found->info.name));
    m_databases.erase(oid);
}

std::optional<uint32_t> RecordIndex::database_of_record(uint32_t oid) const
{
    auto it = m_database_of_record.find(oid);
    if (it == m_database_of_record.end())
        return {};
    return it->second;
}

SortedRecords const& RecordIndex::order(Database& database, int slot)
{
    if (slot < 0)
        return database.by_oid;
    // Built on first use and kept from then on; slot must be below max_sort_orders, and the
    // records' keys for it must already be filled in.
    auto& order = database.orders[slot];
    if (!order) {
        // Taken in CEOID order: records added in the order of their key (dues
        // entered month by month, a series) are then in order already.
        order.emplace(slot);
        order->assign(database.by_oid.records());
    }
    return *order;
}

// The deltas are signed, so a removal passes negative numbers: 5 records and -1 give 4. The flag
// makes take_changed_counters report the database.
static void count(RecordIndex::Database& database, int64_t records, int64_t bytes)
{
    database.info.record_count
        = static_cast<uint64_t>(static_cast<int64_t>(database.info.record_count) + records);
    database.info.data_size = static_cast<uint64_t>(static_cast<int64_t>(database.info.data_size) + bytes);
    database.info.modified = Kernel::clock().utc_now();
    database.counters_changed = true;
}

void RecordIndex::add_record(Database& database, std::unique_ptr<IndexedRecord> record)
{
    IndexedRecord* added = record.get();
    count(database, 1, static_cast<int64_t>(added->properties.size()));
    m_database_of_record[added->oid] = database.info.oid;
    database.records.emplace(added->oid, std::move(record));
    database.by_oid.insert(added);
    // An order not built yet is skipped, because order() will build it from by_oid, which already
    // holds this record.
    for (auto& order : database.orders) {
        if (order)
            order->insert(added);
    }
}

void RecordIndex::rewrite_record(
    Database& database, IndexedRecord& record, std::string properties, std::string (&keys)[max_sort_orders])
{
    // Runs before the properties are moved, as it needs the old length: 40 bytes becoming 52 add
    // 12 to data_size.
    count(database, 0,
        static_cast<int64_t>(properties.size()) - static_cast<int64_t>(record.properties.size()));
    record.properties = std::move(properties);
    record.unpacked.clear();
    record.unpacked.shrink_to_fit();
    for (size_t slot = 0; slot < max_sort_orders; ++slot) {
        // An unchanged key keeps its place. A changed one is stored even when its order is not
        // built yet, so that a later build sorts by it; by_oid needs no update because the CEOID
        // stays the same.
        if (record.keys[slot] == keys[slot])
            continue;
        auto& order = database.orders[slot];
        // Taken out under its old key, put back under the new one.
        if (order)
            order->erase(&record);
        record.keys[slot] = std::move(keys[slot]);
        if (order)
            order->insert(&record);
    }
}

void RecordIndex::remove_record(Database& database, uint32_t oid)
{
    auto it = database.records.find(oid);
    if (it == database.records.end())
        return;
    IndexedRecord* record = it->second.get();
    count(database, -1, -static_cast<int64_t>(record->properties.size()));
    // Erasing from an order reads the record's key and CEOID to find it, so this comes before the
    // records table frees the record.
    database.by_oid.erase(record);
    for (auto& order : database.orders) {
        if (order)
            order->erase(record);
    }
    m_database_of_record.erase(oid);
    database.records.erase(it);
}

// Reports a change once: the flags are cleared as they are gathered, so a second call with no
// change in between returns an empty list.
std::vector<uint32_t> RecordIndex::take_changed_counters()
{
    std::vector<uint32_t> changed;
    for (auto& [oid, database] : m_databases) {
        if (database.counters_changed)
            changed.push_back(oid);
        database.counters_changed = false;
    }
    return changed;
}

}
