// The calling thread's watcher of drawn text (see TextObserver.h).
#include "TextObserver.h"

namespace Gdi {

static thread_local TextObserver t_observer;

void set_text_observer(TextObserver observer)
{
    t_observer = std::move(observer);
}

bool has_text_observer()
{
    return static_cast<bool>(t_observer);
}

void report_drawn_text(DrawnText const& drawn)
{
    if (t_observer)
        t_observer(drawn);
}

}
