#pragma once
// The corpus folder a fuzz target was started with, for targets that seed an empty corpus themselves, and the
// source tree's files (the sample content) that such seeds are made of.

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The files below a folder of the source tree whose names end in `suffix`, named from the tree's root, in name
// order (".json" below "content" gives every JSON file of the sample content).
inline std::vector<std::string> SourceFiles(const std::string& relativeFolder, const std::string& suffix)
{
    std::vector<std::string> found;
    const std::filesystem::path root(ZORVA_SOURCE_DIR);
    std::error_code failed;
    for (std::filesystem::recursive_directory_iterator it(root / relativeFolder, failed), end; !failed && it != end;
         it.increment(failed))
    {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            found.push_back(std::filesystem::relative(it->path(), root).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A seed's name from a source file's path: its folders joined by '-' ("content-game-settings-Backend.json").
inline std::string SeedName(const std::string& relative)
{
    std::string name = relative;
    std::replace(name.begin(), name.end(), '/', '-');
    return name;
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
