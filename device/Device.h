// The phone: the composition around one GUI thread that runs the program and
// all window work. It owns that thread, its input queue (InputQueue.h), the
// process-wide values it sets (ProcessValues.h), and the step the GUI thread
// takes before each wait: commit the object store's pending changes (one
// user action, one transaction), compose the screen and publish the frame
// and, for the web page, what is shown. It is the window manager's host
// (UserHost.h).
//
// One device at a time per process (the window manager is the process's).
// Methods other than the host interface may be called from any thread.
#pragma once

#include "DeviceProgram.h"
#include "Frame.h"
#include "InputQueue.h"
#include "ProcessValues.h"
#include "ScreenProfiles.h"
#include "ShownScreen.h"

#include <DeviceClock.h>
#include <user/UserHost.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace Device {

class ProgramRun;

struct DeviceConfig {
    User::ScreenProfile profile { default_screen_profile() };
    // The state folder; the object store is opened in it when set.
    std::optional<std::filesystem::path> state_folder;
};

class Device final : public User::Host {
public:
    explicit Device(DeviceConfig = {});
    ~Device() override;

    Device(Device const&) = delete;
    Device& operator=(Device const&) = delete;

    DeviceClock& clock() { return m_clock; }

    // Why the state folder's object store could not be opened (damaged, not
    // a store, locked, ...), or nullopt when it opened. The file is left as
    // it is; every database call of the program then fails cleanly.
    std::optional<std::string> const& store_problem() const { return m_process.store_problem(); }
    // Shows store_problem() on the screen as the phone's own message, over
    // whatever the program shows; nothing when the store is fine.
    void tell_store_problem();

    // Starts the GUI thread with the program: registers its module and runs
    // it (ProgramRun.h: afresh after an undone change). Once it ends, the
    // device stays on with an empty screen.
    void start_program(PhoneProgram);
    // Starts the GUI thread with any function; its result is the exit code.
    void start(std::function<int()> gui_main);
    // Ends the program (WM_QUIT through every modal loop) and the thread.
    void stop();

    // ---- Input (any thread) ----------------------------------------------
    void key_down(unsigned virtual_key);
    void key_up(unsigned virtual_key);
    void press_key(unsigned virtual_key) { key_down(virtual_key), key_up(virtual_key); }
    // The key held down for `how_long` of the device's clock, then let go;
    // a stopped clock (a test's) is moved on meanwhile. Returns once the key
    // is up; not from the GUI thread.
    void hold_key(unsigned virtual_key, std::chrono::milliseconds how_long);
    // Characters as the PC keyboard types them: to a window that takes
    // characters as WM_CHAR whatever its input mode; elsewhere a digit is
    // the keypad's digit key and Space the Space key (the window manager
    // routes them as it takes them: InputKind::Char in UserHost.h).
    void type_text(std::u16string_view);
    // The Home key belongs to the phone, not the program: with a handler
    // set, a press of Home runs it on the GUI thread instead of reaching a
    // window. nullptr gives Home back to the windows.
    void set_home_key_handler(std::function<void()>);
    // What happens after an action's changes could not be committed and were
    // undone (GUI thread, with the reason): true when the handler ends the
    // program to run it afresh (ProgramRun.h), and nothing is shown until
    // its new run is; false, or without a handler, the device only says so
    // in a system message.
    void set_rollback_handler(std::function<bool(std::string const& reason)>);
    // Queues `function` to run on the GUI thread when it next takes input,
    // without waiting for it.
    void post_to_gui_thread(std::function<void()> function);
    // The same, ahead of any input already waiting.
    void post_ahead_of_input(std::function<void()> function);
    // Wakes the GUI thread to look at its timers again (after the clock was
    // moved).
    void wake();
    // Runs `function` on the GUI thread and waits for it.
    void run_on_gui_thread(std::function<void()> function);
    // The same, for reads that must see only committed data (the host's
    // exports): the function runs when the device is about to wait for
    // input, after the last action's changes were committed or undone,
    // never between an action's changes and their commit.
    void run_after_commit(std::function<void()> function);

    // True once every input so far has been handled, nothing is left to
    // paint, and the program waits for input (or has ended). False on
    // timeout.
    bool wait_for_idle(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    bool is_idle() const;

    Frame last_frame() const;
    // The latest frame once its sequence is above `after`, or the latest one
    // when `timeout` passes first.
    Frame wait_for_frame(uint64_t after, std::chrono::milliseconds timeout) const;
    // Makes every wait_for_frame and wait_for_shown, running or to come,
    // return at once (the phone is going off, and whoever waits has to hear
    // of it now).
    void release_frame_waits();

    // From this call on, the GUI thread publishes what is shown (a
    // ShownScreen) each time it is about to wait. Off until asked for:
    // reading the window tree is work that a run without a page does not
    // need.
    void publish_what_is_shown();
    // The latest snapshot once its sequence is above `after`, or the latest
    // one when `timeout` passes first; null before the first. Never runs
    // anything on the GUI thread: a wait on an unchanged phone costs it
    // nothing.
    std::shared_ptr<ShownScreen const> wait_for_shown(
        uint64_t after, std::chrono::milliseconds timeout) const;
    // For tests: what read_shown_content reads (it is still called on the
    // GUI thread, as the snapshot is published); nullptr gives it back.
    void set_shown_reader(std::function<ShownContent()>);
    std::optional<int> exit_code() const;
    bool program_running() const;

    // ---- User::Host (GUI thread) -------------------------------------------
    User::ScreenProfile const& screen() const override { return m_config.profile; }
    // The queue's next event as it was put in.
    std::optional<User::InputEvent> poll_input() override;
    // Commit, compose, publish: the store's pending changes are committed (or
    // undone, and the user told), the reads that wait for a commit run, and
    // the frame and what is shown are published when they changed.
    void before_wait() override;
    // Waits on the queue, at most until the title bar's clock moves on.
    std::optional<User::InputEvent> wait_for_input(std::optional<std::chrono::milliseconds> timeout) override;

    static Device* current();

private:
    void push(User::InputEvent);
    int64_t now_ms() const;
    void run_and_wait(
        std::function<void()> function, std::function<void(std::function<void()>)> const& queue);
    void gui_thread_main(std::function<int()> gui_main);
    void publish_frame();
    void publish_shown();
    bool commit_store();
    void run_committed_reads();

    DeviceConfig m_config;
    DeviceClock m_clock;
    ProcessValues m_process;
    InputQueue m_input;

    mutable std::mutex m_mutex;
    // Frames, snapshots and the thread's end.
    mutable std::condition_variable m_published;
    std::deque<std::function<void()>> m_after_commit;
    std::function<void()> m_home_key_handler;
    std::function<bool(std::string const&)> m_rollback_handler;
    bool m_told_damaged { false };
    bool m_started { false };
    bool m_thread_done { false };
    bool m_frame_waits_released { false };
    std::optional<int> m_exit_code;
    bool m_program_running { false };
    std::thread m_thread;
    std::thread::id m_gui_thread_id;

    // A new frame is a new object, so snapshots that share one share the
    // picture.
    std::shared_ptr<Frame const> m_frame;
    bool m_publishing_shown { false };
    std::function<ShownContent()> m_shown_reader;
    std::shared_ptr<ShownScreen const> m_shown;
    cairo_surface_t* m_screen { nullptr };
    void* m_program_instance { nullptr };
    std::unique_ptr<ProgramRun> m_program_run;
    // What the last published frame was made from, so an unchanged screen is
    // not composed again.
    uint64_t m_composed_generation { 0 };
    std::u16string m_composed_title;
};

}
