// NotificationRows: the registrations by handle and by key, kept in step.
#include "NotificationRows.h"

#include <algorithm>

namespace Notify {

namespace {

    std::u16string_view up_to_nul(std::u16string_view text)
    {
        return text.substr(0, std::min(text.find(u'\0'), text.size()));
    }

}

std::u16string NotificationRows::key_of(std::u16string_view application, std::u16string_view arguments)
{
    auto app = up_to_nul(application);
    auto args = up_to_nul(arguments);
    std::u16string key;
    key.reserve(app.size() + 1 + args.size());
    key.append(app);
    key.push_back(u'\0');
    key.append(args);
    return key;
}

bool NotificationRows::key_of(Notification const& notification, std::u16string& key)
{
    auto const& trigger = notification.trigger;
    if (!trigger.application || !trigger.arguments)
        return false;
    key = key_of(*trigger.application, *trigger.arguments);
    return true;
}

bool NotificationRows::has_key(
    Notification const& notification, std::u16string_view application, std::u16string_view arguments)
{
    std::u16string key;
    return key_of(notification, key) && key == key_of(application, arguments);
}

void NotificationRows::clear()
{
    m_rows.clear();
    m_by_key.clear();
}

void NotificationRows::unindex(Notification const& notification)
{
    std::u16string key;
    if (!key_of(notification, key))
        return;
    auto it = m_by_key.find(key);
    if (it == m_by_key.end())
        return;
    std::erase(it->second, notification.handle);
    if (it->second.empty())
        m_by_key.erase(it);
}

void NotificationRows::put(Notification notification)
{
    uint64_t handle = notification.handle;
    auto [row, added] = m_rows.try_emplace(handle);
    if (!added)
        unindex(row->second);
    row->second = std::move(notification);
    std::u16string key;
    if (!key_of(row->second, key))
        return;
    auto& handles = m_by_key[std::move(key)];
    handles.insert(std::lower_bound(handles.begin(), handles.end(), handle), handle);
}

bool NotificationRows::erase(uint64_t handle)
{
    auto row = m_rows.find(handle);
    if (row == m_rows.end())
        return false;
    unindex(row->second);
    m_rows.erase(row);
    return true;
}

Notification* NotificationRows::find(uint64_t handle)
{
    auto row = m_rows.find(handle);
    return row == m_rows.end() ? nullptr : &row->second;
}

std::span<uint64_t const> NotificationRows::with_key(
    std::u16string_view application, std::u16string_view arguments) const
{
    auto it = m_by_key.find(key_of(application, arguments));
    if (it == m_by_key.end())
        return {};
    return it->second;
}

}
