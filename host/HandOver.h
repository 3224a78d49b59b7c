// A start on a state folder another phone holds: the running phone brings
// Vantrel to the front and its address is printed, instead of a second
// device; --new-token and --open are passed on to it.
#pragma once

#include "HostCommand.h"
#include "RunFailure.h"

#include <kernel/StateFolder.h>

#include <filesystem>
#include <optional>

// The state folder opened and locked; while the phone that holds it is
// going off, after waiting for it to let go (a restart right after Ctrl-C).
Kernel::StateFolder::OpenResult open_when_free(std::filesystem::path const& folder);

struct HandOver {
    // The running phone answered: this start ends, with `failure` or with
    // success.
    bool handed_over { false };
    std::optional<RunFailure> failure;
};

// Not handed over when the running phone began to go off as it was asked:
// the caller starts once it has.
HandOver hand_over_to_running_phone(CommandLine const&, std::filesystem::path const& folder);
