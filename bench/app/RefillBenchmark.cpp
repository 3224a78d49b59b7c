// The main list's refill with 1,000, 10,000 and 65,535 stored dues spread
// over 20 years (about 4, 41 and 269 rows in the shown month), and in the
// same iteration the raw work underneath it: one plain SQLite query of a
// plain table holding the same dues, read in due-date order into
// DueRecords. The "ratio" counter is refill time over raw time.
#include <windows.h>
#include <commctrl.h>

#include "kernel/Environment.h"
#include "nls/Locale.h"
#include "objectstore/ObjectStore.h"

#include "../../app/DueList.h"
#include "../../app/ProgramState.h"
#include "../../store/DueOperations.h"
#include "../../store/DueStore.h"
#include "../../store/Schema.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>

namespace {

class FixedClock : public Kernel::Clock {
public:
    Kernel::Ticks utc_now() const override { return 127621008000000000LL; } // 1 June 2005 12:00 UTC
    Kernel::Ticks to_local(Kernel::Ticks utc) const override { return utc; }
};

FixedClock benchClock;

// One due every 20 * 365 / count days from January 1995.
DueRecord sampleDue(int i, int count)
{
    SYSTEMTIME first {};
    first.wYear = 1995;
    first.wMonth = 1;
    first.wDay = 1;
    first.wHour = 9;
    FILETIME start;
    SystemTimeToFileTime(&first, &start);
    ULONGLONG ticks = ((ULONGLONG)start.dwHighDateTime << 32) | start.dwLowDateTime;
    ticks += 20ULL * 365 * 24 * 3600 * 10000000ULL / count * i;
    FILETIME when { (DWORD)ticks, (DWORD)(ticks >> 32) };
    DueRecord due;
    resetDue(due);
    FileTimeToSystemTime(&when, &due.dueDate);
    wsprintfW(due.title, u"Electricity bill %d", i);
    lstrcpyW(due.payTo, u"City Power and Light");
    wsprintfW(due.accountNo, u"ACC-%d", i);
    lstrcpyW(due.notes, u"Pay online before the end of the month");
    due.amount = 10.0 + i % 90;
    due.paid = i % 3 == 0;
    due.seriesId = (DWORD)(i % 50);
    return due;
}

struct Fixture {
    explicit Fixture(int count)
    {
        char pattern[] = "/tmp/vantrel-bench-app-XXXXXX";
        folder = mkdtemp(pattern);
        Kernel::set_state_folder(folder);
        Kernel::set_clock(&benchClock);
        if (!ObjectStore::open(ObjectStore::store_file_in(folder)))
            abort();
        Nls::set_device_locale("en-US");
        ensureDatabase();
        for (int i = 0; i < count; ++i)
            addDue(sampleDue(i, count));
        ObjectStore::commit();

        sqlite3_open((folder / "raw.db").c_str(), &raw);
        sqlite3_exec(raw,
            "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;"
            "CREATE TABLE dues(oid INTEGER PRIMARY KEY, title TEXT, due_date INTEGER, remind INTEGER, amount REAL,"
            " pay_to TEXT, account_no TEXT, paid INTEGER, notes TEXT, series_id INTEGER);"
            "CREATE INDEX dues_by_date ON dues(due_date); BEGIN;",
            nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(raw, "INSERT INTO dues VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < count; ++i) {
            DueRecord due = sampleDue(i, count);
            FILETIME time;
            SystemTimeToFileTime(&due.dueDate, &time);
            sqlite3_bind_int64(insert, 1, i + 1);
            sqlite3_bind_text16(insert, 2, due.title, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, (int64_t)(((uint64_t)time.dwHighDateTime << 32) | time.dwLowDateTime));
            sqlite3_bind_int(insert, 4, due.remind);
            sqlite3_bind_double(insert, 5, due.amount);
            sqlite3_bind_text16(insert, 6, due.payTo, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text16(insert, 7, due.accountNo, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, due.paid);
            sqlite3_bind_text16(insert, 9, due.notes, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 10, due.seriesId);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);

        InitCommonControls();
        list = CreateWindowW(u"SysListView32", u"", WS_POPUP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 176, 148, nullptr, nullptr, nullptr, nullptr);
        total = CreateWindowW(u"static", u"", WS_POPUP, 0, 150, 176, 14, nullptr, nullptr, nullptr, nullptr);
        unpaid = CreateWindowW(u"static", u"", WS_POPUP, 0, 164, 176, 14, nullptr, nullptr, nullptr, nullptr);
        LVCOLUMNW column {};
        column.mask = LVCF_WIDTH;
        column.cx = 165;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
        listMonth.wYear = 2005;
        listMonth.wMonth = 6;
    }

    ~Fixture()
    {
        releaseRowData(list);
        DestroyWindow(list);
        DestroyWindow(total);
        DestroyWindow(unpaid);
        sqlite3_close(raw);
        ObjectStore::close();
        Kernel::set_clock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    sqlite3* raw { nullptr };
    HWND list { nullptr };
    HWND total { nullptr };
    HWND unpaid { nullptr };
};

void copyText(WCHAR* field, int length, const void* text)
{
    const WCHAR* source = (const WCHAR*)text;
    int i = 0;
    while (source && i < length - 1 && source[i]) {
        field[i] = source[i];
        i++;
    }
    field[i] = 0;
}

int walkRaw(sqlite3* raw)
{
    sqlite3_stmt* query = nullptr;
    sqlite3_prepare_v2(raw,
        "SELECT oid, title, due_date, remind, amount, pay_to, account_no, paid, notes, series_id FROM dues ORDER BY due_date, oid",
        -1, &query, nullptr);
    int count = 0;
    while (sqlite3_step(query) == SQLITE_ROW) {
        DueRecord due;
        resetDue(due);
        due.oid = (CEOID)sqlite3_column_int64(query, 0);
        copyText(due.title, DUE_TITLE_LENGTH, sqlite3_column_text16(query, 1));
        uint64_t ticks = (uint64_t)sqlite3_column_int64(query, 2);
        FILETIME time = { (DWORD)ticks, (DWORD)(ticks >> 32) };
        FileTimeToSystemTime(&time, &due.dueDate);
        due.remind = sqlite3_column_int(query, 3);
        due.amount = sqlite3_column_double(query, 4);
        copyText(due.payTo, DUE_PAY_TO_LENGTH, sqlite3_column_text16(query, 5));
        copyText(due.accountNo, DUE_ACCOUNT_NO_LENGTH, sqlite3_column_text16(query, 6));
        due.paid = sqlite3_column_int(query, 7);
        copyText(due.notes, DUE_NOTES_LENGTH, sqlite3_column_text16(query, 8));
        due.seriesId = (DWORD)sqlite3_column_int64(query, 9);
        benchmark::DoNotOptimize(due);
        count++;
    }
    sqlite3_finalize(query);
    return count;
}

void BM_RefillDueList(benchmark::State& state)
{
    int count = (int)state.range(0);
    Fixture fixture(count);
    refillDueList(fixture.list, fixture.total, fixture.unpaid); // warm both caches
    walkRaw(fixture.raw);
    double refillSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        refillDueList(fixture.list, fixture.total, fixture.unpaid);
        auto middle = std::chrono::steady_clock::now();
        int walked = walkRaw(fixture.raw);
        auto end = std::chrono::steady_clock::now();
        if (walked != count)
            state.SkipWithError("the raw walk did not see every due");
        double refill = std::chrono::duration<double>(middle - start).count();
        refillSeconds += refill;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(refill);
    }
    state.counters["rows"] = (double)SendMessageW(fixture.list, LVM_GETITEMCOUNT, 0, 0);
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1000 / state.iterations());
    state.counters["ratio"] = benchmark::Counter(refillSeconds / rawSeconds);
}

}

BENCHMARK(BM_RefillDueList)->Arg(1000)->Arg(10000)->Arg(65535)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
