// The main list's refill with 1,000, 10,000 and 65,535 stored dues spread
// over 20 years (about 4, 41 and 269 rows in the shown month), and in the
// same iteration its anchor: the tuned raw ordered scan of the same rows
// (TunedSqlite.h). The "ratio" counter is refill time over anchor time; the
// goal is at most 0.5 at 65,535 and at most 1 at 1,000.
#include <commctrl.h>
#include <windows.h>

#include <kernel/Environment.h>
#include <nls/Locale.h>
#include <objectstore/ObjectStore.h>

#include "DueList.h"
#include "DueOperations.h"
#include "DueStore.h"
#include "ProgramState.h"
#include "Schema.h"

#include <DueSamples.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

// Measures refillDueList against a raw SQLite scan of the same dues. A Fixture builds both sides
// in one temporary folder: the object store filled through addDue, and a raw database made from
// the matching rows, plus the windows that the refill writes to. Each iteration then times one
// refill and one scan back to back, so both meet the same machine conditions. The clock is fixed
// and its local time equals UTC, so results do not depend on the day or time zone of the run.
class FixedClock : public Kernel::Clock {
public:
    Kernel::Ticks utc_now() const override { return 127621008000000000LL; } // 1 June 2005 12:00 UTC
    Kernel::Ticks to_local(Kernel::Ticks utc) const override { return utc; }
};

// Has static lifetime because the kernel is given its address; the fixture takes it back in its
// destructor.
FixedClock benchClock;

// Everything one benchmark run needs, set up in the constructor and undone in the destructor. The
// state folder and clock are set before the store is opened, and the store is open before any due
// is added.
struct Fixture {
    explicit Fixture(int count)
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/vantrel-bench-app-XXXXXX";
        folder = mkdtemp(pattern);
        Kernel::set_state_folder(folder);
        Kernel::set_clock(&benchClock);
        if (!ObjectStore::open(ObjectStore::store_file_in(folder)))
            abort();
        Nls::set_device_locale("en-US");
        ensureDatabase();
        rawDues = tunedDues(count);
        for (DueRecord const& due : rawDues.records)
            addDue(due);
        ObjectStore::commit();

        // Lies in the state folder, so removing the folder removes the anchor as well.
        raw = tuned_create((folder / "raw.db").c_str(), rawDues.rows.data(), rawDues.rows.size());
        if (!raw)
            abort();

        InitCommonControls();
        // Created without WS_VISIBLE: the windows receive the refill's output but are not shown.
        list = CreateWindowW(u"SysListView32", u"", WS_POPUP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 176, 148,
            nullptr, nullptr, nullptr, nullptr);
        total = CreateWindowW(u"static", u"", WS_POPUP, 0, 150, 176, 14, nullptr, nullptr, nullptr, nullptr);
        unpaid = CreateWindowW(u"static", u"", WS_POPUP, 0, 164, 176, 14, nullptr, nullptr, nullptr, nullptr);
        LVCOLUMNW column {};
        column.mask = LVCF_WIDTH;
        column.cx = 165;
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, (LPARAM)&column);
        // Selects June 2005, the same month as the fixed clock.
        listMonth.wYear = 2005;
        listMonth.wMonth = 6;
    }

    ~Fixture()
    {
        // Needs the list window, so it runs before the window is destroyed.
        releaseRowData(list);
        DestroyWindow(list);
        DestroyWindow(total);
        DestroyWindow(unpaid);
        tuned_close(raw);
        ObjectStore::close();
        Kernel::set_clock(nullptr);
        // The overload with an error code does not throw on a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    TunedDues rawDues;
    TunedStore* raw { nullptr };
    HWND list { nullptr };
    HWND total { nullptr };
    HWND unpaid { nullptr };
};

void consumeRow(TunedRow const* row, void*)
{
    // Keeps the compiler from dropping the read of the row as unused.
    benchmark::DoNotOptimize(row->amount);
}

void BM_RefillDueList(benchmark::State& state)
{
    int count = (int)state.range(0);
    Fixture fixture(count);
    refillDueList(fixture.list, fixture.total, fixture.unpaid); // warm both caches
    tuned_ordered_scan(fixture.raw, consumeRow, nullptr);
    double refillSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        refillDueList(fixture.list, fixture.total, fixture.unpaid);
        auto middle = std::chrono::steady_clock::now();
        // The scan runs in the same iteration but outside the reported time: only the refill is
        // passed to SetIterationTime.
        int walked = (int)tuned_ordered_scan(fixture.raw, consumeRow, nullptr);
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
    // A ratio of sums, which equals the ratio of the means because each iteration adds one refill
    // and one scan. Refills totalling 200 ms against scans totalling 500 ms give 0.4.
    state.counters["ratio"] = benchmark::Counter(refillSeconds / rawSeconds);
}

}

// UseManualTime makes the library report the refill times set in the loop; without it the raw scan
// would be counted too.
BENCHMARK(BM_RefillDueList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(65535)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
