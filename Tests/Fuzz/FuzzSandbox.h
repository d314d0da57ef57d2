#pragma once
// A temporary folder for fuzz targets that write files: made once, emptied between runs and removed at exit,
// with a walk that aborts on a link or on any path the target does not allow.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsandbox
{
inline std::string& Root()
{
    static std::string root;
    return root;
}

inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

// Removes the folder and everything below it.
inline void RemoveTree(const std::string& folder)
{
    nftw(folder.c_str(), &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes the sandbox under /tmp (aborting when it cannot), removed again at exit.
inline const std::string& Make(const char* prefix)
{
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    Root() = pattern;
    std::atexit(+[] { RemoveTree(Root()); });
    return Root();
}

// Walks the tree below the folder; `allowed` answers for each path found, and `what` names the fault.
template <typename Allowed> void CheckTree(const std::string& folder, const Allowed& allowed, const char* what)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        const bool found = lstat(path.c_str(), &st) == 0;
        // A worker of the code under test may remove what it wrote while the walk runs.
        if (!found && errno == ENOENT)
            continue;
        if (!found || S_ISLNK(st.st_mode))
        {
            std::fprintf(stderr, "link in the sandbox: %s\n", path.c_str());
            std::abort();
        }
        if (!allowed(path))
        {
            std::fprintf(stderr, "%s: %s\n", what, path.c_str());
            std::abort();
        }
        if (S_ISDIR(st.st_mode))
            CheckTree(path, allowed, what);
    }
    closedir(dir);
}

// True for the folder itself and everything below it.
inline bool Within(const std::string& path, const std::string& folder)
{
    return path == folder || path.compare(0, folder.size() + 1, folder + "/") == 0;
}
} // namespace fuzzsandbox
