#include "Tests/Support/ProgramRun.h"

#include <cerrno>
#include <climits>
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

std::string RunProgram(const std::vector<std::string>& args, int& status)
{
    status = -1;
    int ends[2];
    if (args.empty() || pipe(ends) != 0)
        return std::string();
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
    std::string output;
    char buffer[65536];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof(buffer))) != 0;)
        if (n > 0)
            output.append(buffer, static_cast<size_t>(n));
        else if (errno != EINTR)
            break;
    close(ends[0]);
    int wait = 0;
    status = child > 0 && waitpid(child, &wait, 0) == child && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return output;
}
