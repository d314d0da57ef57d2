#include "Runtime/Graphics/TextureFormat.h"

namespace
{
struct LinearAndSRGB
{
    uint32_t linear;
    uint32_t srgb; // 0: no sRGB form
};

// Indexed by texture format. The crunched codes 28, 29, 64 and 65 share their plain counterparts' rows.
const LinearAndSRGB kTextureFormats[] = {
    {0, 0},     // 0
    {54, 0},    // 1
    {67, 0},    // 2
    {7, 3},     // 3
    {8, 4},     // 4
    {88, 87},   // 5
    {89, 0},    // 6
    {69, 0},    // 7
    {58, 56},   // 8
    {21, 0},    // 9
    {97, 96},   // 10
    {99, 98},   // 11
    {101, 100}, // 12
    {66, 0},    // 13
    {59, 57},   // 14
    {45, 0},    // 15
    {46, 0},    // 16
    {48, 0},    // 17
    {49, 0},    // 18
    {50, 0},    // 19
    {52, 0},    // 20
    {141, 0},   // 21
    {73, 0},    // 22
    {51, 0},    // 23
    {106, 0},   // 24
    {109, 108}, // 25
    {102, 0},   // 26
    {104, 0},   // 27
    {97, 96},   // 28
    {101, 100}, // 29
    {111, 110}, // 30
    {115, 114}, // 31
    {113, 112}, // 32
    {117, 116}, // 33
    {118, 119}, // 34
    {0, 0},     // 35
    {0, 0},     // 36
    {0, 0},     // 37
    {0, 0},     // 38
    {0, 0},     // 39
    {0, 0},     // 40
    {125, 0},   // 41
    {126, 0},   // 42
    {127, 0},   // 43
    {128, 0},   // 44
    {120, 119}, // 45
    {122, 121}, // 46
    {124, 123}, // 47
    {130, 129}, // 48
    {132, 131}, // 49
    {134, 133}, // 50
    {136, 135}, // 51
    {138, 137}, // 52
    {140, 139}, // 53
    {0, 0},     // 54
    {0, 0},     // 55
    {0, 0},     // 56
    {0, 0},     // 57
    {0, 0},     // 58
    {0, 0},     // 59
    {118, 0},   // 60
    {124, 0},   // 61
    {6, 0},     // 62
    {5, 0},     // 63
    {118, 119}, // 64
    {124, 123}, // 65
    {145, 0},   // 66
    {146, 0},   // 67
    {147, 0},   // 68
    {148, 0},   // 69
    {149, 0},   // 70
    {150, 0},   // 71
};
constexpr uint32_t kTextureFormatRows = sizeof(kTextureFormats) / sizeof(kTextureFormats[0]);
static_assert(kTextureFormatRows == 72, "one row per legacy texture format");
} // namespace

uint32_t TextureFormatToGraphicsFormat(TextureFormat format, bool sRGB)
{
    if (format >= kTextureFormatRows)
        return 0;
    const LinearAndSRGB& row = kTextureFormats[format];
    return sRGB && row.srgb != 0 ? row.srgb : row.linear;
}
