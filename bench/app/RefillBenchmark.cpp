// The main list's refill with 1,000, 10,000 and 65,535 stored dues spread
// over 20 years (about 4, 42 and 273 rows in the shown month), measured
// beside a raw SQLite walk of as many 1152-byte records in due-date order.
#include <windows.h>
#include <commctrl.h>

#include "kernel/Environment.h"
#include "nls/Locale.h"
#include "objectstore/ObjectStore.h"
#include "RawBaseline.h"

#include "../../app/DueList.h"
#include "../../app/ProgramState.h"
#include "../../store/DueOperations.h"
#include "../../store/Schema.h"

#include <benchmark/benchmark.h>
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

std::filesystem::path makeFolder(char const* name)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A device store holding `count` dues, one every 20 * 365 / count days from
// January 1995, so they spread over twenty years.
struct StoreWithDues {
    HWND list { nullptr };
    HWND total { nullptr };
    HWND unpaid { nullptr };

    explicit StoreWithDues(int count)
    {
        std::filesystem::path folder = makeFolder(("vantrel-bench-app-" + std::to_string(count)).c_str());
        Kernel::set_state_folder(folder);
        Kernel::set_clock(&benchClock);
        if (!ObjectStore::open(ObjectStore::store_file_in(folder)))
            abort();
        Nls::set_device_locale("en-US");
        ensureDatabase();
        FILETIME start;
        SYSTEMTIME first {};
        first.wYear = 1995;
        first.wMonth = 1;
        first.wDay = 1;
        first.wHour = 9;
        SystemTimeToFileTime(&first, &start);
        ULONGLONG ticks = ((ULONGLONG)start.dwHighDateTime << 32) | start.dwLowDateTime;
        ULONGLONG step = 20ULL * 365 * 24 * 3600 * 10000000ULL / count;
        DueRecord due;
        resetDue(due);
        lstrcpyW(due.title, u"Electricity bill");
        lstrcpyW(due.payTo, u"City Power");
        for (int i = 0; i < count; ++i) {
            ULONGLONG at = ticks + step * i;
            FILETIME when { (DWORD)at, (DWORD)(at >> 32) };
            FileTimeToSystemTime(&when, &due.dueDate);
            due.amount = 10.0 + i % 90;
            due.paid = i % 3 == 0;
            addDue(due);
        }
        ObjectStore::commit();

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
};

// The benchmark runs its arguments one after the other; the store of the
// current argument is kept across the library's repeated calls.
StoreWithDues& storeWith(int count)
{
    static StoreWithDues* current = nullptr;
    static int currentCount = 0;
    if (!current || currentCount != count) {
        ObjectStore::close();
        current = new StoreWithDues(count);
        currentCount = count;
    }
    return *current;
}

void BM_RefillDueList(benchmark::State& state)
{
    int count = (int)state.range(0);
    StoreWithDues& store = storeWith(count);
    for (auto _ : state)
        refillDueList(store.list, store.total, store.unpaid);
    state.counters["rows"] = (double)SendMessageW(store.list, LVM_GETITEMCOUNT, 0, 0);
    releaseRowData(store.list);
}

// The raw work a refill cannot avoid: every record read in due-date order.
void BM_RawDueDateWalk(benchmark::State& state)
{
    size_t count = (size_t)state.range(0);
    sqlite3* db = RawBaseline::open_filled(makeFolder(("vantrel-bench-app-raw-" + std::to_string(count)).c_str()), count);
    sqlite3_stmt* walk = nullptr;
    sqlite3_prepare_v2(db, "SELECT oid, data FROM records ORDER BY due", -1, &walk, nullptr);
    for (auto _ : state) {
        size_t bytes = 0;
        while (sqlite3_step(walk) == SQLITE_ROW)
            bytes += (size_t)sqlite3_column_bytes(walk, 1);
        sqlite3_reset(walk);
        benchmark::DoNotOptimize(bytes);
    }
    sqlite3_finalize(walk);
    RawBaseline::close(db);
}

}

BENCHMARK(BM_RawDueDateWalk)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillDueList)->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
