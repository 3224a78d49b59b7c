// The phone as the web page sees it, with 500 dues in the shown month (a
// third of them with a reminder, so the presenter has notifications to
// watch): a key press as the server posts it to what the page can show
// (published with the soft keys' labels, the input mode, the reminders and
// the window tree; the frame encoded as PNG), and one frame's PNG encoding
// and size.
#include <commctrl.h>
#include <windows.h>

#include <PhoneSession.h>
#include <ProgramResources.h>
#include <ProgramRestart.h>
#include <ShownScreen.h>
#include <TestDevice.h>

#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>

#include "DueOperations.h"
#include "ReminderScheduler.h"
#include "Schema.h"

#include <HttpTestClient.h>
#include <PagePicture.h>
#include <PhoneSeed.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <memory>
#include <mutex>
#include <regex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::filesystem::path seeded_folder(int dues)
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "vantrel-bench-phone";
    std::vector<DueRecord> records;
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
        records.push_back(due);
    }
    seedPhone(folder, records);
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
        device = Device::TestDevice::start_phone(session, options);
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
    // As the page's server has it: the phone publishes what it shows (the
    // frame, the soft keys' labels, the input mode, the reminders, the
    // window tree) as it goes idle.
    device.publish_what_is_shown();
    phone.device->wait_for_idle();
    bool down = true;
    size_t png_bytes = 0;
    for (auto _ : state) {
        auto before = device.wait_for_shown(0, std::chrono::milliseconds(0));
        uint64_t seen = before ? before->sequence : 0;
        device.press_key(down ? 0x28 : 0x26);
        auto shown = device.wait_for_shown(seen, std::chrono::seconds(5));
        if (!shown || shown->sequence <= seen || !shown->content.frame) {
            state.SkipWithError("nothing new is shown");
            return;
        }
        // What the server sends with it: the frame's PNG.
        png_bytes = Device::encode_png(*shown->content.frame).size();
        benchmark::DoNotOptimize(shown->content.soft1_label);
        down = !down;
    }
    state.counters["png_bytes"] = double(png_bytes);
    state.counters["rows"] = double(phone.device->on_gui([] {
        HWND list = GetDlgItem(FindWindowW(u"KestrioClass", u"Vantrel"), 1007);
        return int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    }));
}

// The same key press as BM_KeyPressToPageFrame, on the same 500 dues, but
// the whole way the page's key takes: the real vantrel phone and its server,
// a POST to the ordered input channel with the session's bearer token and the
// page's Origin, and the frame read off the page's event stream. Reports the
// median and the 95th percentile over 200 presses (the goal: a frame within
// 16 ms); BM_KeyPressToPageFrame is its anchor, the device driven directly.
struct ServedPhone {
    std::filesystem::path folder { seeded_folder(500) };
    pid_t pid { -1 };
    int port { 0 };
    std::string authorization; // the page's bearer header
    std::string error;

    ServedPhone()
    {
        int out[2];
        if (pipe(out) != 0) {
            error = "no pipe";
            return;
        }
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            std::string device = folder.string();
            execl(VANTREL_BIN, VANTREL_BIN, "--device", device.c_str(), "--no-browser", "--port", "0",
                "--clock", "2005-05-01T00:00:00", "--tz", "UTC", "--locale", "en-US",
                static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string printed;
        std::smatch match;
        std::regex address("http://127\\.0\\.0\\.1:(\\d+)/#token=([0-9a-fA-F]+)");
        char buffer[512];
        while (!std::regex_search(printed, match, address)) {
            ssize_t got = read(out[0], buffer, sizeof buffer);
            if (got <= 0) {
                error = "vantrel printed no address: " + printed;
                close(out[0]);
                return;
            }
            printed.append(buffer, size_t(got));
        }
        close(out[0]);
        port = std::stoi(match[1]);
        // The page keeps the address's token and presents it as a bearer.
        authorization = "Bearer " + match[2].str();
    }
    ~ServedPhone()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        std::filesystem::remove_all(folder);
    }
};

// The frame numbers the event stream announces, as the page reads them.
class FrameStream {
public:
    FrameStream(int port, std::string const& authorization)
        : m_client("127.0.0.1", port)
    {
        m_thread = std::thread([this, authorization] {
            m_client.get(
                "/events", { { "Authorization", authorization } }, [this](char const* data, size_t length) {
                    std::lock_guard lock(m_mutex);
                    m_text.append(data, length);
                    static std::regex const frame("\"sequence\":(\\d+)");
                    for (std::smatch match; std::regex_search(m_text, match, frame);) {
                        m_latest = std::max<uint64_t>(m_latest, std::stoull(match[1]));
                        m_text = match.suffix();
                    }
                    m_changed.notify_all();
                    return !m_stopping;
                });
        });
    }
    ~FrameStream()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_client.stop();
        m_thread.join();
    }
    uint64_t latest()
    {
        std::lock_guard lock(m_mutex);
        return m_latest;
    }
    bool wait_beyond(uint64_t seen)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_latest > seen; });
    }

private:
    WebTest::Client m_client;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
    uint64_t m_latest { 0 };
    bool m_stopping { false };
};

void BM_KeyThroughOrderedChannelToPageFrame(benchmark::State& state)
{
    ServedPhone phone;
    if (!phone.error.empty()) {
        state.SkipWithError(phone.error.c_str());
        return;
    }
    WebTest::Client client("127.0.0.1", phone.port);
    WebTest::Headers headers { { "Authorization", phone.authorization },
        { "Origin", "http://127.0.0.1:" + std::to_string(phone.port) } };
    FrameStream frames(phone.port, phone.authorization);
    if (!frames.wait_beyond(0)) {
        state.SkipWithError("no first frame");
        return;
    }
    std::vector<double> milliseconds;
    uint64_t batch = 0;
    bool down = true;
    for (auto _ : state) {
        uint64_t seen = frames.latest();
        auto started = std::chrono::steady_clock::now();
        auto body = "bench " + std::to_string(++batch) + (down ? "\npress down" : "\npress up");
        auto posted = client.post("/input", headers, body, "text/plain");
        if (!posted || posted->status != 204) {
            state.SkipWithError("the input was refused");
            break;
        }
        if (!frames.wait_beyond(seen)) {
            state.SkipWithError("no new frame");
            break;
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        down = !down;
    }
    if (milliseconds.empty())
        return;
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p95_ms"]
        = milliseconds[std::min(milliseconds.size() - 1, milliseconds.size() * 95 / 100)];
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

// The page's encoding of the same frame (libpng, fastest level, no row
// filters) and its anchor, the frame's bytes copied as they are: the least
// any picture sent to the page costs.
void BM_EncodePagePicture(benchmark::State& state)
{
    Phone phone;
    auto frame = phone.device->frame();
    size_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = Web::page_png(frame.width, frame.height, frame.pixels).size());
    state.counters["png_bytes"] = double(bytes);
}

void BM_CopyRawFrame(benchmark::State& state)
{
    Phone phone;
    auto frame = phone.device->frame();
    for (auto _ : state) {
        std::string copy(reinterpret_cast<char const*>(frame.pixels.data()), frame.pixels.size() * 4);
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["raw_bytes"] = double(frame.pixels.size() * 4);
}

// What one published snapshot costs the GUI thread beyond the frame (the
// labels, the input mode, the reminders and the window tree as JSON), read
// 100 times in one call on the GUI thread so the hop there does not count.
void BM_ReadWhatIsShown(benchmark::State& state)
{
    Phone phone;
    auto& device = phone.device->device();
    phone.device->wait_for_idle();
    size_t tree_bytes = 0;
    for (auto _ : state) {
        device.run_on_gui_thread([&] {
            for (int i = 0; i < 100; ++i) {
                auto content = Device::read_shown_content();
                tree_bytes = content.tree_json.size();
                benchmark::DoNotOptimize(content);
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * 100);
    state.counters["tree_bytes"] = double(tree_bytes);
}

}

BENCHMARK(BM_KeyPressToPageFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWhatIsShown)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyThroughOrderedChannelToPageFrame)
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EncodeOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePagePicture)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyRawFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
