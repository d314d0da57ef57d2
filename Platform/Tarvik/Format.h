// Composite formatting (System.String.Format) and the text of numbers under a culture's number format.
//
// A format holds literal text and numbered placeholders "{index[,alignment][:formatString]}"; "{{" and
// "}}" stand for single braces. A null argument gives empty text, a string itself, a boxed number its
// text under the format string, any other object its ToString() (a boxed value type through its own
// member). Numbers never pass through the C library's locale: only the given number format decides the
// separators and symbols, so a process locale with a decimal comma changes nothing.
//
// Standard number formats: G or R (and empty) general, F fixed-point, E exponential, D decimal digits
// and X hexadecimal (integers only), each with an optional precision of 0 to 99 digits. A malformed
// format or an index beyond the arguments raises System.FormatException.
#pragma once

#include "Tarvik/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Tarvik
{

class String;
template <class T> class Array;

// The number symbols of a culture.
struct NumberFormat
{
    std::string_view decimalSeparator;
    std::string_view negativeSign;
    std::string_view nanSymbol;
    std::string_view positiveInfinity;
    std::string_view negativeInfinity;
    std::string_view groupSeparator;
    std::string_view positiveSign;
};

// System.Globalization.CultureInfo.InvariantCulture's number format.
const NumberFormat& InvariantNumberFormat();

// String.Format(provider, format, args): ArgumentNullException ("format") for a null format; a null
// argument array counts as no arguments.
String* FormatComposite(const NumberFormat& culture, const String* format, const Array<Object*>* args);
String* FormatComposite(const NumberFormat& culture, std::string_view utf8Format, Object* const* args, int32_t count);

// The class library's default text of a number (the general format: shortest round-trip digits for floats)
// under a culture, appended to `out`.
void AppendGeneral(const NumberFormat& culture, float value, std::string& out);
void AppendGeneral(const NumberFormat& culture, double value, std::string& out);
void AppendGeneral(const NumberFormat& culture, int64_t value, std::string& out);
void AppendGeneral(const NumberFormat& culture, uint64_t value, std::string& out);

// The text of a boxed primitive (numbers, booleans, characters) under a standard format; false for any
// other object, whose text is its ToString().
bool FormatPrimitive(const NumberFormat& culture, Object* boxed, std::string_view formatString, std::string& out);

} // namespace Tarvik
