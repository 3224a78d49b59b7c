// The started phone in-process: a stop signal and the program's own end
// each end its wait, and its teardown leaves the folder as an orderly stop
// does: told "stopping" while the phone is still up, then free again.
#include <RunningPhoneHost.h>
#include <TemporaryFolder.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <windows.h>

namespace {

// Long enough that the watchdog never ends the test process meanwhile.
constexpr std::chrono::minutes generous_grace { 10 };

struct PhoneEndCase {
    char const* name;
    void (*end)();
    bool by_signal;
};

void send_stop_signal()
{
    ASSERT_EQ(std::raise(SIGTERM), 0);
}

void end_gui_main()
{
    // The first quit ends the program (the home screen shows), the second
    // the session's own loop, so that the GUI thread's main function
    // returns: nothing else is said to the host.
    auto* device = Device::Device::current();
    ASSERT_NE(device, nullptr);
    device->run_on_gui_thread([] { PostQuitMessage(7); });
    ASSERT_TRUE(device->wait_for_idle());
    device->post_to_gui_thread([] { PostQuitMessage(7); });
}

class PhoneEnds : public testing::TestWithParam<PhoneEndCase> {
protected:
    TemporaryFolder m_temporary { "phonehost" };
    std::filesystem::path m_folder { m_temporary.path() / "device" };
};

TEST_P(PhoneEnds, EndTheWaitAndComeDownInStopOrder)
{
    CommandLine line;
    line.options.device = m_folder;
    line.options.headless = true;
    line.options.time_zone = "UTC";
    auto opened = Kernel::StateFolder::open(m_folder);
    ASSERT_TRUE(opened.folder) << opened.message;
    auto folder = opened.folder->path();
    RunFailure failure;
    auto phone = RunningPhoneHost::start(
        line, Device::default_screen_profile(), std::move(opened.folder), generous_grace, failure);
    ASSERT_TRUE(phone) << failure.message;
    auto socket = Device::single_instance_socket_path(folder);
    ASSERT_TRUE(std::filesystem::exists(socket));

    GetParam().end();
    // The wait has no timeout: it ends on the notification.
    auto outcome = phone->wait();
    EXPECT_EQ(outcome.stop_signal, GetParam().by_signal);
    if (!GetParam().by_signal) {
        // The exit code the program's last run ended with, for the report.
        ASSERT_NE(Device::PhoneSession::current(), nullptr);
        EXPECT_EQ(outcome.exit_code, Device::PhoneSession::current()->last_exit_code());
        EXPECT_TRUE(outcome.exit_code);
    }
    // A second start now waits for this one; nothing is taken down yet.
    auto running = Kernel::running_device(folder);
    ASSERT_TRUE(running);
    EXPECT_TRUE(running->stopping);
    EXPECT_TRUE(std::filesystem::exists(socket));
    EXPECT_NE(Device::Device::current(), nullptr);

    phone.reset();
    EXPECT_EQ(Device::Device::current(), nullptr);
    EXPECT_FALSE(Kernel::running_device(folder));
    EXPECT_FALSE(std::filesystem::exists(socket));
    EXPECT_TRUE(Kernel::StateFolder::open(folder).folder) << "the folder is still held";
}

INSTANTIATE_TEST_SUITE_P(Ends, PhoneEnds,
    testing::Values(PhoneEndCase { "StopSignal", send_stop_signal, true },
        PhoneEndCase { "ProgramEnd", end_gui_main, false }),
    [](testing::TestParamInfo<PhoneEndCase> const& info) { return std::string(info.param.name); });

TEST(PhoneStartFailure, IsReportedWithItsStatusAndLeavesTheFolderFree)
{
    TemporaryFolder temporary { "phonehost" };
    auto path = temporary.path() / "device";
    CommandLine line;
    line.options.headless = true;
    line.options.time_zone = "Nowhere/Atlantis";
    auto opened = Kernel::StateFolder::open(path);
    ASSERT_TRUE(opened.folder) << opened.message;
    RunFailure failure;
    auto phone = RunningPhoneHost::start(
        line, Device::default_screen_profile(), std::move(opened.folder), generous_grace, failure);
    EXPECT_FALSE(phone);
    EXPECT_EQ(failure.message, "unknown time zone 'Nowhere/Atlantis'");
    EXPECT_EQ(failure.code, exit_usage);
    EXPECT_EQ(Device::Device::current(), nullptr);
    EXPECT_TRUE(Kernel::StateFolder::open(path).folder) << "the folder is still held";
}

}
