// Shows the open pop-up menus in the window tree that tests, scripts and
// inspection read: each level with its items' texts, commands, check marks,
// enabled states and sub-menus.
#include "OpenMenuTree.h"
#include "Menu.h"
#include "PopupMenu.h"

#include <kernel/Utf.h>
#include <user/WindowTree.h>

#include <mutex>

namespace Shell {

static std::vector<User::MenuItemNode> nodes_of(Menu const& menu, int depth)
{
    std::vector<User::MenuItemNode> nodes;
    for (auto const& item : menu.items()) {
        User::MenuItemNode node;
        node.text = Kernel::utf8_from_utf16(item.text);
        node.command = static_cast<int>(item.id);
        node.checked = item.is_checked();
        node.enabled = !item.is_grayed();
        node.separator = item.is_separator();
        if (item.popup && depth < 8)
            node.items = nodes_of(*item.popup, depth + 1);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void install_open_menu_tree()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        User::add_tree_extension([](User::WindowTree& tree) {
            for (auto const& level : open_menu_levels()) {
                User::OpenMenuNode node;
                node.items = nodes_of(*level.menu, 0);
                if (level.highlight >= 0 && level.highlight < static_cast<int>(node.items.size()))
                    node.items[static_cast<size_t>(level.highlight)].highlighted = true;
                tree.menus.push_back(std::move(node));
            }
        });
    });
}

}
