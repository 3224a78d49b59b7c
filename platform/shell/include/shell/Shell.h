// The shell's start on a device: the system's window classes, as they exist
// on the phone before any program runs.
#pragma once

namespace Shell {

// Registers every control class and installs the shell's full-screen pages
// as the pages the controls open. Safe to call more than once and on every
// new device; GUI thread.
void register_classes();

}
