// The web page's view of a running device (Web::PhoneLink and
// Web::DueSource): what the device publishes as shown (its frame as PNG, the
// soft-key labels, the input mode, the shown reminders, the window tree),
// the page's input batches, and the dues for the export downloads, read on
// the device's GUI thread.
#pragma once

#include <DueSource.h>
#include <PhoneLink.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Device {
class Device;
struct Frame;
struct ShownScreen;
}

namespace Web {

class DevicePhone final : public PhoneLink, public DueSource {
public:
    // Asks the device to publish what it shows from now on.
    explicit DevicePhone(Device::Device& device);

    std::shared_ptr<PhoneFrame const> wait_for_frame(
        uint64_t after, std::chrono::milliseconds timeout) override;
    // Where typed characters go is the device's to decide, when it takes
    // them (Device::type_text).
    bool apply_input(std::vector<PageInput> const&) override;
    std::optional<std::string> ended() const override;
    void release_frame_waits() override;
    Export::DueReading read_dues() override;

private:
    PhoneFrame page_frame(Device::ShownScreen const&);

    Device::Device& m_device;
    // Every open page and every wait gets the same snapshot: it is made into
    // the page's form once, and its picture encoded only when it changed
    // (m_last->png is the encoding of m_png_frame).
    std::mutex m_mutex;
    std::shared_ptr<PhoneFrame const> m_last;
    std::shared_ptr<Device::Frame const> m_png_frame;
};

}
