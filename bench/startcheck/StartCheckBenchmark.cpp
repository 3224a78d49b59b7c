// The full check the object store gets at the first start after an unclean
// stop (a kill, a crash, a power cut), with 65,535 dues stored: the store's
// open with and without it, SQLite's integrity and quick checks run raw in C
// on the same file in the same run (the anchor), and the phone's whole start
// to idle with and without it.
#include <windows.h>

#include <TestDevice.h>

#include <objectstore/ObjectStore.h>

#include "RawCheck.h"

#include <DueSamples.h>
#include <PhoneSeed.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

constexpr int due_count = 65535;

std::filesystem::path const& seededFolder()
{
    static std::filesystem::path const folder = [] {
        auto folder = std::filesystem::temp_directory_path() / "vantrel-bench-startcheck";
        seedPhone(folder, tunedDues(due_count).records);
        return folder;
    }();
    return folder;
}

std::filesystem::path storeFile()
{
    return ObjectStore::store_file_in(seededFolder());
}

// What a killed phone leaves beside its store.
void leaveOpenMark()
{
    std::ofstream(storeFile().string() + "-open");
}

void BM_StoreOpen(benchmark::State& state)
{
    bool unclean = state.range(0) != 0;
    auto file = storeFile();
    for (auto _ : state) {
        if (unclean) {
            state.PauseTiming();
            leaveOpenMark();
            state.ResumeTiming();
        }
        std::string reason;
        if (!ObjectStore::open(file, &reason)) {
            state.SkipWithError(reason.c_str());
            return;
        }
        if (ObjectStore::checked_in_full() != unclean) {
            state.SkipWithError("the check ran when it should not, or did not when it should");
            return;
        }
        ObjectStore::close();
    }
    state.SetLabel(unclean ? "after an unclean stop (full check)" : "after a clean stop");
}
BENCHMARK(BM_StoreOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RawCheck(benchmark::State& state)
{
    char const* pragma = state.range(0) ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)";
    auto file = storeFile();
    for (auto _ : state) {
        if (!raw_check(file.c_str(), pragma)) {
            state.SkipWithError("the raw check failed");
            return;
        }
    }
    state.SetLabel(pragma);
}
BENCHMARK(BM_RawCheck)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Start to idle: the store opened, the program's first refill and paint,
// the first frame.
void BM_PhoneStartToIdle(benchmark::State& state)
{
    bool unclean = state.range(0) != 0;
    Device::TestDeviceOptions options;
    options.state_folder = seededFolder();
    options.local_time = "2005-06-15T10:30:00";
    for (auto _ : state) {
        if (unclean)
            leaveOpenMark();
        auto start = std::chrono::steady_clock::now();
        auto device = Device::TestDevice::start_program(options);
        device->wait_for_idle();
        auto idle = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(idle - start).count());
        if (device->device().store_problem()) {
            state.SkipWithError(device->device().store_problem()->c_str());
            return;
        }
        if (ObjectStore::checked_in_full() != unclean) {
            state.SkipWithError("the check ran when it should not, or did not when it should");
            return;
        }
    }
    state.SetLabel(unclean ? "after an unclean stop (full check)" : "after a clean stop");
}
BENCHMARK(BM_PhoneStartToIdle)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}

BENCHMARK_MAIN();
