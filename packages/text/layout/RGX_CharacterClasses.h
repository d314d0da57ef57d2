/*
 * Answers character questions for code points with two techniques: a binary search over a sorted
 * range table for the general categories, and direct range comparisons for white space, East Asian
 * text and case. The category predicates go through CategoryOf, while the other functions never
 * consult the table, so a change to one side does not reach the other. Everything is a pure inline
 * function over constant data, with no locale or set-up involved.
 */
#pragma once
// The character classes the layout and vertex passes ask about: white space, the general categories (letters,
// digits, punctuation, separators, controls) from one range table, the East Asian ranges that break between any
// two characters, and simple case mapping. The table and case mapping cover Latin-1, Latin Extended, Greek,
// Cyrillic, general punctuation and the CJK and Hangul blocks, the scripts the package's fonts hold; other code
// points count as Other.

#include <cstdint>

namespace Zorva::Text::CharacterClasses
{
// Symbols have no category of their own and fall under Other, as do marks and the code points
// absent from the table.
enum class Category : uint8_t
{
    Other,
    Letter,      // Lu, Ll, Lt, Lm, Lo
    Digit,       // Nd
    Punctuation, // Pc, Pd, Ps, Pe, Pi, Pf, Po
    Separator,   // Zs, Zl, Zp
    Control,     // Cc
};

struct CategoryRange
{
    // Both ends are inclusive; a single code point has first equal to last.
    uint32_t first;
    uint32_t last;
    Category category;
};

// Sorted, not overlapping; gaps are Other.
inline constexpr CategoryRange kCategoryRanges[] = {
    {0x00, 0x1F, Category::Control},        {0x20, 0x20, Category::Separator},
    {0x21, 0x23, Category::Punctuation},    {0x25, 0x2A, Category::Punctuation},
    {0x2C, 0x2F, Category::Punctuation},    {0x30, 0x39, Category::Digit},
    {0x3A, 0x3B, Category::Punctuation},    {0x3F, 0x40, Category::Punctuation},
    {0x41, 0x5A, Category::Letter},         {0x5B, 0x5D, Category::Punctuation},
    {0x5F, 0x5F, Category::Punctuation},    {0x61, 0x7A, Category::Letter},
    {0x7B, 0x7B, Category::Punctuation},    {0x7D, 0x7D, Category::Punctuation},
    {0x7F, 0x9F, Category::Control},        {0xA0, 0xA0, Category::Separator},
    {0xA1, 0xA1, Category::Punctuation},    {0xA7, 0xA7, Category::Punctuation},
    {0xAA, 0xAA, Category::Letter},         {0xAB, 0xAB, Category::Punctuation},
    {0xB5, 0xB5, Category::Letter},         {0xB6, 0xB7, Category::Punctuation},
    {0xBA, 0xBA, Category::Letter},         {0xBB, 0xBB, Category::Punctuation},
    {0xBF, 0xBF, Category::Punctuation},    {0xC0, 0xD6, Category::Letter},
    {0xD8, 0xF6, Category::Letter},         {0xF8, 0x2C1, Category::Letter},
    {0x370, 0x373, Category::Letter},       {0x386, 0x386, Category::Letter},
    {0x388, 0x3FF, Category::Letter},       {0x400, 0x481, Category::Letter},
    {0x48A, 0x52F, Category::Letter},       {0x1680, 0x1680, Category::Separator},
    {0x2000, 0x200A, Category::Separator},  {0x2010, 0x2027, Category::Punctuation},
    {0x2028, 0x2029, Category::Separator},  {0x202F, 0x202F, Category::Separator},
    {0x2030, 0x205E, Category::Punctuation}, {0x205F, 0x205F, Category::Separator},
    {0x3000, 0x3000, Category::Separator},  {0x3001, 0x3003, Category::Punctuation},
    {0x3005, 0x3006, Category::Letter},     {0x3008, 0x3011, Category::Punctuation},
    {0x3041, 0x3096, Category::Letter},     {0x30A1, 0x30FA, Category::Letter},
    {0x3400, 0x4DBF, Category::Letter},     {0x4E00, 0x9FFF, Category::Letter},
    {0xAC00, 0xD7A3, Category::Letter},     {0xFF01, 0xFF03, Category::Punctuation},
    {0xFF10, 0xFF19, Category::Digit},      {0xFF21, 0xFF3A, Category::Letter},
    {0xFF41, 0xFF5A, Category::Letter},
};

// Binary search, which works only while the table stays sorted and free of overlaps. Example: '+'
// (0x2B) is above the range ending at 0x2A and below the one starting at 0x2C, so the bounds cross
// and the answer is Other.
inline Category CategoryOf(uint32_t c)
{
    int32_t low = 0;
    // Signed, so that high can drop to -1 without wrapping when the search runs off the front.
    int32_t high = int32_t(sizeof(kCategoryRanges) / sizeof(kCategoryRanges[0])) - 1;
    while (low <= high)
    {
        const int32_t mid = (low + high) / 2;
        if (c < kCategoryRanges[mid].first)
            high = mid - 1;
        else if (c > kCategoryRanges[mid].last)
            low = mid + 1;
        else
            return kCategoryRanges[mid].category;
    }
    return Category::Other;
}

inline bool IsLetterOrDigit(uint32_t c)
{
    // Looked up once and compared twice, which saves a second search.
    const Category category = CategoryOf(c);
    return category == Category::Letter || category == Category::Digit;
}

inline bool IsPunctuation(uint32_t c)
{
    return CategoryOf(c) == Category::Punctuation;
}

inline bool IsControl(uint32_t c)
{
    return CategoryOf(c) == Category::Control;
}

// Wider than IsSeparator: tab to carriage return (9 to 13) and 0x85 are white space here, yet the
// table lists them as Control. The zero-width space 0x200B is not included, as the range stops at
// 0x200A.
inline bool IsWhiteSpace(uint32_t c)
{
    return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool IsSeparator(uint32_t c)
{
    // True for the spaces and for the line and paragraph separators 0x2028 and 0x2029, but not for
    // a line feed, which is a control.
    return CategoryOf(c) == Category::Separator;
}

// Independent of category: the second range also takes in the ideographic space 0x3000 and
// punctuation such as 0x3001, so a caller that treats those differently has to test for them
// first.
inline bool IsEastAsian(uint32_t c)
{
    return (c >= 0x1101 && c <= 0x11FE) || (c >= 0x2E81 && c <= 0x9FFE) || (c >= 0xA961 && c <= 0xA97E) ||
           (c >= 0xAC01 && c <= 0xD7FE) || (c >= 0xF901 && c <= 0xFAFE) || (c >= 0xFE31 && c <= 0xFE4E) ||
           (c >= 0xFF01 && c <= 0xFFEE);
}

inline bool IsLower(uint32_t c)
{
    // 0xF7 is the division sign, which sits among the Latin-1 small letters. 0xDF counts as lower
    // case although ToUpper returns it unchanged.
    return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9) ||
           (c >= 0x430 && c <= 0x45F);
}

inline bool IsUpper(uint32_t c)
{
    // 0xD7 is the multiplication sign, and 0x3A2 is an unassigned gap in the Greek capitals.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
           (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x400 && c <= 0x42F);
}

inline uint32_t ToUpper(uint32_t c)
{
    // These blocks keep capitals 32 below their small letters. Final sigma 0x3C2 is left out
    // because subtracting 32 would land on the unassigned 0x3A2; it stays as it is.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return c - 32;
    // The capital of this letter lies outside Latin-1, so no offset applies. ToLower does not map
    // 0x178 back.
    if (c == 0xFF)
        return 0x178;
    // This Cyrillic row lies 80 above its capitals: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

inline uint32_t ToLower(uint32_t c)
{
    // The Cyrillic part starts at 0x410, since the row before it uses the other offset: 0x410
    // becomes 0x430 here, while 0x401 becomes 0x451 below.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) ||
        (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}
} // namespace Zorva::Text::CharacterClasses
