// One device per state folder: a second start reaches the running device
// through the state folder's socket, which brings Vantrel to the front;
// the socket is private to its user and goes with its device.
#include "PhoneSessionFixture.h"

#include <HomeScreen.h>
#include <SingleInstance.h>

#include <sys/stat.h>

using namespace PhoneTest;

namespace {

TEST(SingleInstance, ASecondStartBringsVantrelToTheFront)
{
    Phone phone;
    auto folder = phone.device().state_folder();
    Device::SingleInstanceListener listener(folder, [&] { phone.session().show_program(); });
    ASSERT_TRUE(listener.listening()) << listener.error();

    struct stat info { };
    ASSERT_EQ(::stat(Device::single_instance_socket_path(folder).c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    phone.session().show_home();
    phone.device().wait_for_idle();
    ASSERT_EQ(phone.caption(), u"Home");
    EXPECT_TRUE(Device::ask_running_device_to_show_program(folder));
    EXPECT_EQ(phone.caption(), u"Vantrel");
    EXPECT_EQ(phone.session().starts(), 1);
}

TEST(SingleInstance, NoDeviceNoAnswerAndTheSocketGoesWithItsDevice)
{
    TemporaryFolder temporary { "single" };
    std::filesystem::path folder = temporary.path();
    EXPECT_FALSE(Device::ask_running_device_to_show_program(folder));
    {
        int asked = 0;
        Device::SingleInstanceListener listener(folder, [&] { ++asked; });
        ASSERT_TRUE(listener.listening());
        EXPECT_TRUE(Device::ask_running_device_to_show_program(folder));
        EXPECT_TRUE(Device::ask_running_device_to_show_program(folder));
        EXPECT_EQ(asked, 2);
    }
    EXPECT_FALSE(std::filesystem::exists(Device::single_instance_socket_path(folder)));
    EXPECT_FALSE(Device::ask_running_device_to_show_program(folder));
}

}
#include <TemporaryFolder.h>
