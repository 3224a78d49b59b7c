// The title bar and the soft keys in the window tree, so that scripts,
// tests and the page's text mirror read what the phone draws around the
// windows.
#pragma once

namespace Device {

// Adds the bars to every window tree built from now on. Safe to call more
// than once.
void install_screen_tree();

}
