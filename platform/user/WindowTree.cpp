// Building the window tree and writing it as JSON.
#include "WindowTree.h"
#include "WindowManager.h"

#include <kernel/Utf.h>

#include <cstdio>

namespace User {

// Takes a snapshot of the live windows as a tree of plain nodes and writes such a tree as JSON.
// build_window_tree copies the top-level windows and their children through node_of, then hands
// the result to the registered extensions in the order they were added. The writer works from the
// finished tree alone and does not ask the window manager again. Searching and visiting go depth
// first, a parent before its children, and cover the windows but not the menus. The list of
// extensions lives as long as the process, and reading it constructs it on first use, whatever the
// order of static initialisation.
static std::vector<TreeExtension>& extensions()
{
    static std::vector<TreeExtension> list;
    return list;
}

void add_tree_extension(TreeExtension extension)
{
    extensions().push_back(std::move(extension));
}

// Copies one window and, by recursion, everything below it. Children keep their z-order, topmost
// first, so the JSON lists them in tab order. The accessible part stays at its defaults here.
static WindowNode node_of(Window* window)
{
    auto& manager = WindowManager::the();
    WindowNode node;
    node.handle = window->handle;
    node.class_name = Kernel::utf8_from_utf16(window->window_class->name);
    // A top-level window has no control id, so it is written as 0.
    node.id = window->parent ? int(window->id) : 0;
    node.text = Kernel::utf8_from_utf16(window->text);
    node.rect = manager.window_rect_on_screen(window);
    // Visibility takes the ancestors into account, the enabled state does not: a button inside a
    // disabled dialog still reports enabled as long as its own WS_DISABLED bit is clear.
    node.visible = manager.is_really_visible(window);
    node.enabled = !window->is_disabled_flag();
    node.focused = manager.focus() == window->handle;
    node.active = manager.active() == window->handle;
    for (auto* child : window->children)
        node.children.push_back(node_of(child));
    return node;
}

WindowTree build_window_tree()
{
    WindowTree tree;
    for (auto* top : WindowManager::the().top_levels())
        tree.windows.push_back(node_of(top));
    // Extensions run after the last window is in, so they can look nodes up, and a later one works
    // on what an earlier one left behind.
    for (auto const& extension : extensions())
        extension(tree);
    return tree;
}

// The text is UTF-8 already, so bytes from 0x80 up pass through unchanged. The loop variable has
// to be unsigned: as a signed char, 0xC3 would be negative, fall below 0x20 and be escaped as a
// control character.
static void append_string(std::string& out, std::string_view text)
{
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

// Writes no comma, so the caller places the separators. The name goes out unescaped and has to be
// a plain literal.
static void append_bool(std::string& out, char const* name, bool value)
{
    out += '"';
    out += name;
    out += "\":";
    out += value ? "true" : "false";
}

// Starts with a comma, so it must follow another member of the same object. An empty list is still
// written, as [].
static void append_text_list(std::string& out, char const* name, std::vector<std::string> const& texts)
{
    out += ",\"";
    out += name;
    out += "\":[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            out += ',';
        append_string(out, texts[i]);
    }
    out += ']';
}

// Also starts with its own comma, which lets an empty text drop out without leaving a stray
// separator.
static void append_text_field(std::string& out, char const* name, std::string const& text)
{
    if (text.empty())
        return;
    out += ",\"";
    out += name;
    out += "\":";
    append_string(out, text);
}

// Only what a module said about the window is written.
static void append_accessible(std::string& out, AccessibleNode const& a)
{
    append_text_field(out, "role", a.role);
    append_text_field(out, "label", a.label);
    append_text_field(out, "value", a.value);
    append_text_field(out, "field", a.field);
    append_text_field(out, "kind", a.kind);
    append_text_field(out, "input_mode", a.input_mode);
    // Unset leaves the member out altogether; set to false it is written as false, so a reader can
    // tell an unchecked box from something that has no check mark.
    if (a.checked) {
        out += ',';
        append_bool(out, "checked", *a.checked);
    }
    // A negative count means there are no rows to speak of. Zero is written, so an empty list
    // still shows up as a list.
    if (a.row_count >= 0)
        out += ",\"row_count\":" + std::to_string(a.row_count)
            + ",\"selected_row\":" + std::to_string(a.selected_row);
    if (a.rows.empty())
        return;
    out += ",\"rows\":[";
    for (size_t i = 0; i < a.rows.size(); ++i) {
        auto const& row = a.rows[i];
        out += i ? "," : "";
        // The index comes from the row, not from its place in this array, so the two may differ.
        out += "{\"index\":" + std::to_string(row.index) + ',';
        append_bool(out, "selected", row.selected);
        append_text_list(out, "texts", row.texts);
        append_text_list(out, "pictures", row.pictures);
        out += '}';
    }
    out += ']';
}

// Indents by two spaces per level and leaves the separator after the node to the caller. The
// rectangle is written as left, top, width, height: edges 10, 20, 110, 50 become [10,20,100,30].
static void append_node(std::string& out, WindowNode const& node, int depth)
{
    std::string indent(size_t(depth) * 2, ' ');
    out += indent + "{\"class\":";
    append_string(out, node.class_name);
    out += ",\"id\":" + std::to_string(node.id) + ",\"text\":";
    append_string(out, node.text);
    out += ",\"rect\":[" + std::to_string(node.rect.left) + "," + std::to_string(node.rect.top) + ","
        + std::to_string(node.rect.width()) + "," + std::to_string(node.rect.height()) + "],";
    append_bool(out, "visible", node.visible);
    out += ',';
    append_bool(out, "enabled", node.enabled);
    out += ',';
    append_bool(out, "focused", node.focused);
    out += ',';
    append_bool(out, "active", node.active);
    append_accessible(out, node.accessible);
    out += ",\"children\":[";
    if (!node.children.empty()) {
        out += '\n';
        for (size_t i = 0; i < node.children.size(); ++i) {
            append_node(out, node.children[i], depth + 1);
            out += i + 1 < node.children.size() ? ",\n" : "\n";
        }
        out += indent;
    }
    out += "]}";
}

// Recurses into submenus. The "items" member appears just for an entry that has some, so its
// absence marks a plain command or separator.
static void append_menu_items(std::string& out, std::vector<MenuItemNode> const& items)
{
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
        auto const& item = items[i];
        out += "{\"text\":";
        append_string(out, item.text);
        out += ",\"command\":" + std::to_string(item.command) + ',';
        append_bool(out, "checked", item.checked);
        out += ',';
        append_bool(out, "enabled", item.enabled);
        out += ',';
        append_bool(out, "separator", item.separator);
        out += ',';
        append_bool(out, "highlighted", item.highlighted);
        if (!item.items.empty()) {
            out += ",\"items\":";
            append_menu_items(out, item.items);
        }
        out += '}';
        if (i + 1 < items.size())
            out += ',';
    }
    out += ']';
}

// The four top-level members are present whatever the tree holds: empty lists stay as [], and a
// missing title bar is written as null.
std::string window_tree_to_json(WindowTree const& tree)
{
    std::string out = "{\"windows\":[\n";
    for (size_t i = 0; i < tree.windows.size(); ++i) {
        append_node(out, tree.windows[i], 1);
        out += i + 1 < tree.windows.size() ? ",\n" : "\n";
    }
    out += "],\"menus\":[";
    for (size_t i = 0; i < tree.menus.size(); ++i) {
        out += "\n  {\"items\":";
        append_menu_items(out, tree.menus[i].items);
        out += '}';
        if (i + 1 < tree.menus.size())
            out += ',';
    }
    out += "],\n\"soft_keys\":[";
    for (size_t i = 0; i < tree.soft_keys.size(); ++i) {
        out += "{\"label\":";
        append_string(out, tree.soft_keys[i].label);
        out += ',';
        append_bool(out, "enabled", tree.soft_keys[i].enabled);
        out += i + 1 < tree.soft_keys.size() ? "}," : "}";
    }
    out += "],\n\"title_bar\":";
    if (tree.title_bar) {
        out += "{\"caption\":";
        append_string(out, tree.title_bar->caption);
        out += ",\"time\":";
        append_string(out, tree.title_bar->time);
        out += '}';
    } else {
        out += "null";
    }
    out += "}\n";
    return out;
}

static WindowNode const* find_in(
    std::vector<WindowNode> const& nodes, std::function<bool(WindowNode const&)> const& match)
{
    for (auto const& node : nodes) {
        if (match(node))
            return &node;
        if (auto const* found = find_in(node.children, match))
            return found;
    }
    return nullptr;
}

// Gives the first match in depth-first order, or nullptr. The pointer leads into the tree's own
// vectors, so it holds until the tree is changed or destroyed.
WindowNode const* find_node(WindowTree const& tree, std::function<bool(WindowNode const&)> const& match)
{
    return find_in(tree.windows, match);
}

// The function sees a node before its children are walked, so children it adds to that node are
// visited too. It must not add or remove siblings of the node, since that would invalidate the
// running loop.
static void visit(std::vector<WindowNode>& nodes, std::function<void(WindowNode&)> const& function)
{
    for (auto& node : nodes) {
        function(node);
        visit(node.children, function);
    }
}

void for_each_node(WindowTree& tree, std::function<void(WindowNode&)> const& function)
{
    visit(tree.windows, function);
}

}
