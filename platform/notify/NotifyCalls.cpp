// The exported notification calls: CeSetUserNotificationEx,
// CeGetUserNotificationHandles, CeGetUserNotification,
// CeClearUserNotification and CeHandleAppNotifications, and the optional
// CeFindUserNotification. Checks arguments, copies strings in and lays the
// CeGetUserNotification buffer out.
#include "NotificationStore.h"
#include "RegistrationNotice.h"

#include <kernel/CivilTime.h>
#include <kernel/Environment.h>

#include <notify.h>
#include <winbase.h>
#include <windef.h>
#include <winerror.h>

#include <array>
#include <cstring>

namespace {

using Notify::Notification;

// Longest string a registration may carry, in characters.
constexpr size_t max_string_length = 4096;

// Gives false only for text over the limit. A null pointer succeeds and leaves `out` empty, so
// callers that need a string must test for null themselves. An empty string is kept as a present,
// zero-length value, distinct from null.
bool copy_string(TCHAR const* text, std::optional<std::u16string>& out)
{
    if (!text) {
        out.reset();
        return true;
    }
    size_t length = 0;
    while (text[length] != 0) {
        // The count is checked while scanning, so at most max_string_length + 1 characters are
        // read from an unterminated string. Text of exactly 4096 characters passes; one more
        // fails.
        if (++length > max_string_length)
            return false;
    }
    out = std::u16string(text, length);
    return true;
}

Kernel::CivilTime civil_time_of(SYSTEMTIME const& time)
{
    Kernel::CivilTime result;
    result.year = time.wYear;
    result.month = time.wMonth;
    result.day_of_week = time.wDayOfWeek;
    result.day = time.wDay;
    result.hour = time.wHour;
    result.minute = time.wMinute;
    result.second = time.wSecond;
    result.millisecond = time.wMilliseconds;
    return result;
}

// Narrows each field back to a WORD. Values that came in through civil_time_of() began as WORDs,
// so they return unchanged, including times that were never checked because the trigger kind does
// not use them.
SYSTEMTIME system_time_of(Kernel::CivilTime const& time)
{
    SYSTEMTIME result;
    result.wYear = static_cast<WORD>(time.year);
    result.wMonth = static_cast<WORD>(time.month);
    result.wDayOfWeek = static_cast<WORD>(time.day_of_week);
    result.wDay = static_cast<WORD>(time.day);
    result.wHour = static_cast<WORD>(time.hour);
    result.wMinute = static_cast<WORD>(time.minute);
    result.wSecond = static_cast<WORD>(time.second);
    result.wMilliseconds = static_cast<WORD>(time.millisecond);
    return result;
}

// The day of the week is not looked at, so a wrong one is accepted and stored as given.
bool is_valid_time(SYSTEMTIME const& time)
{
    // The month has to be known to lie in 1 to 12 before days_in_month() is asked about it below.
    if (time.wYear < 1601 || time.wYear > 30827 || time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1)
        return false;
    // The month length depends on the year: 29 February passes for 2024 and fails for 2023. A
    // second of 60 is refused.
    return time.wDay <= Kernel::days_in_month(time.wYear, time.wMonth) && time.wHour < 24 && time.wMinute < 60
        && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// The trigger kinds and what each needs, as documented: a time trigger
// names the application to start, a user-notification trigger brings the
// user notification, CNT_PERIOD both of its times. A period that ends
// before it starts (a due at 23:59:30 whose day ends at 23:59:00) is kept as
// given: it is due at its start and shown once then, rather than refused and
// the reminder lost.
bool trigger_is_valid(CE_NOTIFICATION_TRIGGER const& trigger, CE_USER_NOTIFICATION const* user)
{
    // The size must match exactly; a caller that leaves dwSize unset or passes another layout of
    // the structure is turned away before any other field is read.
    if (trigger.dwSize != sizeof(CE_NOTIFICATION_TRIGGER))
        return false;
    switch (trigger.dwType) {
    case CNT_EVENT:
        // The times are not checked for an event trigger, yet CeSetUserNotificationEx still copies
        // them into the record.
        return trigger.dwEvent != NOTIFICATION_EVENT_NONE && trigger.lpszApplication;
    case CNT_TIME:
        return trigger.lpszApplication && is_valid_time(trigger.stStartTime);
    case CNT_CLASSICTIME:
        return user && is_valid_time(trigger.stStartTime);
    case CNT_PERIOD:
        return user && is_valid_time(trigger.stStartTime) && is_valid_time(trigger.stEndTime);
    default:
        return false;
    }
}

// Handles given to programs are the store's ids carried in a pointer-sized value, not kernel
// objects. A null handle becomes id 0, which store_notification() takes as a request for a new
// registration.
uint64_t id_of(HANDLE handle)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
}

HANDLE handle_of(uint64_t id)
{
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id));
}

// The CeGetUserNotification buffer: header, trigger, user notification,
// then the strings, each where the pointers say.
class BufferLayout {
public:
    // Works out all offsets and the total size without touching a buffer, so the same object can
    // answer a size query and later fill the buffer.
    explicit BufferLayout(Notification const& notification)
        : m_notification(notification)
    {
        m_size = sizeof(CE_NOTIFICATION_INFO_HEADER);
        m_trigger_at = align(m_size);
        m_size = m_trigger_at + sizeof(CE_NOTIFICATION_TRIGGER);
        if (notification.user) {
            m_user_at = align(m_size);
            m_size = m_user_at + sizeof(CE_USER_NOTIFICATION);
        }
        // A present string takes its characters plus a terminator: "Hi" adds 6 bytes and an empty
        // string 2. An absent one adds nothing and is handed out as a null pointer.
        for (auto const* text : strings())
            m_size += text && *text ? ((*text)->size() + 1) * sizeof(WCHAR) : 0;
    }

    size_t size() const { return m_size; }

    // Needs a buffer of at least size() bytes, which the caller has to check. The pointers written
    // are absolute addresses into this buffer, so the bytes cannot be moved elsewhere without
    // adjusting them.
    void write(BYTE* buffer) const
    {
        // The strings begin right after the last structure, the same point from which the
        // constructor started adding their sizes. The two must stay in step or the text would run
        // past size().
        size_t next = m_user_at ? m_user_at + sizeof(CE_USER_NOTIFICATION)
                                : m_trigger_at + sizeof(CE_NOTIFICATION_TRIGGER);
        // Strings go in first because the structures below need their addresses. The indices
        // follow the order of strings(); entries left null mean the string was not given.
        TCHAR* pointers[5] = {};
        auto texts = strings();
        for (size_t i = 0; i < texts.size(); ++i) {
            if (!texts[i] || !*texts[i])
                continue;
            auto const& text = **texts[i];
            pointers[i] = reinterpret_cast<TCHAR*>(buffer + next);
            std::memcpy(buffer + next, text.data(), text.size() * sizeof(WCHAR));
            WCHAR terminator = 0;
            std::memcpy(buffer + next + text.size() * sizeof(WCHAR), &terminator, sizeof terminator);
            next += (text.size() + 1) * sizeof(WCHAR);
        }

        // Each structure is built in a zeroed local and copied in as bytes, so no typed write
        // depends on the alignment of the caller's buffer.
        CE_NOTIFICATION_TRIGGER trigger {};
        trigger.dwSize = sizeof trigger;
        trigger.dwType = m_notification.trigger.type;
        trigger.dwEvent = m_notification.trigger.event;
        trigger.lpszApplication = pointers[0];
        trigger.lpszArguments = pointers[1];
        trigger.stStartTime = system_time_of(m_notification.trigger.start);
        trigger.stEndTime = system_time_of(m_notification.trigger.end);
        std::memcpy(buffer + m_trigger_at, &trigger, sizeof trigger);

        CE_USER_NOTIFICATION* user_in_buffer = nullptr;
        if (m_notification.user) {
            auto const& record = *m_notification.user;
            CE_USER_NOTIFICATION user {};
            user.ActionFlags = record.action_flags;
            user.pwszDialogTitle = pointers[2];
            user.pwszDialogText = pointers[3];
            user.pwszSound = pointers[4];
            user.nMaxSound = record.max_sound;
            user.dwReserved = record.reserved;
            std::memcpy(buffer + m_user_at, &user, sizeof user);
            user_in_buffer = reinterpret_cast<CE_USER_NOTIFICATION*>(buffer + m_user_at);
        }

        CE_NOTIFICATION_INFO_HEADER header {};
        header.hNotification = handle_of(m_notification.handle);
        // Only a notification whose dialog is up reports CNS_SIGNALLED. Pending, snoozed and
        // dismissed ones all read as 0, so a program cannot tell them apart here.
        header.dwStatus = m_notification.state == Notify::PresentationState::Shown ? CNS_SIGNALLED : 0;
        header.pcent = reinterpret_cast<CE_NOTIFICATION_TRIGGER*>(buffer + m_trigger_at);
        header.pceun = user_in_buffer;
        std::memcpy(buffer, &header, sizeof header);
    }

private:
    // Rounds up to the next multiple of the pointer alignment, which must be a power of two for
    // the mask to work. With 8-byte pointers, 20 becomes 24 and 24 stays 24.
    static size_t align(size_t offset) { return (offset + alignof(void*) - 1) & ~(alignof(void*) - 1); }

    // Order matters: application, arguments, title, text, sound, matching pointers[0] to
    // pointers[4] in write(). The results point into the notification itself, and the last three
    // are null when there is no user notification.
    std::array<std::optional<std::u16string> const*, 5> strings() const
    {
        auto const* user = m_notification.user ? &*m_notification.user : nullptr;
        return { &m_notification.trigger.application, &m_notification.trigger.arguments,
            user ? &user->title : nullptr, user ? &user->text : nullptr, user ? &user->sound : nullptr };
    }

    // Held by reference, so a layout must not outlive the notification it was made from; the calls
    // below use it only inside the store's callback.
    Notification const& m_notification;
    size_t m_size { 0 };
    size_t m_trigger_at { 0 };
    // Zero means no user notification. It cannot be a real offset, because the header occupies the
    // start of the buffer.
    size_t m_user_at { 0 };
};

}

WINAPI_BEGIN

HANDLE WINAPI CeSetUserNotificationEx(
    HANDLE hNotification, CE_NOTIFICATION_TRIGGER* pcnt, CE_USER_NOTIFICATION* pceun)
{
    if (!pcnt || !trigger_is_valid(*pcnt, pceun)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only null is refused for a dialog's title and text; empty strings pass.
    if (pceun && (pceun->ActionFlags & PUN_DIALOG) && (!pceun->pwszDialogTitle || !pceun->pwszDialogText)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Notify::TriggerRecord trigger;
    trigger.type = pcnt->dwType;
    trigger.event = pcnt->dwEvent;
    trigger.start = civil_time_of(pcnt->stStartTime);
    trigger.end = civil_time_of(pcnt->stEndTime);
    // The chain stops at the first string that is too long, and `copied` carries that result on to
    // the user notification's strings.
    bool copied = copy_string(pcnt->lpszApplication, trigger.application)
        && copy_string(pcnt->lpszArguments, trigger.arguments);
    std::optional<Notify::UserRecord> user;
    if (pceun) {
        user.emplace();
        user->action_flags = pceun->ActionFlags;
        user->max_sound = pceun->nMaxSound;
        user->reserved = pceun->dwReserved;
        copied = copied && copy_string(pceun->pwszDialogTitle, user->title)
            && copy_string(pceun->pwszDialogText, user->text) && copy_string(pceun->pwszSound, user->sound);
    }
    // Nothing has reached the store yet, so an overlong string leaves an existing registration as
    // it was.
    if (!copied) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto stored = Notify::store_notification(id_of(hNotification), trigger, user);
    if (stored.is_error()) {
        SetLastError(stored.error());
        return nullptr;
    }
    // Called only once the store has accepted the change. The listener runs before the program
    // receives its handle.
    Notify::registrations_changed();
    return handle_of(stored.value());
}

BOOL WINAPI CeGetUserNotificationHandles(HANDLE* rghNotifications, DWORD cHandles, LPDWORD pcHandlesNeeded)
{
    if (!pcHandlesNeeded || (cHandles > 0 && !rghNotifications)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The store calls back only when every handle fits, so the index stays below cHandles and a
    // null array with cHandles 0 is not written to.
    auto needed = Notify::notification_handles(
        cHandles, [&](size_t index, uint64_t handle) { rghNotifications[index] = handle_of(handle); });
    if (needed.is_error()) {
        SetLastError(needed.error());
        return FALSE;
    }
    *pcHandlesNeeded = static_cast<DWORD>(needed.value());
    // The count has already been stored for the caller. With 5 registrations and room for 3, it
    // gets 5, FALSE and an untouched array, and can retry with a larger one.
    if (needed.value() > cHandles) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CeGetUserNotification(
    HANDLE hNotification, DWORD cBufferSize, LPDWORD pcBytesNeeded, LPBYTE pBuffer)
{
    if (!pcBytesNeeded || (cBufferSize > 0 && !pBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool fits = false;
    // The size is reported whether or not it fits, so a call with cBufferSize 0 and no buffer
    // serves as a size query. The reader works on the stored notification in place and must not
    // call the store.
    auto found = Notify::read_notification(id_of(hNotification), [&](Notification const& notification) {
        BufferLayout layout(notification);
        *pcBytesNeeded = static_cast<DWORD>(layout.size());
        fits = cBufferSize >= layout.size();
        if (fits)
            layout.write(pBuffer);
    });
    if (found.is_error()) {
        SetLastError(found.error());
        return FALSE;
    }
    // An unknown handle means the reader did not run, so the needed size is still unset at this
    // point.
    if (!found.value()) {
        *pcBytesNeeded = 0;
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!fits) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI CeClearUserNotification(HANDLE hNotification)
{
    auto removed = Notify::remove_notification(id_of(hNotification));
    if (removed.is_error()) {
        SetLastError(removed.error());
        return FALSE;
    }
    // An unknown handle changes nothing, so the listener is not called for it.
    if (!removed.value()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Notify::registrations_changed();
    return TRUE;
}

// Not in the headers: a program finds it with GetProcAddressW (below).
BOOL WINAPI CeFindUserNotification(
    LPCWSTR pwszApplication, LPCWSTR pwszArguments, DWORD cBufferSize, HANDLE* phNotification)
{
    if (!pwszApplication || !pwszArguments || !phNotification) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // What the program's own walk would skip, this skips too: a registration
    // whose information does not fit the program's buffer.
    auto found = Notify::first_notification_with_key(std::u16string_view(pwszApplication),
        std::u16string_view(pwszArguments),
        [&](Notification const& notification) { return BufferLayout(notification).size() <= cBufferSize; });
    if (found.is_error()) {
        SetLastError(found.error());
        return FALSE;
    }
    *phNotification = found.value() ? handle_of(*found.value()) : nullptr;
    // TRUE also when nothing matched; the null handle tells that apart from a failed lookup.
    return TRUE;
}

BOOL WINAPI CeHandleAppNotifications(TCHAR* pwszAppName)
{
    std::optional<std::u16string> application;
    // Null is tested first because copy_string() accepts it and would leave `application` empty,
    // making the dereference below invalid.
    if (!pwszAppName || !copy_string(pwszAppName, application)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto handled = Notify::mark_application_handled(*application);
    if (handled.is_error()) {
        SetLastError(handled.error());
        return FALSE;
    }
    // The store does not say whether anything changed, so the listener is called even if the
    // application had nothing shown or snoozed.
    Notify::registrations_changed();
    return TRUE;
}

WINAPI_END

namespace {

// Offered through the system module's table of optional calls.
[[maybe_unused]] bool const s_offered_find = [] {
    // The cast drops the real signature, so whoever looks the call up has to cast it back to the
    // exact type before calling.
    Kernel::add_system_call(
        u"CeFindUserNotification", reinterpret_cast<Kernel::SystemCall>(&CeFindUserNotification));
    return true;
}();

}
