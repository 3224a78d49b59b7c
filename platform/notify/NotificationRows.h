// Every registration of the store in memory, by handle (the order the
// handle list gives) and by the key a program finds its own by: the
// trigger's application and arguments.
#pragma once

#include <notify/NotificationStore.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Notify {

class NotificationRows {
public:
    void clear();
    // Adds the registration, or replaces the one with its handle (whose key
    // may change with it).
    void put(Notification);
    // False when no registration has that handle.
    bool erase(uint64_t handle);
    // Null when no registration has that handle. Change only its
    // presentation through it: a new trigger goes through put().
    Notification* find(uint64_t handle);
    std::map<uint64_t, Notification> const& rows() const { return m_rows; }

    // The handles, in ascending order, of the registrations whose application
    // and arguments equal these texts as a C string comparison sees them: up
    // to the first NUL. A registration without either string has no key.
    std::span<uint64_t const> with_key(std::u16string_view application, std::u16string_view arguments) const;
    // Whether one registration has that key, by the same rule.
    static bool has_key(Notification const&, std::u16string_view application, std::u16string_view arguments);

private:
    // Both texts, cut at their first NUL, joined by one NUL.
    static std::u16string key_of(std::u16string_view application, std::u16string_view arguments);
    static bool key_of(Notification const&, std::u16string& key);
    void unindex(Notification const&);

    std::map<uint64_t, Notification> m_rows; // by handle: a removal moves no other row
    std::unordered_map<std::u16string, std::vector<uint64_t>> m_by_key;
};

}
