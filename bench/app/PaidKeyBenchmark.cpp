// "Paid" and "UnPaid" on one due with 65,535 stored, through the device:
// from the key that chooses the command to idle, which includes the
// program's write, its refill of the list and the device's commit. Its
// anchor, in the same run, is the tuned raw ordered scan of the same rows
// (TunedSqlite.h); the goal is a ratio of at most 0.5.
#include <commctrl.h>
#include <windows.h>

#include <ProgramResources.h>
#include <TestDevice.h>

#include "kernel/Environment.h"
#include "objectstore/ObjectStore.h"

#include "DueOperations.h"
#include "ReminderScheduler.h"
#include "Schema.h"
#include "resource.h"

#include <DueSamples.h>
#include <MenuKeys.h>
#include <PhoneSeed.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>

namespace {

std::filesystem::path seedFolder(TunedDues const& dues)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantrel-bench-app-paid";
    seedPhone(folder, dues.records);
    return folder;
}

void consumeRow(TunedRow const* row, void*)
{
    benchmark::DoNotOptimize(row->amount);
}

void BM_PaidKeyToIdle(benchmark::State& state)
{
    int count = (int)state.range(0);
    TunedDues dues = tunedDues(count);
    std::filesystem::path folder = seedFolder(dues);
    TunedStore* raw = tuned_create((folder / "raw.db").c_str(), dues.rows.data(), dues.rows.size());
    if (!raw) {
        state.SkipWithError("the anchor could not be built");
        return;
    }
    Device::TestDeviceOptions options;
    options.state_folder = folder;
    // June 2005: about 269 of the dues in the list.
    options.local_time = "2005-06-15T10:30:00";
    auto device = Device::TestDevice::start_program(options);
    device->press(Device::Key::Down);
    device->wait_for_idle();
    tuned_ordered_scan(raw, consumeRow, nullptr);

    bool paid = true;
    double keySeconds = 0;
    double rawSeconds = 0;
    int rows = 0;
    for (auto _ : state) {
        int command = paid ? IDM_PAID : IDM_UNPAID;
        std::vector<unsigned> digits;
        bool found = device->on_gui([&] { return digitsFor(softKeyMenu(false), command, digits); });
        if (!found) {
            state.SkipWithError("the command is not in the Options menu");
            break;
        }
        device->press(Device::Key::Soft2);
        device->wait_for_idle();
        for (size_t i = 0; i + 1 < digits.size(); ++i) {
            device->press(digits[i]);
            device->wait_for_idle();
        }
        auto start = std::chrono::steady_clock::now();
        device->press(digits.back());
        device->device().wait_for_idle(std::chrono::seconds(60));
        auto middle = std::chrono::steady_clock::now();
        size_t scanned = tuned_ordered_scan(raw, consumeRow, nullptr);
        auto end = std::chrono::steady_clock::now();
        if (scanned != (size_t)count)
            state.SkipWithError("the anchor did not see every due");
        double key = std::chrono::duration<double>(middle - start).count();
        keySeconds += key;
        rawSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(key);
        paid = !paid;
    }
    rows = device->on_gui([] {
        HWND list = GetDlgItem(FindWindowW(u"KestrioClass", u"Vantrel"), IDC_DUE_LIST);
        return (int)SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
    });
    state.counters["rows"] = rows;
    state.counters["raw_ms"] = benchmark::Counter(rawSeconds * 1000 / (double)state.iterations());
    state.counters["ratio"] = benchmark::Counter(keySeconds / rawSeconds);
    device.reset();
    tuned_close(raw);
    std::filesystem::remove_all(folder);
}

}

BENCHMARK(BM_PaidKeyToIdle)->Arg(65535)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
