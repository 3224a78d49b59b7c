// The window tree as data, for tests, scripts and inspection: every window
// with its class, id, text, screen rectangle and state, and any open menus.
// Built on the GUI thread. Modules that draw things the window records do
// not hold (the shell's pop-up menus) add them through a tree extension.
#pragma once

#include "Geometry.h"

#include <functional>
#include <optional>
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

// A list row as the screen shows it: its texts and the names of its
// pictures, each in reading order.
struct ListRowNode {
    int index { 0 };
    bool selected { false };
    std::vector<std::string> texts; // UTF-8
    std::vector<std::string> pictures;
};

// What a reader of the screen is told about a window beyond its class and
// text, filled in by the module that owns the window's class through a tree
// extension. Empty fields are not written.
struct AccessibleNode {
    std::string role; // "list", "checkbox", "edit", "datetime", "message", "reminder", ...
    std::string label; // the name a label beside or above the control gives it
    std::string value; // what a control shows as its value beyond its text
    std::string field; // the part of the value being edited (a picker's "month")
    std::string kind; // what sort of message: "Question", "Warning", ...
    std::string input_mode; // a focused edit field's mode indicator: "abc", "123"
    std::optional<bool> checked;
    int row_count { -1 }; // lists: how many rows, and which one is selected
    int selected_row { -1 };
    std::vector<ListRowNode> rows; // the rows on screen, and the selected one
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
    AccessibleNode accessible;
    std::vector<WindowNode> children;
};

// One soft key as the bar at the bottom shows it.
struct SoftKeyNode {
    std::string label; // UTF-8, empty when the key has none
    bool enabled { false };
};

// The title bar across the top of the screen.
struct TitleBarNode {
    std::string caption; // the foreground window's caption, UTF-8
    std::string time; // the device's local time as shown
};

struct WindowTree {
    std::vector<WindowNode> windows; // top-level windows, topmost first
    std::vector<OpenMenuNode> menus; // innermost last
    // The soft-key bar's left and right keys; empty where no bar is shown.
    std::vector<SoftKeyNode> soft_keys;
    std::optional<TitleBarNode> title_bar;
};

// Adds to a tree being built (open menus and the like). Extensions run in the
// order they were added; GUI thread only.
using TreeExtension = std::function<void(WindowTree&)>;
void add_tree_extension(TreeExtension);

WindowTree build_window_tree();
std::string window_tree_to_json(WindowTree const&);

// Depth-first search helpers for tests.
WindowNode const* find_node(WindowTree const&, std::function<bool(WindowNode const&)> const&);
// The same for extensions that fill nodes in: every node, parents first.
void for_each_node(WindowTree&, std::function<void(WindowNode&)> const&);

}
