// Vantrel as the phone session runs it: its image, and how a fresh start
// gets the process-wide values a new process would have.
#pragma once

#include <PhoneSession.h>

namespace Device {

// GUI thread, between two runs of the program: runs the program's static
// initialisation again (the reminder scheduler made anew, currentDue reset,
// every other process-wide value zero as in a new process) and lets go of
// what the last run held: its two fonts and its main window class.
void start_vantrel_as_new_process();

PhoneProgram vantrel_phone_program();

}
