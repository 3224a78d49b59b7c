// A fresh process for Vantrel on the one device process: the program is
// linked in, so its globals outlive one run; this puts them back to their
// static initialisation, in the program's own order (the scheduler first,
// then currentDue). Loading the program as a shared module per start would
// need the whole platform built position-independent and exported from the
// host, and a module with C++ statics is not reliably unloaded; the
// program's process-wide values are few and all named in its headers.
#include "ProgramRestart.h"
#include "ProgramImage.h"

#include "../../app/ProgramState.h"
#include "../../dialogs/DueEditor.h"
#include "../../reminders/ReminderScheduler.h"

#include <windows.h>

#include <new>

namespace Device {

void start_vantrel_as_new_process()
{
    // What the last run's process end would have freed.
    if (labelFont)
        DeleteObject(labelFont);
    if (listFont)
        DeleteObject(listFont);
    UnregisterClassW(TEXT("KestrioClass"), moduleInstance);

    // Static initialisation: the scheduler is constructed again (its
    // destructor releases nothing and leaves every notification registered,
    // as at process exit); the zero-initialised values are zero again.
    reminderScheduler.~ReminderScheduler();
    new (&reminderScheduler) ReminderScheduler();
    resetDue(currentDue);
    moduleInstance = nullptr;
    labelFont = nullptr;
    listFont = nullptr;
    listMonth = SYSTEMTIME {};
    lockDueDate = 0;
}

PhoneProgram vantrel_phone_program()
{
    PhoneProgram program;
    program.image = vantrel_program_image();
    program.fresh_process = &start_vantrel_as_new_process;
    return program;
}

}
