// The folder's calendar: lock, identifier, advance notice, stamps read,
// calendar written, stamps kept when they changed.
#include "KeptCalendar.h"

#include "DeviceIdentity.h"
#include "StateFiles.h"

#include <set>

namespace Export {

namespace {

    // Makes a folder's calendar and keeps its event stamps up to date. Under one lock,
    // export_calendar gathers the device identifier, the advance notice and the kept stamps, has
    // write_calendar produce the text and update the stamps, and then stores them. A failure
    // before the writing ends the export with an error.
    constexpr char const* stamps_file = "calendar-stamps";
    constexpr char const* lock_file = "calendar.lock";

}

CalendarExport export_calendar(std::filesystem::path const& folder, std::span<StoredDue const> dues,
    Coverage coverage, SYSTEMTIME const& now)
{
    CalendarExport result;
    // Taken before the stamps are read and held until the function returns; otherwise two exports
    // could start from the same stamps and one would overwrite the other's changes.
    StateFileLock lock(folder, lock_file);
    if (!lock.error().empty()) {
        result.error = lock.error();
        return result;
    }
    CalendarSettings settings;
    auto identity = device_identity(folder);
    if (identity.identifier.empty()) {
        result.error = identity.error;
        return result;
    }
    settings.device_identifier = identity.identifier;
    auto notice = kept_advance_notice(folder);
    if (!notice.error.empty()) {
        result.error = notice.error;
        return result;
    }
    settings.advance_notice = notice.notice;

    auto kept = read_state_file(folder, stamps_file, 64 << 20);
    if (!kept.error.empty()) {
        result.error = kept.error;
        return result;
    }
    std::optional<EventStamps> stamps = kept.text ? EventStamps::parse(*kept.text) : EventStamps();
    // Stamps that cannot be read are made anew: the events then read as
    // changed once, which loses nothing.
    if (!stamps)
        stamps.emplace();
    result.text = write_calendar(dues, settings, *stamps, now);
    // An export of only some dues must not prune: the stamps of the others would be lost, and
    // their events would start again at sequence 0.
    if (coverage == Coverage::EveryDue) {
        std::set<uint32_t> present;
        for (auto const& stored : dues)
            present.insert(stored.record_oid);
        stamps->keep_only(present);
    }
    std::string text = stamps->text();
    // Unchanged stamps are not written again. A failed write is only a warning, as the calendar
    // text is already complete.
    if (!kept.text || text != *kept.text)
        result.warning = replace_state_file(folder, stamps_file, text);
    return result;
}

}
