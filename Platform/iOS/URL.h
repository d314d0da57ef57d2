#pragma once
// The part of the platform's URL type the shell needs: whether a text makes an absolute URL. A text is one
// when it is a scheme (a letter, then letters, digits, "+", "-" or ".") and a colon followed only by the
// characters a URL may hold (RFC 3986: unreserved, reserved, "%" with two hex digits), with at most one "#".
// Anything else, spaces and control characters included, makes no URL.

#include <string>

namespace ios
{
bool IsAbsoluteURL(const std::string& text);
} // namespace ios
