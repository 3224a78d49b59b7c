// posix_spawnp with /dev/null for the three standard streams.
#include "QuietProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// Launches a program without tying it to the terminal, then, in a separate call, reaps it and
// reduces its wait status to success or failure.
extern char** environ;

pid_t start_quietly(std::vector<std::string> arguments, int& error)
{
    std::vector<char*> argv;
    // The pointers lead into `arguments`, this function's own copy, so it must not change until
    // the spawn returns.
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself rather than setting errno.
    error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

bool ended_well(pid_t pid)
{
    int status = 0;
    // A signal arriving during the wait gives EINTR, and the wait simply resumes.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
