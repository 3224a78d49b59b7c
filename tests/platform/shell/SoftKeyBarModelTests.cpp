// The soft-key bar's rules without a window: which hot keys it registers,
// what a press does under SHCMBM_OVERRIDEKEY's bits, and the labels drawn
// while its menu is open.
#include <shell/SoftKeyBarModel.h>

#include <aygshell.h>

#include <gtest/gtest.h>

namespace {

using Shell::BarKey;
using Shell::SoftKeyBarModel;

// The two keys carry commands 1 and 2, which the tests use to look them up. Passing false disables
// just the right key (index 1); the left one stays enabled.
SoftKeyBarModel two_keys(bool right_enabled = true)
{
    return SoftKeyBarModel({ { u"Done", 1, nullptr, true }, { u"Menu", 2, nullptr, right_enabled } });
}

struct PressCase {
    char const* name;
    UINT key;
    bool release;
    // With 0 the test makes no override_key call at all, so the row checks the model's behaviour
    // before any override.
    UINT overridden; // the key given `bits`, 0 for none
    WORD bits;
    bool right_enabled;
    bool notify;
    bool cancel;
    // An index into the bar's keys: 0 is the left key and 1 the right, so -1 is needed to say that
    // no key acts.
    int soft_key; // -1 for none
};
PressCase const press_cases[] = {
    { "soft 1 acts", VK_TSOFT1, false, 0, 0, true, false, false, 0 },
    { "soft 2 acts", VK_TSOFT2, false, 0, 0, true, false, false, 1 },
    { "a release does nothing", VK_TSOFT1, true, 0, 0, true, false, false, -1 },
    { "a disabled key does nothing", VK_TSOFT2, false, 0, 0, false, false, false, -1 },
    { "Back cancels", VK_TBACK, false, 0, 0, true, false, true, -1 },
    { "Back overridden to notify only", VK_TBACK, false, VK_TBACK, SHMBOF_NOTIFY | SHMBOF_NODEFAULT, true,
        true, false, -1 },
    { "Back notifies and still cancels", VK_TBACK, false, VK_TBACK, SHMBOF_NOTIFY, true, true, true, -1 },
    { "a notified release is told", VK_TBACK, true, VK_TBACK, SHMBOF_NOTIFY, true, true, false, -1 },
    { "soft 1 without its default", VK_TSOFT1, false, VK_TSOFT1, SHMBOF_NODEFAULT, true, false, false, -1 },
    { "another key's override leaves soft 1", VK_TSOFT1, false, VK_TBACK, SHMBOF_NODEFAULT, true, false,
        false, 0 },
};

TEST(SoftKeyBarModel, APressDoesWhatItsOverrideBitsSay)
{
    for (auto const& c : press_cases) {
        SoftKeyBarModel model = two_keys(c.right_enabled);
        // The mask names both bits, so `bits` replaces the pair: a row with SHMBOF_NOTIFY alone
        // also states that SHMBOF_NODEFAULT is clear.
        if (c.overridden)
            model.override_key(c.overridden, SHMBOF_NOTIFY | SHMBOF_NODEFAULT, c.bits);
        auto press = model.press(c.key, c.release);
        EXPECT_EQ(press.notify_owner, c.notify) << c.name;
        EXPECT_EQ(press.cancel, c.cancel) << c.name;
        // Whether a key is present is tested before its value, because index 0 is a real key and
        // must not read as none.
        EXPECT_EQ(press.key ? int(*press.key) : -1, c.soft_key) << c.name;
    }
}

TEST(SoftKeyBarModel, OverrideReturnsThePreviousBitsAndKeepsOthersOutsideTheMask)
{
    SoftKeyBarModel model = two_keys();
    // Nothing is set at first, so the first call returns 0. The second has only SHMBOF_NOTIFY in
    // its mask: it returns both old bits and clears that one, which leaves SHMBOF_NODEFAULT.
    EXPECT_EQ(
        model.override_key(VK_TBACK, SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY), 0);
    EXPECT_EQ(model.override_key(VK_TBACK, SHMBOF_NOTIFY, 0), SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
    EXPECT_EQ(model.override_bits(VK_TBACK), SHMBOF_NODEFAULT);
}

TEST(SoftKeyBarModel, HotKeysAreTheSoftKeysBackAndKeysOverriddenToNotify)
{
    SoftKeyBarModel model = two_keys();
    // Vectors compare element by element, so the order is checked too: the soft keys, Back, then
    // the added key.
    std::vector<UINT> plain { VK_TSOFT1, VK_TSOFT2, VK_TBACK };
    EXPECT_EQ(model.hot_keys(), plain);
    model.override_key(VK_TBACK, SHMBOF_NOTIFY, SHMBOF_NOTIFY); // already one: not twice
    model.override_key(VK_TTALK, SHMBOF_NODEFAULT, SHMBOF_NODEFAULT); // not notified: not registered
    model.override_key(VK_TEND, SHMBOF_NOTIFY, SHMBOF_NOTIFY);
    std::vector<UINT> with_end { VK_TSOFT1, VK_TSOFT2, VK_TBACK, VK_TEND };
    EXPECT_EQ(model.hot_keys(), with_end);
}

TEST(SoftKeyBarModel, AnOpenMenuShowsSelectAndCancel)
{
    // The right key starts disabled to show that Cancel is enabled by the open menu and does not
    // take over the key's own state.
    SoftKeyBarModel model = two_keys(false);
    EXPECT_EQ(model.shown(0).label, u"Done");
    EXPECT_FALSE(model.shown(1).enabled);
    model.set_menu_open(true);
    EXPECT_EQ(model.shown(0).label, u"Select");
    EXPECT_EQ(model.shown(1).label, u"Cancel");
    EXPECT_TRUE(model.shown(1).enabled);
    // A bar of one key has nothing at index 1; asking for it gives an empty label.
    EXPECT_EQ(SoftKeyBarModel({ { u"Only", 1, nullptr, true } }).shown(1).label, u"");
}

TEST(SoftKeyBarModel, SubmenusAreFoundByTheirKeysCommand)
{
    SoftKeyBarModel model = two_keys();
    ASSERT_NE(model.key_with_command(2), nullptr);
    EXPECT_EQ(model.key_with_command(2)->label, u"Menu");
    EXPECT_EQ(model.key_with_command(3), nullptr);
}

}
