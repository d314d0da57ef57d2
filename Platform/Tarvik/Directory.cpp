/*
 * Carries out script folder calls by turning the String path into UTF-8 and handing it to POSIX
 * calls or std::filesystem. Creating, deleting and listing first pass the path through FolderOf,
 * so a null or empty path throws before the disk is touched, while Exists answers false for both.
 * System failures come back as error codes and are turned into script exceptions here. The
 * registration at the end binds the functions to their script names.
 */
#include "Tarvik/Directory.h"

#include "Tarvik/Exception.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace Tarvik
{
namespace
{
std::string FolderOf(String* path)
{
    if (path == nullptr)
        Throw<ArgumentNullException>("path");
    std::string p = path->ToUtf8();
    if (p.empty())
        Throw<ArgumentException>("The path is empty.", "path");
    return p;
}

// stat follows symbolic links, so a link to a folder counts as one. Any stat failure, a denied
// permission included, reads as false.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

bool Directory::MatchesPattern(std::string_view name, std::string_view pattern)
{
    // Iterative wildcard match: remembers the last '*' to retry from.
    std::size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            resume = n;
        }
        else if (star != std::string_view::npos)
        {
            // On a mismatch the last '*' swallows one more character and matching restarts just
            // after it. For "abbc" against "a*bc", the star first takes nothing and 'c' fails at
            // index 2; resume moves from 1 to 2 and "bc" then matches.
            p = star + 1;
            n = ++resume;
        }
        else
            return false;
    }
    // The name is used up, so only stars may remain: "a*" accepts "a", while "a?" does not.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool Directory::Exists(String* path)
{
    return path != nullptr && path->Length() > 0 && IsFolder(path->ToUtf8());
}

void Directory::CreateDirectory(String* path)
{
    std::string p = FolderOf(path);
    std::error_code error;
    std::filesystem::create_directories(p, error);
    if (error || !IsFolder(p))
        Throw<IOException>(
            ("Could not create the folder '" + p + "'" + (error ? ": " + error.message() : "") + ".").c_str());
}

void Directory::Delete(String* path, bool recursive)
{
    std::string p = FolderOf(path);
    // Needed because std::filesystem::remove reports no error for a missing path and would also
    // delete a plain file.
    if (!IsFolder(p))
        Throw<DirectoryNotFoundException>(("Could not find a part of the path '" + p + "'.").c_str());
    std::error_code error;
    if (recursive)
        std::filesystem::remove_all(p, error);
    else
        std::filesystem::remove(p, error);
    if (error)
        Throw<IOException>(("Could not delete the folder '" + p + "': " + error.message() + ".").c_str());
}

Array<String*>* Directory::GetFiles(String* path, String* searchPattern)
{
    std::string folder = FolderOf(path);
    if (searchPattern == nullptr)
        Throw<ArgumentNullException>("searchPattern");
    std::string pattern = searchPattern->ToUtf8();
    // The ".." test looks anywhere in the pattern, so "a..b" is refused too.
    if (pattern.find('/') != std::string::npos || pattern.find("..") != std::string::npos)
        Throw<ArgumentException>("The search pattern may name files of this folder only.", "searchPattern");
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
    {
        // Saved at once, since later library calls may overwrite errno.
        int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            Throw<DirectoryNotFoundException>(("Could not find a part of the path '" + folder + "'.").c_str());
        detail::ThrowIOError(error, "Could not list", folder);
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchesPattern(name, pattern))
            continue;
        struct stat info;
        std::string full = Path::CombineUtf8(folder, name);
        // Links to regular files are listed as well; an entry that vanished since readdir fails
        // stat and is skipped.
        if (stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(std::move(full));
    }
    closedir(dir);
    // readdir promises no order. All paths share the folder prefix, so comparing them whole orders
    // them by name, byte by byte.
    std::sort(names.begin(), names.end());
    Array<String*>* result = Array<String*>::New(static_cast<int64_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        (*result)[static_cast<int64_t>(i)] = String::New(names[i]);
    return result;
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Directory, "mscorlib.dll", "System.IO", "Directory")
{
    using Tarvik::Array;
    using Tarvik::Directory;
    using Tarvik::String;
    r.Method("Exists", &Directory::Exists);
    r.Method("CreateDirectory", &Directory::CreateDirectory);
    r.Method("Delete", &Directory::Delete);
    // GetFiles is overloaded, so the cast selects which address is taken.
    r.Method("GetFiles", static_cast<Array<String*>* (*)(String*, String*)>(&Directory::GetFiles));
    r.Method("GetFiles", static_cast<Array<String*>* (*)(String*)>(&Directory::GetFiles));
}
