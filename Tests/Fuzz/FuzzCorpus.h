#pragma once
// The corpus folder a fuzz target was started with, for targets that seed an empty corpus themselves.

#include <cstring>
#include <dirent.h>
#include <string>

namespace fuzzcorpus
{
// The first argument that is not a flag; empty when there is none.
inline std::string Folder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-')
            return argv[i];
    return std::string();
}

// False for a folder that cannot be read.
inline bool IsEmptyFolder(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    bool empty = true;
    while (dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            empty = false;
    closedir(dir);
    return empty;
}

// Writes the target's seeds into the corpus folder it was started with, when that folder is empty.
inline void SeedIfEmpty(int argc, char** argv, void (*writeSeeds)(const std::string& folder))
{
    const std::string corpus = Folder(argc, argv);
    if (!corpus.empty() && IsEmptyFolder(corpus))
        writeSeeds(corpus);
}
} // namespace fuzzcorpus
