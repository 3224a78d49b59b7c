// The program as the device runs it: its WinMain, its compiled resources and
// its path on the device.
#include "ProgramImage.h"

#include <ProgramResources.h>

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR command_line, int show);

namespace Device {

static int run_win_main(void* instance, void* previous, char16_t* command_line, int show)
{
    return WinMain(static_cast<HINSTANCE>(instance), static_cast<HINSTANCE>(previous), command_line, show);
}

ProgramImage vantrel_program_image()
{
    ProgramImage image;
    image.device_path = u"\\Program Files\\Vantrel\\Vantrel.exe";
    image.resources = program_resources();
    image.win_main = &run_win_main;
    return image;
}

}
