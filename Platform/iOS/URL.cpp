/*
 * Decides in one left-to-right pass whether a text is an absolute URL: first the scheme up to its
 * colon, then every later character against the permitted ASCII set.
 */
#include "Platform/iOS/URL.h"

#include <cstring>

namespace ios
{
namespace
{
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsURLCharacter(char c)
{
    // strchr also matches the terminating zero of its list, so an embedded zero byte has to be
    // ruled out first.
    return IsAlpha(c) || IsDigit(c) || (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr);
}
} // namespace

bool IsAbsoluteURL(const std::string& text)
{
    size_t i = 0;
    if (text.empty() || !IsAlpha(text[0]))
        return false;
    while (i < text.size() &&
           (IsAlpha(text[i]) || IsDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    if (i == text.size() || text[i] != ':')
        return false;
    bool fragment = false;
    for (++i; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '%')
        {
            // Both digits must exist: "a:%4" has i = 2 and size 4 and is refused, "a:%41" passes.
            if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2]))
                return false;
            i += 2;
        }
        else if (c == '#')
        {
            if (fragment)
                return false;
            fragment = true;
        }
        else if (!IsURLCharacter(c))
            return false;
    }
    return true;
}
} // namespace ios
