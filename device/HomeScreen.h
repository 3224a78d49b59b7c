// The phone's home screen: a window of the device's own, shown when no
// program window is in front (the Home key, or the program's end), with the
// date and time, the next registered reminders, and "Vantrel" on the left
// soft key (Action does the same) to start the program or bring it back.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Device {

// GUI thread. Makes the home screen (once) and puts it in front;
// `start_program` runs when the user asks for Vantrel.
void show_home_screen(std::function<void()> start_program);
void close_home_screen();
bool home_screen_in_front();
// GUI thread. The wall clock jumped: the time shown and its minute timer
// follow at once.
void home_screen_clock_changed();

// The lines the home screen lists under "Reminders": the next few
// registered period notifications that are not over and not dismissed, soonest
// first, as "date time  text". GUI thread.
std::vector<std::u16string> upcoming_reminder_lines(size_t count);

}
