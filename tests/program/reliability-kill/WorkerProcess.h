// Runs the kill worker as a child process and collects the lines it wrote,
// optionally killing it with SIGKILL after a delay. Lines written before the
// kill are still read: the pipe keeps them.
#pragma once

#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

struct WorkerRun {
    std::vector<std::string> lines;
    bool killed { false };
    int exit_code { -1 }; // when it ended by itself
    bool started { false };
};

// Runs the worker with args; kills it after `kill_after` (never when it is
// negative), or once it has run `limit`.
inline WorkerRun runWorker(std::vector<std::string> const& args, std::chrono::microseconds kill_after,
    std::chrono::milliseconds limit = std::chrono::milliseconds(20000))
{
    WorkerRun run;
    int fds[2];
    if (pipe(fds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (auto const& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    run.started = true;

    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    auto deadline = kill_after.count() >= 0 ? start + kill_after : start + limit;
    std::string pending;
    char chunk[4096];
    bool open = true;
    while (open) {
        auto now = Clock::now();
        if (now >= deadline) {
            kill(pid, SIGKILL);
            run.killed = true;
            break;
        }
        int wait_ms
            = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        pollfd fd { fds[0], POLLIN, 0 };
        // Short polls keep the kill close to its moment.
        int ready = poll(&fd, 1, std::min(wait_ms, 1));
        if (ready <= 0)
            continue;
        ssize_t n = read(fds[0], chunk, sizeof(chunk));
        if (n <= 0)
            open = false;
        else
            pending.append(chunk, static_cast<size_t>(n));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Whatever the child wrote before it died is still in the pipe.
    for (;;) {
        ssize_t n = read(fds[0], chunk, sizeof(chunk));
        if (n <= 0)
            break;
        pending.append(chunk, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        run.killed = true;
    else if (WIFEXITED(status)) {
        run.killed = false;
        run.exit_code = WEXITSTATUS(status);
    }
    size_t begin = 0;
    for (size_t end; (end = pending.find('\n', begin)) != std::string::npos; begin = end + 1)
        run.lines.push_back(pending.substr(begin, end - begin));
    // A line cut by the kill was never finished, so it acknowledges nothing.
    return run;
}
