// The kernel's current state folder, below which device paths map. Set once
// by the device (or a test) before the program runs.
#include "Environment.h"

namespace Kernel {

static std::filesystem::path& current()
{
    static auto* folder = new std::filesystem::path;
    return *folder;
}

void set_state_folder(std::filesystem::path folder)
{
    current() = std::move(folder);
}
std::filesystem::path const& state_folder()
{
    return current();
}

}
