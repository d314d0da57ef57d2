/*
 * Looks colour formats up in a fixed table, except the two default formats, which are asked of the
 * device's capabilities on each call. The read-write variant only settles the sRGB flag and then
 * takes the same lookup. Depth formats come from candidate lists tried in order against what the
 * device can render.
 */
#include "Runtime/GfxDevice/RenderTextureFormat.h"

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kRenderTextureFormatDefault = 7;
constexpr uint32_t kRenderTextureFormatDefaultHDR = 9;

struct LinearAndSRGB
{
    uint32_t linear;
    uint32_t srgb; // 0: no sRGB form
};

// Indexed by render-texture format; rows 7 and 9 come from the capabilities.
const LinearAndSRGB kRenderTextureFormats[] = {
    {8, 4},   // 0
    {142, 0}, // 1
    {48, 0},  // 2
    {143, 0}, // 3
    {69, 0},  // 4
    {67, 0},  // 5
    {71, 0},  // 6
    {0, 0},   // 7: default
    {75, 0},  // 8
    {0, 0},   // 9: default HDR
    {24, 0},  // 10
    {52, 0},  // 11
    {50, 0},  // 12
    {46, 0},  // 13
    {49, 0},  // 14
    {45, 0},  // 15
    {5, 0},   // 16
    {44, 0},  // 17
    {42, 0},  // 18
    {41, 0},  // 19
    {59, 57}, // 20
    {144, 0}, // 21
    {74, 0},  // 22
    {22, 0},  // 23
    {32, 0},  // 24
    {6, 0},   // 25
    {86, 85}, // 26
    {84, 83}, // 27
    {21, 0},  // 28
};
constexpr uint32_t kRenderTextureFormatRows = sizeof(kRenderTextureFormats) / sizeof(kRenderTextureFormats[0]);
static_assert(kRenderTextureFormatRows == 29, "one row per legacy render-texture format");

// Order is preference: the 16-bit format wins wherever the device renders it.
const uint32_t kDepthFormats[] = {kFormatD16_UNorm, kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt};
// Leaves out the 16-bit format, so a request for 24 bits falls back to more depth precision, not
// less.
const uint32_t kDepth24Formats[] = {kFormatD24_UNorm_S8_UInt, kFormatD32_SFloat_S8_UInt};

template <size_t N> uint32_t FirstRenderable(const uint32_t (&candidates)[N])
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t format : candidates)
    {
        if (caps.IsFormatSupported(format, kUsageRender, kFormatSupportExact))
            return format;
    }
    return kFormatNone;
}
} // namespace

uint32_t RenderTextureFormatToGraphicsFormat(uint32_t format, bool sRGB)
{
    // Both defaults must be answered before the table is read, since their rows hold 0. The sRGB
    // flag has no effect on them.
    if (format == kRenderTextureFormatDefault)
        return GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR);
    if (format == kRenderTextureFormatDefaultHDR)
        return GetGraphicsCaps().GetDefaultFormat(kDefaultFormatHDR);
    // The number is unsigned, so a negative one converted by a caller arrives as a huge value and
    // ends here too.
    if (format >= kRenderTextureFormatRows)
        return kFormatNone;
    const LinearAndSRGB& row = kRenderTextureFormats[format];
    // Format 0 gives 4 with sRGB and 8 without; format 1 has no sRGB form and gives 142 both ways.
    return sRGB && row.srgb != 0 ? row.srgb : row.linear;
}

uint32_t RenderTextureFormatToGraphicsFormatReadWrite(uint32_t format, int32_t readWrite)
{
    // Any value other than sRGB or default counts as linear.
    const bool sRGB = readWrite == kRTReadWriteSRGB || (readWrite == kRTReadWriteDefault && GetActiveColorSpace() == 1);
    return RenderTextureFormatToGraphicsFormat(format, sRGB);
}

uint32_t GetDepthStencilGraphicsFormat(int32_t depth)
{
    if (depth == 0)
        return kFormatNone;
    if (depth == 2)
        return FirstRenderable(kDepth24Formats);
    return FirstRenderable(kDepthFormats);
}
