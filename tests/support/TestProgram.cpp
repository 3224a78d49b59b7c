// TestDevice::start_program: the test device running the Vantrel program
// (vantrel_test_program, for tests that link the program's image).
#include "TestDevice.h"

#include <ProgramImage.h>

namespace Device {

std::unique_ptr<TestDevice> TestDevice::start_program(TestDeviceOptions options)
{
    std::unique_ptr<TestDevice> device(new TestDevice(options));
    device->m_device->start_program(vantrel_program_image());
    device->wait_for_idle();
    return device;
}

}
