// Reads a state folder's store back the hard way after a crash or a fault:
// SQLite's own integrity check, a walk of the due database in which every
// record must carry exactly the ten properties of a due, and the reminders
// registered for the program. Used by the kill, fault and disk-full tests.
#pragma once

#include <notify.h>
#include <windbase.h>
#include <windows.h>

#include "DueVersions.h"
#include "ProgramStore.h"

#include "DueDatabaseWalk.h"
#include "DueStore.h"
#include "ProgramNotifications.h"
#include "Schema.h"

#include <algorithm>
#include <map>
#include <objectstore/RawConnection.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <vector>

struct StoreState {
    bool opened { false };
    std::string problem; // empty when every check passed
    std::map<CEOID, uint64_t> versions; // oid -> version of each stored due
    std::multiset<CEOID> reminders; // the oid of each registered reminder
};

inline std::string integrityOf(sqlite3* connection)
{
    if (!connection)
        return "no connection";
    std::string result;
    auto collect = [](void* out, int columns, char** values, char**) {
        auto& text = *static_cast<std::string*>(out);
        for (int i = 0; i < columns; ++i) {
            if (!text.empty())
                text += "; ";
            text += values[i] ? values[i] : "NULL";
        }
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(connection, "PRAGMA integrity_check", collect, &result, &error) != SQLITE_OK) {
        result = std::string("integrity_check failed: ") + (error ? error : "?");
        sqlite3_free(error);
    }
    return result;
}

inline std::multiset<CEOID> registeredReminders()
{
    std::multiset<CEOID> oids;
    forEachProgramNotification(reliabilityProgramPath, [&](CE_NOTIFICATION_INFO_HEADER const& header) {
        CEOID oid = 0;
        for (WCHAR const* c = header.pcent->lpszArguments; c && *c; ++c)
            oid = oid * 10 + static_cast<CEOID>(*c - u'0');
        oids.insert(oid);
    });
    return oids;
}

// Walks the due database of the open store. Every record must be whole:
// exactly the ten due properties, PROP_OID its own identifier, and fields
// that are one version's throughout.
inline void walkDues(StoreState& state)
{
    static const CEPROPID properties[DUE_PROP_COUNT] = { PROP_OID, PROP_TITLE, PROP_DUE_DATE, PROP_REMIND,
        PROP_AMOUNT, PROP_PAY_TO, PROP_ACCOUNT_NO, PROP_PAID, PROP_NOTES, PROP_SERIES_ID };
    bool opened = forEachStoredDue(PROP_DUE_DATE, [&](CEOID oid, CEPROPVAL const* values, WORD count) {
        std::set<CEPROPID> seen;
        bool oidMatches = false;
        for (WORD i = 0; i < count; ++i) {
            seen.insert(values[i].propid);
            if (values[i].propid == PROP_OID)
                oidMatches = values[i].val.ulVal == oid;
        }
        bool whole = count == DUE_PROP_COUNT
            && seen == std::set<CEPROPID>(std::begin(properties), std::end(properties));
        DueRecord due;
        resetDue(due);
        fillDueFromProps(due, values, count);
        auto version = versionOfDue(due);
        if (!whole || !oidMatches || !version) {
            state.problem
                = "record " + std::to_string(oid) + " is torn (" + std::to_string(count) + " properties)";
            return false;
        }
        if (!state.versions.emplace(oid, *version).second) {
            state.problem = "record " + std::to_string(oid) + " was walked twice";
            return false;
        }
        return true;
    });
    if (!opened) {
        state.problem = "the due database cannot be opened";
        return;
    }
    DueStore store;
    WORD counted = store.countRecords(DUE_DATABASE_NAME);
    if (state.problem.empty() && counted != state.versions.size())
        state.problem = "countRecords says " + std::to_string(counted) + ", the walk found "
            + std::to_string(state.versions.size());
}

// Exactly one reminder for each due with "Remind Me" that is unpaid, none
// for any other due or for a due that is gone.
inline std::string reminderProblem(StoreState const& state)
{
    std::multiset<CEOID> expected;
    for (auto const& [oid, version] : state.versions) {
        DueRecord due = dueOfVersion(version);
        if (due.remind == 1 && due.paid == 0)
            expected.insert(oid);
    }
    if (expected == state.reminders)
        return {};
    return "reminders do not match the dues (" + std::to_string(state.reminders.size()) + " registered, "
        + std::to_string(expected.size()) + " expected)";
}

// Opens the folder's store in this process, checks it and closes it again.
inline StoreState checkStoreFolder(std::filesystem::path const& folder)
{
    StoreState state;
    std::string reason;
    if (!startProgramStore(folder, &reason)) {
        state.problem = "the store does not open: " + reason;
        ObjectStore::close();
        return state;
    }
    state.opened = true;
    std::string integrity = integrityOf(ObjectStore::raw_connection());
    if (integrity != "ok")
        state.problem = "integrity check: " + integrity;
    if (state.problem.empty())
        walkDues(state);
    if (state.problem.empty()) {
        state.reminders = registeredReminders();
        state.problem = reminderProblem(state);
    }
    ObjectStore::close();
    return state;
}
