#pragma once
// Conversions between UTF-8 and UTF-16 for the text utilities and the script string bridge, on the script
// runtime's strict decoder: an invalid or cut sequence becomes U+FFFD and decoding resumes at the first byte
// that does not fit it; overlong forms and encoded surrogates are refused. Nothing is ever read past the given
// length.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// Writes the UTF-16 units of `utf8Length` bytes of UTF-8 to `output`, which must hold one unit per
// input byte; `outLength` receives the units written. Returns true.
bool ConvertUTF8ToUTF16(const char* utf8, size_t utf8Length, uint16_t* output, size_t& outLength);

// Replaces the array's content by the UTF-16 units of the string.
bool ConvertUTF8ToUTF16(const core::string& utf8, dynamic_array<uint16_t>& output);

// Writes the UTF-8 bytes of `length` UTF-16 units to `output`, which must hold three bytes per input
// unit; `outLength` receives the bytes written. A surrogate pair becomes one 4-byte sequence, an unpaired
// surrogate U+FFFD. Returns true.
bool ConvertUTF16ToUTF8(const uint16_t* utf16, size_t length, char* output, size_t& outLength);

// The length of the longest prefix of at most maxBytes bytes that does not end inside a character: a cut
// that would split a sequence moves back to the sequence's first byte (at most three bytes back).
size_t UTF8PrefixLength(const char* text, size_t length, size_t maxBytes);
