// TestDevice::start_program and start_phone: the test device running the
// Vantrel program, alone or inside the whole phone (vantrel_test_program, for
// tests that link the program's image).
#include "TestDevice.h"

#include <PhoneSession.h>
#include <ProgramImage.h>
#include <ProgramRestart.h>

namespace Device {

std::unique_ptr<TestDevice> TestDevice::start_program(TestDeviceOptions options)
{
    std::unique_ptr<TestDevice> device(new TestDevice(options));
    device->m_device->start_program(vantrel_phone_program());
    device->wait_for_idle();
    return device;
}

std::unique_ptr<TestDevice> TestDevice::start_phone(
    std::unique_ptr<PhoneSession>& session, TestDeviceOptions options)
{
    auto device = start(
        [&session] {
            session = std::make_unique<PhoneSession>(*Device::current(), vantrel_phone_program());
            return session->gui_main();
        },
        options);
    device->wait_for_idle();
    return device;
}

}
