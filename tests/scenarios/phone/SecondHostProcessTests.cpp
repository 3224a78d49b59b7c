// Two `vantrel` processes on one state folder: the second one does not start
// a device; it hands over to the running one, prints where it is and ends
// with 0. The running one's record and socket are private to the user.
#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t start_phone(std::filesystem::path const& folder, std::filesystem::path const& output)
{
    pid_t child = fork();
    if (child == 0) {
        FILE* out = std::fopen(output.c_str(), "w");
        dup2(fileno(out), 1);
        dup2(fileno(out), 2);
        execl(VANTREL_BIN, VANTREL_BIN, "--headless", "--device", (folder / "device").c_str(), "--clock",
            "2005-05-14T10:30", "--tz", "UTC", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Ends the first phone however the test ends, so a failed check never leaves
// a device running behind it.
struct PhoneProcess {
    pid_t pid;
    ~PhoneProcess()
    {
        if (pid > 0 && kill(pid, 0) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

std::string run_second(std::filesystem::path const& folder, int& status)
{
    std::string command
        = std::string(VANTREL_BIN) + " --headless --device '" + (folder / "device").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    status = pclose(pipe);
    return output;
}

TEST(SecondHostProcess, HandsOverToTheRunningDeviceAndExitsWith0)
{
    TemporaryFolder temporary { "second" };
    auto const& folder = temporary.path();
    pid_t phone = start_phone(folder, folder / "first.txt");
    PhoneProcess guard { phone };
    auto socket = folder / "device" / "device.socket";
    for (int i = 0; i < 600 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(std::filesystem::exists(socket)) << "the running phone listens";
    struct stat info { };
    ASSERT_EQ(::stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    int status = -1;
    std::string output = run_second(folder, status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("Vantrel is in front"), std::string::npos) << output;
    EXPECT_NE(output.find("state lives in"), std::string::npos) << output;

    EXPECT_EQ(kill(phone, 0), 0) << "the first phone still runs";
    kill(phone, SIGTERM);
    int first_status = 0;
    waitpid(phone, &first_status, 0);
    guard.pid = 0;
    EXPECT_TRUE(WIFEXITED(first_status) && WEXITSTATUS(first_status) == 0);
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket goes with its phone";
}

}
