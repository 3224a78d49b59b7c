// Dates and times in the device's regional settings, for the screens of the
// device's own (the home screen, the reminder dialog).
#pragma once

#include <windows.h>

#include <string>

namespace Device {

// GetDateFormatW with `flags` (DATE_SHORTDATE, DATE_LONGDATE); empty when it
// fails.
std::u16string date_text(SYSTEMTIME const&, DWORD flags);
// The time of day without seconds.
std::u16string time_text(SYSTEMTIME const&);

}
