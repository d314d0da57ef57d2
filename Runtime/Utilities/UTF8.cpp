#include "Runtime/Utilities/UTF8.h"

#include "Tarvik/Utf8.h"

bool ConvertUTF8ToUTF16(const char* utf8, size_t utf8Length, uint16_t* output, size_t& outLength)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + utf8Length;
    uint16_t* out = output;
    while (p < end)
    {
        const uint32_t cp = Tarvik::DecodeUtf8(p, end);
        if (cp < 0x10000)
        {
            *out++ = static_cast<uint16_t>(cp);
        }
        else
        {
            *out++ = static_cast<uint16_t>((cp >> 10) + 0xD7C0);
            *out++ = static_cast<uint16_t>((cp & 0x3FF) | 0xDC00);
        }
    }
    outLength = static_cast<size_t>(out - output);
    return true;
}

bool ConvertUTF8ToUTF16(const core::string& utf8, dynamic_array<uint16_t>& output)
{
    output.clear();
    if (output.capacity() < utf8.size())
        output.reserve(utf8.size());
    output.resize_uninitialized(utf8.size());
    size_t written = 0;
    ConvertUTF8ToUTF16(utf8.data(), utf8.size(), output.data(), written);
    output.resize_uninitialized(written);
    return true;
}

bool ConvertUTF16ToUTF8(const uint16_t* utf16, size_t length, char* output, size_t& outLength)
{
    const uint16_t* p = utf16;
    const uint16_t* end = utf16 + length;
    char* out = output;
    while (p < end)
    {
        uint32_t cp = *p++;
        // A high surrogate joins only a low surrogate that follows it inside the text; a surrogate without
        // its partner has no code point of its own and becomes U+FFFD.
        if ((cp & 0xFC00) == 0xD800 && p < end && (*p & 0xFC00) == 0xDC00)
            cp = (cp << 10) + *p++ - 0x35FDC00;
        else if ((cp & 0xF800) == 0xD800)
            cp = Tarvik::kReplacementCodePoint;
        out = Tarvik::EncodeUtf8(out, cp);
    }
    outLength = static_cast<size_t>(out - output);
    return true;
}

size_t UTF8PrefixLength(const char* text, size_t length, size_t maxBytes)
{
    if (length <= maxBytes)
        return length;
    size_t cut = maxBytes;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    // A run of stray continuation bytes longer than a sequence is no character to keep whole.
    return (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80 ? maxBytes : cut;
}
