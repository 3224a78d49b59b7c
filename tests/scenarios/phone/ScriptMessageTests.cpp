// A script's error message quotes its line: control characters in it are
// shown as escapes, so a script file cannot drive the user's terminal.
#include <TemporaryFolder.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

TEST(ScriptMessage, ControlCharactersInAnErrorAreEscaped)
{
    TemporaryFolder temporary { "script" };
    std::filesystem::path root = temporary.path();
    std::ofstream(root / "bad.vscript") << "\x1b]0;owned\x07\x1b[2J\n";
    std::string command = std::string(VANTREL_BIN) + " --headless --device '" + (root / "device").string()
        + "' --script '" + (root / "bad.vscript").string() + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    int status = pclose(pipe);
    EXPECT_NE(status, 0);
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_EQ(output.find('\x07'), std::string::npos) << output;
    EXPECT_NE(output.find("\\x1b"), std::string::npos) << output;
}
