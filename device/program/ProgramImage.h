// The Vantrel program image for the device (vantrel_device_program).
#pragma once

#include <Device.h>

namespace Device {

ProgramImage vantrel_program_image();

}
