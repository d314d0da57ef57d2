// Plays seeded corruptions of the sample player data through the player: for every seed and every chosen
// file, a copy of the sample "Data" folder gets 1 to 8 random bytes of that file changed, then
//
//   zorva-player -bundle <copy> -frames <frames>
//
// runs. A run passes when the player exits with 0 or 1 in time and prints no sanitizer report. A failed
// run keeps its folder (the corrupted file and the output) and is listed with its seed, so that it can be
// played again alone.
//
//   zorva-play-corruptions --player <zorva-player> --builder <zorva-build-player-data> --content <folder>
//                          --work <folder> [--seeds <first>:<count>] [--files level0,globalgamemanagers]
//                          [--frames 3] [--jobs 2] [--timeout 120]

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct Options
{
    std::string player;
    std::string builder;
    std::string content;
    std::string work;
    uint32_t firstSeed = 0;
    uint32_t seedCount = 4;
    std::vector<std::string> files = {"level0", "globalgamemanagers"};
    int frames = 3;
    int jobs = 2;
    int timeoutSeconds = 120;
};

struct Run
{
    uint32_t seed = 0;
    std::string file;
    std::string folder;
    std::string changes;
    pid_t pid = -1;
    std::chrono::steady_clock::time_point started;
    bool timedOut = false;
};

int Usage()
{
    std::fprintf(stderr, "usage: zorva-play-corruptions --player <path> --builder <path> --content <folder> "
                         "--work <folder> [--seeds <first>:<count>] [--files a,b] [--frames N] [--jobs N] "
                         "[--timeout seconds]\n");
    return 2;
}

bool ParseNumber(const char* text, uint32_t& value)
{
    char* end = nullptr;
    errno = 0;
    const unsigned long parsed = std::strtoul(text, &end, 10);
    if (end == text || *end != 0 || errno != 0 || parsed > UINT32_MAX || text[0] == '-')
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        uint32_t number = 0;
        if (name == "--player")
            options.player = value;
        else if (name == "--builder")
            options.builder = value;
        else if (name == "--content")
            options.content = value;
        else if (name == "--work")
            options.work = value;
        else if (name == "--seeds")
        {
            const std::string text = value;
            const size_t colon = text.find(':');
            if (colon == std::string::npos || !ParseNumber(text.substr(0, colon).c_str(), options.firstSeed) ||
                !ParseNumber(text.substr(colon + 1).c_str(), options.seedCount))
                return false;
        }
        else if (name == "--files")
        {
            options.files.clear();
            std::stringstream list(value);
            for (std::string file; std::getline(list, file, ',');)
                if (!file.empty())
                    options.files.push_back(file);
        }
        else if (name == "--frames" && ParseNumber(value, number))
            options.frames = static_cast<int>(number);
        else if (name == "--jobs" && ParseNumber(value, number) && number > 0)
            options.jobs = static_cast<int>(number);
        else if (name == "--timeout" && ParseNumber(value, number) && number > 0)
            options.timeoutSeconds = static_cast<int>(number);
        else
            return false;
    }
    return !options.player.empty() && !options.builder.empty() && !options.content.empty() && !options.work.empty() &&
           !options.files.empty();
}

// Starts the program with its output (both streams) in the log file; -1 when it cannot start.
pid_t Start(const std::vector<std::string>& arguments, const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (output < 0)
            _exit(127);
        dup2(output, 1);
        dup2(output, 2);
        close(output);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Changes 1 to 8 bytes of the file at random positions, each to another value; answers what it changed.
bool Corrupt(const std::string& path, uint32_t seed, const std::string& name, std::string& changes)
{
    std::string bytes = ReadAll(path);
    if (bytes.empty())
        return false;
    std::seed_seq sequence{seed, static_cast<uint32_t>(std::hash<std::string>()(name))};
    std::mt19937 random(sequence);
    const int count = 1 + static_cast<int>(random() % 8);
    std::ostringstream text;
    for (int i = 0; i < count; ++i)
    {
        const size_t position = random() % bytes.size();
        const uint8_t old = static_cast<uint8_t>(bytes[position]);
        const uint8_t value = static_cast<uint8_t>(old ^ (1 + random() % 255));
        bytes[position] = static_cast<char>(value);
        text << (i != 0 ? " " : "") << position << ":" << static_cast<int>(old) << "->" << static_cast<int>(value);
    }
    changes = text.str();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Empty when the run passed, else what went wrong.
std::string Judge(const Run& run, int status)
{
    if (run.timedOut)
        return "no exit within the time limit";
    const std::string output = ReadAll(run.folder + "/output.txt");
    if (output.find("Sanitizer") != std::string::npos || output.find("runtime error:") != std::string::npos)
        return "sanitizer report";
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1))
        return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return std::string();
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
        return Usage();
    // Failures are reported as they happen, also into a file.
    setvbuf(stdout, nullptr, _IOLBF, 0);

    // UBSan reports end the run; leak detection stays on, as in the test suite.
    setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1", 0);

    std::error_code error;
    fs::remove_all(options.work, error);
    fs::create_directories(options.work, error);
    const std::string clean = options.work + "/clean";
    {
        const pid_t builder = Start({options.builder, options.content, clean}, options.work + "/builder.txt");
        int status = 0;
        if (builder < 0 || waitpid(builder, &status, 0) != builder || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::fprintf(stderr, "zorva-play-corruptions: the sample data could not be written (%s/builder.txt)\n",
                         options.work.c_str());
            return 1;
        }
    }

    std::vector<Run> pending;
    for (uint32_t i = 0; i < options.seedCount; ++i)
        for (const std::string& file : options.files)
        {
            Run run;
            run.seed = options.firstSeed + i;
            run.file = file;
            pending.push_back(run);
        }

    int exitedZero = 0;
    int exitedOne = 0;
    int failures = 0;
    size_t next = 0;
    std::vector<Run> running;
    while (next < pending.size() || !running.empty())
    {
        while (next < pending.size() && static_cast<int>(running.size()) < options.jobs)
        {
            Run run = pending[next++];
            run.folder = options.work + "/" + run.file + "-" + std::to_string(run.seed);
            fs::remove_all(run.folder, error);
            fs::copy(clean, run.folder, fs::copy_options::recursive, error);
            if (error || !Corrupt(run.folder + "/Data/" + run.file, run.seed, run.file, run.changes))
            {
                std::printf("FAIL %s seed %u: the data could not be copied or corrupted\n", run.file.c_str(), run.seed);
                ++failures;
                continue;
            }
            // The game the data boots keeps its files in the run's folder, not in the user's.
            run.pid = Start({options.player, "-bundle", run.folder, "-frames", std::to_string(options.frames),
                             "-documents", run.folder + "/Documents", "-library", run.folder + "/Library", "-caches",
                             run.folder + "/Caches"},
                            run.folder + "/output.txt");
            run.started = std::chrono::steady_clock::now();
            running.push_back(run);
        }

        bool reaped = false;
        for (size_t i = 0; i < running.size();)
        {
            Run& run = running[i];
            int status = 0;
            const pid_t done = waitpid(run.pid, &status, WNOHANG);
            if (done == 0)
            {
                if (!run.timedOut &&
                    std::chrono::steady_clock::now() - run.started > std::chrono::seconds(options.timeoutSeconds))
                {
                    run.timedOut = true;
                    kill(run.pid, SIGKILL);
                }
                ++i;
                continue;
            }
            reaped = true;
            const std::string problem = Judge(run, status);
            if (!problem.empty())
            {
                ++failures;
                std::printf("FAIL %s seed %u (%s): %s; see %s\n", run.file.c_str(), run.seed, run.changes.c_str(),
                            problem.c_str(), run.folder.c_str());
            }
            else
            {
                (WEXITSTATUS(status) == 0 ? exitedZero : exitedOne)++;
                fs::remove_all(run.folder, error);
            }
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!reaped)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    std::printf("%zu corrupted runs: %d exited 0, %d exited 1, %d failed\n", pending.size(), exitedZero, exitedOne,
                failures);
    return failures == 0 ? 0 : 1;
}
