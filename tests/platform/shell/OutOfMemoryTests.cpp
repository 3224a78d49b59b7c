// The reminder scheduler's one message box: when its work buffer cannot be
// had, "Out of Memory" in a box with no owner, caption "Error" and an OK
// soft key, and the search reports no notification.
#include "ShellFixture.h"

#include <ReminderScheduler.h>
#include <kernel/FaultInjection.h>
#include <user/WindowTree.h>

using Testing::PhoneTest;

class OutOfMemory : public PhoneTest { };

TEST_F(OutOfMemory, TheSchedulerSaysSoAndFindsNothing)
{
    std::string caption;
    bool text_shown = false;
    std::vector<Shell::BarKey> keys;
    m_phone.then([&] {
        auto tree = User::build_window_tree();
        auto const* box = User::find_node(tree, [](User::WindowNode const& node) { return node.active; });
        if (box)
            caption = box->text;
        text_shown = User::find_node(tree, [](User::WindowNode const& node) {
            return node.text == "Out of Memory" && node.visible;
        }) != nullptr;
        keys = Shell::soft_keys_of(Shell::soft_key_bar_of(GetActiveWindow()));
    });
    m_phone.key(VK_TSOFT1);
    Kernel::fail_allocation_after(1);
    HANDLE found = reminderScheduler.findNotification(42);
    Kernel::clear_allocation_faults();
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(caption, "Error");
    EXPECT_TRUE(text_shown);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys[0].label, u"OK");
    EXPECT_TRUE(m_phone.script_done());
    EXPECT_EQ(GetActiveWindow(), nullptr);
}
