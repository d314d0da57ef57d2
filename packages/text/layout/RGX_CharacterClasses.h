#pragma once
// The character classes the layout asks about: white space, the separators (Zs, Zl, Zp), the East Asian ranges
// that break between any two characters, and simple case mapping. Case mapping covers Latin-1, Greek and Cyrillic,
// the scripts the package's fonts hold; other letters keep their case.

#include <cstdint>

namespace Zorva::Text::CharacterClasses
{
inline bool IsWhiteSpace(uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool IsSeparator(uint32_t c)
{
    return c == 32 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool IsEastAsian(uint32_t c)
{
    return (c >= 0x1101 && c <= 0x11FE) || (c >= 0x2E81 && c <= 0x9FFE) || (c >= 0xA961 && c <= 0xA97E) ||
           (c >= 0xAC01 && c <= 0xD7FE) || (c >= 0xF901 && c <= 0xFAFE) || (c >= 0xFE31 && c <= 0xFE4E) ||
           (c >= 0xFF01 && c <= 0xFFEE);
}

inline bool IsLower(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9) ||
           (c >= 0x430 && c <= 0x45F);
}

inline bool IsUpper(uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
           (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x400 && c <= 0x42F);
}

inline uint32_t ToUpper(uint32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

inline uint32_t ToLower(uint32_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}
} // namespace Zorva::Text::CharacterClasses
