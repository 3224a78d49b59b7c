// How long the reminder search takes with 10, 100 and 1,000 notifications
// registered (the due's own one last, so the whole list is walked), by the
// system's keyed search and by the program's own walk: warm, and as the
// device runs it, first after a committed change; beside one SQLite point
// query on the same store file in the same run.
#include "ReminderScheduler.h"

#include <kernel/Environment.h>
#include <notify.h>
#include <objectstore/ObjectStore.h>
#include <windbase.h>

#include <benchmark/benchmark.h>
#include <objectstore/RawConnection.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr char16_t program_path[] = u"\\Program Files\\Vantrel\\Vantrel.exe";

// An empty state folder of this process under the system's temporary
// folder, made the kernel's, with its store open.
std::filesystem::path openFreshStore(char const* prefix)
{
    auto folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Kernel::set_state_folder(folder);
    ObjectStore::open(ObjectStore::store_file_in(folder));
    return folder;
}

struct Device {
    std::filesystem::path folder;
    HINSTANCE instance { nullptr };
    ReminderScheduler scheduler;

    explicit Device(int registered)
    {
        folder = openFreshStore("vantrel-bench-reminders-");
        instance = static_cast<HINSTANCE>(Kernel::register_module({ program_path, {} }));
        scheduler.setUp(instance);

        SYSTEMTIME start {};
        start.wYear = 2005;
        start.wMonth = 5;
        start.wDay = 14;
        start.wHour = 9;
        SYSTEMTIME end = start;
        end.wHour = 23;
        end.wMinute = 59;
        // Other dues' reminders first, this due's last.
        for (int i = 0; i < registered - 1; ++i) {
            WCHAR text[64];
            wsprintfW(text, TEXT("Due %d $12.50 5/14/2005 9:00 AM"), i);
            scheduler.setReminder(static_cast<DWORD>(1000 + i), start, end, text);
        }
        scheduler.setReminder(7, start, end, TEXT("Phone $42.00 5/14/2005 9:00 AM"));
        ObjectStore::commit();
    }
    ~Device()
    {
        Kernel::unregister_module(instance);
        ObjectStore::close();
        std::filesystem::remove_all(folder);
    }
};

// Second argument: 1 for the keyed search, 0 for the walk.
void BM_FindNotification(benchmark::State& state)
{
    Device device(static_cast<int>(state.range(0)));
    if (state.range(1) == 0)
        device.scheduler.findUserNotification = NULL;
    HANDLE found = nullptr;
    for (auto _ : state) {
        found = device.scheduler.findNotification(7);
        benchmark::DoNotOptimize(found);
    }
    if (!found)
        state.SkipWithError("the due's notification was not found");
}
BENCHMARK(BM_FindNotification)
    ->ArgsProduct({ { 10, 100, 1000 }, { 1, 0 } })
    ->ArgNames({ "registered", "keyed" })
    ->Unit(benchmark::kMicrosecond);

// The search as the device runs it: the first one after a user action that
// changed the store and was committed (the goal: under 1 ms with 1,000
// registered).
void BM_FindNotificationAfterCommit(benchmark::State& state)
{
    Device device(static_cast<int>(state.range(0)));
    if (state.range(1) == 0)
        device.scheduler.findUserNotification = NULL;
    CEOID oid = 0;
    CeCreateDatabase(const_cast<LPWSTR>(u"Bench_Changes"), 0, 0, nullptr);
    HANDLE changes = CeOpenDatabase(&oid, const_cast<LPWSTR>(u"Bench_Changes"), 0, 0, nullptr);
    ObjectStore::commit();
    HANDLE found = nullptr;
    ULONG round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CEPROPVAL value {};
        value.propid = 0x00010013; // a CEVT_UI4 property
        value.val.ulVal = ++round;
        if (CeWriteRecordProps(changes, 0, 1, &value) == 0 || !ObjectStore::commit())
            state.SkipWithError("the change between the searches failed");
        state.ResumeTiming();
        found = device.scheduler.findNotification(7);
        benchmark::DoNotOptimize(found);
    }
    CloseHandle(changes);
    if (!found)
        state.SkipWithError("the due's notification was not found");
}
BENCHMARK(BM_FindNotificationAfterCommit)
    ->ArgsProduct({ { 10, 100, 1000 }, { 1, 0 } })
    ->ArgNames({ "registered", "keyed" })
    ->Unit(benchmark::kMicrosecond);

// The two platform calls the program's search is made of, each on its own,
// with n notifications registered as the scheduler registers them (directly,
// not through the search, which would make the set-up quadratic). The
// search pays CeGetUserNotification once per registered notification and
// CeGetUserNotificationHandles once; a restore searches once per due it adds.
struct Registered {
    std::filesystem::path folder;
    std::vector<HANDLE> handles;

    explicit Registered(int count)
    {
        folder = openFreshStore("vantrel-bench-notification-calls-");
        WCHAR title[] = u"Orlowen Alarm";
        WCHAR sound[] = u"alarm1.wav";
        WCHAR application[] = u"\\Program Files\\Vantrel\\Vantrel.exe";
        for (int i = 0; i < count; ++i) {
            WCHAR arguments[16];
            wsprintfW(arguments, TEXT("%u"), unsigned(1000 + i));
            WCHAR text[64];
            wsprintfW(text, TEXT("Due %d $12.50 5/14/2005 9:00 AM"), i);
            CE_NOTIFICATION_TRIGGER trigger {};
            trigger.dwSize = sizeof trigger;
            trigger.dwType = CNT_PERIOD;
            trigger.lpszApplication = application;
            trigger.lpszArguments = arguments;
            trigger.stStartTime = { 2005, 5, 0, 14, 9, 0, 0, 0 };
            trigger.stEndTime = { 2005, 5, 0, 14, 23, 59, 0, 0 };
            CE_USER_NOTIFICATION user {};
            user.ActionFlags = PUN_DIALOG;
            user.pwszDialogTitle = title;
            user.pwszDialogText = text;
            user.pwszSound = sound;
            user.nMaxSound = 260;
            handles.push_back(CeSetUserNotificationEx(nullptr, &trigger, &user));
        }
        ObjectStore::commit();
    }
    ~Registered()
    {
        ObjectStore::close();
        std::filesystem::remove_all(folder);
    }
};

void BM_GetUserNotificationCall(benchmark::State& state)
{
    Registered registered(static_cast<int>(state.range(0)));
    std::vector<BYTE> buffer(8192);
    size_t next = 0;
    for (auto _ : state) {
        DWORD needed = 0;
        BOOL got
            = CeGetUserNotification(registered.handles[next], DWORD(buffer.size()), &needed, buffer.data());
        benchmark::DoNotOptimize(got);
        if (++next == registered.handles.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetUserNotificationCall)->Arg(1000)->Arg(10000)->Arg(21845);

void BM_GetUserNotificationHandlesCall(benchmark::State& state)
{
    Registered registered(static_cast<int>(state.range(0)));
    std::vector<HANDLE> handles(registered.handles.size());
    for (auto _ : state) {
        DWORD count = 0;
        BOOL got = CeGetUserNotificationHandles(handles.data(), DWORD(handles.size()), &count);
        benchmark::DoNotOptimize(got);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetUserNotificationHandlesCall)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(21845)
    ->Unit(benchmark::kMicrosecond);

// One indexed lookup of one row, prepared once: the unit the search pays
// about once per registered notification.
void BM_SqlitePointQuery(benchmark::State& state)
{
    Device device(1000);
    sqlite3* connection = ObjectStore::raw_connection();
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT * FROM notifications WHERE handle = ?1", -1, &statement, nullptr);
    int64_t handle = 500;
    for (auto _ : state) {
        sqlite3_bind_int64(statement, 1, handle);
        int rc = sqlite3_step(statement);
        benchmark::DoNotOptimize(rc);
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
}
BENCHMARK(BM_SqlitePointQuery)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
