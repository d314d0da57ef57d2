/*
 * Starts programs of the build as child processes, collects standard output and standard error
 * through one pipe, and shortens long output for failure messages. The run functions share
 * RunWatched, which reads until the pipe closes, looks for the markers in order and calls back at
 * each one found; the callback signals or pauses the child and answers how long it may still run.
 * The child is reaped after the loop, so the status is final when the text is returned.
 */
#include "Tests/Support/ProgramRun.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

std::string BuiltProgram(const std::string& name)
{
    char self[PATH_MAX] = {};
    // readlink adds no terminator, so the returned length sets the string's end.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(length));
    // From /build/tests/unit the first erase leaves /build/tests and the second /build/, to which
    // the name is added.
    path.erase(path.rfind('/'));
    path.erase(path.rfind('/') + 1);
    return path + name;
}

namespace
{
constexpr size_t kShownEnd = 4000;

// A report starts at a sanitizer's error or warning line and ends at its summary; an error line stands alone.
bool StartsReport(const std::string& line)
{
    return line.find("ERROR: AddressSanitizer") != std::string::npos ||
           line.find("ERROR: LeakSanitizer") != std::string::npos ||
           line.find("WARNING: ThreadSanitizer") != std::string::npos ||
           line.find("ThreadSanitizer: ") != std::string::npos || line.find("runtime error:") != std::string::npos;
}

bool IsErrorLine(const std::string& line)
{
    return line.find("Error") != std::string::npos || line.find("error:") != std::string::npos ||
           line.find("Exception") != std::string::npos || line.find("Assertion failed") != std::string::npos;
}
} // namespace

std::string FailureOutput(const std::string& output)
{
    if (output.size() <= 2 * kShownEnd)
        return output;
    // The head ends and the tail starts at a line's start.
    size_t headEnd = output.find('\n', kShownEnd);
    // With 20000 characters in lines of 100, line ends included, the head ends at 4100 and the
    // tail starts at 16000, leaving 11900 to filter.
    headEnd = headEnd == std::string::npos ? output.size() : headEnd + 1;
    size_t tailStart = output.rfind('\n', output.size() - kShownEnd);
    tailStart = tailStart == std::string::npos ? 0 : tailStart + 1;
    // Very long lines can make the parts meet or overlap; output without a line break gets a head
    // of everything and a tail from 0.
    if (headEnd >= tailStart)
        return output;
    std::string shown = output.substr(0, headEnd);
    shown += "[... " + std::to_string(tailStart - headEnd) + " characters; their sanitizer reports and error lines:]\n";
    bool inReport = false;
    std::string previous;
    for (size_t at = headEnd; at < tailStart;)
    {
        const size_t end = std::min(output.find('\n', at), tailStart);
        std::string line = output.substr(at, end - at);
        if (!inReport && StartsReport(line))
        {
            inReport = true;
            // The thread checker opens its report with a rule of "=".
            if (!previous.empty() && previous.find_first_not_of('=') == std::string::npos)
                shown += previous + "\n";
        }
        if (inReport || IsErrorLine(line))
            shown += line + "\n";
        if (inReport && line.find("SUMMARY: ") != std::string::npos)
            inReport = false;
        // Kept for the next round, where a report's opening line may need the rule before it.
        previous = std::move(line);
        at = end + 1;
    }
    shown += "[... the output's last lines:]\n";
    return shown + output.substr(tailStart);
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
        // Reached only when execv fails; _exit leaves without running the exit handlers or
        // flushing the stream buffers copied from the test process.
        _exit(127);
    }
    // If the parent kept this end open, its read would never see the end of the output.
    close(ends[1]);
    output = ends[0];
    return child;
}

int WaitForProgram(pid_t child)
{
    int wait = 0;
    // An exit code of 3 gives 3; death by a signal gives -1. The child > 0 test matters because
    // waitpid(-1) would take any child.
    return child > 0 && waitpid(child, &wait, 0) == child && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}
} // namespace

std::string RunProgram(const std::vector<std::string>& args, int& status)
{
    return RunProgramUntil(args, std::string(), 0, 0.0, status);
}

namespace
{
// Runs the program, reading its output; each time the output holds the next marker, `reached` is told its index and
// answers the seconds the program has left to end (negative: no limit), past which it is killed (status -1).
std::string RunWatched(const std::vector<std::string>& args, const std::vector<std::string>& markers,
                       const std::function<double(pid_t child, size_t marker)>& reached, int& status)
{
    status = -1;
    int from = -1;
    const pid_t child = StartProgram(args, from);
    if (child < 0)
        return std::string();
    std::string output;
    char buffer[65536];
    size_t next = 0, searched = 0;
    bool limited = false, killed = false;
    std::chrono::steady_clock::time_point deadline;
    for (;;)
    {
        int timeout = -1;
        if (limited)
        {
            const auto left = deadline - std::chrono::steady_clock::now();
            // Clamped at 0, because a negative timeout makes poll wait without end.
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
        output.append(buffer, static_cast<size_t>(n));
        // One read may hold several markers, so they are taken in order until one is missing; an
        // empty marker ends the search for good.
        while (next < markers.size() && !markers[next].empty())
        {
            const size_t found = output.find(markers[next], searched);
            if (found == std::string::npos)
            {
                // The marker may straddle this read and the next one.
                searched = output.size() > markers[next].size() ? output.size() - markers[next].size() : 0;
                break;
            }
            searched = found + markers[next].size();
            const double seconds = reached(child, next++);
            // Only the first limit answered counts; a later marker does not move the deadline.
            if (seconds >= 0 && !limited)
            {
                limited = true;
                const std::chrono::duration<double> wait(seconds);
                deadline = std::chrono::steady_clock::now() +
                           std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
            }
        }
    }
    close(from);
    status = WaitForProgram(child);
    // The program may have exited by itself just before the kill; the run still counts as killed.
    if (killed)
        status = -1;
    return output;
}
} // namespace

std::string RunProgramUntil(const std::vector<std::string>& args, const std::string& marker, int signal, double seconds,
                            int& status)
{
    // A single marker means the signal is sent at most once, and the seconds run from that moment.
    // The marker is noticed only when the program flushes it into the pipe.
    return RunWatched(
        args, {marker},
        [&](pid_t child, size_t)
        {
            kill(child, signal);
            return seconds;
        },
        status);
}

std::string RunProgramPausedAt(const std::vector<std::string>& args, const std::vector<std::string>& markers,
                               const std::function<void(size_t marker)>& atMarker, int& status)
{
    return RunWatched(
        args, markers,
        [&](pid_t child, size_t marker)
        {
            // Stopped for sure before the caller looks (a stop is delivered asynchronously); a program that ended
            // first is left to be waited for.
            siginfo_t info = {};
            // WNOWAIT leaves the child's state in place, so WaitForProgram can still collect the
            // exit status if the program ended instead of stopping.
            if (kill(child, SIGSTOP) == 0 && waitid(P_PID, id_t(child), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
                info.si_code == CLD_STOPPED)
            {
                atMarker(marker);
                kill(child, SIGCONT);
            }
            // Negative, so a paused run gets no time limit.
            return -1.0;
        },
        status);
}
