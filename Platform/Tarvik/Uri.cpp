/*
 * Parses, normalises and resolves URI text for the script class System.Uri. Everything rests on
 * one splitter that cuts text into views and one joiner that puts the pieces together again.
 * Constructors store an absolute address as a single rebuilt string with its dot segments
 * resolved, while a relative one keeps its text as given. Getters split that stored string anew at
 * each call, after checking that the address is absolute. Because the pieces are views, the text
 * they were cut from must stay alive while they are used.
 */
#include "Tarvik/Uri.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <cctype>
#include <vector>

namespace Tarvik
{
namespace
{
// The pieces exclude their delimiters, and the flags tell an empty piece from an absent one:
// "x:a?" has an empty query, "x:a" has none. Join needs this to write the same delimiters back.
struct Parts
{
    std::string_view scheme, authority, path, query, fragment;
    bool hasScheme = false, hasAuthority = false, hasQuery = false, hasFragment = false;
};

// RFC 3986, appendix B.
Parts Split(std::string_view text)
{
    Parts parts;
    size_t at = 0;
    // The first delimiter must be the colon for a scheme to exist. In "a/b:c" the slash comes
    // first, so the whole text is a path.
    const size_t colon = text.find_first_of(":/?#");
    if (colon != std::string_view::npos && colon > 0 && text[colon] == ':' &&
        std::isalpha(static_cast<unsigned char>(text[0])))
    {
        bool valid = true;
        for (size_t i = 1; i < colon; ++i)
        {
            const char c = text[i];
            valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
        }
        if (valid)
        {
            parts.scheme = text.substr(0, colon);
            parts.hasScheme = true;
            at = colon + 1;
        }
    }
    if (text.substr(at, 2) == "//")
    {
        const size_t end = text.find_first_of("/?#", at + 2);
        parts.authority = text.substr(at + 2, (end == std::string_view::npos ? text.size() : end) - at - 2);
        parts.hasAuthority = true;
        at = end == std::string_view::npos ? text.size() : end;
    }
    size_t end = text.find_first_of("?#", at);
    parts.path = text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
    at = end == std::string_view::npos ? text.size() : end;
    if (at < text.size() && text[at] == '?')
    {
        end = text.find('#', at);
        parts.query = text.substr(at + 1, (end == std::string_view::npos ? text.size() : end) - at - 1);
        parts.hasQuery = true;
        at = end == std::string_view::npos ? text.size() : end;
    }
    if (at < text.size() && text[at] == '#')
    {
        parts.fragment = text.substr(at + 1);
        parts.hasFragment = true;
    }
    return parts;
}

// RFC 3986, section 5.2.4.
std::string RemoveDotSegments(std::string_view input)
{
    // Segments are kept as a stack: "." adds nothing and ".." drops the one before it, so
    // "/a/b/../c" becomes "/a/c". A ".." with nothing left to drop is ignored, so the path can't
    // climb above its root.
    std::vector<std::string_view> output;
    const bool absolute = !input.empty() && input[0] == '/';
    size_t at = absolute ? 1 : 0;
    bool trailingSlash = false;
    // The bound includes the size itself so that a path ending in '/' yields a last, empty
    // segment; that segment keeps the final slash of "/a/".
    while (at <= input.size())
    {
        size_t end = input.find('/', at);
        const bool last = end == std::string_view::npos;
        std::string_view segment = input.substr(at, (last ? input.size() : end) - at);
        trailingSlash = false;
        if (segment == ".")
            trailingSlash = true;
        else if (segment == "..")
        {
            if (!output.empty())
                output.pop_back();
            trailingSlash = true;
        }
        else
            output.push_back(segment);
        if (last)
            break;
        at = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < output.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += output[i];
    }
    // A path that ends in a dot segment names a directory: "/a/b/.." becomes "/a/", not "/a".
    if (trailingSlash && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

std::string Merge(const Parts& base, std::string_view relativePath)
{
    if (base.hasAuthority && base.path.empty())
        return "/" + std::string(relativePath);
    const size_t slash = base.path.rfind('/');
    return std::string(slash == std::string_view::npos ? std::string_view() : base.path.substr(0, slash + 1)) +
           std::string(relativePath);
}

// The flags, not the lengths, decide whether a delimiter is written, so an empty query or fragment
// keeps its '?' or '#'.
std::string Join(std::string_view scheme, bool hasAuthority, std::string_view authority, std::string_view path,
                 bool hasQuery, std::string_view query, bool hasFragment, std::string_view fragment)
{
    std::string out(scheme);
    out += ':';
    if (hasAuthority)
        out += "//" + std::string(authority);
    out += path;
    if (hasQuery)
        out += "?" + std::string(query);
    if (hasFragment)
        out += "#" + std::string(fragment);
    return out;
}

// A scheme alone is not enough: spaces, control characters, backslashes, quotes and angle brackets
// also disqualify the text. "C:\dir" splits with the scheme "C" but is turned away by its
// backslash. The cast keeps bytes of non-ASCII UTF-8 characters from comparing as negative numbers
// where char is signed.
bool IsAbsolute(std::string_view text)
{
    const Parts parts = Split(text);
    if (!parts.hasScheme)
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\' || c == '"' || c == '<' || c == '>')
            return false;
    return true;
}

[[noreturn]] void ThrowBadUri(std::string_view text)
{
    Throw<FormatException>(("Invalid URI: '" + std::string(text) + "' is no absolute address.").c_str());
}
} // namespace

std::string Uri::Resolve(std::string_view base, std::string_view relative)
{
    if (!IsAbsolute(base))
        return {};
    const Parts b = Split(base);
    const Parts r = Split(relative);
    if (r.hasScheme)
        return Join(r.scheme, r.hasAuthority, r.authority, RemoveDotSegments(r.path), r.hasQuery, r.query,
                    r.hasFragment, r.fragment);
    if (r.hasAuthority)
        return Join(b.scheme, true, r.authority, RemoveDotSegments(r.path), r.hasQuery, r.query, r.hasFragment,
                    r.fragment);
    // With no path of its own, the reference keeps the base path: "#f" also keeps the base query,
    // while "?y" replaces it. The base's fragment is never carried over.
    if (r.path.empty())
        return Join(b.scheme, b.hasAuthority, b.authority, b.path, r.hasQuery || b.hasQuery,
                    r.hasQuery ? r.query : b.query, r.hasFragment, r.fragment);
    // Here the path is known not to be empty, so its first character can be read. A leading slash
    // replaces the whole base path.
    const std::string path = r.path[0] == '/' ? RemoveDotSegments(r.path) : RemoveDotSegments(Merge(b, r.path));
    return Join(b.scheme, b.hasAuthority, b.authority, path, r.hasQuery, r.query, r.hasFragment, r.fragment);
}

std::string Uri::FromFilePath(std::string_view path)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out = "file://";
    for (unsigned char c : path)
    {
        if (std::isalnum(c) ||
            std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool Uri::IsAbsoluteText(std::string_view text)
{
    return IsAbsolute(text);
}

Uri::Uri(String* absolute) : Uri(absolute, UriKind::Absolute) {}

Uri::Uri(String* given, UriKind kind)
{
    if (given == nullptr)
        Throw<ArgumentNullException>("uriString");
    std::string text = given->ToUtf8();
    const bool absolute = IsAbsolute(text);
    if (kind == UriKind::Absolute && !absolute)
        ThrowBadUri(text);
    if (kind == UriKind::Relative && absolute)
        Throw<FormatException>(("Invalid URI: '" + text + "' is no relative address.").c_str());
    if (!absolute)
    {
        m_text = given;
        m_absolute = false;
        return;
    }
    const Parts parts = Split(text);
    m_text = String::New(Join(parts.scheme, parts.hasAuthority, parts.authority, RemoveDotSegments(parts.path),
                              parts.hasQuery, parts.query, parts.hasFragment, parts.fragment));
    // The given text is kept separately only when rebuilding changed it.
    if (!String::Equals(m_text, given))
        m_original = given;
}

Uri::Uri(Uri* baseUri, Uri* relative)
{
    if (relative == nullptr)
        Throw<ArgumentNullException>("relativeUri");
    // An absolute second address stands by itself, so the base is not looked at, not even for
    // null.
    if (relative->m_absolute)
    {
        m_text = relative->m_text;
        m_original = relative->m_original;
        return;
    }
    // The constructor that takes a string does the resolving and the checks on the base; only the
    // text of that temporary object is kept.
    m_text = New<Uri>(baseUri, relative->m_text)->m_text;
}

void Uri::CheckAbsolute() const
{
    if (!m_absolute)
        Throw<InvalidOperationException>("This operation is not supported for a relative URI.");
}

String* Uri::get_AbsoluteUri() const
{
    CheckAbsolute();
    return m_text;
}

bool Uri::get_IsLoopback() const
{
    CheckAbsolute();
    const std::string text = m_text->ToUtf8();
    const Parts parts = Split(text);
    // Cuts the authority down to its host: "user@localhost:8080" gives "localhost". Without an
    // '@', rfind returns npos, and adding 1 wraps to 0, so nothing is cut off. A bracketed IPv6
    // host is cut at its ']' instead of at a colon, as it contains colons itself.
    std::string host(parts.authority.substr(parts.authority.rfind('@') + 1));
    if (!host.empty() && host[0] == '[')
        host = host.substr(0, host.find(']') + 1);
    else
        host = host.substr(0, host.find(':'));
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (host.empty())
        return get_IsFile();
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

String* Uri::get_Scheme() const
{
    CheckAbsolute();
    const std::string text = m_text->ToUtf8();
    std::string scheme(Split(text).scheme);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return String::New(scheme);
}

String* Uri::get_AbsolutePath() const
{
    CheckAbsolute();
    const std::string text = m_text->ToUtf8();
    const Parts parts = Split(text);
    // An address with an authority but no path reports "/", though the stored text has none.
    return String::New(parts.hasAuthority && parts.path.empty() ? std::string_view("/") : parts.path);
}

String* Uri::get_PathAndQuery() const
{
    CheckAbsolute();
    const std::string text = m_text->ToUtf8();
    const Parts parts = Split(text);
    std::string out(parts.hasAuthority && parts.path.empty() ? std::string_view("/") : parts.path);
    if (parts.hasQuery)
        out += "?" + std::string(parts.query);
    return String::New(out);
}

// The result includes the '#', also for an empty fragment; without a fragment it is an empty
// string.
String* Uri::get_Fragment() const
{
    CheckAbsolute();
    const std::string text = m_text->ToUtf8();
    const Parts parts = Split(text);
    return String::New(parts.hasFragment ? "#" + std::string(parts.fragment) : std::string());
}

Uri::Uri(Uri* baseUri, String* relative)
{
    if (baseUri == nullptr)
        Throw<ArgumentNullException>("baseUri");
    if (relative == nullptr)
        Throw<ArgumentNullException>("relativeUri");
    const std::string relativeText = relative->ToUtf8();
    // Checked here because Resolve validates only the base, not the relative text.
    for (char c : relativeText)
        if (static_cast<unsigned char>(c) < 0x20)
            ThrowBadUri(relativeText);
    baseUri->CheckAbsolute();
    const std::string base = baseUri->m_text->ToUtf8();
    const std::string resolved = Resolve(base, relativeText);
    // An empty result means that the base was refused, so the message names the base.
    if (resolved.empty())
        ThrowBadUri(base);
    m_text = String::New(resolved);
}

bool Uri::get_IsFile() const
{
    CheckAbsolute();
    return m_text != nullptr && m_text->ToUtf8().rfind("file:", 0) == 0;
}

String* Uri::get_LocalPath() const
{
    if (!get_IsFile())
        Throw<InvalidOperationException>("This operation is not supported for a relative URI.");
    const std::string text = m_text->ToUtf8();
    const Parts parts = Split(text);
    std::string path;
    for (size_t i = 0; i < parts.path.size(); ++i)
    {
        const char c = parts.path[i];
        // A '%' without two hex digits after it is copied as it stands. The digit check also
        // ensures that stoi finds a number to convert.
        if (c == '%' && i + 2 < parts.path.size() && std::isxdigit(static_cast<unsigned char>(parts.path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(parts.path[i + 2])))
        {
            // Each escape yields one byte, so a UTF-8 character escaped as several bytes is whole
            // again once all of them are appended.
            path += static_cast<char>(std::stoi(std::string(parts.path.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        }
        else
            path += c;
    }
    return String::New(path);
}
} // namespace Tarvik

TARVIK_REGISTER_ENUM(Tarvik::UriKind, "System.dll", "System", "UriKind");

TARVIK_REGISTER(Tarvik::Uri, "System.dll", "System", "Uri")
{
    r.Method("get_AbsoluteUri", &Tarvik::Uri::get_AbsoluteUri);
    r.Method("get_OriginalString", &Tarvik::Uri::get_OriginalString);
    r.Method("get_IsAbsoluteUri", &Tarvik::Uri::get_IsAbsoluteUri);
    r.Method("get_IsLoopback", &Tarvik::Uri::get_IsLoopback);
    r.Method("get_Scheme", &Tarvik::Uri::get_Scheme);
    r.Method("get_AbsolutePath", &Tarvik::Uri::get_AbsolutePath);
    r.Method("get_PathAndQuery", &Tarvik::Uri::get_PathAndQuery);
    r.Method("get_Fragment", &Tarvik::Uri::get_Fragment);
    r.Method("get_IsFile", &Tarvik::Uri::get_IsFile);
    r.Method("get_LocalPath", &Tarvik::Uri::get_LocalPath);
}
