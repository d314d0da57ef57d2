// System.Uri as script code uses it: an absolute address, and an address resolved from a base and a relative
// text by the standard rules (RFC 3986, section 5.2: a base that does not end with "/" loses its last
// segment; "." and ".." segments are removed). File addresses answer their local path.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>
#include <string_view>

namespace Tarvik
{
class Uri final : public Object
{
    TARVIK_CLASS(Uri, Object)

public:
    Uri() = default;
    // UriFormatException (a FormatException) for a text that is no absolute address.
    explicit Uri(String* absolute);
    Uri(Uri* baseUri, String* relative);

    String* get_AbsoluteUri() const { return m_text; }
    String* ToString() override { return m_text; }
    bool get_IsFile() const;
    // The path of a file address, percent escapes decoded; InvalidOperationException for other addresses.
    String* get_LocalPath() const;

    // The standard resolution, on UTF-8 texts; empty when the base is no absolute address.
    static std::string Resolve(std::string_view base, std::string_view relative);
    // "file://" followed by the path (absolute, '/' separated), with characters outside a path escaped.
    static std::string FromFilePath(std::string_view path);

    // Collector memory: the object runs no destructor.
    String* m_text = nullptr;
};
} // namespace Tarvik
