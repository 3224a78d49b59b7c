// The window-tree extension that lists the open pop-up menus.
#pragma once

namespace Shell {

// Installs the extension once per process; the menus are read when a tree
// is built.
void install_open_menu_tree();

}
