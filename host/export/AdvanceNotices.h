// Which advance notices are due: for every unpaid due with "Remind Me", one
// notice at its advance time (AdvanceNotice.h), shown once from then until
// the due's own time; a due paid, deleted, moved or without its reminder by
// then has none. Read from the dues as the export reads them; the phone's
// own reminders are never touched. What was shown is kept in the state
// folder, so a restart does not show it again, while a notice whose time
// passed while the phone was off is shown at the next start if its due is
// still ahead.
#pragma once

#include "AdvanceNotice.h"
#include "StoredDues.h"

#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Export {

struct DueNotice {
    uint32_t record_oid { 0 };
    SYSTEMTIME notice_at {}; // local wall-clock time
    std::string summary; // "Phone bill: 45.90 in 3 days"
    std::string body; // "Due 2005-05-14 14:30"

    bool operator==(DueNotice const&) const;
};

// A notice is known by its record and its time: a due moved to another date
// has a new notice.
using NoticeKey = std::pair<uint32_t, std::string>;
NoticeKey notice_key(DueNotice const&);

// The notices due at local time `now`, oldest first, leaving out `shown`.
std::vector<DueNotice> due_notices(std::span<StoredDue const>, AdvanceNotice const&, SYSTEMTIME const& now,
    std::set<NoticeKey> const& shown);

// The keys kept in the folder; a damaged or missing file is an empty set.
std::set<NoticeKey> shown_notices(std::filesystem::path const& folder);
// Keeps `shown`, less the notices of dues that are no longer there. Empty
// on success, else the reason.
std::string keep_shown_notices(
    std::filesystem::path const& folder, std::set<NoticeKey> shown, std::span<StoredDue const> dues);

}
