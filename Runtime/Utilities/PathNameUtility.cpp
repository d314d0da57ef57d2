/*
 * Path helpers that work on text alone and never touch the file system. Most treat only '/' as a
 * separator, so paths with backslashes need ConvertSeparatorsToForwardSlashes first; RebasePath
 * does that itself. Extension queries share FindExtensionDot, and joining goes through
 * AppendPathName.
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

// Leaves one separator at the joint: "a" or "a/" with "b" or "/b" gives "a/b". An empty side adds
// no separator.
core::string AppendPathName(const core::string& a, const core::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    core::string result(a);
    if (aSlash && bSlash)
        result.append(b.data() + 1, b.size() - 1);
    else if (aSlash || bSlash)
        result.append(b);
    else
    {
        result.append("/", 1);
        result.append(b);
    }
    return result;
}

core::string AppendPathNameExtension(const core::string& path, const core::string& extension)
{
    if (extension.empty())
        return path;
    core::string result(path);
    result.append(".", 1);
    result.append(extension);
    return result;
}

namespace
{
// Index of the extension's '.', or npos when the last component has none.
size_t FindExtensionDot(const core::string& path)
{
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory: "a.b/c" has no extension.
    if (dot == core::string::npos || (slash != core::string::npos && dot < slash))
        return core::string::npos;
    return dot;
}
} // namespace

core::string GetPathNameExtension(const core::string& path)
{
    const size_t dot = FindExtensionDot(path);
    return dot == core::string::npos ? core::string(path.get_memory_label()) : path.substr(dot + 1);
}

core::string DeletePathNameExtension(const core::string& path)
{
    const size_t dot = FindExtensionDot(path);
    return dot == core::string::npos ? path : path.substr(0, dot);
}

// A trailing slash gives an empty name: "a/b/" returns "", whereas DeleteLastPathNameComponent
// ignores trailing slashes.
core::string GetLastPathNameComponent(const core::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == core::string::npos ? path : path.substr(slash + 1);
}

// Three backward scans skip trailing slashes, the last component, then the slashes before it.
// "/a/b/" gives "/a", "a//b" gives "a", "/a" keeps the root as "/", and "a" gives "".
core::string DeleteLastPathNameComponent(const core::string& path)
{
    const char* p = path.data();
    size_t a = path.size();
    while (a > 0 && p[a - 1] == '/')
        --a;
    if (a == 0)
        return core::string(path.get_memory_label());
    // a is one past the last character that is not a separator.
    size_t b = a - 1;
    while (b > 0 && p[b - 1] != '/')
        --b;
    if (b == 0)
        return core::string(path.get_memory_label());
    // b is one past the separator that ends the parent.
    size_t c = b - 1;
    while (c > 0 && p[c - 1] == '/')
        --c;
    if (c == 0)
        return core::string("/", path.get_memory_label());
    return path.substr(0, c);
}

// A leading slash counts as ending an empty first component, so "/a/b" gives "a/b".
core::string DeleteFirstPathNameComponent(const core::string& path)
{
    const size_t slash = path.find('/');
    return slash == core::string::npos ? core::string(path.get_memory_label()) : path.substr(slash + 1);
}

core::string RemoveSingleLeadingSlash(const core::string& path)
{
    // Two leading slashes are left alone, and so is a lone "/".
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

void ConvertSeparatorsToForwardSlashes(char* text)
{
    for (; *text != 0; ++text)
    {
        if (*text == '\\')
            *text = '/';
    }
}

// Returns a pointer into path, so it is valid only as long as path is. Unanchored, the first
// occurrence counts and everything before it is skipped too. Without a match, anchored mode
// returns "/x" unchanged, while unanchored mode still drops the leading slash and returns "x".
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored)
{
    const char* after;
    if (anchored)
    {
        if (std::strncmp(path, prefix, prefixLength) != 0)
            return path;
        after = path + prefixLength;
    }
    else
    {
        const char* found = prefixLength == 0 ? path : nullptr;
        for (const char* p = path; found == nullptr && *p != 0; ++p)
        {
            if (std::strncmp(p, prefix, prefixLength) == 0)
                found = p;
        }
        after = found != nullptr ? found + prefixLength : path;
    }
    while (*after == '/')
        ++after;
    return after;
}

// With old root "C:/proj" (7 characters) and new root "D:\new", "C:\proj\a.txt" is cut to "/a.txt"
// and becomes "D:/new/a.txt".
core::string RebasePath(const core::string& path, const core::string& oldRoot, const core::string& newRoot)
{
    core::string from(path);
    core::string root(newRoot);
    ConvertSeparatorsToForwardSlashes(from.data_mutable());
    ConvertSeparatorsToForwardSlashes(root.data_mutable());
    // Only the old root's length matters: its characters are not compared.
    const size_t cut = oldRoot.size() < from.size() ? oldRoot.size() : from.size();
    return AppendPathName(root, from.substr(cut));
}

dynamic_array<core::string> SplitPathNames(const char* text, size_t length, char separator)
{
    dynamic_array<core::string> parts(kMemString);
    SplitString(text, length, separator, parts);
    return parts;
}

bool IsURL(const char* text)
{
    if (text == nullptr)
        return false;
    size_t letters = 0;
    while ((text[letters] >= 'a' && text[letters] <= 'z') || (text[letters] >= 'A' && text[letters] <= 'Z'))
        ++letters;
    // The tests stop at the first mismatch, so nothing past the terminator is read. "C:/x" fails
    // for want of a second slash, and a scheme with a digit fails at the colon test.
    return letters > 0 && text[letters] == ':' && text[letters + 1] == '/' && text[letters + 2] == '/';
}
