#include "Runtime/Utilities/Word.h"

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
