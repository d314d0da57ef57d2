// System.IO.Path: text operations on file paths, with this platform's rules ('/' separates, a path starting
// with '/' is rooted). Nothing here touches the file system.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>
#include <string_view>

namespace Tarvik
{
class Path final : public Object
{
    TARVIK_CLASS(Path, Object)

public:
    // The right part joined to the left with one separator (none added when the left ends in one); a rooted
    // right part replaces the left; an empty part gives the other. ArgumentNullException for null parts.
    static String* Combine(String* left, String* right);
    static String* Combine(String* a, String* b, String* c) { return Combine(Combine(a, b), c); }
    // Everything after the file name's last dot is replaced (a missing extension is added); the extension's
    // leading dot is supplied when missing; a null extension removes it. Null for a null path.
    static String* ChangeExtension(String* path, String* extension);
    // The folder part ("" when there is none); null for null, empty or the root alone.
    static String* GetDirectoryName(String* path);
    static String* GetFileName(String* path);
    static String* GetFileNameWithoutExtension(String* path);
    // ".ext", or "" when the file name has none.
    static String* GetExtension(String* path);
    static bool IsPathRooted(String* path);

    static std::string CombineUtf8(std::string_view left, std::string_view right);
    static std::string ChangeExtensionUtf8(std::string_view path, const std::string_view* extension);
};
} // namespace Tarvik
