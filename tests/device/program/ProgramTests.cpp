// The program on the device: it starts from its registered module on the
// GUI thread, finds its resources through its instance, and its main screen
// becomes the foreground window that the title bar names.
#include <ProgramImage.h>
#include <TestDevice.h>
#include <TitleBar.h>

#include <gtest/gtest.h>

#include <windows.h>

using Device::TestDevice;

TEST(ProgramTest, TheProgramStartsWithItsMainScreen)
{
    auto device = TestDevice::start_program();
    auto tree = device->tree();
    auto const* main = User::find_node(tree, [](auto const& n) { return n.text == "Vantrel" && n.active; });
    ASSERT_TRUE(main) << device->tree_json();
    EXPECT_EQ(main->rect, (User::Rect { 0, 20, 176, 200 }))
        << "full screen between the title and soft-key bars";
    EXPECT_EQ(device->on_gui([] { return Device::title_bar_caption(); }), u"Vantrel");
    auto module_path = device->on_gui([] {
        char16_t path[260] = {};
        GetModuleFileNameW(nullptr, path, 260);
        return std::u16string(path);
    });
    EXPECT_EQ(module_path, u"\\Program Files\\Vantrel\\Vantrel.exe");
}
