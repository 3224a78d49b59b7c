// The store's contents in memory: the catalog of databases with their
// counters, and every record of each database in each of its sort orders,
// so that walks, seeks and counts never reach SQLite. SQLite stays the only
// durable record: the store changes this only after the file took the same
// change, and drops it (to read it again) when the file went back.
#pragma once

#include "SortedRecords.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ObjectStore {

struct SortSpec {
    uint32_t propid { 0 };
    uint32_t flags { 0 };
};

struct DatabaseInfo {
    uint32_t oid { 0 };
    std::u16string name;
    uint32_t type { 0 };
    std::vector<SortSpec> sort_specs;
    uint64_t record_count { 0 };
    uint64_t data_size { 0 };
    int64_t modified { 0 }; // FILETIME ticks, UTC
};

class RecordIndex {
public:
    struct Database {
        DatabaseInfo info;
        std::unordered_map<uint32_t, std::unique_ptr<IndexedRecord>> records;
        SortedRecords by_oid { -1 };
        // Each sort order is put in order when a handle first walks it.
        std::optional<SortedRecords> orders[max_sort_orders];
        bool counters_changed { false };
        // While the records are read from the file: in the order it gave them.
        std::vector<IndexedRecord*> loading;
    };

    void clear();
    bool has_catalog() const { return m_has_catalog; }
    bool has_records() const { return m_has_records; }

    // Loading, from the file: the catalog first, then every record.
    void add_database(DatabaseInfo);
    // Makes room for the records the catalog counts, so that loading them
    // never grows a table.
    void set_catalog_loaded();
    // False when the record names a database the catalog lacks.
    bool load_record(uint32_t database, std::unique_ptr<IndexedRecord>);
    void set_records_loaded();

    Database* database(uint32_t oid);
    Database* database_named(std::u16string_view folded_name);
    std::map<uint32_t, Database>& databases() { return m_databases; }
    void remove_database(uint32_t oid);
    // The database holding a record, if any.
    std::optional<uint32_t> database_of_record(uint32_t oid) const;

    // The records of a database in a sort order (-1: CEOID order).
    SortedRecords const& order(Database&, int slot);

    // Changes that the file has already taken.
    void add_record(Database&, std::unique_ptr<IndexedRecord>);
    void rewrite_record(
        Database&, IndexedRecord&, std::string properties, std::string (&keys)[max_sort_orders]);
    void remove_record(Database&, uint32_t oid);
    std::vector<uint32_t> take_changed_counters();

private:
    bool m_has_catalog { false };
    bool m_has_records { false };
    std::map<uint32_t, Database> m_databases;
    std::unordered_map<std::u16string, uint32_t> m_by_folded_name;
    std::unordered_map<uint32_t, uint32_t> m_database_of_record;
};

std::u16string fold_name(std::u16string_view);

}
