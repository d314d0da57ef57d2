#include "Tests/Support/ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string BuiltProgram(const std::string& name)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(length));
    path.erase(path.rfind('/'));
    path.erase(path.rfind('/') + 1);
    return path + name;
}

namespace
{
pid_t StartProgram(const std::vector<std::string>& args, int& output)
{
    int ends[2];
    if (args.empty() || pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0)
    {
        dup2(ends[1], 1);
        dup2(ends[1], 2);
        close(ends[0]);
        close(ends[1]);
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ends[1]);
    output = ends[0];
    return child;
}

int WaitForProgram(pid_t child)
{
    int wait = 0;
    return child > 0 && waitpid(child, &wait, 0) == child && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}
} // namespace

std::string RunProgram(const std::vector<std::string>& args, int& status)
{
    return RunProgramUntil(args, std::string(), 0, 0.0, status);
}

std::string RunProgramUntil(const std::vector<std::string>& args, const std::string& marker, int signal, double seconds,
                            int& status)
{
    status = -1;
    int from = -1;
    const pid_t child = StartProgram(args, from);
    if (child < 0)
        return std::string();
    std::string output;
    char buffer[65536];
    bool signalled = false, killed = false;
    std::chrono::steady_clock::time_point deadline;
    for (;;)
    {
        int timeout = -1;
        if (signalled)
        {
            const auto left = deadline - std::chrono::steady_clock::now();
            timeout = int(std::max<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count(), 0));
        }
        pollfd readable = {from, POLLIN, 0};
        const int ready = poll(&readable, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
        {
            // Past the deadline: the program did not end on the signal.
            kill(child, SIGKILL);
            killed = true;
            break;
        }
        const ssize_t n = read(from, buffer, sizeof(buffer));
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
        if (n <= 0)
            continue;
        // The marker may straddle the last read and this one.
        const size_t searched = output.size() > marker.size() ? output.size() - marker.size() : 0;
        output.append(buffer, static_cast<size_t>(n));
        if (!signalled && !marker.empty() && output.find(marker, searched) != std::string::npos)
        {
            kill(child, signal);
            signalled = true;
            const std::chrono::duration<double> wait(seconds);
            deadline = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
        }
    }
    close(from);
    status = WaitForProgram(child);
    if (killed)
        status = -1;
    return output;
}
