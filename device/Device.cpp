// The device: its GUI thread, the host step before each wait and the frames
// it publishes; the input queue is InputQueue.cpp, the process-wide values
// ProcessValues.cpp.
#include "Device.h"
#include "ProgramRun.h"
#include "SystemMessage.h"
#include "TitleBar.h"

#include <kernel/CivilTime.h>
#include <kernel/Environment.h>
#include <objectstore/ObjectStore.h>
#include <shell/Shell.h>
#include <user/WindowSystem.h>

#include <windows.h>

#include <cairo.h>
#include <malloc.h>

namespace Device {

static Device* g_current = nullptr;

Device* Device::current()
{
    return g_current;
}

Device::Device(DeviceConfig config)
    : m_config(std::move(config))
    , m_process(m_clock, *this, m_config.profile, m_config.state_folder)
{
    g_current = this;
    m_screen
        = cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_config.profile.width, m_config.profile.height);
}

Device::~Device()
{
    stop();
    if (m_program_instance)
        Kernel::unregister_module(m_program_instance);
    if (m_screen)
        cairo_surface_destroy(m_screen);
    if (g_current == this)
        g_current = nullptr;
}

void Device::tell_store_problem()
{
    if (!store_problem())
        return;
    std::string detail
        = *store_problem() + "\n\n" + ObjectStore::store_file_in(*m_config.state_folder).string();
    wait_for_idle();
    run_on_gui_thread([detail] {
        show_system_message(
            u"The phone's store cannot be used, so nothing you enter can be saved. The file was "
            u"left as it is.",
            detail);
    });
}

void Device::start_program(PhoneProgram program)
{
    Kernel::ModuleInfo module;
    module.device_path = program.image.device_path;
    module.resources = { program.image.resources.data(), program.image.resources.size() };
    m_program_instance = Kernel::register_module(std::move(module));
    m_program_run = std::make_unique<ProgramRun>(std::move(program), m_program_instance,
        [this](std::function<void()> function) { post_ahead_of_input(std::move(function)); });
    set_rollback_handler([run = m_program_run.get()](
                             std::string const& reason) { return run->restart_after_rollback(reason); });
    start([run = m_program_run.get()] { return run->run(); });
}

void Device::start(std::function<int()> gui_main)
{
    std::lock_guard lock(m_mutex);
    if (m_started)
        return;
    m_started = true;
    m_program_running = true;
    // The GUI thread makes nearly every allocation (the store's records, the
    // windows). In an arena of its own glibc grows the heap a page at a time,
    // one mprotect each, which was an eighth of a cold start with 10,000
    // dues; the process's main heap grows in large steps.
    mallopt(M_ARENA_MAX, 1);
    m_thread = std::thread([this, gui_main = std::move(gui_main)] { gui_thread_main(gui_main); });
}

void Device::gui_thread_main(std::function<int()> gui_main)
{
    m_gui_thread_id = std::this_thread::get_id();
    User::reset_windows();
    // The system's own classes (Static, Button, Edit, ...) exist before any
    // program starts, as on the phone.
    Shell::register_classes();
    int exit_code = gui_main();
    // The program's process ends: its windows go with it.
    User::reset_windows();
    {
        std::lock_guard lock(m_mutex);
        m_exit_code = exit_code;
        m_program_running = false;
    }
    // The phone stays on: inspection calls still run until the device stops.
    while (!m_input.closed()) {
        before_wait();
        if (auto input = wait_for_input(std::nullopt);
            input && input->kind == User::InputKind::Call && input->call)
            input->call();
    }
    m_input.end();
    std::lock_guard lock(m_mutex);
    m_thread_done = true;
    m_published.notify_all();
}

void Device::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_started || m_input.closed())
            return;
        m_input.close();
    }
    if (m_thread.joinable())
        m_thread.join();
}

void Device::push(User::InputEvent event)
{
    m_input.push(std::move(event));
}

// The stamp a key gets as it is given: what it does is decided from it.
int64_t Device::now_ms() const
{
    return m_clock.utc_now() / Kernel::ticks_per_millisecond;
}

void Device::set_home_key_handler(std::function<void()> handler)
{
    std::lock_guard lock(m_mutex);
    m_home_key_handler = std::move(handler);
}

void Device::key_down(unsigned virtual_key)
{
    if (virtual_key == VK_THOME) {
        std::unique_lock lock(m_mutex);
        if (auto handler = m_home_key_handler) {
            lock.unlock();
            push({ User::InputKind::Call, 0, std::move(handler) });
            return;
        }
    }
    push({ User::InputKind::KeyDown, virtual_key, {}, now_ms() });
}
void Device::key_up(unsigned virtual_key)
{
    if (virtual_key == VK_THOME) {
        std::lock_guard lock(m_mutex);
        if (m_home_key_handler)
            return;
    }
    push({ User::InputKind::KeyUp, virtual_key, {}, now_ms() });
}

void Device::type_text(std::u16string_view text)
{
    auto time = now_ms();
    for (char16_t c : text)
        push({ User::InputKind::Char, c, {}, time });
}

void Device::wake()
{
    push({ User::InputKind::Wake, 0, {} });
}

// Runs `function` on the GUI thread through `queue` and waits for it. The
// wait looks again now and then: a device that ends never runs it, and its
// end is told on another condition.
void Device::run_and_wait(
    std::function<void()> function, std::function<void(std::function<void()>)> const& queue)
{
    if (std::this_thread::get_id() == m_gui_thread_id || !m_started) {
        function();
        return;
    }
    std::mutex done_mutex;
    std::condition_variable done_changed;
    bool done = false;
    queue([&] {
        function();
        std::lock_guard done_lock(done_mutex);
        done = true;
        done_changed.notify_all();
    });
    std::unique_lock lock(done_mutex);
    while (!done_changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
        if (done)
            return true;
        std::lock_guard device_lock(m_mutex);
        return m_thread_done;
    })) { }
}

void Device::run_on_gui_thread(std::function<void()> function)
{
    run_and_wait(std::move(function), [this](std::function<void()> call) {
        push({ User::InputKind::Call, 0, std::move(call) });
    });
}

void Device::run_after_commit(std::function<void()> function)
{
    run_and_wait(std::move(function), [this](std::function<void()> read) {
        {
            std::lock_guard lock(m_mutex);
            m_after_commit.push_back(std::move(read));
        }
        // Wakes a device that is already waiting, so it comes round to the read.
        wake();
    });
}

bool Device::wait_for_idle(std::chrono::milliseconds timeout)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return true;
    }
    return m_input.wait_until_drained(timeout);
}

bool Device::is_idle() const
{
    return m_input.drained();
}

Frame Device::last_frame() const
{
    std::lock_guard lock(m_mutex);
    return m_frame ? *m_frame : Frame {};
}

Frame Device::wait_for_frame(uint64_t after, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    m_published.wait_for(lock, timeout,
        [&] { return (m_frame && m_frame->sequence > after) || m_thread_done || m_frame_waits_released; });
    return m_frame ? *m_frame : Frame {};
}

void Device::publish_what_is_shown()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_publishing_shown)
            return;
        m_publishing_shown = true;
    }
    // A device already waiting publishes its first snapshot now.
    wake();
}

std::shared_ptr<ShownScreen const> Device::wait_for_shown(
    uint64_t after, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    m_published.wait_for(lock, timeout,
        [&] { return (m_shown && m_shown->sequence > after) || m_thread_done || m_frame_waits_released; });
    return m_shown;
}

void Device::set_shown_reader(std::function<ShownContent()> reader)
{
    std::lock_guard lock(m_mutex);
    m_shown_reader = std::move(reader);
}

void Device::release_frame_waits()
{
    std::lock_guard lock(m_mutex);
    m_frame_waits_released = true;
    m_published.notify_all();
}

std::optional<int> Device::exit_code() const
{
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

bool Device::program_running() const
{
    std::lock_guard lock(m_mutex);
    return m_program_running;
}

std::optional<User::InputEvent> Device::poll_input()
{
    return m_input.take();
}

static User::InputEvent quit_event()
{
    return { User::InputKind::Call, 0, [] { PostQuitMessage(0); } };
}

std::optional<User::InputEvent> Device::wait_for_input(std::optional<std::chrono::milliseconds> timeout)
{
    if (m_input.closed())
        return quit_event();
    if (auto event = m_input.take())
        return event;
    // The title bar's clock moves on the minute.
    auto now_seconds = m_clock.to_local(m_clock.utc_now()) / 10'000'000;
    auto to_next_minute = std::chrono::milliseconds((60 - now_seconds % 60) * 1000);
    auto event = m_input.wait(timeout ? std::min(*timeout, to_next_minute) : to_next_minute);
    if (m_input.closed())
        return quit_event();
    return event;
}

void Device::before_wait()
{
    bool restarting = !commit_store();
    run_committed_reads();
    // The program's screens show the undone change until it has started
    // afresh: the next frame is its new run's.
    if (restarting)
        return;
    publish_frame();
    publish_shown();
}

void Device::run_committed_reads()
{
    for (;;) {
        std::function<void()> read;
        {
            std::lock_guard lock(m_mutex);
            if (m_after_commit.empty())
                return;
            read = std::move(m_after_commit.front());
            m_after_commit.pop_front();
        }
        read();
    }
}

// False when the program ends to start afresh on what the store holds.
bool Device::commit_store()
{
    if (!ObjectStore::is_open())
        return true;
    // A commit that fails has undone the whole action itself.
    std::string reason;
    bool committed = ObjectStore::commit_pending(&reason);
    if (ObjectStore::found_damaged() && !m_told_damaged) {
        // Said once, as for a store that cannot be opened; the store takes
        // no more changes from now on.
        m_told_damaged = true;
        show_system_message(u"The phone's store is damaged, so nothing you enter from now on can be saved. "
                            u"The file is left as it is.",
            ObjectStore::store_file_in(Kernel::state_folder()).string());
        return true;
    }
    if (committed)
        return true;
    // The store is as it was before the action; the user is told so.
    if (m_rollback_handler && m_rollback_handler(reason))
        return false;
    show_undone_change(reason);
    return true;
}

void Device::set_rollback_handler(std::function<bool(std::string const&)> handler)
{
    m_rollback_handler = std::move(handler);
}

void Device::post_to_gui_thread(std::function<void()> function)
{
    push({ User::InputKind::Call, 0, std::move(function) });
}

void Device::post_ahead_of_input(std::function<void()> function)
{
    m_input.push_front({ User::InputKind::Call, 0, std::move(function) });
}

void Device::publish_frame()
{
    std::u16string title = title_bar_caption() + u'\n' + title_bar_time();
    if (User::picture_generation() == m_composed_generation && title == m_composed_title)
        return;
    m_composed_generation = User::picture_generation();
    m_composed_title = std::move(title);
    User::compose(m_screen);
    draw_title_bar(m_screen, m_config.profile, m_clock);
    Frame frame = frame_from_surface(m_screen);
    std::lock_guard lock(m_mutex);
    if (!m_frame || frame.pixels != m_frame->pixels) {
        frame.sequence = (m_frame ? m_frame->sequence : 0) + 1;
        m_frame = std::make_shared<Frame const>(std::move(frame));
        m_published.notify_all();
    }
}

// Read whole at every wait, since not every part of it changes the picture
// (the input mode does not, a reminder's text or a label need not), and
// compared with the last one, so the sequence moves only with a change.
void Device::publish_shown()
{
    std::function<ShownContent()> reader;
    {
        std::lock_guard lock(m_mutex);
        if (!m_publishing_shown)
            return;
        reader = m_shown_reader;
    }
    ShownContent content = reader ? reader() : read_shown_content();
    std::lock_guard lock(m_mutex);
    content.frame = m_frame;
    if (m_shown && m_shown->content == content)
        return;
    auto shown = std::make_shared<ShownScreen>();
    shown->sequence = (m_shown ? m_shown->sequence : 0) + 1;
    shown->content = std::move(content);
    m_shown = std::move(shown);
    m_published.notify_all();
}

}
