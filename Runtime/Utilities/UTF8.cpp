#include "Runtime/Utilities/UTF8.h"

namespace
{
// Decodes one code point at `p` (p < end) and advances p. A sequence cut short by the end of the
// input is not followed past it: its lead byte stands alone.
uint32_t DecodeUTF8(const unsigned char*& p, const unsigned char* end)
{
    const uint32_t lead = *p;
    int continuations;
    uint32_t cp;
    if (lead < 0x80)
    {
        ++p;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        continuations = 1;
        cp = lead & 0x1F;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        continuations = 2;
        cp = lead & 0x0F;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        continuations = 3;
        cp = lead & 0x07;
    }
    else
    {
        ++p;
        return lead;
    }
    if (end - p <= continuations)
    {
        ++p;
        return lead;
    }
    ++p;
    for (int i = 0; i < continuations; ++i)
        cp = (cp << 6) | (*p++ & 0x3F);
    return cp;
}
} // namespace

bool ConvertUTF8ToUTF16(const char* utf8, size_t utf8Length, uint16_t* output, size_t& outLength)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = p + utf8Length;
    uint16_t* out = output;
    while (p < end)
    {
        const uint32_t cp = DecodeUTF8(p, end);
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
    unsigned char* out = reinterpret_cast<unsigned char*>(output);
    while (p < end)
    {
        uint32_t cp = *p++;
        // A high surrogate joins only a low surrogate that follows it inside the text; a surrogate without
        // its partner has no code point of its own and becomes U+FFFD.
        if ((cp & 0xFC00) == 0xD800 && p < end && (*p & 0xFC00) == 0xDC00)
            cp = (cp << 10) + *p++ - 0x35FDC00;
        else if ((cp & 0xF800) == 0xD800)
            cp = 0xFFFD;
        if (cp < 0x80)
        {
            *out++ = static_cast<unsigned char>(cp);
        }
        else if (cp < 0x800)
        {
            *out++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else if (cp < 0x10000)
        {
            *out++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
        else
        {
            *out++ = static_cast<unsigned char>(0xF0 | ((cp >> 18) & 0x07));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        }
    }
    outLength = static_cast<size_t>(out - reinterpret_cast<unsigned char*>(output));
    return true;
}
