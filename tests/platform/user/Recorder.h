// A message recorder for window-manager tests: a window class whose
// procedure logs the messages tests care about, and a log both it and test
// dialog procedures write to. Each entry is "name:MESSAGE" (name from the
// window text or control id).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Recorder {

extern std::vector<std::string> log;
// What WM_GETDLGCODE answers, per control id (0 for others).
void set_dialog_code(int id, LRESULT code);
void reset();

// Registers "Recorder" (a plain control) once per device.
void register_class();
char16_t const* class_name();

// The name of a message the recorder logs, or nullptr for one it skips.
char const* message_name(UINT);
std::string window_name(HWND);
void record(HWND, UINT, WPARAM, LPARAM);

// Prints both sequences when they differ.
std::string describe(std::vector<std::string> const&);

}
