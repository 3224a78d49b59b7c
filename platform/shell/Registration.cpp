// Shell::register_classes: the system's classes and the controls' pages.
#include "FullScreenPage.h"
#include "Shell.h"

#include <controls/Controls.h>

namespace Shell {

void register_classes()
{
    Controls::register_classes();
    install_page_runner();
}

}
