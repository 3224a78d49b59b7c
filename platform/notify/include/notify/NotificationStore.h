// The user-notification store: every registration kept in private tables of
// the device's object-store file, inside the object store's pending
// transaction, so a registration is durable exactly when the user action
// that made it is. A notification stays registered until its program clears
// it, also after its time has passed (the presenter marks it dismissed). Also the presentation state the
// device's presenter keeps per notification (shown, snoozed, dismissed), and the listing the inspection
// command prints. GUI thread, or a read-only inspection process.
#pragma once

#include <kernel/CivilTime.h>
#include <kernel/Result.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Notify {

struct TriggerRecord {
    uint32_t type { 0 };
    uint32_t event { 0 };
    std::optional<std::u16string> application; // nullopt: no string given
    std::optional<std::u16string> arguments;
    // A SYSTEMTIME's fields as registered, day of the week included (never
    // converted, nor checked beyond what registration checks).
    Kernel::CivilTime start;
    Kernel::CivilTime end;
};

struct UserRecord {
    uint32_t action_flags { 0 };
    std::optional<std::u16string> title;
    std::optional<std::u16string> text;
    std::optional<std::u16string> sound;
    uint32_t max_sound { 0 };
    uint32_t reserved { 0 };
};

// What the device did with a notification. Kept by this module, not by the
// program; a replaced registration starts again as Pending.
enum class PresentationState : uint8_t {
    Pending = 0, // not shown yet
    Shown = 1, // its dialog is up (CNS_SIGNALLED)
    Snoozed = 2, // the user chose Snooze; due again at snoozed_until
    Dismissed = 3, // the user closed it, or its application handled it
};
char const* state_name(PresentationState);

struct Notification {
    uint64_t handle { 0 };
    TriggerRecord trigger;
    std::optional<UserRecord> user;
    PresentationState state { PresentationState::Pending };
    std::optional<int64_t> snoozed_until; // FILETIME ticks, device-local
};

// Registers a new notification (handle 0) or replaces a registered one in
// place. Returns the handle; ERROR_INVALID_HANDLE for an unknown handle.
Kernel::Result<uint64_t> store_notification(
    uint64_t handle, TriggerRecord const&, std::optional<UserRecord> const&);
// How many notifications are registered; when that many fit in `capacity`,
// `put(index, handle)` receives each, oldest registration first (nothing is
// handed out otherwise). Another process's registrations are seen here; a
// lookup by handle reads what the last listing or change saw.
Kernel::Result<size_t> notification_handles(
    size_t capacity, std::function<void(size_t, uint64_t)> const& put);
Kernel::Result<std::optional<Notification>> find_notification(uint64_t handle);
// The first registration, in the order notification_handles() lists them,
// whose trigger's application and arguments are these texts (compared as C
// strings: each stored one up to its first NUL) and which `accept`s (called
// in place, as read_notification's reader); nullopt when none. Sees what a
// listing followed by a lookup of each handle would see, without reading
// any other registration.
Kernel::Result<std::optional<uint64_t>> first_notification_with_key(std::u16string_view application,
    std::u16string_view arguments, std::function<bool(Notification const&)> const& accept);
// Calls `reader` with the notification in place (no copy; the reader must
// not call back into this module). False when no notification has that
// handle.
Kernel::Result<bool> read_notification(
    uint64_t handle, std::function<void(Notification const&)> const& reader);
Kernel::Result<std::vector<Notification>> all_notifications();
// False when no notification has that handle.
Kernel::Result<bool> remove_notification(uint64_t handle);
// For the presenter. ERROR_INVALID_HANDLE for an unknown handle.
Kernel::Result<void> set_presentation_state(
    uint64_t handle, PresentationState, std::optional<int64_t> snoozed_until = std::nullopt);
// Shown and snoozed notifications of the application become Dismissed.
Kernel::Result<void> mark_application_handled(std::u16string_view application);

}
