// The test device and the in-memory dialog template builder.
#include "TestDevice.h"

#include <gdi/GdiDevice.h>
#include <nls/DeviceSettings.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace Device {

// Sets up a device with a stopped clock and a state folder, runs a function or dialog on it, and
// reads its state back. The constructor configures the locale before it creates the Device, then
// sets zone, time and freeze in that order, all before start runs anything. A local_time that
// cannot be parsed leaves the clock frozen at the time it already had. The tree and object counts
// are read through on_gui, which waits for idle first.
TestDevice::TestDevice(TestDeviceOptions const& options)
{
    if (options.state_folder) {
        m_state_folder = *options.state_folder;
    } else {
        m_own_state_folder = std::make_unique<TemporaryFolder>("test");
        m_state_folder = m_own_state_folder->path();
    }
    Nls::configure_device_locale(options.locale, m_state_folder);
    DeviceConfig config;
    config.profile = options.profile;
    config.state_folder = m_state_folder;
    m_device = std::make_unique<Device>(config);
    m_device->clock().set_time_zone(options.time_zone);
    if (auto local = DeviceClock::parse_local_time(options.local_time))
        m_device->clock().set_local_time(*local);
    m_device->clock().freeze();
}

TestDevice::~TestDevice()
{
    // The device ends before its temporary folder is removed. A folder given in the options is not
    // owned here and stays.
    m_device.reset();
    m_own_state_folder.reset();
}

std::unique_ptr<TestDevice> TestDevice::start(std::function<int()> gui_main, TestDeviceOptions options)
{
    std::unique_ptr<TestDevice> device(new TestDevice(options));
    device->m_device->start(std::move(gui_main));
    device->wait_for_idle();
    return device;
}

std::unique_ptr<TestDevice> TestDevice::start_dialog(
    std::vector<uint8_t> dialog_template, TestDialogProc proc, TestDeviceOptions options)
{
    // The lambda shares ownership of the template bytes, because start can return while the dialog
    // is still running on them.
    auto shared_template = std::make_shared<std::vector<uint8_t>>(std::move(dialog_template));
    return start(
        [shared_template, proc] {
            return int(DialogBoxIndirectParamW(
                nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(shared_template->data()), nullptr, proc, 0));
        },
        options);
}

void TestDevice::press(unsigned virtual_key, int count)
{
    for (int i = 0; i < count; ++i)
        m_device->press_key(virtual_key);
}

bool TestDevice::wait_for_idle()
{
    return m_device->wait_for_idle(std::chrono::seconds(10));
}

User::WindowTree TestDevice::tree()
{
    return on_gui([] { return User::build_window_tree(); });
}

std::string TestDevice::tree_json()
{
    return User::window_tree_to_json(tree());
}

Frame TestDevice::frame()
{
    // last_frame does not go through on_gui, so the wait for pending work is made here.
    wait_for_idle();
    return m_device->last_frame();
}

int TestDevice::live_gdi_objects()
{
    return on_gui([] { return Gdi::live_object_count(); });
}

}
