#include "Runtime/Utilities/Word.h"

#include "Runtime/Core/Containers/StringBuilder.h"

#include <cstdio>
#include <cstring>

int StrCmp(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    while (*x != 0 && *x == *y)
    {
        ++x;
        ++y;
    }
    return static_cast<int>(*x) - static_cast<int>(*y);
}

int StrICmp(const char* a, const char* b)
{
    const char* x = a;
    const char* y = b;
    while (*x != 0 && ToLower(*x) == ToLower(*y))
    {
        ++x;
        ++y;
    }
    return static_cast<int>(static_cast<unsigned char>(ToLower(*x))) -
           static_cast<int>(static_cast<unsigned char>(ToLower(*y)));
}

int StrNCmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return static_cast<int>(x) - static_cast<int>(y);
        if (x == 0)
            break;
    }
    return 0;
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const unsigned char x = static_cast<unsigned char>(ToLower(a[i]));
        const unsigned char y = static_cast<unsigned char>(ToLower(b[i]));
        if (x != y)
            return static_cast<int>(x) - static_cast<int>(y);
        if (x == 0)
            break;
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        if (*text != *prefix)
            return false;
    }
    return true;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    for (; *prefix != 0; ++text, ++prefix)
    {
        if (ToLower(*text) != ToLower(*prefix))
            return false;
    }
    return true;
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    return std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (suffixLength > textLength)
        return false;
    const char* tail = text + textLength - suffixLength;
    for (size_t i = 0; i < suffixLength; ++i)
    {
        if (ToLower(tail[i]) != ToLower(suffix[i]))
            return false;
    }
    return true;
}

const char* FindInBoundedString(const char* text, const char* pattern, size_t maxLength)
{
    const size_t patternLength = std::strlen(pattern);
    if (patternLength == 0)
        return text;
    if (patternLength > maxLength)
        return nullptr;
    for (size_t start = 0; start + patternLength <= maxLength && text[start] != 0; ++start)
    {
        if (text[start] == pattern[0] && std::memcmp(text + start, pattern, patternLength) == 0)
            return text + start;
    }
    return nullptr;
}

bool HasURLScheme(const char* text)
{
    const char* p = text;
    while (IsAlpha(*p))
        ++p;
    return p != text && p[0] == ':' && p[1] == '/' && p[2] == '/';
}

bool IsNumber(const char* text)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    bool digit = false;
    bool separator = false;
    for (; *p != 0; ++p)
    {
        if (IsDigit(*p))
        {
            digit = true;
        }
        else if ((*p == '.' || *p == ',') && !separator)
        {
            separator = true;
        }
        else
        {
            return false;
        }
    }
    return digit;
}

namespace
{
inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Shared walk of the integer conversions: the magnitude with wrap-around and whether a '-' came.
uint64_t ParseMagnitude(const char* text, size_t length, bool& negative)
{
    negative = false;
    const char* p = text;
    const char* end = text + length;
    while (p < end && IsSpace(*p))
        ++p;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    uint64_t value = 0;
    for (; p < end && IsDigit(*p); ++p)
        value = value * 10u + static_cast<uint64_t>(*p - '0');
    return value;
}
} // namespace

int StringToInt(const char* text, size_t length)
{
    bool negative;
    const uint32_t value = static_cast<uint32_t>(ParseMagnitude(text, length, negative));
    return static_cast<int>(negative ? 0u - value : value);
}

uint32_t StringToUInt32(const char* text, size_t length)
{
    bool negative;
    const uint32_t value = static_cast<uint32_t>(ParseMagnitude(text, length, negative));
    return negative ? 0u : value;
}

int64_t StringToInt64(const char* text, size_t length)
{
    bool negative;
    const uint64_t value = ParseMagnitude(text, length, negative);
    return static_cast<int64_t>(negative ? 0u - value : value);
}

uint64_t StringToUInt64(const char* text, size_t length)
{
    bool negative;
    const uint64_t value = ParseMagnitude(text, length, negative);
    return negative ? 0u : value;
}

float StringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    double sign = 1.0;
    if (*p == '+' || *p == '-')
    {
        sign = *p == '-' ? -1.0 : 1.0;
        ++p;
    }
    const char* digits = p;
    double value = 0.0;
    for (; IsDigit(*p); ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        ++p;
        double factor = 0.1;
        for (; IsDigit(*p); ++p)
        {
            value += (*p - '0') * factor;
            factor *= 0.1;
        }
    }
    // Nothing numeric was read: nothing is consumed.
    if (p == digits || (p == digits + 1 && *digits == '.'))
        p = text;
    if (consumed != nullptr)
        *consumed = static_cast<int>(p - text);
    return static_cast<float>(sign * value);
}

int VSNPrintF(char* buffer, size_t size, const char* format, va_list arguments)
{
    if (size == 0)
        return 0;
    const int length = std::vsnprintf(buffer, size, format, arguments);
    buffer[size - 1] = 0;
    if (length < 0)
        return 0;
    return static_cast<size_t>(length) < size ? length : static_cast<int>(size);
}

int SNPrintF(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int result = VSNPrintF(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

void StrCpyTruncate(char* destination, const char* source, size_t destinationSize, size_t sourceLength)
{
    if (destinationSize == 0)
        return;
    const size_t count = sourceLength < destinationSize ? sourceLength : destinationSize - 1;
    std::memcpy(destination, source, count);
    destination[count] = 0;
}

core::string IntToString(int value)
{
    return Format("%i", value);
}

core::string UnsignedIntToString(unsigned int value)
{
    return Format("%u", value);
}

core::string Int64ToString(int64_t value)
{
    return Format("%lli", static_cast<long long>(value));
}

core::string UInt64ToString(uint64_t value)
{
    return Format("%llu", static_cast<unsigned long long>(value));
}

core::string FloatToString(float value)
{
    return Format("%f", static_cast<double>(value));
}

core::string VFormat(const char* format, va_list arguments)
{
    char buffer[10240];
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    if (length < 0)
        return core::string();
    const size_t kept = static_cast<size_t>(length) < sizeof(buffer) ? static_cast<size_t>(length) : sizeof(buffer) - 1;
    return core::string(buffer, kept, kMemString);
}

core::string Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    core::string result = VFormat(format, arguments);
    va_end(arguments);
    return result;
}

core::string FormatBytes(int64_t count)
{
    // Whole divisions first, then the fraction of the next unit.
    if (count < 0)
        return core::string("Unknown");
    if (count <= 511)
        return Format("%lld B", static_cast<long long>(count));
    if (count < 524288)
        return Format("%01.1f KB", count / 1024.0);
    if (count <= 536870911)
        return Format("%01.1f MB", (count / 1024) / 1024.0);
    return Format("%01.2f GB", (count / 1048576) / 1024.0);
}

core::string FormatPlaceholders(const char* format, ...)
{
    constexpr int kMaxArguments = 10;
    const char* arguments[kMaxArguments];
    int count = 0;
    va_list list;
    va_start(list, format);
    for (const char* argument = va_arg(list, const char*); argument != nullptr && count < kMaxArguments;
         argument = va_arg(list, const char*))
    {
        arguments[count++] = argument;
    }
    va_end(list);

    core::string result(kMemString);
    if (count == 0)
    {
        result.assign(format);
        return result;
    }

    const char* p = format;
    while (*p != 0)
    {
        if ((p[0] == '{' && p[1] == '{') || (p[0] == '}' && p[1] == '}'))
        {
            result.append(p, 1);
            p += 2;
        }
        else if (p[0] == '{')
        {
            const char* close = std::strchr(p, '}');
            const char* next = close != nullptr ? close + 1 : p + std::strlen(p);
            if (IsDigit(p[1]))
            {
                const int index = p[1] - '0';
                if (index < count)
                {
                    result.append(arguments[index]);
                }
                else
                {
                    result.append(p, static_cast<size_t>((close != nullptr ? close : next) - p));
                    result.append("}", 1);
                }
            }
            p = next;
        }
        else
        {
            result.append(p, 1);
            ++p;
        }
    }
    return result;
}

core::string StringConcatCStrings(const char* a, const char* b)
{
    core::string result(a, kMemString);
    result.append(b);
    return result;
}

core::string StringConcat(const core::string& text, const char* cString)
{
    return text + cString;
}

core::string JoinWithSeparator(const core::string& a, const char* separator, const core::string& b)
{
    core::string result(a, a.get_memory_label());
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

core::string JoinStrings(const char* separator, const dynamic_array<core::string>& strings)
{
    ChunkedStringBuilder builder(512, kMemString);
    for (size_t i = 0; i < strings.size(); ++i)
    {
        if (i != 0)
            builder.Append(separator);
        builder.Append(strings[i]);
    }
    return builder.ToString();
}

namespace
{
inline bool InSet(char c, const char* characters)
{
    return c != 0 && std::strchr(characters, c) != nullptr;
}
} // namespace

core::string Trim(const core::string& text, const char* characters)
{
    if (*characters == 0)
        return text;
    size_t first = 0;
    size_t last = text.size();
    while (first < last && InSet(text[first], characters))
        ++first;
    while (last > first && InSet(text[last - 1], characters))
        --last;
    return core::string(text.data() + first, last - first, text.get_memory_label());
}

size_t FindLastNotOf(const core::string& text, const char* characters, size_t position)
{
    if (text.empty())
        return core::string::npos;
    size_t i = position < text.size() ? position : text.size() - 1;
    for (;; --i)
    {
        if (!InSet(text[i], characters))
            return i;
        if (i == 0)
            return core::string::npos;
    }
}

void SplitString(const char* text, size_t length, char separator, dynamic_array<core::string>& parts, size_t maxParts)
{
    size_t pieces = 0;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (maxParts != 0 && pieces + 1 == maxParts)
        {
            // The rest goes whole, from right after the separator that ended the last piece.
            if (start < length)
                parts.push_back(core::string(text + start, length - start, kMemString));
            return;
        }
        if (i < length && text[i] != separator)
            continue;
        if (i > start)
        {
            parts.push_back(core::string(text + start, i - start, kMemString));
            ++pieces;
        }
        start = i + 1;
    }
}

void ReplaceString(core::string& text, const core::string& find, const core::string& replacement, size_t startPosition)
{
    if (find.empty())
        return;
    if (find.size() == replacement.size())
    {
        for (size_t at = text.find(find, startPosition); at != core::string::npos;
             at = text.find(find, at + find.size()))
            std::memcpy(text.data_mutable() + at, replacement.data(), replacement.size());
        return;
    }
    const size_t begin = startPosition < text.size() ? startPosition : text.size();
    core::string result(text.data(), begin, text.get_memory_label());
    size_t previous = begin;
    for (size_t at = text.find(find, begin); at != core::string::npos; at = text.find(find, previous))
    {
        result.append(text.data() + previous, at - previous);
        result.append(replacement);
        previous = at + find.size();
    }
    result.append(text.data() + previous, text.size() - previous);
    text = result;
}
