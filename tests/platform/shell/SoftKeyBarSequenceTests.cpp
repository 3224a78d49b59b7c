// The soft-key bar as message sequences: a soft key with a plain command
// reaches the bar's owner as its hot key and then as WM_COMMAND with that
// command, on the press and once.
#include "ShellFixture.h"

#include <MessageSequence.h>

using Sequence::Code;
using Sequence::Id;
using Sequence::LParam;
using Sequence::Parent;
using Testing::ShellTest;

namespace {

// Soft1 then Soft2 on a bar of two plain commands (40023, 40026). The soft
// keys are hot keys of the bar's owner: each press arrives as WM_HOTKEY
// (the key in the high word of lParam), and the bar's command follows as a
// WM_COMMAND with the command as its id and 0 as its code, as a menu command
// is; the release arrives as WM_HOTKEY with MOD_KEYUP and sends nothing.
Sequence::Message const two_plain_soft_keys[] = {
    { WM_HOTKEY, Parent | LParam, 0, MAKELPARAM(0, VK_TSOFT1) },
    { WM_COMMAND, Parent | Code | Id, 0, 0, 0, 40023 },
    { WM_HOTKEY, Parent | LParam, 0, MAKELPARAM(MOD_KEYUP, VK_TSOFT1) },
    { WM_HOTKEY, Parent | LParam, 0, MAKELPARAM(0, VK_TSOFT2) },
    { WM_COMMAND, Parent | Code | Id, 0, 0, 0, 40026 },
    { WM_HOTKEY, Parent | LParam, 0, MAKELPARAM(MOD_KEYUP, VK_TSOFT2) },
};

}

class SoftKeyBarSequence : public ShellTest { };

TEST_F(SoftKeyBarSequence, PlainSoftKeysSendTheirCommandsOnce)
{
    Testing::g_bar_id = 115;
    Sequence::Recorder recorder;
    std::vector<Sequence::Message> received;
    m_phone.then([&] {
        recorder.watch_as_parent(GetActiveWindow());
        recorder.clear();
    });
    m_phone.key(VK_TSOFT1);
    m_phone.key(VK_TSOFT2);
    m_phone.then([&] { received = recorder.received(); });
    end_dialog();
    run_dialog();
    EXPECT_TRUE(Sequence::matches(two_plain_soft_keys, received, "Soft1, Soft2"));
}
