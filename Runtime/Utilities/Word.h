#pragma once
// Text helpers used everywhere: comparing, searching, converting and formatting C strings, views
// (pointer and length) and engine strings. Case folding is ASCII only: 'A'-'Z' fold to 'a'-'z',
// every other byte compares as it is.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>

inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Negative, zero or positive: the difference of the first differing bytes, as unsigned bytes.
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// At most n bytes; stops after a NUL in a.
int StrNCmp(const char* a, const char* b, size_t n);
int StrNICmp(const char* a, const char* b, size_t n);

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);

// First occurrence of pattern within the first maxLength bytes of text (the search stops at a NUL
// of text too); text itself for an empty pattern; null when absent.
const char* FindInBoundedString(const char* text, const char* pattern, size_t maxLength);
// One or more ASCII letters followed by "://".
bool HasURLScheme(const char* text);
// Digits with at most one decimal separator ('.' or ',') and at most one leading sign.
bool IsNumber(const char* text);

// Decimal digits after optional leading whitespace and one sign, accumulated with wrap-around.
// The unsigned forms give 0 after a '-'.
int StringToInt(const char* text, size_t length);
uint32_t StringToUInt32(const char* text, size_t length);
int64_t StringToInt64(const char* text, size_t length);
uint64_t StringToUInt64(const char* text, size_t length);
// Optional sign, digits, optional '.' and fraction digits; no whitespace, no exponent.
// `consumed` (optional) receives the number of characters used.
float StringToFloat(const char* text, int* consumed = nullptr);

// Formats into buffer and always terminates it in its last byte; returns the smaller of size and
// the untruncated length.
int SNPrintF(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VSNPrintF(char* buffer, size_t size, const char* format, va_list arguments);

// Copies min(sourceLength, destinationSize - 1) bytes and a NUL.
void StrCpyTruncate(char* destination, const char* source, size_t destinationSize, size_t sourceLength);

// New engine strings, under "String", from "%i", "%u", "%lli", "%llu" and "%f".
core::string IntToString(int value);
core::string UnsignedIntToString(unsigned int value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string FloatToString(float value);

// printf formatting; output beyond 10,239 characters is cut.
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormat(const char* format, va_list arguments);

// "511 B", "0.5 KB", "512.0 MB", "1.50 GB" (1024-based); "Unknown" below 0.
core::string FormatBytes(int64_t count);

// Replaces "{d}" (one digit) by the d-th of up to 10 C-string arguments ended by a null entry;
// "{{" and "}}" give single braces. With no argument at all the format comes back unchanged.
core::string FormatPlaceholders(const char* format, ...) __attribute__((sentinel));

core::string StringConcatCStrings(const char* a, const char* b);
core::string StringConcat(const core::string& text, const char* cString);
// a, separator, b; the separator only when both are non-empty. Takes a's label.
core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b);
core::string JoinStrings(const char* separator, const dynamic_array<core::string>& strings);

// Without the leading and trailing characters that belong to the set.
core::string Trim(const core::string& text, const char* characters = " \t\r\n");
// Index of the last character at or before position that is not in the set, or npos.
size_t FindLastNotOf(const core::string& text, const char* characters, size_t position = core::string::npos);

// Appends the non-empty pieces between separators. With maxParts k >= 1, after k - 1 pieces the
// rest of the text after the separator that ended the last piece is appended whole.
void SplitString(const char* text, size_t length, char separator, dynamic_array<core::string>& parts,
                 size_t maxParts = 0);
inline void SplitString(const core::string& text, char separator, dynamic_array<core::string>& parts,
                        size_t maxParts = 0)
{
    SplitString(text.data(), text.size(), separator, parts, maxParts);
}
// Replaces every occurrence of find at or after startPosition.
void ReplaceString(core::string& text, const core::string& find, const core::string& replacement,
                   size_t startPosition = 0);
