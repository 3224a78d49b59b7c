// The phone as the web page sees it, with 500 dues in the shown month (a
// third of them with a reminder, so the presenter has notifications to
// watch): a key press as the server posts it to the frame the page can
// show (published, encoded as PNG, with the soft keys' labels), and one
// frame's PNG encoding and size.
#include <windows.h>
#include <commctrl.h>

#include <PhoneSession.h>
#include <SoftKeyLabels.h>
#include <ProgramResources.h>
#include <ProgramRestart.h>
#include <TestDevice.h>

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include "../../reminders/ReminderScheduler.h"
#include "../../store/DueOperations.h"
#include "../../store/Schema.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>

namespace {

std::filesystem::path seeded_folder(int dues)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantrel-bench-phone";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "My Documents");
    Kernel::set_state_folder(folder);
    ObjectStore::open(ObjectStore::store_file_in(folder));
    auto resources = program_resources();
    void* instance = Kernel::register_module({ u"\\Program Files\\Vantrel\\Vantrel.exe",
        std::basic_string_view<std::byte>(resources.data(), resources.size()) });
    reminderScheduler.setUp((HINSTANCE)instance);
    ensureDatabase();
    DueRecord due;
    resetDue(due);
    lstrcpyW(due.title, u"Parking");
    for (int i = 0; i < dues; ++i) {
        due.dueDate = {};
        due.dueDate.wYear = 2005;
        due.dueDate.wMonth = 5;
        due.dueDate.wDay = (WORD)(1 + i % 31);
        due.dueDate.wHour = (WORD)(1 + i % 23);
        due.amount = 1.0 + i;
        due.remind = i % 3 == 0;
        addDue(due);
    }
    ObjectStore::commit();
    ObjectStore::close();
    Kernel::unregister_module(instance);
    return folder;
}

struct Phone {
    std::filesystem::path folder { seeded_folder(500) };
    std::unique_ptr<Device::PhoneSession> session;
    std::unique_ptr<Device::TestDevice> device;

    Phone()
    {
        Device::TestDeviceOptions options;
        options.state_folder = folder;
        // May's list, before every reminder's time, so no dialog covers it.
        options.local_time = "2005-05-01T00:00:00";
        device = Device::TestDevice::start(
            [this] {
                session = std::make_unique<Device::PhoneSession>(*Device::Device::current(), Device::vantrel_phone_program());
                return session->gui_main();
            },
            options);
        device->wait_for_idle();
    }
    ~Phone()
    {
        device.reset();
        session.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_KeyPressToPageFrame(benchmark::State& state)
{
    Phone phone;
    auto& device = phone.device->device();
    bool down = true;
    size_t png_bytes = 0;
    for (auto _ : state) {
        uint64_t seen = device.last_frame().sequence;
        device.press_key(down ? 0x28 : 0x26);
        auto frame = device.wait_for_frame(seen, std::chrono::seconds(5));
        if (frame.sequence <= seen)
            state.SkipWithError("no new frame");
        // What the server sends with each frame: its PNG and the soft keys'
        // labels, read on the GUI thread.
        png_bytes = Device::encode_png(frame).size();
        Device::SoftKeyLabels labels;
        device.run_on_gui_thread([&] { labels = Device::current_soft_key_labels(); });
        benchmark::DoNotOptimize(labels);
        down = !down;
    }
    state.counters["png_bytes"] = double(png_bytes);
    state.counters["rows"] = double(phone.device->on_gui([] {
        HWND list = GetDlgItem(FindWindowW(u"KestrioClass", u"Vantrel"), 1007);
        return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    }));
}

void BM_EncodeOneFrame(benchmark::State& state)
{
    Phone phone;
    auto frame = phone.device->frame();
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = Device::encode_png(frame).size());
    state.counters["png_bytes"] = double(bytes);
    state.counters["raw_bytes"] = double(frame.pixels.size() * 4);
}

}

BENCHMARK(BM_KeyPressToPageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
