// The controls' part of the window tree (ControlTree.h): roles by class and
// style, check marks, the pickers' and lists' own descriptions, and labels
// taken from the static texts next to the fields.
#include "ControlTree.h"
#include "ControlSupport.h"

#include <controls/Controls.h>
#include <kernel/Utf.h>

#include <commctrl.h>

#include <mutex>

namespace Controls {

namespace {

    std::string button_role(LONG style)
    {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return "checkbox";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return "radio";
        case BS_GROUPBOX:
            return "group";
        default:
            return "button";
        }
    }

    void describe(User::WindowNode& node)
    {
        auto hwnd = static_cast<HWND>(node.handle);
        auto& a = node.accessible;
        auto const& name = node.class_name;
        if (name == "Static") {
            a.role = "label";
        } else if (name == "Button") {
            a.role = button_role(style_of(hwnd));
            if (a.role == "checkbox" || a.role == "radio")
                a.checked = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
        } else if (name == "Edit") {
            a.role = "edit";
            a.input_mode = Kernel::utf8_from_utf16(edit_input_mode_indicator(hwnd));
        } else if (name == "SysDateTimePick32") {
            a.role = "datetime";
            describe_date_time_picker(hwnd, a);
        } else if (name == "SysListView32") {
            a.role = "list";
            describe_list_view(hwnd, a);
        } else if (name == "msctls_updown32") {
            a.role = "spin";
        }
    }

    bool wants_label(User::AccessibleNode const& a)
    {
        return a.role == "edit" || a.role == "datetime" || a.role == "list";
    }

    // A field's label is the nearest visible static text whose middle lies
    // above the field's top and which overlaps it sideways, or that ends left
    // of the field on its middle line, as a dialog lays labels out.
    std::string label_for(User::WindowNode const& field, std::vector<User::WindowNode> const& siblings)
    {
        auto const& r = field.rect;
        User::WindowNode const* best = nullptr;
        int best_distance = 0;
        for (auto const& sibling : siblings) {
            if (&sibling == &field || sibling.accessible.role != "label" || !sibling.visible
                || sibling.text.empty())
                continue;
            auto const& s = sibling.rect;
            int distance = -1;
            bool overlaps_sideways = s.left < r.right && s.right > r.left;
            int middle_twice = s.top + s.bottom;
            if (overlaps_sideways && middle_twice <= 2 * r.top)
                distance = r.top - middle_twice / 2;
            else if (s.right <= r.left && 2 * s.top <= r.top + r.bottom && r.top + r.bottom < 2 * s.bottom)
                distance = r.left - s.right;
            if (distance >= 0 && (!best || distance < best_distance)) {
                best = &sibling;
                best_distance = distance;
            }
        }
        if (!best)
            return {};
        // A label laid out with a trailing blank ("Repeats ") is read
        // without it.
        auto const& text = best->text;
        auto first = text.find_first_not_of(" \t");
        auto last = text.find_last_not_of(" \t");
        return first == std::string::npos ? std::string {} : text.substr(first, last - first + 1);
    }

    void add_labels(User::WindowNode& parent)
    {
        for (auto& child : parent.children) {
            if (wants_label(child.accessible) && child.accessible.label.empty())
                child.accessible.label = label_for(child, parent.children);
        }
    }

    // A top-level window that holds one text field and no label for it (a
    // full-screen text page) is titled after the field, so its caption names it.
    void label_lone_field(User::WindowNode& window)
    {
        User::WindowNode* field = nullptr;
        for (auto& child : window.children) {
            if (child.accessible.role != "edit")
                continue;
            if (field)
                return;
            field = &child;
        }
        if (field && field->accessible.label.empty())
            field->accessible.label = window.text;
    }

}

void install_control_tree()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        User::add_tree_extension([](User::WindowTree& tree) {
            User::for_each_node(tree, describe);
            User::for_each_node(tree, add_labels);
            for (auto& window : tree.windows)
                label_lone_field(window);
        });
    });
}

}
