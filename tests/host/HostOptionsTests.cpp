// The host's option parser: common options, a command's own options,
// --help, and the refusals with exit code 2.
#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include "HostCommand.h"

#include <kernel/StateFolder.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Drives the host's command line in process, with a stub command in place of a real one. The
// helper run() builds an argv, captures both output streams and calls run_host; the stub keeps the
// parsed line in g_seen and returns 42, a status that tells a command that ran from a refusal or a
// help text. Tests therefore read g_seen after run() and before the next call, which clears it.
// The state folder tests call open_state_folder directly, one of them from a forked child, because
// the folder is held against other processes.
CommandLine g_seen;
int probe(CommandLine const& line)
{
    g_seen = line;
    return 42;
}

// Defining this object is enough to make the command known: run_host is given nothing but the
// arguments. In the option list a null second entry marks a flag, while a text such as N means
// that a value is required and is the placeholder shown in help and in refusals.
HostCommand const probe_command { "probe", "a command for the tests", probe,
    { { "--json", nullptr, "print JSON" }, { "--limit", "N", "stop after N" } }, "probe [OPTIONS] WHAT" };

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> args)
{
    args.insert(args.begin(), "vantrel");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not be changed or resized until
    // run_host has returned.
    for (auto& a : args)
        argv.push_back(a.data());
    // Ends the array with a null pointer as main's argv does; the count passed below leaves it
    // out.
    argv.push_back(nullptr);
    // Without this, values left by an earlier run could pass for the result of one that never
    // reached the command.
    g_seen = {};
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = run_host(int(args.size()), argv.data());
    // Fetching the texts also ends both captures, so it has to happen on every run before the next
    // one starts a capture.
    return { code, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr() };
}

TEST(HostOptions, CommonOptionsReachTheCommand)
{
    // Mixes the accepted forms: a common option before the command and others after it, a value
    // joined with = or given as the next word, and a plain argument between options. The 5 belongs
    // to --limit, so "list" is the only argument left.
    auto result = run({ "--device", "/tmp/dev", "probe", "--clock", "2024-05-01T09:30", "--tz", "UTC",
        "--locale=de-DE", "--headless", "--timing", "--port", "8080", "--no-browser", "--profile", "240x320",
        "list", "--json", "--limit", "5" });
    EXPECT_EQ(result.code, 42) << result.err;
    Options const& o = g_seen.options;
    EXPECT_EQ(o.device, std::filesystem::path("/tmp/dev"));
    ASSERT_TRUE(o.clock);
    EXPECT_EQ(o.clock->year, 2024);
    EXPECT_EQ(o.clock->month, 5);
    EXPECT_EQ(o.clock->hour, 9);
    EXPECT_EQ(o.clock->minute, 30);
    // The time was given without seconds, which then count as 0.
    EXPECT_EQ(o.clock->second, 0);
    EXPECT_EQ(o.time_zone, "UTC");
    EXPECT_EQ(o.locale, "de-DE");
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.timing);
    EXPECT_EQ(o.port, 8080);
    EXPECT_TRUE(o.no_browser);
    EXPECT_EQ(o.profile, "240x320");
    EXPECT_EQ(g_seen.arguments, std::vector<std::string> { "list" });
    EXPECT_TRUE(g_seen.has("--json"));
    EXPECT_EQ(g_seen.value("--limit"), "5");
    EXPECT_EQ(o.state_folder_path(), std::filesystem::path("/tmp/dev"));
}

TEST(HostOptions, DoubleDashEndsOptions)
{
    // Before the double dash, --json would be the command's own flag and -x would be refused as
    // unknown; after it both are plain arguments.
    auto result = run({ "probe", "--", "--json", "-x" });
    EXPECT_EQ(result.code, 42);
    EXPECT_EQ(g_seen.arguments, (std::vector<std::string> { "--json", "-x" }));
    EXPECT_FALSE(g_seen.has("--json"));
}

TEST(HostOptions, RefusalsNameTheCulpritAndExitWith2)
{
    struct {
        char const* name;
        std::vector<std::string> args;
        char const* message;
    } const cases[] = {
        { "unknown option", { "--frobnicate" }, "unknown option --frobnicate" },
        { "unknown option of a command", { "probe", "--frobnicate" },
            "unknown option --frobnicate for 'probe'" },
        { "unknown short option", { "probe", "-x" }, "unknown option -x" },
        { "unknown command", { "frob" }, "unknown command 'frob'" },
        { "missing value", { "probe", "--device" }, "option --device needs a value (DIR)" },
        { "value for a flag", { "probe", "--headless=yes" }, "option --headless takes no value" },
        { "port out of range", { "probe", "--port", "65536" }, "--port: '65536' is not a port number" },
        { "port not a number", { "probe", "--port", "80a" }, "--port: '80a' is not a port number" },
        { "29 February of a common year", { "probe", "--clock", "2023-02-29T10:00" },
            "--clock: '2023-02-29T10:00'" },
        { "clock without time", { "probe", "--clock", "2024-05-01" }, "--clock: '2024-05-01'" },
        { "clock hour 24", { "probe", "--clock", "2024-05-01T24:00" }, "--clock" },
        { "unknown zone", { "probe", "--tz", "Mars/Olympus" }, "unknown time zone 'Mars/Olympus'" },
        { "zone leaving the zone folder", { "probe", "--tz", "../../etc/passwd" }, "unknown time zone" },
        { "locale with a path", { "probe", "--locale", "../x" }, "--locale: '../x'" },
        { "missing script", { "probe", "--script", "/nonexistent/script.txt" }, "--script: no such file" },
    };
    for (auto const& c : cases) {
        auto result = run(c.args);
        EXPECT_EQ(result.code, exit_usage) << c.name;
        // The expected text only has to occur somewhere in the error output, so a case may give
        // just the part that matters to it. Port 65536, for example, is one above the largest
        // 16-bit number and must be named in the message.
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find("vantrel --help"), std::string::npos) << c.name;
        EXPECT_TRUE(g_seen.arguments.empty()) << c.name << ": the command ran";
    }
}

TEST(HostOptions, ClockAcceptsSecondsAndABlank)
{
    // 2024 is a leap year, so the day is valid here, while the refusals above include 29 February
    // 2023. The time uses the largest value of each field.
    EXPECT_EQ(run({ "probe", "--clock", "2024-02-29 23:59:59" }).code, 42);
    ASSERT_TRUE(g_seen.options.clock);
    EXPECT_EQ(g_seen.options.clock->second, 59);
    EXPECT_EQ(g_seen.options.clock->day, 29);
}

TEST(HostOptions, ZoneNamesFromTheZoneDatabase)
{
    // Where the host has no zone files, a valid name could not be told from an unknown one, so the
    // test is skipped rather than failed.
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin"))
        GTEST_SKIP() << "no zone database on this host";
    EXPECT_EQ(run({ "probe", "--tz", "Europe/Berlin" }).code, 42);
    EXPECT_EQ(g_seen.options.time_zone, "Europe/Berlin");
}

TEST(HostOptions, ScriptMustExist)
{
    auto path = std::filesystem::temp_directory_path() / "vantrel-host-script.txt";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the parser looks for it.
    std::ofstream(path) << "Down\n";
    EXPECT_EQ(run({ "probe", "--script", path.string() }).code, 42);
    EXPECT_EQ(g_seen.options.script, path);
    std::filesystem::remove(path);
}

TEST(HostOptions, HelpListsCommandsAndOptions)
{
    for (auto args : { std::vector<std::string> { "--help" }, std::vector<std::string> { "-h" } }) {
        auto result = run(args);
        // The status is 0 and not the stub's 42: help is answered without running a command.
        EXPECT_EQ(result.code, 0);
        for (char const* expected : { "usage: vantrel", "probe", "a command for the tests", "--device DIR",
                 "--clock TIME", "--tz ZONE", "--locale NAME", "--headless", "--script FILE", "--timing",
                 "--port N", "--no-browser", "--profile NAME", "--help" })
            EXPECT_NE(result.out.find(expected), std::string::npos) << expected << " missing from:\n"
                                                                    << result.out;
        EXPECT_TRUE(g_seen.arguments.empty());
    }
}

TEST(HostOptions, EveryCommandHasHelp)
{
    auto result = run({ "probe", "--help" });
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.out.find("usage: vantrel probe [OPTIONS] WHAT"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--limit N"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("--device DIR"), std::string::npos) << result.out;
    // Help asked for before the command's name gives that command's help too. Position 0 means
    // that the output starts with the usage line.
    EXPECT_EQ(run({ "-h", "probe" }).out.find("usage: vantrel probe"), 0u);
}

TEST(HostOptions, WithoutThePhoneTheDefaultCommandSaysSo)
{
    // Holds only while no command named "run" is defined in the same binary;
    // HostDefaultCommandTests defines one, which makes the default succeed. The status is
    // exit_failure, not exit_usage, since the arguments themselves are valid.
    auto result = run({});
    EXPECT_EQ(result.code, exit_failure);
    EXPECT_NE(result.err.find("the phone is not built into this binary"), std::string::npos) << result.err;
    result = run({ "--device", "/tmp/x" });
    EXPECT_EQ(result.code, exit_failure);
    EXPECT_NE(run({ "--help" }).out.find("not built into this binary"), std::string::npos);
}

}

namespace {

// A device command opens its folder through open_state_folder: a second
// process on the same folder is told so and gets exit code 3.
TEST(HostStateFolder, ASecondDeviceIsToldAndExitsWith3)
{
    TemporaryFolder temporary { "host" };
    std::filesystem::path root = temporary.path();
    Options options;
    options.device = root / "device";
    int code = -1;
    // The parent keeps this folder open until the end of the test, so the child below meets a
    // device that is still running.
    auto folder = open_state_folder(options, code);
    ASSERT_TRUE(folder);
    EXPECT_EQ(code, 0);

    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // A real second process is needed, as the refusal concerns another process on the same folder.
    pid_t child = fork();
    if (child == 0) {
        // Sends the child's standard error into the pipe, where the parent can read the message.
        dup2(pipe_ends[1], 2);
        int child_code = -1;
        auto second = open_state_folder(options, child_code);
        // Leaves at once, without destructors or the rest of the test run; otherwise the child
        // would remove the temporary folder the parent still uses. 100 stands for a second open
        // that wrongly succeeded.
        _exit(second ? 100 : child_code);
    }
    // The parent must give up its own write end, or the read loop would never see the end of the
    // data after the child exits.
    close(pipe_ends[1]);
    std::string message;
    char buffer[256];
    // Reads to the end before waiting for the child: a child blocked on a full pipe would never
    // exit.
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, size_t(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // The exit status has a meaning only if the child exited by itself and was not ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), exit_device_busy);
    EXPECT_NE(
        message.find("another Vantrel device is running on " + folder->path().string()), std::string::npos)
        << message;

    folder.reset();
}

TEST(HostStateFolder, AnUnusableFolderExitsWith1)
{
    Options options;
    // No folder can be made below a regular file, whatever rights the test runs with, so this
    // fails for root as well.
    options.device = "/proc/version/device"; // below a file
    int code = -1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(open_state_folder(options, code));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, exit_failure);
    EXPECT_NE(err.find("cannot use /proc/version/device"), std::string::npos) << err;
}

}
