// Vantrel as the phone session runs it: its image, and the program's own
// reset that gives a later start the process-wide values a new process
// would have.
#pragma once

#include <PhoneSession.h>

namespace Device {

PhoneProgram vantrel_phone_program();

}
