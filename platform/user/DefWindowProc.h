// The default handling of window messages, which DefWindowProcW gives and
// DefDlgProcW falls back to.
#pragma once

#include "Window.h"

#include <cstdint>

namespace User {

intptr_t default_window_proc(Window*, unsigned message, uintptr_t wparam, intptr_t lparam);

}
