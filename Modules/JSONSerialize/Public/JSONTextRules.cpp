/*
 * Converts between JSON text and native numbers without the C library's locale-dependent parsers.
 * The decimal parsers stop at the first character they cannot use and report no error, so callers
 * get the value read so far. The hexadecimal pair works on raw bytes and reverses itself.
 */
#include "Modules/JSONSerialize/Public/JSONTextRules.h"

#include <cmath>
#include <cstring>

namespace JSONText
{
uint64_t SaturateToUInt32(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0. Both limits are tested before the cast, which is undefined for values out of range.
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint64_t>(value);
}

uint64_t DecimalToInteger(const char* text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '-' || *text == '+')
        negative = *text++ == '-';
    uint64_t result = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        result = result * 10 + static_cast<uint64_t>(*text - '0');
    // Unsigned negation: "-5" gives 2^64 - 5, whose low 32 bits are -5 as a signed integer.
    return negative ? 0 - result : result;
}

float TextToFloat(const char* text)
{
    double sign = 1.0;
    if (*text == '-' || *text == '+')
        sign = *text++ == '-' ? -1.0 : 1.0;
    double result = 0.0;
    for (; *text >= '0' && *text <= '9'; ++text)
        result = result * 10.0 + (*text - '0');
    if (*text == '.')
    {
        double scale = 0.1;
        // For "-2.5" the whole part is 2, then 5 * 0.1 is added and the sign applied last.
        for (++text; *text >= '0' && *text <= '9'; ++text, scale *= 0.1)
            result += (*text - '0') * scale;
    }
    return static_cast<float>(sign * result);
}

bool EqualsIgnoringCase(const char* text, const char* lowercase)
{
    // Only text is folded, and only A to Z, so the second argument must already be lowercase.
    for (; *text != '\0' && *lowercase != '\0'; ++text, ++lowercase)
    {
        char c = *text;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != *lowercase)
            return false;
    }
    return *text == *lowercase;
}

namespace
{
uint8_t Nibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c <= 'Z')
        return static_cast<uint8_t>(c - 'A' + 10);
    return static_cast<uint8_t>(c - 'a' + 10);
}
} // namespace

void ReadHex64(const JSONValue* node, void* value)
{
    if (node == nullptr || !node->IsString() || std::strlen(node->GetString()) < 16)
        return;
    const char* text = node->GetString();
    uint8_t bytes[8];
    // The mask keeps an invalid low digit from spilling into the high half.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(Nibble(text[2 * i]) << 4 | (Nibble(text[2 * i + 1]) & 0xF));
    std::memcpy(value, bytes, sizeof(bytes));
}

void WriteHex64(const void* value, char (&text)[17])
{
    static const char kDigits[] = "0123456789abcdef";
    uint8_t bytes[8];
    std::memcpy(bytes, value, sizeof(bytes));
    for (int i = 0; i < 8; ++i)
    {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    text[16] = '\0';
}
} // namespace JSONText
