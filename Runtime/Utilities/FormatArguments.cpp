/*
 * Expands patterns into text and turns integers into their decimal, hex, fixed or scientific form.
 * FormatWithArguments walks the pattern once: it copies plain characters, lets ReadPlaceholder
 * collect the text between braces, splits that into reference, alignment and format, finds the
 * argument and calls its formatter, which appends straight to the output. Padding comes
 * afterwards, worked out from how much the formatter added. Inserted text is not scanned again, so
 * a value that contains "{1}" stays as it is.
 */
#include "Runtime/Utilities/FormatArguments.h"

#include "Runtime/Core/Containers/StringBuilder.h"
#include "Runtime/Utilities/Word.h"

#include <cstdio>

// A null string adds no text, though an alignment still pads the empty result to its full width.
void FormatCStringArgument(core::string& output, const char*, size_t, const void* value)
{
    if (value != nullptr)
        output.append(static_cast<const char*>(value));
}

namespace
{
// Precisions beyond this only pad with more zeros; the cap keeps a typo from asking for gigabytes.
constexpr int kMaxPrecision = 9999;

// Reads the leading digits and ignores what follows: "3x" gives 3, while "x3" and an empty text
// give the default.
int ParsePrecision(const char* digits, size_t length, int defaultValue)
{
    if (length == 0 || !IsDigit(digits[0]))
        return defaultValue;
    int value = 0;
    for (size_t i = 0; i < length && IsDigit(digits[i]); ++i)
    {
        value = value * 10 + (digits[i] - '0');
        // Clamping after each digit keeps value at 99999 or less before the cap, so a long run of
        // digits cannot overflow the int.
        if (value > kMaxPrecision)
            value = kMaxPrecision;
    }
    return value;
}

// A zero or negative count adds nothing; callers rely on this when the number already has enough
// digits.
void AppendZeros(core::string& output, int count)
{
    for (int i = 0; i < count; ++i)
        output.append("0", 1);
}

void AppendDecimal(core::string& output, uint32_t magnitude, int minimumDigits)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof(digits), "%u", magnitude);
    AppendZeros(output, minimumDigits - n);
    output.append(digits, static_cast<size_t>(n));
}

// Writes whole bytes, so 0x1A3 takes two bytes and gives "01a3"; with a minimum of 5 digits it
// becomes "001a3".
void AppendHex(core::string& output, uint32_t magnitude, bool upper, int minimumDigits)
{
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int bytes = 1;
    // The test on bytes comes first, since shifting a 32-bit value by 32 is undefined. Zero still
    // takes one byte and gives "00".
    while (bytes < 4 && (magnitude >> (8 * bytes)) != 0)
        ++bytes;
    AppendZeros(output, minimumDigits - 2 * bytes);
    for (int i = 2 * bytes - 1; i >= 0; --i)
        output.append(&alphabet[(magnitude >> (4 * i)) & 15], 1);
}

// d1.d2...dk followed by the exponent letter, a sign and at least exponentDigits digits.
void AppendScientific(core::string& output, uint32_t magnitude, int precision, char exponentLetter, int exponentDigits)
{
    char digits[16];
    int n = std::snprintf(digits, sizeof(digits), "%u", magnitude);
    int exponent = n - 1;
    // More digits than the precision keeps, so the first dropped digit decides the rounding, with
    // 5 going up. At precision 2, 1996 drops the 6, turns 199 into 200 and gives "2.00e+003"; 9996
    // carries out of the first digit and gives "1.00e+004".
    if (n > precision + 1)
    {
        const bool roundUp = digits[precision + 1] >= '5';
        n = precision + 1;
        if (roundUp)
        {
            // Carry through trailing nines; a carry out of the first digit shifts the exponent.
            int i = n - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0)
            {
                ++digits[i];
            }
            else
            {
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    output.append(digits, 1);
    if (precision > 0)
    {
        output.append(".", 1);
        output.append(digits + 1, static_cast<size_t>(n - 1));
        // A short number is filled up: 12 at precision 6 has one digit after the point and gets
        // five zeros.
        if (precision >= n)
            AppendZeros(output, precision - (n - 1));
    }
    char tail[16];
    // The value is an integer, so the exponent is never negative and the plus sign can be fixed.
    const int t = std::snprintf(tail, sizeof(tail), "%c+%0*d", exponentLetter, exponentDigits, exponent);
    output.append(tail, static_cast<size_t>(t));
}
} // namespace

void FormatIntArgument(core::string& output, const char* format, size_t formatLength, const void* value)
{
    const int32_t v = *static_cast<const int32_t*>(value);
    uint32_t magnitude = static_cast<uint32_t>(v);
    // The sign goes out before any zero padding, so -42 with "D5" gives "-00042".
    if (v < 0)
    {
        output.append("-", 1);
        // Unsigned negation also covers -2147483648, whose magnitude does not fit in an int32_t.
        magnitude = 0u - magnitude;
    }
    const char kind = formatLength > 0 ? format[0] : 0;
    const char* digits = formatLength > 0 ? format + 1 : format;
    const size_t digitCount = formatLength > 0 ? formatLength - 1 : 0;
    switch (kind)
    {
    case 'D':
    case 'd':
        AppendDecimal(output, magnitude, ParsePrecision(digits, digitCount, 0));
        return;
    case 'F':
    case 'f':
    {
        AppendDecimal(output, magnitude, 0);
        const int precision = ParsePrecision(digits, digitCount, 0);
        if (precision > 0)
        {
            output.append(".", 1);
            AppendZeros(output, precision);
        }
        return;
    }
    case 'X':
    case 'x':
        AppendHex(output, magnitude, kind == 'X', ParsePrecision(digits, digitCount, 0));
        return;
    case 'E':
    case 'e':
        AppendScientific(output, magnitude, ParsePrecision(digits, digitCount, 6), kind, 3);
        return;
    default:
    {
        // Without digits the precision is 10 and the limit 10^10, above every 32-bit magnitude, so
        // the default form is plain decimal.
        const int precision = ParsePrecision(digits, digitCount, 10);
        // 10^precision, stopping once it is beyond every 32-bit magnitude.
        uint64_t limit = 1;
        for (int i = 0; i < precision && limit <= 0xFFFFFFFFull; ++i)
            limit *= 10;
        if (magnitude <= limit)
            AppendDecimal(output, magnitude, 0);
        else
            AppendScientific(output, magnitude, precision, kind == 'G' ? 'E' : 'e', 2);
        return;
    }
    }
}

void AppendIntArgument(ChunkedStringBuilder& builder, int value)
{
    char text[16];
    const int n = std::snprintf(text, sizeof(text), "%i", value);
    builder.Append(text, static_cast<size_t>(n));
}

namespace
{
// Reads the placeholder that starts after a single '{'. Doubled braces inside become single ones.
// Returns the position after the closing '}', or null when there is none.
const char* ReadPlaceholder(const char* p, const char* end, core::string& content)
{
    while (p < end)
    {
        // Pairs are tested before the closing brace. In "{0}}" the "}}" therefore becomes content
        // and the placeholder has no end.
        if ((*p == '{' || *p == '}') && p + 1 < end && p[1] == *p)
        {
            content.append(p, 1);
            p += 2;
        }
        else if (*p == '}')
        {
            return p + 1;
        }
        else
        {
            content.append(p, 1);
            ++p;
        }
    }
    return nullptr;
}

// A reference that starts with a digit is tried as an index only, never as a name. Named arguments
// can be reached by index too, and of two with the same name the first wins.
int FindArgument(const core::string& reference, const FormatArgumentList& arguments)
{
    if (!reference.empty() && IsDigit(reference[0]))
    {
        const int index = StringToInt(reference.data(), reference.size());
        return index >= 0 && static_cast<uint32_t>(index) < arguments.count ? index : -1;
    }
    for (uint32_t i = 0; i < arguments.count; ++i)
    {
        // The mask is tested first because an unnamed argument has a null name.
        if ((arguments.namedMask & (1u << i)) != 0 && reference == arguments.arguments[i].name)
            return static_cast<int>(i);
    }
    return -1;
}
} // namespace

core::string FormatWithArguments(const char* pattern, size_t patternLength, const FormatArgumentList& arguments)
{
    core::string output(kMemTempAlloc);
    const char* p = pattern;
    const char* end = pattern + patternLength;
    while (p < end)
    {
        if ((*p == '{' || *p == '}') && p + 1 < end && p[1] == *p)
        {
            output.append(p, 1);
            p += 2;
            continue;
        }
        if (*p != '{')
        {
            output.append(p, 1);
            ++p;
            continue;
        }

        core::string content(kMemTempAlloc);
        const char* next = ReadPlaceholder(p + 1, end, content);
        if (next == nullptr)
        {
            // Without a closing brace only the '{' is copied, and the scan goes on with the
            // character right after it.
            output.append(p, 1);
            ++p;
            continue;
        }
        p = next;

        // For "0,6:D3" the comma is at 1 and the colon at 3, which gives reference "0", alignment
        // 6 and format "D3". The value 42 is then written as "042" with three spaces before it, or
        // after it for alignment -6.
        const size_t comma = content.find(',');
        const size_t colon = content.find(':', comma == core::string::npos ? 0 : comma);
        const size_t referenceEnd = comma != core::string::npos ? comma : colon;
        const core::string reference = content.substr(0, referenceEnd);
        int alignment = 0;
        if (comma != core::string::npos)
        {
            const size_t alignmentEnd = colon != core::string::npos ? colon : content.size();
            alignment = StringToInt(content.data() + comma + 1, alignmentEnd - comma - 1);
        }
        const char* formatText = colon != core::string::npos ? content.data() + colon + 1 : "";
        const size_t formatLength = colon != core::string::npos ? content.size() - colon - 1 : 0;

        const int index = FindArgument(reference, arguments);
        if (index < 0)
        {
            output.append("{", 1);
            output.append(content);
            output.append("}", 1);
            continue;
        }
        const size_t start = output.size();
        arguments.arguments[index].formatter(output, formatText, formatLength, arguments.values[index]);
        const size_t written = output.size() - start;
        // Widened before the negation, because the lowest int has no positive counterpart in an
        // int.
        const size_t width =
            alignment < 0 ? static_cast<size_t>(-static_cast<int64_t>(alignment)) : static_cast<size_t>(alignment);
        if (written < width)
        {
            const size_t padding = width - written;
            output.resize(output.size() + padding, true);
            // Taken after the resize, which may move the buffer.
            char* text = output.data_mutable() + start;
            if (alignment > 0)
            {
                // Old and new place can overlap, so memcpy would not do; the spaces go in only
                // once the text has moved.
                std::memmove(text + padding, text, written);
                std::memset(text, ' ', padding);
            }
            else
            {
                std::memset(text + written, ' ', padding);
            }
        }
    }
    return output;
}
