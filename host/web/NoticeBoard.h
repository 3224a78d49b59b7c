// The advance notices being shown (AdvanceNotices.h): posted by the phone's
// watch when they fall due, shown on the page and the desktop until the user
// dismisses them in either place. Thread-safe.
#pragma once

#include <AdvanceNotices.h>

#include <functional>
#include <mutex>
#include <vector>

namespace Web {

class NoticeBoard {
public:
    // Runs after each change, outside the board's lock, on the changing
    // thread.
    void set_listener(std::function<void()>);

    // Adds a notice not on the board yet; false when it is there already.
    bool post(Export::DueNotice);
    // False when no such notice is shown.
    bool dismiss(Export::NoticeKey const&);
    // Oldest first.
    std::vector<Export::DueNotice> notices() const;

private:
    void changed();

    mutable std::mutex m_mutex;
    std::vector<Export::DueNotice> m_notices;
    std::function<void()> m_listener;
};

}
