/*
 * Formats numbers and composite strings such as "{0,8:F2}", building the text as UTF-8.
 * FormatComposite parses the items and offers each argument that is neither null nor a string to
 * FormatPrimitive, which picks FormatInteger or FormatFloating by type code; what it declines goes
 * through ToString. The number conversions first write a neutral text with '-' and '.', and
 * AppendLocalised puts in the culture's symbols as the last step. Malformed formats, unsupported
 * letters and indexes out of range raise FormatException.
 */
#include "Tarvik/Format.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/String.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Tarvik
{

namespace
{
constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";

// A parsed format such as "F2". The defaults stand for an empty format string, which means the
// general form.
struct Specifier
{
    char letter = 'G';
    // Kept apart from 0: "F" gives two decimals, "F0" none.
    int precision = -1; // none given
};

// "F2" gives F and 2, "X" gives X and -1, "G123" throws. At most two digits means a precision of
// at most 99, and the fixed buffers of the conversions rely on that limit. Any ASCII letter passes
// here; whether it suits the type is decided by the formatter.
Specifier ParseSpecifier(std::string_view text)
{
    Specifier fmt;
    if (text.empty())
        return fmt;
    const char letter = text[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) || text.size() > 3)
        Throw<FormatException>(kBadSpecifier);
    fmt.letter = letter;
    if (text.size() > 1)
    {
        // From -1 the digits would add up wrongly: "D08" has to go 0, 0, 8.
        fmt.precision = 0;
        for (char c : text.substr(1))
        {
            if (c < '0' || c > '9')
                Throw<FormatException>(kBadSpecifier);
            fmt.precision = fmt.precision * 10 + (c - '0');
        }
    }
    return fmt;
}

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Symbols of the culture in place of the neutral '-' and '.' the conversions write.
void AppendLocalised(const NumberFormat& culture, std::string_view neutral, std::string& out)
{
    // The minus of an exponent is replaced as well, while '+' is copied unchanged. The neutral
    // text must therefore hold no '-' or '.' with another meaning.
    for (char c : neutral)
    {
        if (c == '-')
            out += culture.negativeSign;
        else if (c == '.')
            out += culture.decimalSeparator;
        else
            out += c;
    }
}

// Mantissa digits (no point) and decimal exponent of |value| in scientific form; shortest round-trip
// when significant < 0 (as float or double), else rounded to that many digits.
template <class F> void ScientificDigits(F value, int significant, std::string& digits, int& exponent)
{
    // Enough for the longest case, E99: one digit, the point, 99 decimals and an exponent of up to
    // five characters make 106.
    char buffer[128];
    // to_chars counts the digits after the point, hence significant - 1. The shortest form depends
    // on the type: 0.1f gives "1" with exponent -1 as a float, but a long run of digits once
    // widened to double. The sign is dropped here and added by the callers.
    std::to_chars_result result =
        significant < 0 ? std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific)
                        : std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value),
                                        std::chars_format::scientific, significant - 1);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    exponent = 0;
    // from_chars accepts a '-' but no '+', so a plus is stepped over. 1250 is written as
    // "1.25e+03" and gives the digits "125" and exponent 3.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

void AppendExponent(char letter, int exponent, int minDigits, std::string& out)
{
    out += letter;
    out += exponent < 0 ? '-' : '+';
    // minDigits only pads: with 2, exponent 5 gives "E+05" and 100 gives "E+100".
    std::string e = std::to_string(std::abs(exponent));
    if (static_cast<int>(e.size()) < minDigits)
        out.append(static_cast<std::size_t>(minDigits) - e.size(), '0');
    out += e;
}

// General form: fixed-point while the exponent lies in [-5, limit), else scientific; no trailing zeros.
void GeneralFromDigits(bool negative, std::string digits, int exponent, int limit, char expLetter, std::string& out)
{
    // One digit always stays, so zero is still written as "0".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    if (negative)
        out += '-';
    // Three places for the point: 0.001 has digits "1" and exponent -3 and becomes "0." + "00" +
    // "1"; 1200 has "12" and 3 and gets two zeros; 12.5 has "125" and 1 and is split after two
    // digits.
    if (exponent >= -5 && exponent < limit)
    {
        if (exponent < 0)
        {
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        else if (static_cast<int>(digits.size()) <= exponent + 1)
        {
            out += digits;
            out.append(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
        }
        else
        {
            out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
            out += '.';
            out.append(digits, static_cast<std::size_t>(exponent + 1));
        }
        return;
    }
    // The first digit stands alone, and a point follows only when more digits do, so 1e20 becomes
    // "1E+20".
    out += digits[0];
    if (digits.size() > 1)
    {
        out += '.';
        out.append(digits, 1);
    }
    AppendExponent(expLetter, exponent, 2, out);
}

template <class F> void FormatFloating(const NumberFormat& culture, F value, Specifier fmt, std::string& out)
{
    // NaN and the infinities are settled first, whatever the specifier: they have no digits to
    // take apart, and their symbols come ready from the culture.
    if (std::isnan(value))
    {
        out += culture.nanSymbol;
        return;
    }
    if (std::isinf(value))
    {
        out += value < 0 ? culture.negativeInfinity : culture.positiveInfinity;
        return;
    }
    // signbit also sees the sign of negative zero, which value < 0 would miss.
    const bool negative = std::signbit(value);
    std::string neutral;
    // F99 of the largest double needs a sign, 309 digits, the point and 99 decimals, 410
    // characters in all.
    char buffer[512];
    switch (Upper(fmt.letter))
    {
    case 'G':
    case 'R':
    {
        std::string digits;
        int exponent = 0;
        // "G" and "G0" mean the shortest text that reads back as the same value; R means that with
        // any precision.
        const bool shortest = fmt.precision <= 0 || Upper(fmt.letter) == 'R';
        ScientificDigits(value, shortest ? -1 : fmt.precision, digits, exponent);
        // The precision also decides when scientific form begins. G4 of 1234567 has the digits
        // "1235" and exponent 6, which is not below 4, so it gives "1.235E+06". In shortest form
        // the change comes at 1E+15.
        GeneralFromDigits(negative, digits, exponent, shortest ? 15 : fmt.precision,
                          fmt.letter == 'g' ? 'e' : 'E', neutral);
        break;
    }
    case 'F':
    {
        const int precision = fmt.precision < 0 ? 2 : fmt.precision;
        // The value keeps its sign here, so to_chars writes the '-' itself. Widening a float to
        // double is exact.
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), static_cast<double>(value),
                                    std::chars_format::fixed, precision);
        neutral.assign(buffer, result.ptr);
        break;
    }
    case 'E':
    {
        const int precision = fmt.precision < 0 ? 6 : fmt.precision;
        std::string digits;
        int exponent = 0;
        // One digit stands before the point, hence precision + 1. E2 of 1234.5 asks for three
        // digits, gets "123" with exponent 3 and becomes "1.23E+003".
        ScientificDigits(static_cast<double>(value), precision + 1, digits, exponent);
        if (negative)
            neutral += '-';
        neutral += digits[0];
        if (precision > 0)
        {
            neutral += '.';
            neutral.append(digits, 1);
        }
        // The letter is passed as given, so "e2" writes a small 'e'.
        AppendExponent(fmt.letter, exponent, 3, neutral);
        break;
    }
    default:
        Throw<FormatException>(kBadSpecifier);
    }
    AppendLocalised(culture, neutral, out);
}

// Integers: `bits` is the two's complement of the value in `size` bytes (for X).
void FormatInteger(const NumberFormat& culture, bool isSigned, int64_t signedValue, uint64_t unsignedValue, int size,
                   Specifier fmt, std::string& out)
{
    // Only the value that isSigned selects counts; callers pass 0 for the other.
    const bool negative = isSigned && signedValue < 0;
    // Negated as unsigned, because the lowest int64_t has no positive counterpart: 0 - 2^63 in
    // unsigned arithmetic gives 9223372036854775808, the right magnitude.
    const uint64_t magnitude =
        isSigned ? (negative ? 0 - static_cast<uint64_t>(signedValue) : static_cast<uint64_t>(signedValue))
                 : unsignedValue;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), magnitude);
    std::string digits(buffer, result.ptr);
    std::string neutral;
    switch (Upper(fmt.letter))
    {
    case 'G':
    case 'R':
        // Too many digits for the asked precision means rounding, which the floating form does: G3
        // of 12345 gives "1.23E+04".
        if (fmt.precision > 0 && static_cast<int>(digits.size()) > fmt.precision)
        {
            FormatFloating(culture, isSigned ? static_cast<double>(signedValue) : static_cast<double>(unsignedValue),
                           fmt, out);
            // FormatFloating has already put the localised text into out; going on would add the
            // number twice.
            return;
        }
        [[fallthrough]];
    case 'D':
        // The sign comes before the zeros and is not counted in the precision: D5 of -42 gives
        // "-00042".
        if (negative)
            neutral += '-';
        if (static_cast<int>(digits.size()) < fmt.precision)
            neutral.append(static_cast<std::size_t>(fmt.precision) - digits.size(), '0');
        neutral += digits;
        break;
    case 'X':
    {
        const uint64_t bits = isSigned ? static_cast<uint64_t>(signedValue) : unsignedValue;
        // Cuts the sign extension back to the type's own width: an int8_t of -1 is 64 set bits,
        // and the mask 0xFF leaves "FF". Eight bytes are a case apart because a shift by 64 is
        // undefined.
        const uint64_t mask = size >= 8 ? ~0ull : (1ull << (size * 8)) - 1;
        result = std::to_chars(buffer, buffer + sizeof(buffer), bits & mask, 16);
        std::string hex(buffer, result.ptr);
        if (static_cast<int>(hex.size()) < fmt.precision)
            neutral.append(static_cast<std::size_t>(fmt.precision) - hex.size(), '0');
        // to_chars writes small hex letters, so only 'X' has to change them.
        for (char c : hex)
            neutral += fmt.letter == 'X' ? Upper(c) : c;
        break;
    }
    // Integers take the default decimals of the floating forms, so F of 5 gives "5.00".
    case 'F':
    case 'E':
        FormatFloating(culture, isSigned ? static_cast<double>(signedValue) : static_cast<double>(unsignedValue), fmt,
                       out);
        return;
    default:
        Throw<FormatException>(kBadSpecifier);
    }
    AppendLocalised(culture, neutral, out);
}

// Copies the bytes, so the address needs no special alignment. T must have the size of the stored
// value.
template <class T> T Read(const void* value)
{
    T v;
    std::memcpy(&v, value, sizeof(T));
    return v;
}

// Alignment widths count UTF-16 units and not UTF-8 bytes: "é" is two bytes but one unit.
std::size_t Utf16Length(std::string_view utf8)
{
    return Utf8ToUtf16Length(utf8.data(), utf8.size());
}
} // namespace

const NumberFormat& InvariantNumberFormat()
{
    // Built on first use and kept until the program ends, so callers may hold the reference.
    static const NumberFormat kInvariant{".", "-", "NaN", "Infinity", "-Infinity", ",", "+"};
    return kInvariant;
}

void AppendGeneral(const NumberFormat& culture, float value, std::string& out)
{
    // Stays a float on the way down, so 0.1f is written as "0.1" and not with the extra digits of
    // its double value.
    FormatFloating(culture, value, Specifier{}, out);
}

void AppendGeneral(const NumberFormat& culture, double value, std::string& out)
{
    FormatFloating(culture, value, Specifier{}, out);
}

void AppendGeneral(const NumberFormat& culture, int64_t value, std::string& out)
{
    FormatInteger(culture, true, value, 0, 8, Specifier{}, out);
}

void AppendGeneral(const NumberFormat& culture, uint64_t value, std::string& out)
{
    FormatInteger(culture, false, 0, value, 8, Specifier{}, out);
}

// False means nothing was appended, so the caller can fall back to another text. This is the
// answer for null, reference types, enums and value types without a case below.
bool FormatPrimitive(const NumberFormat& culture, Object* boxed, std::string_view formatString, std::string& out)
{
    if (boxed == nullptr)
        return false;
    Class* klass = boxed->GetClass();
    if (!klass->IsValueType() || klass->IsEnum())
        return false;
    const void* v = Unbox(boxed);
    const TypeCode code = klass->Code();
    switch (code)
    {
    case TypeCode::Boolean:
        // Boolean and Char pay no heed to the format string.
        out += Read<uint8_t>(v) != 0 ? "True" : "False";
        return true;
    case TypeCode::Char:
    {
        const char16_t unit = Read<char16_t>(v);
        char buffer[4];
        // One UTF-16 unit takes at most three bytes in UTF-8, so the buffer is large enough.
        out.append(buffer, Utf16ToUtf8(&unit, 1, buffer));
        return true;
    }
    case TypeCode::R4:
        FormatFloating(culture, Read<float>(v), ParseSpecifier(formatString), out);
        return true;
    case TypeCode::R8:
        FormatFloating(culture, Read<double>(v), ParseSpecifier(formatString), out);
        return true;
    default:
        break;
    }
    // Parsed only after Boolean and Char have returned, so a format string that is no number
    // format does not throw for them.
    const Specifier fmt = ParseSpecifier(formatString);
    switch (code)
    {
    case TypeCode::I1:
        // The size passed along matters only for X, where it sets how many bits of a negative
        // value are shown.
        FormatInteger(culture, true, Read<int8_t>(v), 0, 1, fmt, out);
        return true;
    case TypeCode::U1:
        FormatInteger(culture, false, 0, Read<uint8_t>(v), 1, fmt, out);
        return true;
    case TypeCode::I2:
        FormatInteger(culture, true, Read<int16_t>(v), 0, 2, fmt, out);
        return true;
    case TypeCode::U2:
        FormatInteger(culture, false, 0, Read<uint16_t>(v), 2, fmt, out);
        return true;
    case TypeCode::I4:
        FormatInteger(culture, true, Read<int32_t>(v), 0, 4, fmt, out);
        return true;
    case TypeCode::U4:
        FormatInteger(culture, false, 0, Read<uint32_t>(v), 4, fmt, out);
        return true;
    // Native-sized integers are read as eight bytes, like the 64-bit types.
    case TypeCode::I8:
    case TypeCode::I:
        FormatInteger(culture, true, Read<int64_t>(v), 0, 8, fmt, out);
        return true;
    case TypeCode::U8:
    case TypeCode::U:
        FormatInteger(culture, false, 0, Read<uint64_t>(v), 8, fmt, out);
        return true;
    default:
        return false;
    }
}

// For "{0,-6:F1}|" and the double 2.5 the index is 0, the alignment -6 and the format string "F1".
// The item "2.5" has three units, so three spaces follow it and then the '|'. Walking byte by byte
// is sound in UTF-8, since bytes of longer sequences are never equal to a brace.
String* FormatComposite(const NumberFormat& culture, std::string_view format, Object* const* args, int32_t count)
{
    std::string out;
    std::string item;
    std::size_t i = 0;
    const std::size_t n = format.size();
    while (i < n)
    {
        const char c = format[i];
        // Outside an item a closing brace must be doubled; a single one is an error.
        if (c == '}')
        {
            if (i + 1 < n && format[i + 1] == '}')
            {
                out += '}';
                i += 2;
                continue;
            }
            Throw<FormatException>(kBadFormat);
        }
        if (c != '{')
        {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{')
        {
            out += '{';
            i += 2;
            continue;
        }
        ++i;
        // Index: at least one digit.
        if (i >= n || format[i] < '0' || format[i] > '9')
            Throw<FormatException>(kBadFormat);
        int64_t index = 0;
        while (i < n && format[i] >= '0' && format[i] <= '9')
        {
            index = index * 10 + (format[i++] - '0');
            // Tested after each digit, so a long run of digits throws long before index could
            // overflow. The alignment below has the same limit.
            if (index >= 1000000)
                Throw<FormatException>(kBadFormat);
        }
        while (i < n && format[i] == ' ')
            ++i;
        // Alignment: negative pads on the right.
        int64_t alignment = 0;
        if (i < n && format[i] == ',')
        {
            ++i;
            while (i < n && format[i] == ' ')
                ++i;
            // The sign is taken by hand so that a digit can be demanded after it; "{0,-}" is an
            // error.
            const bool left = i < n && format[i] == '-';
            if (left)
                ++i;
            if (i >= n || format[i] < '0' || format[i] > '9')
                Throw<FormatException>(kBadFormat);
            while (i < n && format[i] >= '0' && format[i] <= '9')
            {
                alignment = alignment * 10 + (format[i++] - '0');
                if (alignment >= 1000000)
                    Throw<FormatException>(kBadFormat);
            }
            if (left)
                alignment = -alignment;
            while (i < n && format[i] == ' ')
                ++i;
        }
        std::string_view formatString;
        if (i < n && format[i] == ':')
        {
            const std::size_t start = ++i;
            // The first '}' ends the item, so braces cannot be escaped inside a format string.
            while (i < n && format[i] != '}')
            {
                if (format[i] == '{')
                    Throw<FormatException>(kBadFormat);
                ++i;
            }
            formatString = format.substr(start, i - start);
        }
        if (i >= n || format[i] != '}')
            Throw<FormatException>(kBadFormat);
        ++i;
        // Comes before args is touched, which also covers a null args with a count of 0.
        if (index >= count)
            Throw<FormatException>(kBadIndex);

        // One string serves all items and must be emptied, or a null argument would repeat the
        // item before it.
        item.clear();
        Object* arg = args[index];
        // Null adds no text, but the padding below still applies: "{0,4}" gives four spaces.
        if (arg == nullptr)
        {
        }
        else if (auto* s = As<String>(arg))
            item = s->ToUtf8();
        else if (!FormatPrimitive(culture, arg, formatString, item))
        {
            if (String* text = arg->ToString())
                item = text->ToUtf8();
        }
        const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        // Counted only when a width was given, as the padding tests are the only use of it.
        const std::size_t length = width > 0 ? Utf16Length(item) : 0;
        if (alignment > 0 && length < width)
            out.append(width - length, ' ');
        out += item;
        if (alignment < 0 && length < width)
            out.append(width - length, ' ');
    }
    return String::New(std::string_view(out));
}

String* FormatComposite(const NumberFormat& culture, const String* format, const Array<Object*>* args)
{
    if (format == nullptr)
        Throw<ArgumentNullException>("format");
    // A lone string item is the text itself: every plain log message comes this way, and strings never change.
    if (format->View() == u"{0}" && args != nullptr && args->Length() > 0)
        if (String* text = As<String>(args->Items()[0]))
            return text;
    // Keeps the UTF-8 text alive while the other overload works on a view of it.
    const std::string utf8 = format->ToUtf8();
    return FormatComposite(culture, utf8, args != nullptr ? args->Items() : nullptr,
                           args != nullptr ? args->Length() : 0);
}

} // namespace Tarvik
