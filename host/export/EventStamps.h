// When each due's calendar event last changed: for every record, a digest of
// its event's content, the UTC time of the first export that saw that
// content (its DTSTAMP and LAST-MODIFIED) and how often it changed (its
// SEQUENCE). A calendar that reloads an export then sees an event as changed
// only when the due changed.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace Export {

struct EventStamp {
    uint64_t digest { 0 };
    SYSTEMTIME changed {}; // UTC
    unsigned sequence { 0 };
};

class EventStamps {
public:
    // The stamp of record `oid`'s event with this content: the kept one while
    // the content is the same, else `now` with the sequence counted on.
    EventStamp const& stamp(uint32_t oid, std::string_view content, SYSTEMTIME const& now);
    // Forgets the records that are gone.
    void keep_only(std::set<uint32_t> const& oids);

    // One line per record: "oid digest changed sequence".
    std::string text() const;
    // nullopt when `text` is not what text() writes.
    static std::optional<EventStamps> parse(std::string_view text);

    size_t size() const { return m_stamps.size(); }

private:
    std::map<uint32_t, EventStamp> m_stamps;
};

// A 64-bit FNV-1a digest: enough to tell a changed event from the same one.
uint64_t content_digest(std::string_view);

}
