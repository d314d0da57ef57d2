#pragma once
// The corpus folder a fuzz target was started with, for targets that seed an empty corpus themselves, and the
// source tree's files (the sample content) that such seeds are made of.

#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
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

// The bytes of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file of the source tree, named from its root ("content/player/boot.config").
inline std::string SourceFile(const std::string& relative)
{
    return ReadFile(std::string(ZORVA_SOURCE_DIR) + "/" + relative);
}

// One seed file of the folder.
inline void WriteSeed(const std::string& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes the target's seeds into the corpus folder it was started with, when that folder is empty.
inline void SeedIfEmpty(int argc, char** argv, void (*writeSeeds)(const std::string& folder))
{
    const std::string corpus = Folder(argc, argv);
    if (!corpus.empty() && IsEmptyFolder(corpus))
        writeSeeds(corpus);
}
} // namespace fuzzcorpus
