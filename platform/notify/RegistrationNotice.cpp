// The registration listener: a plain function pointer, called on the GUI
// thread only.
#include <notify/RegistrationNotice.h>

namespace Notify {

namespace {
    void (*s_listener)() = nullptr;
}

void set_registration_listener(void (*listener)())
{
    s_listener = listener;
}

void registrations_changed()
{
    if (s_listener)
        s_listener();
}

}
