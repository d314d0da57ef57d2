/*
 * Reads floats and 64-bit integers from UTF-16 text using a culture's own symbols, and upper-cases
 * text unit by unit. Both TryParse functions trim the text, take the converted symbols from a
 * per-thread cache and report a status; ParseSingle and ParseInt64 turn a failed status into an
 * exception. The parsers use the culture passed to them. The current format is a separate
 * per-thread pointer, which a caller reads with CurrentNumberFormat and passes on.
 */
#include "Tarvik/Culture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Tarvik
{

namespace
{
// Null stands for the invariant format. The pointer is not owned, so an installed format must
// outlive its use on this thread.
thread_local const NumberFormat* t_current = nullptr;

// A culture symbol in UTF-16, for comparing against text in place. Symbols are a few units long; a longer
// one never matches.
struct Symbol
{
    explicit Symbol(std::string_view utf8)
    {
        const std::size_t length = Utf8ToUtf16Length(utf8.data(), utf8.size());
        // The length is checked before converting, because Utf8ToUtf16 writes straight into the
        // fixed array. A symbol left at size 0 matches nothing, so an empty one cannot match
        // everywhere and stall a scan.
        if (length == 0 || length > sizeof(units) / sizeof(units[0]))
            return;
        Utf8ToUtf16(utf8.data(), utf8.size(), units);
        size = length;
    }
    // The symbol's length when the text continues with it at `at`, else 0.
    std::size_t MatchAt(std::u16string_view text, std::size_t at) const
    {
        // Requires at <= text.size(), since the unsigned subtraction would wrap otherwise.
        if (size == 0 || text.size() - at < size)
            return 0;
        return text.compare(at, size, std::u16string_view(units, size)) == 0 ? size : 0;
    }
    bool Is(std::u16string_view text) const { return size != 0 && text == std::u16string_view(units, size); }

    char16_t units[16] = {};
    std::size_t size = 0;
};

// The symbols of a culture in UTF-16, converted once per culture and thread: every number read needs them.
struct Symbols
{
    explicit Symbols(const NumberFormat& culture)
        : source(&culture), nan(culture.nanSymbol), positiveInfinity(culture.positiveInfinity),
          negativeInfinity(culture.negativeInfinity), negative(culture.negativeSign), positive(culture.positiveSign),
          decimal(culture.decimalSeparator), group(culture.groupSeparator)
    {
        Remember(culture);
    }
    // Whether these are the symbols of that culture as it stands (a format changed in place is converted again).
    bool Of(const NumberFormat& culture) const
    {
        const std::string_view now[] = {culture.nanSymbol,     culture.positiveInfinity, culture.negativeInfinity,
                                        culture.negativeSign,  culture.positiveSign,     culture.decimalSeparator,
                                        culture.groupSeparator};
        // The pointer is compared first, then the address and length of each of the seven strings.
        // The symbols themselves are not compared, which keeps the check cheap enough for every
        // number read.
        if (source != &culture)
            return false;
        for (std::size_t i = 0; i < 7; ++i)
            if (now[i].data() != texts[i].data() || now[i].size() != texts[i].size())
                return false;
        return true;
    }
    void Remember(const NumberFormat& culture)
    {
        const std::string_view now[] = {culture.nanSymbol,     culture.positiveInfinity, culture.negativeInfinity,
                                        culture.negativeSign,  culture.positiveSign,     culture.decimalSeparator,
                                        culture.groupSeparator};
        for (std::size_t i = 0; i < 7; ++i)
            texts[i] = now[i];
    }

    const NumberFormat* source;
    std::string_view texts[7];
    Symbol nan, positiveInfinity, negativeInfinity, negative, positive, decimal, group;
};

// Holds one culture per thread, so alternating between two cultures converts on every call. The
// reference stays valid, but its contents change with the next call for another culture on the
// same thread; finish with it before asking again.
const Symbols& SymbolsOf(const NumberFormat& culture)
{
    thread_local Symbols cache(InvariantNumberFormat());
    if (!cache.Of(culture))
        cache = Symbols(culture);
    return cache;
}

// The white space that NumberStyles.AllowLeadingWhite and AllowTrailingWhite allow.
bool IsNumberWhite(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

std::u16string_view TrimWhite(std::u16string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsNumberWhite(text[begin]))
        ++begin;
    // Trailing NUL units are dropped along with white space, in any mixture; leading ones are not.
    while (end > begin && (IsNumberWhite(text[end - 1]) || text[end - 1] == u'\0'))
        --end;
    return text.substr(begin, end - begin);
}

// Reads the leading sign; true when it is the negative one.
bool ReadSign(std::u16string_view text, std::size_t& at, const Symbol& negative, const Symbol& positive)
{
    // The longer symbol first, so that a negative sign that starts with the positive one is taken whole.
    if (std::size_t n = negative.MatchAt(text, at); n > 0 && n >= positive.MatchAt(text, at))
    {
        at += n;
        return true;
    }
    at += positive.MatchAt(text, at);
    return false;
}
} // namespace

const NumberFormat& CurrentNumberFormat()
{
    return t_current != nullptr ? *t_current : InvariantNumberFormat();
}

// Returns the raw previous pointer, which may be null, so that a caller can put it back by passing
// it in again.
const NumberFormat* SetCurrentNumberFormat(const NumberFormat* format)
{
    const NumberFormat* previous = t_current;
    t_current = format;
    return previous;
}

// Rewrites the text into a neutral ASCII form, lets from_chars do the rounding, and counts digits
// along the way to classify a result that is out of range. value is written only when the status
// is Ok.
NumberParseStatus TryParseSingle(const NumberFormat& culture, std::u16string_view text, float& value)
{
    const std::u16string_view t = TrimWhite(text);
    const Symbols& symbols = SymbolsOf(culture);
    // The special symbols are compared with the whole trimmed text before any sign is read,
    // because an infinity symbol may itself begin with a sign.
    if (symbols.nan.Is(t))
    {
        value = std::nanf("");
        return NumberParseStatus::Ok;
    }
    if (symbols.positiveInfinity.Is(t))
    {
        value = HUGE_VALF;
        return NumberParseStatus::Ok;
    }
    if (symbols.negativeInfinity.Is(t))
    {
        value = -HUGE_VALF;
        return NumberParseStatus::Ok;
    }
    const Symbol& negative = symbols.negative;
    const Symbol& positive = symbols.positive;
    const Symbol& decimal = symbols.decimal;
    const Symbol& group = symbols.group;

    // The number in the neutral form from_chars reads: [-]digits[.digits][e[-]digits].
    std::string neutral;
    neutral.reserve(t.size() + 2);
    std::size_t at = 0;
    if (ReadSign(t, at, negative, positive))
        neutral += '-';
    bool anyDigit = false;
    bool seenPoint = false;
    int64_t integralDigits = 0; // significant digits before the point
    int64_t leadingFractionZeros = 0;
    bool significant = false;
    while (at < t.size())
    {
        const char16_t c = t[at];
        if (IsDigit(c))
        {
            anyDigit = true;
            if (!seenPoint)
            {
                // Leading zeros do not count: "007" has one integral digit and "0100" has three.
                if (c != u'0' || integralDigits > 0)
                    ++integralDigits;
            }
            else if (!significant && c == u'0')
                ++leadingFractionZeros;
            significant = significant || c != u'0';
            neutral += static_cast<char>(c);
            ++at;
            continue;
        }
        if (!seenPoint)
        {
            // The decimal separator is tried before the group separator, so it wins if a culture
            // uses the same symbol for both. After the first one, a second ends the scan and makes
            // the text malformed.
            if (std::size_t n = decimal.MatchAt(t, at))
            {
                seenPoint = true;
                neutral += '.';
                at += n;
                continue;
            }
            // Group separators are skipped only after a digit and before the decimal separator.
            // Their spacing is not checked: with "," as the group symbol, "1,2,3" reads as 123.
            if (std::size_t n = anyDigit ? group.MatchAt(t, at) : 0)
            {
                at += n;
                continue;
            }
        }
        break;
    }
    if (!anyDigit)
        return NumberParseStatus::BadFormat;
    int64_t exponent = 0;
    if (at < t.size() && (t[at] == u'e' || t[at] == u'E'))
    {
        // Works on a copy of the position. If no digit follows, as in "1e" or "1e-", at stays on
        // the letter and the check for leftover text reports BadFormat.
        std::size_t e = at + 1;
        const bool negativeExponent = ReadSign(t, e, negative, positive);
        if (e < t.size() && IsDigit(t[e]))
        {
            neutral += negativeExponent ? "e-" : "e";
            while (e < t.size() && IsDigit(t[e]))
            {
                // Stops growing once it reaches 1000000000, so it stays below 10000000000 and
                // cannot overflow however many digits follow. The digits still go to from_chars.
                if (exponent < 1000000000)
                    exponent = exponent * 10 + (t[e] - u'0');
                neutral += static_cast<char>(t[e]);
                ++e;
            }
            if (negativeExponent)
                exponent = -exponent;
            at = e;
        }
    }
    if (at != t.size())
        return NumberParseStatus::BadFormat;

    float result = 0.0f;
    const auto [end, error] = std::from_chars(neutral.data(), neutral.data() + neutral.size(), result);
    if (error == std::errc() && end == neutral.data() + neutral.size() && !std::isinf(result))
    {
        value = result;
        return NumberParseStatus::Ok;
    }
    if (error != std::errc() && error != std::errc::result_out_of_range)
        return NumberParseStatus::BadFormat;
    // Out of range: the decimal exponent of the leading significant digit tells a value too large from one
    // too small; the latter reads as a zero of its sign.
    if (!significant)
    {
        value = neutral[0] == '-' ? -0.0f : 0.0f;
        return NumberParseStatus::Ok;
    }
    // The power of ten of the first significant digit. "123e40" gives 3 - 1 + 40 = 42, an
    // overflow; "0.00012e-50" gives -50 - 3 - 1 = -54, which reads as zero.
    const int64_t magnitude = integralDigits > 0 ? integralDigits - 1 + exponent : exponent - leadingFractionZeros - 1;
    if (magnitude >= 0)
        return NumberParseStatus::Overflow;
    value = neutral[0] == '-' ? -0.0f : 0.0f;
    return NumberParseStatus::Ok;
}

// Accepts an optional leading sign and then digits only, without group separators, decimals or an
// exponent. An empty text or a lone sign is BadFormat, and value is written only on Ok.
NumberParseStatus TryParseInt64(const NumberFormat& culture, std::u16string_view text, int64_t& value)
{
    const std::u16string_view t = TrimWhite(text);
    std::size_t at = 0;
    const Symbols& symbols = SymbolsOf(culture);
    const bool negative = ReadSign(t, at, symbols.negative, symbols.positive);
    if (at == t.size())
        return NumberParseStatus::BadFormat;
    uint64_t magnitude = 0;
    bool overflow = false;
    for (; at < t.size(); ++at)
    {
        if (!IsDigit(t[at]))
            return NumberParseStatus::BadFormat;
        const uint64_t digit = static_cast<uint64_t>(t[at] - u'0');
        // Tests before multiplying, so the product cannot wrap. The scan goes on after an
        // overflow, because a later character that is not a digit must still give BadFormat.
        if (magnitude > (UINT64_MAX - digit) / 10)
            overflow = true;
        else
            magnitude = magnitude * 10 + digit;
    }
    // The negative range reaches one further: 9223372036854775808 is accepted with a minus sign
    // and overflows without one.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (overflow || magnitude > limit)
        return NumberParseStatus::Overflow;
    value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return NumberParseStatus::Ok;
}

void ThrowParseFailure(NumberParseStatus status, const char* typeName)
{
    // The article follows the first letter, "an Int64" but "a Single", so typeName must not be
    // empty.
    if (status == NumberParseStatus::Overflow)
        Throw<OverflowException>(String::New(std::string("Value was either too large or too small for ") +
                                             (typeName[0] == 'I' ? "an " : "a ") + typeName + "."));
    Throw<FormatException>("Input string was not in a correct format.");
}

namespace
{
template <class T>
T ParseOrThrow(NumberParseStatus (*tryParse)(const NumberFormat&, std::u16string_view, T&), const NumberFormat& culture,
               std::u16string_view text, const char* typeName)
{
    T value{};
    const NumberParseStatus status = tryParse(culture, text, value);
    if (status != NumberParseStatus::Ok)
        ThrowParseFailure(status, typeName);
    return value;
}
} // namespace

float ParseSingle(const NumberFormat& culture, std::u16string_view text)
{
    return ParseOrThrow<float>(&TryParseSingle, culture, text, "Single");
}

int64_t ParseInt64(const NumberFormat& culture, std::u16string_view text)
{
    return ParseOrThrow<int64_t>(&TryParseInt64, culture, text, "Int64");
}

// Maps one UTF-16 unit to one unit from fixed ranges, without locale data. Units outside those
// ranges, surrogates included, come back unchanged. The order matters: single exceptions stand
// before or are excluded from the ranges around them.
char16_t ToUpperInvariant(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    if (c < 0xB5)
        return c;
    if (c == 0xB5)
        return 0x39C; // micro sign: capital mu
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    if (c == 0xFF)
        return 0x178;
    // Latin Extended-A: capital, small in pairs (0x130 to 0x138 and 0x149 to 0x179 shifted by one).
    if (c >= 0x100 && c <= 0x12F && (c & 1))
        return static_cast<char16_t>(c - 1);
    if (c == 0x131)
        return u'I';
    if (((c >= 0x133 && c <= 0x137) || (c >= 0x14B && c <= 0x177)) && (c & 1))
        return static_cast<char16_t>(c - 1);
    if (((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E)) && !(c & 1))
        return static_cast<char16_t>(c - 1);
    if (c == 0x17F)
        return u'S';
    // Greek and Cyrillic.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return static_cast<char16_t>(c - 32);
    // Final sigma shares its capital with the ordinary sigma; subtracting 32 would give 0x3A2,
    // which is not a letter.
    if (c == 0x3C2)
        return 0x3A3;
    if (c == 0x3AC)
        return 0x386;
    // The accented Greek vowels have offsets of their own: 0x3AD - 37 = 0x388 here, and 0x3CD - 63
    // = 0x38E below.
    if (c >= 0x3AD && c <= 0x3AF)
        return static_cast<char16_t>(c - 37);
    if (c >= 0x3CC && c <= 0x3CE)
        return c == 0x3CC ? 0x38C : static_cast<char16_t>(c - 63);
    if (c >= 0x430 && c <= 0x44F)
        return static_cast<char16_t>(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    return c;
}

String* ToUpperCurrentCulture(String* text)
{
    if (text == nullptr)
        return nullptr;
    // The mapping is one unit to one, so the result has exactly the source's length and is filled
    // in place. The current number format plays no part.
    String* upper = String::Allocate(text->Length());
    const char16_t* from = text->Chars();
    char16_t* to = upper->Chars();
    for (int32_t i = 0; i < text->Length(); ++i)
        to[i] = ToUpperInvariant(from[i]);
    return upper;
}

} // namespace Tarvik
