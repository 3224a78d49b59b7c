// The web page's view of a running device: see DevicePhone.h.
#include "DevicePhone.h"

#include <Device.h>
#include <FocusedInputMode.h>
#include <Keys.h>
#include <NotificationPresenter.h>
#include <SoftKeyLabels.h>

#include <user/Text16.h>
#include <user/WindowTree.h>

#include <utility>

namespace Web {

std::optional<PhoneFrame> DevicePhone::wait_for_frame(uint64_t after, std::chrono::milliseconds timeout)
{
    auto frame = m_device.wait_for_frame(after, timeout);
    if (frame.sequence == 0)
        return std::nullopt;
    PhoneFrame result;
    result.sequence = frame.sequence;
    // An idle stream asks again every second for the same frame: it is
    // encoded once, however many streams and asks there are.
    result.png = encoded_png(frame);
    m_device.run_on_gui_thread([&] {
        auto labels = Device::current_soft_key_labels();
        result.soft1_label = User::to_utf8(labels.left);
        result.soft2_label = User::to_utf8(labels.right);
        result.input_mode = Device::focused_input_mode();
        for (auto const& shown : Device::presented_notifications())
            result.reminders.push_back(
                { shown.handle, User::to_utf8(shown.title), User::to_utf8(shown.text) });
        result.tree_json = User::window_tree_to_json(User::build_window_tree());
    });
    return result;
}

bool DevicePhone::press_key(std::string_view name)
{
    auto key = Device::key_from_name(name);
    if (!key)
        return false;
    m_device.press_key(*key);
    return true;
}

void DevicePhone::type_text(std::string_view utf8)
{
    m_device.type_text(User::from_utf8(utf8));
}

bool DevicePhone::apply_input(std::vector<PageInput> const& batch)
{
    std::vector<unsigned> keys;
    for (auto const& input : batch) {
        if (input.kind == PageInput::Kind::Text)
            continue;
        auto key = Device::key_from_name(input.key);
        if (!key)
            return false;
        keys.push_back(*key);
    }
    auto key = keys.begin();
    for (auto const& input : batch) {
        switch (input.kind) {
        case PageInput::Kind::KeyDown:
            m_device.key_down(*key++);
            break;
        case PageInput::Kind::KeyUp:
            m_device.key_up(*key++);
            break;
        case PageInput::Kind::KeyPress:
            m_device.press_key(*key++);
            break;
        case PageInput::Kind::Text:
            m_device.type_text(User::from_utf8(input.text));
            break;
        }
    }
    return true;
}

std::optional<std::string> DevicePhone::ended() const
{
    if (m_device.program_running())
        return std::nullopt;
    return std::string("The phone is off.");
}

void DevicePhone::release_frame_waits()
{
    m_device.release_frame_waits();
}

Export::DueReading DevicePhone::read_dues()
{
    // Taken after the last action's commit, so a download never shows a
    // change the phone then undoes or loses.
    return read_dues_through([&](auto work) { m_device.run_after_commit(work); });
}

std::string DevicePhone::encoded_png(Device::Frame const& frame)
{
    std::lock_guard lock(m_png_mutex);
    if (m_png_sequence != frame.sequence) {
        m_png = Device::encode_png(frame);
        m_png_sequence = frame.sequence;
    }
    return m_png;
}

}
