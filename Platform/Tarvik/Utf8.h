#pragma once
// The one UTF-8 decoder of the runtime and the engine, strict as the script strings need it: an invalid or cut
// sequence gives U+FFFD for each maximal invalid part (the lead byte with the continuation bytes that could still
// have been valid) and decoding resumes at the first byte that does not fit, so a cut sequence never swallows
// the byte after it; overlong forms, encoded surrogates and anything above U+10FFFF are refused. Nothing is
// read past the end.

#include <cstddef>
#include <cstdint>

namespace Tarvik
{
constexpr uint32_t kReplacementCodePoint = 0xFFFD;

// Decodes the code point at `in` (which must lie before `end`) and moves `in` past it.
uint32_t DecodeUtf8(const unsigned char*& in, const unsigned char* end);
// Writes the 1 to 4 bytes of a code point (at most U+10FFFF) and returns the position after them.
char* EncodeUtf8(char* out, uint32_t codePoint);

// UTF-16 to UTF-8. Writes at most 4 bytes per unit into `out`; never reads past `count` units.
// Returns the number of bytes written.
std::size_t Utf16ToUtf8(const char16_t* units, std::size_t count, char* out);
// UTF-8 to UTF-16: the number of units `utf8` decodes to (never more than its bytes), and the decoding itself.
std::size_t Utf8ToUtf16Length(const char* utf8, std::size_t byteCount);
void Utf8ToUtf16(const char* utf8, std::size_t byteCount, char16_t* out);
} // namespace Tarvik
