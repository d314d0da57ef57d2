// System.IO.Directory: folders as script code uses them.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Tarvik
{
class Directory final : public Object
{
    TARVIK_CLASS(Directory, Object)

public:
    static bool Exists(String* path);
    // Creates the folder and every missing parent; an existing folder is no error, a file in the way is.
    static void CreateDirectory(String* path);
    // Without `recursive` the folder must be empty. DirectoryNotFoundException when it is missing.
    static void Delete(String* path, bool recursive);
    // The full paths of the regular files directly inside the folder whose names match the pattern ('*' any
    // run of characters, '?' one character), sorted by name. The pattern names files of this folder only: a
    // pattern with a separator or ".." is refused (ArgumentException).
    static Array<String*>* GetFiles(String* path, String* searchPattern);
    static Array<String*>* GetFiles(String* path) { return GetFiles(path, String::New("*")); }

    // Whether a file name matches a search pattern.
    static bool MatchesPattern(std::string_view name, std::string_view pattern);
};
} // namespace Tarvik
