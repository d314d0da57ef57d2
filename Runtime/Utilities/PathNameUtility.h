#pragma once
// Path text helpers; '/' is the only separator. Pure functions on text: nothing here touches the
// file system.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

// a and b joined by exactly one '/' where one of them supplies it.
core::string AppendPathName(const core::string& a, const core::string& b);
// path, '.', extension; path alone for an empty extension.
core::string AppendPathNameExtension(const core::string& path, const core::string& extension);
// The text after the last '.' that lies after the last '/'.
core::string GetPathNameExtension(const core::string& path);
core::string DeletePathNameExtension(const core::string& path);
core::string GetLastPathNameComponent(const core::string& path);
// The parent, without trailing separators: "a/b/" gives "a", "/a" gives "/", "a" gives "".
core::string DeleteLastPathNameComponent(const core::string& path);
core::string DeleteFirstPathNameComponent(const core::string& path);
// Drops one leading '/' but keeps "//" and "/".
core::string RemoveSingleLeadingSlash(const core::string& path);
// Every '\' becomes '/', in place.
void ConvertSeparatorsToForwardSlashes(char* text);
inline bool IsPathSeparator(char c)
{
    return c == '/';
}
// Anchored: past the prefix when path begins with it (else path itself). Not anchored: past the
// first occurrence of the prefix (or path itself). Separators after the prefix are skipped too.
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool anchored);
// newRoot joined with path minus its first strlen(oldRoot) characters, all with '/' separators.
core::string RebasePath(const core::string& path, const core::string& oldRoot, const core::string& newRoot);
// The non-empty pieces between separators.
dynamic_array<core::string> SplitPathNames(const char* text, size_t length, char separator = '/');
// One or more letters, ':', then "//" ("https://host/x"); drive letters and plain paths are not URLs.
bool IsURL(const char* text);
