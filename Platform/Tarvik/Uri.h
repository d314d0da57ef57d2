// System.Uri as script code uses it: an absolute address, a relative one, and an address resolved from a base
// and a relative text by the standard rules (RFC 3986, section 5.2: a base that does not end with "/" loses its
// last segment; "." and ".." segments are removed). File addresses answer their local path. An absolute
// address answers its parts; a relative one only its original text.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>
#include <string_view>

namespace Tarvik
{
// System.UriKind.
enum class UriKind : int32_t
{
    RelativeOrAbsolute = 0,
    Absolute = 1,
    Relative = 2,
};

class Uri final : public Object
{
    TARVIK_CLASS(Uri, Object)

public:
    Uri() = default;
    // UriFormatException (a FormatException) for a text that is no absolute address.
    explicit Uri(String* absolute);
    // Absolute: as above. Relative: any text without a scheme (UriFormatException for one with a scheme).
    // RelativeOrAbsolute: absolute when the text is an absolute address, else relative.
    Uri(String* text, UriKind kind);
    Uri(Uri* baseUri, String* relative);
    // The relative address resolved against the base; an absolute one stands for itself.
    Uri(Uri* baseUri, Uri* relative);

    // The members below but OriginalString and IsAbsoluteUri raise InvalidOperationException for a relative
    // address.
    String* get_AbsoluteUri() const;
    String* ToString() override { return m_text; }
    String* get_OriginalString() const { return m_original != nullptr ? m_original : m_text; }
    bool get_IsAbsoluteUri() const { return m_absolute; }
    bool get_IsFile() const;
    // The host is "localhost", an address of 127.0.0.0/8 or ::1, or a file address has no host.
    bool get_IsLoopback() const;
    // Lower case, without the colon.
    String* get_Scheme() const;
    // The path as escaped in the address; "/" for an address with a host and no path.
    String* get_AbsolutePath() const;
    // The path followed by "?" and the query when there is one.
    String* get_PathAndQuery() const;
    // "#" and the fragment, or the empty text.
    String* get_Fragment() const;
    // The path of a file address, percent escapes decoded; InvalidOperationException for other addresses.
    String* get_LocalPath() const;
    // Whether the text is an absolute address.
    static bool IsAbsoluteText(std::string_view text);

    // The standard resolution, on UTF-8 texts; empty when the base is no absolute address.
    static std::string Resolve(std::string_view base, std::string_view relative);
    // "file://" followed by the path (absolute, '/' separated), with characters outside a path escaped.
    static std::string FromFilePath(std::string_view path);

    // Collector memory: the object runs no destructor.
    String* m_text = nullptr;     // the normalised absolute text, or the relative text
    String* m_original = nullptr; // the text given, when it differs
    bool m_absolute = true;

private:
    void CheckAbsolute() const;
};
} // namespace Tarvik

TARVIK_DECLARE_ENUM(Tarvik::UriKind)
