/*
 * Splits, joins and edits path text without reading the disk. Most methods copy the script string
 * to UTF-8, find the cut points as byte offsets and build a new script string from the piece.
 * Searching bytes is sound because UTF-8 never uses the codes of '/' or '.' inside a multi-byte
 * character. The splitting methods share two helpers, one for the start of the file name and one
 * for its extension's dot, so they agree on where a path divides.
 */
#include "Tarvik/Path.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Tarvik
{
namespace
{
std::string Utf8Of(String* s, const char* paramName)
{
    if (s == nullptr)
        Throw<ArgumentNullException>(paramName);
    return s->ToUtf8();
}

// Where the file name starts: after the last separator.
std::size_t FileNameStart(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// The extension's dot inside the file name, or npos.
std::size_t ExtensionDot(std::string_view path)
{
    // The last dot may belong to a folder: in "a.b/c" it is at 1 but the name starts at 4, so
    // there is no extension.
    std::size_t dot = path.rfind('.');
    return dot == std::string_view::npos || dot < FileNameStart(path) ? std::string_view::npos : dot;
}
} // namespace

std::string Path::CombineUtf8(std::string_view left, std::string_view right)
{
    if (right.empty())
        return std::string(left);
    // An empty right part has already returned, so front() has a character to read.
    if (left.empty() || right.front() == '/')
        return std::string(right);
    std::string out(left);
    if (out.back() != '/')
        out += '/';
    out += right;
    return out;
}

std::string Path::ChangeExtensionUtf8(std::string_view path, const std::string_view* extension)
{
    std::size_t dot = ExtensionDot(path);
    std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
    if (extension == nullptr)
        return out;
    // An empty extension still adds the dot: "a.txt" becomes "a.", while a null one gives "a".
    if (extension->empty() || extension->front() != '.')
        out += '.';
    out += *extension;
    return out;
}

String* Path::Combine(String* left, String* right)
{
    // Both parts are converted before joining, so a null right part throws even when the left is
    // empty.
    std::string l = Utf8Of(left, "path1");
    std::string r = Utf8Of(right, "path2");
    return String::New(CombineUtf8(l, r));
}

String* Path::ChangeExtension(String* path, String* extension)
{
    if (path == nullptr)
        return nullptr;
    std::string p = path->ToUtf8();
    if (extension == nullptr)
        return String::New(ChangeExtensionUtf8(p, nullptr));
    std::string e = extension->ToUtf8();
    std::string_view view(e);
    return String::New(ChangeExtensionUtf8(p, &view));
}

String* Path::GetDirectoryName(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::string p = path->ToUtf8();
    if (p.empty() || p == "/")
        return nullptr;
    std::size_t start = FileNameStart(p);
    if (start == 0)
        return String::Empty();
    // Drops the separator before the name and any repeated ones: "a//b" gives "a". Reaching 0
    // means only separators were left, as in "/a", so the root is returned.
    std::size_t end = start - 1;
    while (end > 0 && p[end - 1] == '/')
        --end;
    return String::New(end == 0 ? std::string("/") : p.substr(0, end));
}

String* Path::GetFileName(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::string p = path->ToUtf8();
    return String::New(std::string_view(p).substr(FileNameStart(p)));
}

String* Path::GetFileNameWithoutExtension(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::string p = path->ToUtf8();
    std::size_t start = FileNameStart(p);
    std::size_t dot = ExtensionDot(p);
    return String::New(std::string_view(p).substr(start, dot == std::string::npos ? std::string::npos : dot - start));
}

String* Path::GetExtension(String* path)
{
    if (path == nullptr)
        return nullptr;
    std::string p = path->ToUtf8();
    std::size_t dot = ExtensionDot(p);
    // A trailing dot, as in "a.", counts as no extension.
    if (dot == std::string::npos || dot + 1 == p.size())
        return String::Empty();
    return String::New(std::string_view(p).substr(dot));
}

bool Path::IsPathRooted(String* path)
{
    return path != nullptr && path->Length() > 0 && path->Chars()[0] == u'/';
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Path, "mscorlib.dll", "System.IO", "Path")
{
    using Tarvik::Path;
    using Tarvik::String;
    // The casts choose between the two overloads, which the bare name would leave ambiguous.
    r.Method("Combine", static_cast<String* (*)(String*, String*)>(&Path::Combine));
    r.Method("Combine", static_cast<String* (*)(String*, String*, String*)>(&Path::Combine));
    r.Method("ChangeExtension", &Path::ChangeExtension);
    r.Method("GetDirectoryName", &Path::GetDirectoryName);
    r.Method("GetFileName", &Path::GetFileName);
    r.Method("GetFileNameWithoutExtension", &Path::GetFileNameWithoutExtension);
    r.Method("GetExtension", &Path::GetExtension);
    r.Method("IsPathRooted", &Path::IsPathRooted);
}
