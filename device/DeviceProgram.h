// A program as the device runs it: its entry point with its image, and its
// own reset of process-wide values for a start after the first.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace Device {

struct ProgramImage {
    std::u16string device_path; // \Program Files\Vantrel\Vantrel.exe
    std::span<std::byte const> resources;
    // WinMain(instance, previous, command line, show)
    int (*win_main)(void* instance, void* previous, char16_t* command_line, int show) { nullptr };
};

struct PhoneProgram {
    ProgramImage image;
    // Puts the program's process-wide values back to what static
    // initialisation makes of them (a fresh process), and forgets what its
    // last run left behind (its window classes, its GDI objects).
    void (*fresh_process)() { nullptr };
};

}
