// What the web front end needs from the running phone: its frames, its soft
// key labels and a way to give it the page's input. The device implements it; tests use
// a fake. Called from the server's threads, so implementations are
// thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Web {

// The reminder whose dialog is up on the phone.
struct PhoneReminder {
    uint64_t id { 0 };
    std::string title; // UTF-8
    std::string text;
    std::string missed; // "Missed: due ..." for a missed reminder, else empty
};

struct PhoneFrame {
    uint64_t sequence { 0 };
    std::string png;
    std::string soft1_label; // UTF-8, empty when the key has no label
    std::string soft2_label;
    // The reminder in front and how many are owed with it: the page shows
    // one at a time, so thousands waiting cost the event nothing.
    std::optional<PhoneReminder> reminder;
    size_t reminder_count { 0 };
    // The focused text field's input mode ("abc", "123"); empty when no
    // text field has the focus.
    std::string input_mode;
    // The window tree as JSON (what a script's `tree` writes), for the
    // page's text mirror; empty when there is none.
    std::string tree_json {};
};

// One thing the page's user did: a phone key went down or came up (a key
// held on the page is held on the phone), a key was pressed (down and up at
// once), or text was typed on the PC keyboard.
struct PageInput {
    enum class Kind {
        KeyDown,
        KeyUp,
        KeyPress,
        Text,
    };
    Kind kind { Kind::KeyPress };
    // A key's name: soft1 soft2 up down left right action back home 0-9
    // star hash.
    std::string key;
    std::string text; // UTF-8
};

class PhoneLink {
public:
    virtual ~PhoneLink() = default;

    // The latest frame once its sequence number is above `after`, or the
    // latest frame when `timeout` passes first. Null before any frame.
    // Shared, so that the waits on an unchanged phone copy no picture.
    virtual std::shared_ptr<PhoneFrame const> wait_for_frame(
        uint64_t after, std::chrono::milliseconds timeout)
        = 0;

    // One batch of the page's input, applied in its order and before any
    // input given after it. False, with nothing applied, when a key's name
    // is unknown; text is typed into the focused field.
    virtual bool apply_input(std::vector<PageInput> const&) = 0;

    // Why the phone no longer runs ("The program has ended." ...), or
    // nullopt while it runs.
    virtual std::optional<std::string> ended() const = 0;

    // Makes every wait_for_frame, running or to come, return at once: the
    // phone is going off and the pages are to hear of it now.
    virtual void release_frame_waits() { }
};

}
