// A phone's state folder seeded before the phone starts: the dues added as
// the program adds them (with their reminders), committed, the store closed.
#pragma once

#include "DueRecord.h"

#include <filesystem>
#include <vector>

// Replaces `folder` with a state folder holding `dues`.
void seedPhone(std::filesystem::path const& folder, std::vector<DueRecord> const& dues);
