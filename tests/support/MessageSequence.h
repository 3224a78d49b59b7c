// Message sequences for conformance tests, in the manner of Wine's
// ok_sequence: a recorder stands as the parent of the windows under test and
// subclasses them, logs what each receives in order (the control's own
// messages, the parent's WM_NOTIFY and WM_COMMAND with their codes), and a
// test compares the log with a static table of expected messages. A
// mismatch prints the expected and the received sequence side by side.
//
//     static Sequence::Message const select_next[] = {
//         { WM_KEYDOWN, Sequence::Control | Sequence::WParam, VK_DOWN },
//         { WM_NOTIFY, Sequence::Parent | Sequence::Code, 0, 0, LVN_ITEMCHANGED },
//     };
//     EXPECT_TRUE(Sequence::matches(select_next, recorder.received(), "Down"));
//
// GUI thread only; one recorder at a time.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace Sequence {

enum Flags : unsigned {
    // Where the message was received: by a watched window, or by the
    // recorder's parent window.
    Control = 0x01,
    Parent = 0x02,
    // What else to compare besides the message and where it went.
    WParam = 0x04,
    LParam = 0x08,
    // The notification code: the NMHDR code of WM_NOTIFY, HIWORD(wParam) of
    // WM_COMMAND.
    Code = 0x10,
    // The sending control's id (the watched window's own id for Control
    // messages, the notifying child's id for Parent ones).
    Id = 0x20,
    // May be missing; when present it must stand in its place.
    Optional = 0x40,
    // How it arrived: sent (SendMessageW and the calls that send) or posted
    // (through the queue, DispatchMessageW). Every received message has one;
    // an expected one that names neither matches both.
    Sent = 0x80,
    Posted = 0x100,
};

struct Message {
    UINT message { 0 };
    unsigned flags { 0 };
    WPARAM wparam { 0 };
    LPARAM lparam { 0 };
    UINT code { 0 };
    int id { 0 };
};

class Recorder {
public:
    // Makes the parent window, WS_POPUP | WS_VISIBLE over `area` (screen
    // coordinates), and starts logging. Messages that only paint or read
    // text are left out unless a test says otherwise (log_also).
    explicit Recorder(RECT area = { 0, 20, 176, 200 });
    ~Recorder();
    Recorder(Recorder const&) = delete;
    Recorder& operator=(Recorder const&) = delete;

    HWND parent() const { return m_parent; }
    // Logs every message `window` receives from now on, before its own
    // procedure runs.
    void watch(HWND window);
    // The same for a window that stands as the parent under test (a dialog):
    // its messages are logged as Parent ones.
    void watch_as_parent(HWND window);
    // Also logs these messages, which are left out by default.
    void log_also(std::initializer_list<UINT> messages);
    void clear() { m_received.clear(); }
    std::vector<Message> const& received() const { return m_received; }

    // Answers a message the parent receives (a custom-draw request, ...);
    // nullopt leaves it to DefWindowProcW.
    std::function<std::optional<LRESULT>(UINT message, WPARAM, LPARAM)> parent_answer;
    // The same for WM_NOTIFY alone: `answer` gives the result of each.
    void answer_notifications(std::function<LRESULT(NMHDR*)> answer);

private:
    friend LRESULT CALLBACK recorder_parent_procedure(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK recorder_watch_procedure(HWND, UINT, WPARAM, LPARAM);
    bool logs(UINT message) const;
    void record(unsigned where, HWND, UINT, WPARAM, LPARAM);

    HWND m_parent { nullptr };
    struct Watched {
        HWND window;
        WNDPROC original;
        unsigned where;
    };
    std::vector<Watched> m_watched;
    std::set<UINT> m_left_out;
    std::vector<Message> m_received;
};

// The received sequence against the expected one: the same messages, at the
// same places, with the same compared fields, optional ones skipped when
// absent. `what` names the behaviour in the failure message.
testing::AssertionResult matches(
    std::span<Message const> expected, std::vector<Message> const& received, char const* what);

// "WM_KEYDOWN" and the like, for the failure messages.
std::string message_name(UINT message);

// How many received messages are `message` with notification code `code`
// (WM_COMMAND's HIWORD(wParam), WM_NOTIFY's NMHDR code).
int count(std::vector<Message> const& received, UINT message, UINT code);

}
