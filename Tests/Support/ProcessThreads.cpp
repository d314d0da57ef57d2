/*
 * Lists the process's threads from /proc/self/task and reads their names from the comm files.
 */
#include "Tests/Support/ProcessThreads.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>

namespace
{
std::string TaskName(const std::string& task)
{
    std::string name;
    if (FILE* file = std::fopen(("/proc/self/task/" + task + "/comm").c_str(), "r"))
    {
        char line[64] = {};
        if (std::fgets(line, sizeof(line), file) != nullptr)
            name = line;
        std::fclose(file);
    }
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}
} // namespace

std::vector<std::string> ProcessThreadNames()
{
    const std::string main = std::to_string(getpid());
    std::vector<std::string> names = {TaskName(main)};
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        // The main thread's task ID equals the process ID, so it is skipped here, having been
        // added first. A thread that ends before its comm file is opened is listed with an empty
        // name.
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.' && main != entry->d_name)
                names.push_back(TaskName(entry->d_name));
        closedir(tasks);
    }
    return names;
}
