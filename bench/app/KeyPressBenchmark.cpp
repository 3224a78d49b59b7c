// A key press on the main screen to idle, with 500 dues in the shown month:
// the selection moves one row and the two rows it touches repaint.
#include <commctrl.h>
#include <windows.h>

#include <ProgramResources.h>
#include <TestDevice.h>

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include "DueOperations.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <PhoneSeed.h>
#include <benchmark/benchmark.h>
#include <filesystem>

namespace {

// Times one arrow key on a device started from a seeded folder. seededFolder builds the dues in
// memory and has seedPhone write them before the program starts; the benchmark then alternates
// Down and Up, waiting for idle after each press. The device is shut down before its folder is
// removed.
std::filesystem::path seededFolder(int dues)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantrel-bench-app-keys";
    std::vector<DueRecord> records;
    DueRecord due;
    resetDue(due);
    lstrcpyW(due.title, u"Parking");
    for (int i = 0; i < dues; ++i) {
        due.dueDate = {};
        due.dueDate.wYear = 2005;
        due.dueDate.wMonth = 5;
        // May has 31 days, so each date is valid. As 31 and 24 share no factor, day and hour
        // together repeat only after 744 dues, and 500 dues get 500 different times.
        due.dueDate.wDay = (WORD)(1 + i % 31);
        due.dueDate.wHour = (WORD)(i % 24);
        due.amount = 1.0 + i;
        due.seriesId = i % 2;
        due.remind = i % 3 == 0;
        records.push_back(due);
    }
    seedPhone(folder, records);
    return folder;
}

void BM_KeyPressToIdle(benchmark::State& state)
{
    std::filesystem::path folder = seededFolder(500);
    Device::TestDeviceOptions options;
    options.state_folder = folder;
    auto device = Device::TestDevice::start_program(options);
    // An untimed first press, so that the loop does not measure the start of the program or its
    // first selection.
    device->press(Device::Key::Down);
    device->wait_for_idle();
    bool down = true;
    for (auto _ : state) {
        device->press(down ? Device::Key::Down : Device::Key::Up);
        device->wait_for_idle();
        // Alternating keeps the selection near the top instead of walking down the list as
        // iterations add up.
        down = !down;
    }
    device.reset();
    std::filesystem::remove_all(folder);
}

}

BENCHMARK(BM_KeyPressToIdle)->Unit(benchmark::kMillisecond);
