/*
 * Finds the layout of a format code by linear search through a constant table, and tells which
 * codes count as floating-point.
 */
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"

namespace
{
// Every distinct record once, filled at compile time so that it is ready before any blit.
constexpr uint32_t kLayoutCodes[] = {
    1,  63, 62, 7, kTexFormatARGB1555, 13, 2, 9, 3, 8, 4, 5, 14, kTexFormatABGR32, 15, 16, 17, 18, 19, 23,
    20, 6,  22, 21};
constexpr uint32_t kLayoutCount = sizeof(kLayoutCodes) / sizeof(kLayoutCodes[0]);

struct LayoutTable
{
    PixelLayout layouts[kLayoutCount];
};

constexpr LayoutTable BuildLayouts()
{
    LayoutTable t{};
    for (uint32_t i = 0; i < kLayoutCount; ++i)
        t.layouts[i] = LayoutOfTextureFormat(kLayoutCodes[i]);
    return t;
}

constexpr LayoutTable kLayouts = BuildLayouts();
} // namespace

const PixelLayout& GetPixelLayout(uint32_t code)
{
    for (uint32_t i = 0; i < kLayoutCount; ++i)
        if (kLayoutCodes[i] == code)
            return kLayouts.layouts[i];
    // An unlisted code gets the first entry, so code 1 must stay first to match the default of
    // LayoutOfTextureFormat.
    return kLayouts.layouts[0];
}

bool IsFloatingPointFormat(uint32_t code)
{
    switch (code)
    {
    case 6:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    // Listed by code because the layout kind of 22 is kPixelLayoutNone, the same as that of 21.
    case 22:
    case 23:
        return true;
    default:
        return false;
    }
}
