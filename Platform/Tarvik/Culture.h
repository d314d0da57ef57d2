// The current culture as the class library's number conversions see it (CultureInfo.CurrentCulture), and
// the culture-aware readings of numbers from text (Single.Parse and Int64.Parse with a format provider).
//
// Each thread has its own current culture; a thread that never set one uses the invariant culture. Only the
// number format decides separators and symbols: the C library's locale plays no part.
#pragma once

#include "Tarvik/Format.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string_view>

namespace Tarvik
{

// The number format of the calling thread's current culture.
const NumberFormat& CurrentNumberFormat();
// Makes `format` the calling thread's current culture (null: the invariant culture again) and answers the one
// it replaces. The format is held by address and must outlive its use.
const NumberFormat* SetCurrentNumberFormat(const NumberFormat* format);

enum class NumberParseStatus : uint8_t
{
    Ok,
    BadFormat, // FormatException: "Input string was not in a correct format."
    Overflow,  // OverflowException: the value does not fit the type
};

// Single.Parse(text, culture) with NumberStyles.Float | NumberStyles.AllowThousands: white space around,
// a leading sign, digits with the culture's group separators before its decimal separator, an exponent, or
// exactly the culture's NaN and infinity symbols. A value beyond the single-precision range overflows; one
// too small for it reads as zero.
NumberParseStatus TryParseSingle(const NumberFormat& culture, std::u16string_view text, float& value);
// Int64.Parse(text, culture) with NumberStyles.Integer: white space around, a leading sign and digits.
NumberParseStatus TryParseInt64(const NumberFormat& culture, std::u16string_view text, int64_t& value);

// The same, raising FormatException or OverflowException with the class library's messages.
float ParseSingle(const NumberFormat& culture, std::u16string_view text);
int64_t ParseInt64(const NumberFormat& culture, std::u16string_view text);
[[noreturn]] void ThrowParseFailure(NumberParseStatus status, const char* typeName);

// String.ToUpper() by the current culture's rules. The cultures here differ in their number formats only, so
// every one cases as the invariant culture: the simple upper-case mappings of the Latin, Greek and Cyrillic
// letters; other characters are kept. Null gives null.
String* ToUpperCurrentCulture(String* text);
char16_t ToUpperInvariant(char16_t unit);

} // namespace Tarvik
