// "Paid" and "UnPaid" on one due with 65,535 stored and 32,768 reminders
// registered, through the device: from the key that chooses the command to
// idle, which includes the program's write, its reminder, its refill of the
// list and the device's commit. Its anchor, in the same run, is the same
// work in tuned raw SQLite on the same rows (TunedReminders.h): the update
// with its keyed reminder, the commit and the full ordered scan; the goal
// is a ratio of at most 0.5.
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
#include <TunedReminders.h>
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
    int reminders = (int)state.range(1);
    TunedDues dues = tunedDues(count);
    for (size_t i = 0; i < dues.records.size() && reminders > 0; ++i) {
        if (dues.records[i].paid)
            continue;
        dues.records[i].remind = 1;
        dues.rows[i].remind = 1;
        --reminders;
    }
    std::filesystem::path folder = seedFolder(dues);
    TunedReminders* raw = tuned_reminders_create(
        (folder / "raw.db").c_str(), (uint16_t const*)u"\\Program Files\\Vantrel\\Vantrel.exe");
    if (!raw || !tuned_reminders_insert(raw, dues.rows.data(), dues.rows.size())) {
        state.SkipWithError("the anchor could not be built");
        return;
    }
    // The anchor marks a due with a reminder paid and unpaid in turn.
    size_t rawDue = 0;
    while (rawDue + 1 < dues.rows.size() && !(dues.rows[rawDue].remind && !dues.rows[rawDue].paid))
        ++rawDue;
    Device::TestDeviceOptions options;
    options.state_folder = folder;
    // June 2005: about 269 of the dues in the list.
    options.local_time = "2005-06-15T10:30:00";
    auto device = Device::TestDevice::start_program(options);
    device->press(Device::Key::Down);
    device->wait_for_idle();
    tuned_reminders_scan(raw, consumeRow, nullptr);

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
        bool updated = tuned_reminders_set_paid(raw, &dues.rows[rawDue], paid ? 1 : 0);
        size_t scanned = tuned_reminders_scan(raw, consumeRow, nullptr);
        auto end = std::chrono::steady_clock::now();
        if (!updated || scanned != (size_t)count)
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
    tuned_reminders_close(raw);
    std::filesystem::remove_all(folder);
}

}

BENCHMARK(BM_PaidKeyToIdle)
    ->Args({ 65535, 32768 })
    ->Args({ 65535, 0 })
    ->ArgNames({ "dues", "reminders" })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
