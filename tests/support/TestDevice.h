// The device for C++ tests: a phone with a fixed clock and a state folder of
// its own, started with the program or with a test dialog, driven by keys,
// and read back as a window tree, pixels and GDI object counts.
//
//     auto device = TestDevice::start_dialog(my_template, my_dialog_proc);
//     device->press(Key::Down);
//     device->wait_for_idle();
//     auto tree = device->tree();
#pragma once

#include "Device.h"
#include "Keys.h"

#include <TemporaryFolder.h>
#include <user/DialogTemplateBuilder.h>
#include <user/WindowTree.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Device {

class PhoneSession;

struct TestDeviceOptions {
    User::ScreenProfile profile { default_screen_profile() };
    // Device-local time the clock starts at; it stands still unless advanced.
    std::string local_time { "2005-05-14T10:30:00" };
    std::string time_zone { "UTC" };
    // The regional settings' locale (the state folder's settings file may
    // still override single values).
    std::string locale { "en-US" };
    // A new temporary state folder when empty; removed with the device.
    std::optional<std::filesystem::path> state_folder;
};

using TestDialogProc = DLGPROC;

class TestDevice {
public:
    ~TestDevice();

    // Runs the program (link vantrel_test_program).
    static std::unique_ptr<TestDevice> start_program(TestDeviceOptions = {});
    // Runs the whole phone: the program with the home screen and the
    // reminder presenter around it (link vantrel_test_program). `session` is
    // set on the GUI thread; end the device before resetting it.
    static std::unique_ptr<TestDevice> start_phone(
        std::unique_ptr<PhoneSession>& session, TestDeviceOptions = {});
    // Runs DialogBoxIndirectParamW with the template and procedure; the
    // dialog's result becomes the exit code.
    static std::unique_ptr<TestDevice> start_dialog(
        std::vector<uint8_t> dialog_template, TestDialogProc, TestDeviceOptions = {});
    // Runs any function on the GUI thread.
    static std::unique_ptr<TestDevice> start(std::function<int()> gui_main, TestDeviceOptions = {});

    Device& device() { return *m_device; }
    DeviceClock& clock() { return m_device->clock(); }

    void press(Key key, int count = 1) { press(unsigned(key), count); }
    void press(unsigned virtual_key, int count = 1);
    void type(std::u16string_view text) { m_device->type_text(text); }
    // Asserting wrapper of Device::wait_for_idle: false after 10 s.
    bool wait_for_idle();

    // Waits for idle, then reads on the GUI thread.
    User::WindowTree tree();
    std::string tree_json();
    Frame frame();
    uint32_t pixel(int x, int y) { return frame().pixel(x, y); }
    int live_gdi_objects();
    // Runs `function` on the GUI thread (after idle) and returns its result.
    template<typename F> auto on_gui(F function) -> decltype(function())
    {
        wait_for_idle();
        if constexpr (std::is_void_v<decltype(function())>) {
            m_device->run_on_gui_thread(function);
        } else {
            std::optional<decltype(function())> result;
            m_device->run_on_gui_thread([&] { result = function(); });
            return *result;
        }
    }

    std::optional<int> exit_code() { return m_device->exit_code(); }
    std::filesystem::path const& state_folder() const { return m_state_folder; }

private:
    TestDevice(TestDeviceOptions const&);

    std::unique_ptr<TemporaryFolder> m_own_state_folder; // when no folder was given
    std::filesystem::path m_state_folder;
    std::unique_ptr<Device> m_device;
};

// Test dialogs are built with the platform's template builder.
using User::DialogTemplateBuilder;

}
