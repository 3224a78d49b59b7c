// The web page's view of a running device: see DevicePhone.h.
#include "DevicePhone.h"

#include "PagePicture.h"

#include <Device.h>
#include <Keys.h>

#include <kernel/Utf.h>

#include <utility>

namespace Web {

DevicePhone::DevicePhone(Device::Device& device)
    : m_device(device)
{
    m_device.publish_what_is_shown();
}

// Each page passes the sequence it already has as `after`. The snapshot that comes back is turned
// into a PhoneFrame by the first caller to see it, and later callers share that object.
std::shared_ptr<PhoneFrame const> DevicePhone::wait_for_frame(
    uint64_t after, std::chrono::milliseconds timeout)
{
    // An idle stream asks again and again for the same snapshot: that costs
    // the device's GUI thread nothing and encodes nothing.
    auto shown = m_device.wait_for_shown(after, timeout);
    // No snapshot gives null rather than the old frame again; m_last is kept for the next call.
    if (!shown)
        return nullptr;
    // Locked only after the wait, so one waiting thread does not hold up the others. The lock
    // covers the conversion too: of two threads woken by the same snapshot, the second finds its
    // sequence in m_last.
    std::lock_guard lock(m_mutex);
    if (!m_last || m_last->sequence != shown->sequence)
        m_last = std::make_shared<PhoneFrame const>(page_frame(*shown));
    return m_last;
}

// Runs under m_mutex, held by wait_for_frame, because it reads m_last and changes m_png_frame,
// which must go on describing the same picture.
PhoneFrame DevicePhone::page_frame(Device::ShownScreen const& shown)
{
    auto const& content = shown.content;
    PhoneFrame frame;
    // The same pointer means the same picture, as when only a label changed. m_last is tested
    // first because before the first frame m_png_frame is null and would match a snapshot without
    // a frame.
    if (m_last && content.frame == m_png_frame) {
        frame.png = m_last->png;
    } else {
        frame.png = content.frame
            ? page_png(content.frame->width, content.frame->height, content.frame->pixels)
            : std::string();
        // Holding the pointer keeps the old frame alive, so a new one cannot get its address and
        // pass for it.
        m_png_frame = content.frame;
    }
    frame.sequence = shown.sequence;
    frame.soft1_label = Kernel::utf8_from_utf16(content.soft1_label);
    frame.soft2_label = Kernel::utf8_from_utf16(content.soft2_label);
    frame.input_mode = content.input_mode;
    if (auto const& reminder = content.reminder)
        frame.reminder = PhoneReminder { reminder->handle, Kernel::utf8_from_utf16(reminder->title),
            Kernel::utf8_from_utf16(reminder->text), Kernel::utf8_from_utf16(reminder->missed) };
    frame.reminder_count = content.reminder_count;
    frame.tree_json = content.tree_json;
    return frame;
}

// Resolves every key name before sending anything, so an unknown name refuses the whole batch with
// no input half applied.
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
    // Text put nothing in `keys`, so `key` advances only on the key kinds: KeyDown, Text, KeyUp
    // uses two keys.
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
            m_device.type_text(Kernel::utf16_from_utf8(input.text));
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

}
