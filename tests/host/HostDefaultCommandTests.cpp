// Without a command the host runs the command named "run", with the common
// options; its own name may be given too.
#include <gtest/gtest.h>

#include "HostCommand.h"

namespace {

int g_runs = 0;
Options g_options;
int start_phone(CommandLine const& line)
{
    ++g_runs;
    g_options = line.options;
    // 7 betrays a leftover word: "run --port 0" must give 0, so the name itself is not passed on
    // as an argument.
    return line.arguments.empty() ? 0 : 7;
}

HostCommand const run_command { "run", "start the phone", start_phone };

int run(std::vector<std::string> args)
{
    args.insert(args.begin(), "vantrel");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return run_host(int(args.size()), argv.data());
}

TEST(HostDefaultCommand, NoCommandRunsThePhone)
{
    g_runs = 0;
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(run({ "--headless", "--device", "/tmp/d" }), 0);
    EXPECT_TRUE(g_options.headless);
    EXPECT_EQ(g_options.device, std::filesystem::path("/tmp/d"));
    EXPECT_EQ(run({ "run", "--port", "0" }), 0);
    EXPECT_EQ(g_options.port, 0);
    EXPECT_EQ(g_runs, 3);
}

TEST(HostDefaultCommand, UnknownWordsAreStillRefused)
{
    g_runs = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({ "frob" }), exit_usage);
    EXPECT_EQ(run({ "--frob" }), exit_usage);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_runs, 0);
}

TEST(HostDefaultCommand, HelpMarksTheDefault)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({ "--help" }), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("start the phone (default)"), std::string::npos) << out;
    // Every status a run can end with is named, the busy --port too.
    EXPECT_NE(out.find("4 the port asked for with --port is taken"), std::string::npos) << out;
    EXPECT_EQ(out.find("not built into"), std::string::npos) << out;
}

}
