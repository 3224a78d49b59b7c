// The date-time picker's full-screen page: a month calendar where the format
// shows the day, otherwise a list of values for the chosen field. Up/Down/
// Left/Right change the value; Done keeps it, Cancel drops it.
#pragma once

#include "DateTimeFields.h"

#include <windows.h>

#include <optional>

namespace Controls {

// Returns the new value after Done, nullopt after Cancel.
std::optional<CalendarDateTime> run_date_time_page(
    HWND owner, DateTimeFields const&, COLORREF month_background);

}
