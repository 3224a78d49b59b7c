// The web page's view of a running device (Web::PhoneLink and
// Web::DueSource): frames as PNG with the soft-key labels, the input mode and
// the shown reminders, keys by name, typed text, and the dues for the export
// downloads, read on the device's GUI thread.
#pragma once

#include <DueSource.h>
#include <PhoneLink.h>

#include <mutex>
#include <string>

namespace Device {
class Device;
struct Frame;
}

namespace Web {

class DevicePhone final : public PhoneLink, public DueSource {
public:
    explicit DevicePhone(Device::Device& device)
        : m_device(device)
    {
    }

    std::optional<PhoneFrame> wait_for_frame(uint64_t after, std::chrono::milliseconds timeout) override;
    bool press_key(std::string_view name) override;
    // Where the characters go is the device's to decide, when it takes
    // them (Device::type_text).
    void type_text(std::string_view utf8) override;
    bool apply_input(std::vector<PageInput> const&) override;
    std::optional<std::string> ended() const override;
    void release_frame_waits() override;
    Export::DueReading read_dues() override;

private:
    // Every open page gets the same frame: it is encoded once.
    std::string encoded_png(Device::Frame const& frame);

    Device::Device& m_device;
    std::mutex m_png_mutex;
    uint64_t m_png_sequence { 0 };
    std::string m_png;
};

}
