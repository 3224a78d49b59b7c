// A fresh process for Vantrel on the one device process: the program is
// linked in, so its globals outlive one run; its own reset puts them back to
// their static initialisation before every start but the first. Loading the
// program as a shared module per start would need the whole platform built
// position-independent and exported from the host, and a module with C++
// statics is not reliably unloaded.
#include "ProgramRestart.h"
#include "ProgramImage.h"

// The program's reset of its process-wide state, beside its globals.
void resetProgramState();

namespace Device {

PhoneProgram vantrel_phone_program()
{
    PhoneProgram program;
    program.image = vantrel_program_image();
    program.fresh_process = &resetProgramState;
    return program;
}

}
