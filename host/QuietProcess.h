// Other programs the host starts (systemctl, xdg-open): found on PATH, with
// their standard streams on /dev/null, so they neither read the terminal
// nor write into vantrel's own report.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starts `arguments` (the program's name first). The process id, or -1 with
// the reason (an errno value) in `error`.
pid_t start_quietly(std::vector<std::string> arguments, int& error);

// Waits for a process start_quietly started; true when it exited with 0.
bool ended_well(pid_t);
