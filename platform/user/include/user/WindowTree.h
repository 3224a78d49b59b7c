// The window tree as data, for tests, scripts and inspection: every window
// with its class, id, text, screen rectangle and state, and any open menus.
// Built on the GUI thread. Modules that draw things the window records do
// not hold (the shell's pop-up menus) add them through a tree extension.
#pragma once

#include "Geometry.h"

#include <functional>
#include <string>
#include <vector>

namespace User {

struct MenuItemNode {
    std::string text; // UTF-8, without the accelerator marker
    int command { 0 };
    bool checked { false };
    bool enabled { true };
    bool separator { false };
    bool highlighted { false };
    std::vector<MenuItemNode> items; // a sub-menu's items
};

struct OpenMenuNode {
    std::vector<MenuItemNode> items;
};

struct WindowNode {
    void* handle { nullptr };
    std::string class_name;
    int id { 0 };
    std::string text;
    Rect rect; // screen coordinates
    bool visible { false };
    bool enabled { false };
    bool focused { false };
    bool active { false };
    std::vector<WindowNode> children;
};

struct WindowTree {
    std::vector<WindowNode> windows; // top-level windows, topmost first
    std::vector<OpenMenuNode> menus; // innermost last
};

// Adds to a tree being built (open menus and the like). Extensions run in the
// order they were added; GUI thread only.
using TreeExtension = std::function<void(WindowTree&)>;
void add_tree_extension(TreeExtension);

WindowTree build_window_tree();
std::string window_tree_to_json(WindowTree const&);

// Depth-first search helpers for tests.
WindowNode const* find_node(WindowTree const&, std::function<bool(WindowNode const&)> const&);

}
