// Why `vantrel run` did not start a phone, and the status it exits with.
#pragma once

#include "HostCommand.h"

#include <string>

struct RunFailure {
    std::string message; // one line for the user
    int code { exit_failure };
};
