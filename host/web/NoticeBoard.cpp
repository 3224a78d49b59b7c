// The board of shown advance notices.
#include "NoticeBoard.h"

#include <algorithm>

namespace Web {

void NoticeBoard::set_listener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
}

bool NoticeBoard::post(Export::DueNotice notice)
{
    {
        std::lock_guard lock(m_mutex);
        auto key = Export::notice_key(notice);
        // The key alone decides whether two notices are the same, so one whose key is already
        // shown is turned away even if its other fields differ.
        if (std::any_of(m_notices.begin(), m_notices.end(),
                [&](Export::DueNotice const& shown) { return Export::notice_key(shown) == key; }))
            return false;
        m_notices.push_back(std::move(notice));
    }
    // Called once the inner block has let go of m_mutex, because changed() locks it again and a
    // std::mutex cannot be taken twice by one thread.
    changed();
    return true;
}

bool NoticeBoard::dismiss(Export::NoticeKey const& key)
{
    {
        std::lock_guard lock(m_mutex);
        auto gone = std::erase_if(
            m_notices, [&](Export::DueNotice const& shown) { return Export::notice_key(shown) == key; });
        if (gone == 0)
            return false;
    }
    changed();
    return true;
}

std::vector<Export::DueNotice> NoticeBoard::notices() const
{
    std::lock_guard lock(m_mutex);
    return m_notices;
}

void NoticeBoard::changed()
{
    std::function<void()> listener;
    {
        std::lock_guard lock(m_mutex);
        // A copy is called rather than the member, so the listener may itself use the board, and a
        // set_listener() on another thread cannot destroy the function while it runs.
        listener = m_listener;
    }
    if (listener)
        listener();
}

}
