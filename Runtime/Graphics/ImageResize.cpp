/*
 * Resizes one image into another of the same format by passing both pixel buffers to the stb
 * resizer. A table row found by format number gives the component type, channel count and alpha
 * position, and width and height each pick their own kernel. One kernel slot in the library's
 * table is overwritten, which has to happen before a resize looks it up.
 */
#include "Runtime/Graphics/ImageResize.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"

#include <cmath>

// The resizer is compiled here from the header libstb-dev installs, so that its work memory comes from the
// temporary allocator and its kernel table can take the HDR kernel the library lacks. Its parameter checks
// answer 0 instead of asserting.
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#define STBIR_ASSERT(x) ((void)0)
#define STBIR_MALLOC(size, context) ((void)(context), ZORVA_MALLOC_ALIGNED(kMemTempAlloc, (size), 16))
#define STBIR_FREE(ptr, context) ((void)(context), ZORVA_FREE(kMemTempAlloc, (ptr)))
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop
#undef STBIR_ASSERT
#undef STBIR_MALLOC
#undef STBIR_FREE

namespace
{
namespace image_resize_stb
{
float NonNegativeMitchellFilter(float x, float scale)
{
    // Without this cut the added offset would carry on past the kernel's radius of 2, where the
    // plain Mitchell kernel is zero.
    if (std::fabs(x) >= 2.0f)
        return 0.0f;
    // The Mitchell kernel dips to about -0.036 near x = 1.43, so adding 2/27 keeps the result
    // positive. The offset adds 4 x 2/27 = 8/27 to the unit area, and 27/35 brings the area back
    // to 1. At x = 0, (8/9 + 2/27) x 27/35 = 26/35.
    return (stbir__filter_mitchell(x, scale) + 2.0f / 27.0f) * (27.0f / 35.0f);
}

// The library's kernels are indexed by filter; the Catmull-Rom slot is one the engine never asks for, so it
// carries the HDR kernel. Filled once, before the first resize reads the table.
constexpr stbir_filter kFilterNonNegativeMitchell = STBIR_FILTER_CATMULLROM;
bool InstallNonNegativeMitchell()
{
    stbir__filter_info_table[kFilterNonNegativeMitchell].kernel = &NonNegativeMitchellFilter;
    stbir__filter_info_table[kFilterNonNegativeMitchell].support = &stbir__support_two;
    return true;
}

struct WorkFormat
{
    uint32_t format;
    stbir_datatype type;
    int channels;
    // Index of the alpha component, which stays linear when the colours are converted from and to
    // sRGB.
    int alphaChannel;
    // Selects the kernel without negative lobes for shrinking, since float results are not clamped
    // and could fall below zero beside bright pixels.
    bool hdr;
};

constexpr WorkFormat kWorkFormats[] = {
    {1, STBIR_TYPE_UINT8, 1, 0, false},
    {3, STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE, false},
    {8, STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE, false},
    {4, STBIR_TYPE_UINT8, 4, 3, false},
    {14, STBIR_TYPE_UINT8, 4, 3, false},
    {5, STBIR_TYPE_UINT8, 4, 0, false},
    {9, STBIR_TYPE_UINT16, 1, STBIR_ALPHA_CHANNEL_NONE, false},
    {23, STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE, true},
    {6, STBIR_TYPE_FLOAT, 4, 0, true},
    {20, STBIR_TYPE_FLOAT, 4, 3, true},
};

const WorkFormat* FindWorkFormat(uint32_t format)
{
    for (const WorkFormat& w : kWorkFormats)
        if (w.format == format)
            return &w;
    return nullptr;
}

// Called once per axis: 64x64 to 128x32 uses the B-spline across and a Mitchell kernel down. An
// unchanged size counts as enlarging.
stbir_filter FilterFor(int32_t sourceSize, int32_t destinationSize, bool hdr)
{
    if (destinationSize >= sourceSize)
        return STBIR_FILTER_CUBICBSPLINE;
    return hdr ? kFilterNonNegativeMitchell : STBIR_FILTER_MITCHELL;
}
} // namespace image_resize_stb
} // namespace

float NonNegativeMitchellKernel(float x)
{
    return image_resize_stb::NonNegativeMitchellFilter(x, 1.0f);
}

bool ResizeImageHighQuality(const ImageReference& source, const ImageReference& destination, bool sRGB)
{
    using namespace image_resize_stb;
    // A function-local static runs the installer once, even when threads make their first calls
    // together.
    static const bool s_Installed = InstallNonNegativeMitchell();
    (void)s_Installed;
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr ||
        source.GetFormat() != destination.GetFormat())
        return false;
    const WorkFormat* work = FindWorkFormat(source.GetFormat());
    if (work == nullptr)
        return false;
    // The premultiplied flag makes the library filter colours without weighting them by alpha. A
    // zero result, such as after a failed work memory allocation, becomes false.
    return stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                        destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                        destination.GetRowBytes(), work->type, work->channels, work->alphaChannel,
                        STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                        FilterFor(source.GetWidth(), destination.GetWidth(), work->hdr),
                        FilterFor(source.GetHeight(), destination.GetHeight(), work->hdr),
                        sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr) != 0;
}
