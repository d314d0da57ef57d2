/*
 * Converts bytes to hex and back, decodes base64, and manages the buffer behind UTF16String.
 * Base64Decode runs the same group walker twice, first to validate and count and then to write, so
 * bad text leaves the output untouched. UTF16String keeps pointer, length and ownership flag in
 * step: its assigning methods release or set aside the old text first, and CopyUnits then fills
 * the cleared fields.
 */
#include "Runtime/Utilities/TextUtil.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/UTF8.h"

#include <cstring>

namespace
{
const char kLowerHexDigits[] = "0123456789abcdef";

// 0-63 for the alphabet, -1 for a skipped blank, -2 for '=', -3 for anything else.
int Base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // A NUL counts as a blank too, so it does not end the text.
    if (c == 0 || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ')
        return -1;
    if (c == '=')
        return -2;
    return -3;
}

// Walks the groups of up to four alphabet characters ('=' ends a group early) and calls
// onGroup(bits, count) for each. False when a character is outside the alphabet.
template <class OnGroup> bool ForEachBase64Group(const char* text, size_t textLength, OnGroup onGroup)
{
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < textLength; ++i)
    {
        const int value = Base64Value(static_cast<unsigned char>(text[i]));
        if (value == -1)
            continue;
        if (value == -3)
            return false;
        if (value == -2)
        {
            // In "QQ==" the first '=' closes a group of two; the second finds no open group and
            // does nothing.
            if (count > 0)
                onGroup(bits, count);
            // Starting afresh lets more data follow the padding, as in "QQ==QQ==".
            bits = 0;
            count = 0;
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        if (++count == 4)
        {
            onGroup(bits, count);
            bits = 0;
            count = 0;
        }
    }
    // Text without padding leaves its last group open, and it is delivered here.
    if (count > 0)
        onGroup(bits, count);
    return true;
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // For lower case, 'f' is 102 - 87 = 15.
    return static_cast<unsigned char>(c - 87);
}
} // namespace

void BytesToHexString(const void* data, size_t count, char* output)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        // 0x1F splits into 1 and 15 and is written as "1f".
        output[2 * i] = kLowerHexDigits[bytes[i] >> 4];
        output[2 * i + 1] = kLowerHexDigits[bytes[i] & 15];
    }
}

void HexStringToBytes(const char* text, size_t count, void* output)
{
    unsigned char* bytes = static_cast<unsigned char*>(output);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((HexDigitValue(text[2 * i]) << 4) + HexDigitValue(text[2 * i + 1]));
}

size_t Base64Decode(const char* text, size_t textLength, void* output, size_t outputSize)
{
    if (textLength == 0)
        return 0;
    // Never below the exact size: 7 characters give 21 / 4 + 3 = 8, while "TWFuTWE" needs 5.
    const size_t bound = textLength * 3 / 4 + 3;
    if (text == nullptr)
        return bound;

    size_t exact = 0;
    // A group of n characters carries 6 * n bits, which hold n - 1 whole bytes; a single leftover
    // character gives none.
    const bool valid = ForEachBase64Group(text, textLength, [&](uint32_t, int count) { exact += count - 1; });
    if (!valid)
        return 0;
    if (output == nullptr || outputSize == 0)
        return exact;
    // A buffer below the rough bound is still accepted when the exact size fits.
    if (outputSize < bound && outputSize < exact)
        return 0;

    unsigned char* out = static_cast<unsigned char*>(output);
    size_t written = 0;
    ForEachBase64Group(text, textLength,
                       [&](uint32_t bits, int count)
                       {
                           // Left-align the group's bits in 24 and take its count - 1 leading bytes.
                           const uint32_t aligned = bits << (6 * (4 - count));
                           // For "QQ" the bits are 1040; shifted left by 12 they become 0x410000,
                           // whose top byte is 0x41.
                           for (int k = 0; k < count - 1; ++k)
                               out[written++] = static_cast<unsigned char>(aligned >> (16 - 8 * k));
                       });
    return written;
}

UTF16String::UTF16String(const char* utf8, MemLabelId label) : m_Label(label)
{
    AssignUTF8(utf8, utf8 != nullptr ? std::strlen(utf8) : 0);
}

UTF16String::UTF16String(const UTF16String& other, MemLabelId label) : m_Label(label)
{
    CopyUnits(other.m_Text, other.m_Length);
}

void UTF16String::CopyFrom(const UTF16String& other)
{
    // Without this check a self-assignment would free the text before copying it.
    if (this == &other)
        return;
    FreeOwned();
    CopyUnits(other.m_Text, other.m_Length);
}

// Borrowed text is merely forgotten. The fields are reset in both cases, so a second call frees
// nothing.
void UTF16String::FreeOwned()
{
    if (m_Owns)
        FreeWithLabel(m_Text, m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
}

// Overwrites the fields without freeing, so callers must have cleared them first. With no units to
// copy the value stays empty, its text null.
void UTF16String::CopyUnits(const uint16_t* characters, int length)
{
    if (length <= 0)
        return;
    m_Text = static_cast<uint16_t*>(ZORVA_MALLOC_ALIGNED(m_Label, size_t(length) * sizeof(uint16_t), 16));
    std::memcpy(m_Text, characters, size_t(length) * sizeof(uint16_t));
    m_Length = length;
    m_Owns = true;
}

void UTF16String::AssignUTF8(const char* utf8, size_t byteCount)
{
    FreeOwned();
    if (utf8 == nullptr || byteCount == 0)
        return;
    // One unit per byte is always enough (a four-byte sequence gives two units).
    m_Text = static_cast<uint16_t*>(ZORVA_MALLOC_ALIGNED(m_Label, byteCount * sizeof(uint16_t), 16));
    size_t written = 0;
    // The result needs no check: the converter returns true for any input and puts U+FFFD in place
    // of bad sequences.
    ConvertUTF8ToUTF16(utf8, byteCount, m_Text, written);
    m_Length = static_cast<int>(written);
    m_Owns = true;
}

void UTF16String::AssignUnits(const uint16_t* characters, int length)
{
    // Only owned text may be kept as it is; a borrowed one with the same pointer goes on to be
    // copied.
    if (characters == m_Text && m_Owns && length == m_Length)
        return;
    // Remembered only when owned, so borrowed characters are never freed below.
    uint16_t* const old = m_Owns ? m_Text : nullptr;
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = false;
    if (characters != nullptr)
        CopyUnits(characters, length);
    // Freed after the copy: the units may lie inside the old text.
    if (old != nullptr)
        FreeWithLabel(old, m_Label);
}

void UTF16String::BorrowExternal(const uint16_t* characters, int length)
{
    // Runs before the new pointer is stored, so the characters must not lie in text this value
    // owns. It also leaves m_Owns false, which marks the new text as borrowed.
    FreeOwned();
    if (characters == nullptr || length <= 0)
        return;
    m_Text = const_cast<uint16_t*>(characters);
    m_Length = length;
}
