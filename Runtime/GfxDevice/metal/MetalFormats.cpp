/*
 * Maps the engine's texture, render-texture, depth and vertex format numbers to Metal formats, and
 * answers questions about a Metal format such as its bytes per pixel, smallest edge or use as a
 * color target. Nearly all answers come from constant tables in the anonymous namespace, read
 * either by index or by a linear search for the first matching row. Nothing here keeps mutable
 * state, so the functions can be called in any order. A format without a row yields an Invalid
 * format or a fixed fallback value instead of an error, and callers have to check for that.
 */
#include "Runtime/GfxDevice/metal/MetalFormats.h"

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"

#include <algorithm>
#include <iterator>

namespace
{
// One row of the texture lookup: the engine format is the search key, and the row carries both
// color-space variants so that the sRGB choice is made after the row is found.
struct TextureFormatEntry
{
    TextureFormat format;
    // Both hold the same value where the row has no sRGB variant, as with the float formats, so
    // asking for sRGB there quietly gives the linear format.
    MTLPixelFormat linear, srgb;
    TextureFormat upload; // 0: the format itself
};

// Searched from the top by format value, so each value may appear only once, while the order of
// rows carries no meaning. Where a row names another upload format, that format has its own row
// with the same pixel formats: 2 points to 13, and 3, 5 and 8 point to 4. One step therefore
// always reaches the final upload format, and a new row should keep to that.
const TextureFormatEntry kTextureFormats[] = {
    {1, MTLPixelFormatA8Unorm, MTLPixelFormatA8Unorm, 0},
    {2, MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 13},
    {13, MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm, 0},
    {3, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {5, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {8, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 4},
    {4, MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB, 0},
    {6, MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, 0},
    {20, MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float, 0},
    {7, MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm, 0},
    {9, MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm, 0},
    {14, MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB, 0},
    {15, MTLPixelFormatR16Float, MTLPixelFormatR16Float, 0},
    {16, MTLPixelFormatRG16Float, MTLPixelFormatRG16Float, 0},
    {17, MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float, 0},
    {18, MTLPixelFormatR32Float, MTLPixelFormatR32Float, 0},
    {19, MTLPixelFormatRG32Float, MTLPixelFormatRG32Float, 0},
    {21, MTLPixelFormatGBGR422, MTLPixelFormatGBGR422, 0},
    {22, MTLPixelFormatRGB9E5Float, MTLPixelFormatRGB9E5Float, 0},
    {30, MTLPixelFormatPVRTC_RGB_2BPP, MTLPixelFormatPVRTC_RGB_2BPP_sRGB, 0},
    {31, MTLPixelFormatPVRTC_RGBA_2BPP, MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 0},
    {32, MTLPixelFormatPVRTC_RGB_4BPP, MTLPixelFormatPVRTC_RGB_4BPP_sRGB, 0},
    {33, MTLPixelFormatPVRTC_RGBA_4BPP, MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 0},
    {34, MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, 0},
    {45, MTLPixelFormatETC2_RGB8, MTLPixelFormatETC2_RGB8_sRGB, 0},
    {41, MTLPixelFormatEAC_R11Unorm, MTLPixelFormatEAC_R11Unorm, 0},
    {42, MTLPixelFormatEAC_R11Snorm, MTLPixelFormatEAC_R11Snorm, 0},
    {43, MTLPixelFormatEAC_RG11Unorm, MTLPixelFormatEAC_RG11Unorm, 0},
    {44, MTLPixelFormatEAC_RG11Snorm, MTLPixelFormatEAC_RG11Snorm, 0},
    {46, MTLPixelFormatETC2_RGB8A1, MTLPixelFormatETC2_RGB8A1_sRGB, 0},
    {47, MTLPixelFormatEAC_RGBA8, MTLPixelFormatEAC_RGBA8_sRGB, 0},
    {48, MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_4x4_sRGB, 0},
    {49, MTLPixelFormatASTC_5x5_LDR, MTLPixelFormatASTC_5x5_sRGB, 0},
    {50, MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_6x6_sRGB, 0},
    {51, MTLPixelFormatASTC_8x8_LDR, MTLPixelFormatASTC_8x8_sRGB, 0},
    {52, MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_10x10_sRGB, 0},
    {53, MTLPixelFormatASTC_12x12_LDR, MTLPixelFormatASTC_12x12_sRGB, 0},
    {62, MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB, 0},
    {63, MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB, 0},
};

// Render-texture formats 0 to 28, linear and sRGB.
const MTLPixelFormat kRenderTextureFormats[29][2] = {
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRGBA16Float, MTLPixelFormatRGBA16Float},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatB5G6R5Unorm, MTLPixelFormatB5G6R5Unorm},
    {MTLPixelFormatABGR4Unorm, MTLPixelFormatABGR4Unorm},
    {MTLPixelFormatA1BGR5Unorm, MTLPixelFormatA1BGR5Unorm},
    {MTLPixelFormatRGBA8Unorm, MTLPixelFormatRGBA8Unorm_sRGB},
    {MTLPixelFormatRGB10A2Unorm, MTLPixelFormatRGB10A2Unorm},
    {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
    {MTLPixelFormatRGBA16Unorm, MTLPixelFormatRGBA16Unorm},
    {MTLPixelFormatRGBA32Float, MTLPixelFormatRGBA32Float},
    {MTLPixelFormatRG32Float, MTLPixelFormatRG32Float},
    {MTLPixelFormatRG16Float, MTLPixelFormatRG16Float},
    {MTLPixelFormatR32Float, MTLPixelFormatR32Float},
    {MTLPixelFormatR16Float, MTLPixelFormatR16Float},
    {MTLPixelFormatR8Unorm, MTLPixelFormatR8Unorm_sRGB},
    {MTLPixelFormatRGBA32Uint, MTLPixelFormatRGBA32Uint},
    {MTLPixelFormatRG32Uint, MTLPixelFormatRG32Uint},
    {MTLPixelFormatR32Uint, MTLPixelFormatR32Uint},
    {MTLPixelFormatBGRA8Unorm, MTLPixelFormatBGRA8Unorm_sRGB},
    {MTLPixelFormatInvalid, MTLPixelFormatInvalid},
    {MTLPixelFormatRG11B10Float, MTLPixelFormatRG11B10Float},
    {MTLPixelFormatRG16Unorm, MTLPixelFormatRG16Unorm},
    {MTLPixelFormatRGBA16Uint, MTLPixelFormatRGBA16Uint},
    {MTLPixelFormatRG8Unorm, MTLPixelFormatRG8Unorm_sRGB},
    {MTLPixelFormatBGRA10_XR, MTLPixelFormatBGRA10_XR_sRGB},
    {MTLPixelFormatBGR10_XR, MTLPixelFormatBGR10_XR_sRGB},
    {MTLPixelFormatR16Unorm, MTLPixelFormatR16Unorm},
};

// Membership alone decides whether a color format counts as renderable; block-compressed and depth
// formats are absent. The sRGB variants are separate Metal formats and need their own entries.
// IsBlendableColorFormat excludes the integer formats of this list by name, so an integer format
// added here must be added there as well.
const MTLPixelFormat kRenderableColorFormats[] = {
    MTLPixelFormatR8Unorm,        MTLPixelFormatR8Unorm_sRGB,    MTLPixelFormatR16Unorm,
    MTLPixelFormatR16Float,       MTLPixelFormatRG8Unorm,        MTLPixelFormatRG8Unorm_sRGB,
    MTLPixelFormatB5G6R5Unorm,    MTLPixelFormatA1BGR5Unorm,     MTLPixelFormatABGR4Unorm,
    MTLPixelFormatR32Uint,        MTLPixelFormatR32Float,        MTLPixelFormatRG16Unorm,
    MTLPixelFormatRG16Float,      MTLPixelFormatRGBA8Unorm,      MTLPixelFormatRGBA8Unorm_sRGB,
    MTLPixelFormatBGRA8Unorm,     MTLPixelFormatBGRA8Unorm_sRGB, MTLPixelFormatRGB10A2Unorm,
    MTLPixelFormatRG11B10Float,   MTLPixelFormatRGB9E5Float,     MTLPixelFormatRG32Uint,
    MTLPixelFormatRG32Float,      MTLPixelFormatRGBA16Unorm,     MTLPixelFormatRGBA16Float,
    MTLPixelFormatRGBA32Uint,     MTLPixelFormatRGBA32Float,     MTLPixelFormatBGRA10_XR,
    MTLPixelFormatBGRA10_XR_sRGB, MTLPixelFormatBGR10_XR,        MTLPixelFormatBGR10_XR_sRGB,
};

// Pairs an uncompressed, depth or stencil format with the size of one pixel.
struct BytesPerPixelEntry
{
    MTLPixelFormat format;
    uint32_t bytes;
};

// Block-compressed formats have no row because their size is defined per block, not per pixel.
const BytesPerPixelEntry kBytesPerPixel[] = {
    {MTLPixelFormatA8Unorm, 1},         {MTLPixelFormatR8Unorm, 1},
    {MTLPixelFormatR8Unorm_sRGB, 1},    {MTLPixelFormatStencil8, 1},
    {MTLPixelFormatR16Unorm, 2},        {MTLPixelFormatR16Float, 2},
    {MTLPixelFormatRG8Unorm, 2},        {MTLPixelFormatRG8Unorm_sRGB, 2},
    {MTLPixelFormatB5G6R5Unorm, 2},     {MTLPixelFormatA1BGR5Unorm, 2},
    {MTLPixelFormatABGR4Unorm, 2},      {MTLPixelFormatR32Uint, 4},
    {MTLPixelFormatR32Sint, 4},         {MTLPixelFormatR32Float, 4},
    {MTLPixelFormatRG16Unorm, 4},       {MTLPixelFormatRG16Uint, 4},
    {MTLPixelFormatRG16Float, 4},       {MTLPixelFormatRGBA8Unorm, 4},
    {MTLPixelFormatRGBA8Unorm_sRGB, 4}, {MTLPixelFormatBGRA8Unorm, 4},
    {MTLPixelFormatBGRA8Unorm_sRGB, 4}, {MTLPixelFormatRGB10A2Unorm, 4},
    {MTLPixelFormatRG11B10Float, 4},    {MTLPixelFormatRGB9E5Float, 4},
    {MTLPixelFormatDepth32Float, 4},    {MTLPixelFormatBGR10_XR, 4},
    {MTLPixelFormatBGR10_XR_sRGB, 4},   {MTLPixelFormatRG32Uint, 8},
    {MTLPixelFormatRG32Sint, 8},        {MTLPixelFormatRG32Float, 8},
    {MTLPixelFormatRGBA16Unorm, 8},     {MTLPixelFormatRGBA16Uint, 8},
    {MTLPixelFormatRGBA16Float, 8},     {MTLPixelFormatDepth32Float_Stencil8, 8},
    {MTLPixelFormatBGRA10_XR, 8},       {MTLPixelFormatBGRA10_XR_sRGB, 8},
    {MTLPixelFormatRGBA32Uint, 16},     {MTLPixelFormatRGBA32Sint, 16},
    {MTLPixelFormatRGBA32Float, 16},
};

// Pairs a block-compressed format with the smallest edge length, in texels.
struct MinimumEdgeEntry
{
    MTLPixelFormat format;
    uint32_t edge;
};

// For ASTC, ETC2 and EAC the edge is that of a single block. PVRTC needs at least two blocks in
// each direction: its 4BPP blocks are 4 texels wide, which gives 8, and its 2BPP blocks are 8
// texels wide, which gives 16.
const MinimumEdgeEntry kMinimumEdges[] = {
    {MTLPixelFormatPVRTC_RGB_2BPP, 16},  {MTLPixelFormatPVRTC_RGB_2BPP_sRGB, 16},
    {MTLPixelFormatPVRTC_RGBA_2BPP, 16}, {MTLPixelFormatPVRTC_RGBA_2BPP_sRGB, 16},
    {MTLPixelFormatPVRTC_RGB_4BPP, 8},   {MTLPixelFormatPVRTC_RGB_4BPP_sRGB, 8},
    {MTLPixelFormatPVRTC_RGBA_4BPP, 8},  {MTLPixelFormatPVRTC_RGBA_4BPP_sRGB, 8},
    {MTLPixelFormatEAC_R11Unorm, 4},     {MTLPixelFormatEAC_R11Snorm, 4},
    {MTLPixelFormatEAC_RG11Unorm, 4},    {MTLPixelFormatEAC_RG11Snorm, 4},
    {MTLPixelFormatEAC_RGBA8, 4},        {MTLPixelFormatEAC_RGBA8_sRGB, 4},
    {MTLPixelFormatETC2_RGB8, 4},        {MTLPixelFormatETC2_RGB8_sRGB, 4},
    {MTLPixelFormatETC2_RGB8A1, 4},      {MTLPixelFormatETC2_RGB8A1_sRGB, 4},
    {MTLPixelFormatASTC_4x4_LDR, 4},     {MTLPixelFormatASTC_4x4_sRGB, 4},
    {MTLPixelFormatASTC_5x5_LDR, 5},     {MTLPixelFormatASTC_5x5_sRGB, 5},
    {MTLPixelFormatASTC_6x6_LDR, 6},     {MTLPixelFormatASTC_6x6_sRGB, 6},
    {MTLPixelFormatASTC_8x8_LDR, 8},     {MTLPixelFormatASTC_8x8_sRGB, 8},
    {MTLPixelFormatASTC_10x10_LDR, 10},  {MTLPixelFormatASTC_10x10_sRGB, 10},
    {MTLPixelFormatASTC_12x12_LDR, 12},  {MTLPixelFormatASTC_12x12_sRGB, 12},
};

// Vertex formats of the twelve component formats at dimensions 1 to 4.
const MTLVertexFormat kVertexFormats[12][4] = {
    {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4},
    {MTLVertexFormatInvalid, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2Normalized, MTLVertexFormatUChar3Normalized,
     MTLVertexFormatUChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2Normalized, MTLVertexFormatChar3Normalized,
     MTLVertexFormatChar4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2Normalized, MTLVertexFormatUShort3Normalized,
     MTLVertexFormatUShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2Normalized, MTLVertexFormatShort3Normalized,
     MTLVertexFormatShort4Normalized},
    {MTLVertexFormatInvalid, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4},
    {MTLVertexFormatInvalid, MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4},
    {MTLVertexFormatInvalid, MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4},
    {MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4},
    {MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4},
};

// The data types of one scalar kind, from the scalar up to four components, with the attribute formats.
struct ScalarKind
{
    // The first of four consecutive MTLDataType values; the lookups add 0 to 3 to it to reach the
    // vector types, so it must be the scalar and not a vector.
    MTLDataType scalar;
    // Size of one component, not of the whole vector.
    uint32_t bytes;
    // Filled with MTLVertexFormat constants: Metal gives the vertex and attribute formats the same
    // numeric values, so one table serves both lookups. Indexed by component count minus one.
    MTLAttributeFormat formats[4]; // one to four components
};

// The four-value ranges of the rows do not overlap, so at most one row matches a type. The Bool
// row has no usable format but is still needed, since GetPatchDataLayout takes the size from it.
const ScalarKind kScalarKinds[] = {
    {MTLDataTypeFloat, 4, {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4}},
    {MTLDataTypeHalf, 2, {MTLVertexFormatHalf, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4}},
    {MTLDataTypeInt, 4, {MTLVertexFormatInt, MTLVertexFormatInt2, MTLVertexFormatInt3, MTLVertexFormatInt4}},
    {MTLDataTypeUInt, 4, {MTLVertexFormatUInt, MTLVertexFormatUInt2, MTLVertexFormatUInt3, MTLVertexFormatUInt4}},
    {MTLDataTypeShort, 2, {MTLVertexFormatShort, MTLVertexFormatShort2, MTLVertexFormatShort3, MTLVertexFormatShort4}},
    {MTLDataTypeUShort,
     2,
     {MTLVertexFormatUShort, MTLVertexFormatUShort2, MTLVertexFormatUShort3, MTLVertexFormatUShort4}},
    {MTLDataTypeChar, 1, {MTLVertexFormatChar, MTLVertexFormatChar2, MTLVertexFormatChar3, MTLVertexFormatChar4}},
    {MTLDataTypeUChar, 1, {MTLVertexFormatUChar, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4}},
    {MTLDataTypeBool,
     1,
     {MTLVertexFormatInvalid, MTLVertexFormatInvalid, MTLVertexFormatInvalid, MTLVertexFormatInvalid}},
};

// The array length is deduced from the argument, so a list can grow without a count to keep in
// step.
template <size_t N> bool Contains(const MTLPixelFormat (&list)[N], MTLPixelFormat format)
{
    return std::find(std::begin(list), std::end(list), format) != std::end(list);
}

// Returns the smallest power of two that is not below the value: 6 gives 8, 12 gives 16, and 16
// stays 16. Zero gives 1. The value must not exceed 2^31, the largest power a uint32_t holds; the
// callers here pass at most 64.
uint32_t RoundUpToPowerOfTwo(uint32_t value)
{
    uint32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

// Finds the Metal format for an engine texture format and reports through uploadFormat the format
// the pixel data should have. For format 3 with sRGB the result is MTLPixelFormatRGBA8Unorm_sRGB
// and uploadFormat is 4; for format 4 the pixel format is the same and uploadFormat stays 4.
MTLPixelFormat GetMetalPixelFormatForTextureFormat(TextureFormat format, bool sRGB, TextureFormat& uploadFormat)
{
    // Set before the search so that the output is defined even when no row matches and the result
    // is Invalid.
    uploadFormat = format;
    for (const TextureFormatEntry& entry : kTextureFormats)
        if (entry.format == format)
        {
            // Zero means no substitution here, so format value 0 can't be named as an upload
            // format.
            if (entry.upload != 0)
                uploadFormat = entry.upload;
            return sRGB ? entry.srgb : entry.linear;
        }
    return MTLPixelFormatInvalid;
}

// Uses the format directly as the row index, so the order of the table is part of its meaning and
// rows can't be moved or removed. Some rows inside the range hold Invalid too, such as 1, 3 and
// 21, so a format below 29 does not guarantee a usable result.
MTLPixelFormat GetMetalPixelFormatForRenderTextureFormat(uint32_t format, bool sRGB)
{
    return format < std::size(kRenderTextureFormats) ? kRenderTextureFormats[format][sRGB ? 1 : 0]
                                                     : MTLPixelFormatInvalid;
}

// Zero asks for no depth buffer. Only 2 adds stencil; every other nonzero value, negative ones
// included, gives the plain 32-bit float depth format.
MTLPixelFormat GetMetalDepthFormat(int32_t depthFormat)
{
    if (depthFormat == 0)
        return MTLPixelFormatInvalid;
    return depthFormat == 2 ? MTLPixelFormatDepth32Float_Stencil8 : MTLPixelFormatDepth32Float;
}

// Goes from a Metal format back to an engine texture format. This is not a strict inverse of the
// texture table, since several engine formats share one Metal format: RGBA8Unorm is reached from
// 3, 4, 5 and 8, and 4 is chosen here because it is the one uploaded without substitution.
TextureFormat GetReadbackTextureFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm:
        return 63;
    case MTLPixelFormatR16Unorm:
        return 9;
    case MTLPixelFormatRG8Unorm:
    case MTLPixelFormatRG16Unorm:
        return 62;
    case MTLPixelFormatRG16Float:
        return 16;
    case MTLPixelFormatRGBA8Unorm:
    // The engine format has no separate sRGB value, so both variants share one result.
    case MTLPixelFormatRGBA8Unorm_sRGB:
        return 4;
    case MTLPixelFormatRGBA16Float:
        return 17;
    case MTLPixelFormatRGBA32Float:
        return 20;
    default:
        return 14;
    }
}

// Returns 0 for a format without a row, which includes the block-compressed ones, so a caller must
// test the result before dividing by it or sizing memory with it.
uint32_t GetMetalPixelFormatBytesPerPixel(MTLPixelFormat format)
{
    for (const BytesPerPixelEntry& entry : kBytesPerPixel)
        if (entry.format == format)
            return entry.bytes;
    return 0;
}

// Returns 1 for formats without a row, so uncompressed formats carry no restriction and the result
// can be used as a lower bound without a special case.
uint32_t GetMetalFormatMinimumEdge(MTLPixelFormat format)
{
    for (const MinimumEdgeEntry& entry : kMinimumEdges)
        if (entry.format == format)
            return entry.edge;
    return 1;
}

bool IsRenderableColorFormat(MTLPixelFormat format)
{
    return Contains(kRenderableColorFormats, format);
}

// Integer color formats can be rendered to but not blended, so the three integer entries of the
// renderable list are taken out again.
bool IsBlendableColorFormat(MTLPixelFormat format)
{
    return IsRenderableColorFormat(format) && format != MTLPixelFormatR32Uint && format != MTLPixelFormatRG32Uint &&
           format != MTLPixelFormatRGBA32Uint;
}

bool IsPVRTCFormat(MTLPixelFormat format)
{
    // Relies on Metal numbering its eight PVRTC formats consecutively, from the RGB 2BPP format to
    // the sRGB form of RGBA 4BPP.
    return format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
}

bool HasStencil(MTLPixelFormat format)
{
    // X32_Stencil8 is the format of a view that reads only the stencil part of a
    // Depth32Float_Stencil8 texture, so it counts as well.
    return format == MTLPixelFormatStencil8 || format == MTLPixelFormatDepth32Float_Stencil8 ||
           format == MTLPixelFormatX32_Stencil8;
}

// Component format 2 at dimension 4 gives UChar4Normalized. Component formats 1 to 9 give Invalid
// at dimension 1, because the first column is filled only for the 32-bit kinds.
MTLVertexFormat GetMetalVertexFormat(uint32_t componentFormat, uint32_t dimension)
{
    // Dimension 0 has to be refused before the lookup: it is unsigned, so subtracting one would
    // wrap to a huge index.
    if (componentFormat >= std::size(kVertexFormats) || dimension < 1 || dimension > 4)
        return MTLVertexFormatInvalid;
    return kVertexFormats[componentFormat][dimension - 1];
}

// Takes both values from the channel and leaves the range checks to the overload above, so a
// channel it can't express gives Invalid.
MTLVertexFormat GetMetalVertexFormat(const ChannelInfo& channel)
{
    return GetMetalVertexFormat(channel.format, channel.GetDimension());
}

// Finds the vertex format for a shader data type, such as Float3 for MTLDataTypeFloat3 or Half4
// for MTLDataTypeHalf4. Matrices and other types outside the scalar table give Invalid.
MTLVertexFormat GetMetalVertexFormatForDataType(MTLDataType type)
{
    for (const ScalarKind& kind : kScalarKinds)
    {
        if (type < kind.scalar || type > kind.scalar + 3)
            continue;
        // The distance from the scalar is 0 to 3, so MTLDataTypeUInt2, one past MTLDataTypeUInt,
        // has two components.
        const uint32_t components = uint32_t(type - kind.scalar) + 1;
        // Vertex descriptors take no scalar 16- or 8-bit type, and no signed short, char or boolean type.
        const bool scalarOnly16Or8 = kind.bytes < 4 && components == 1;
        if (scalarOnly16Or8 || kind.scalar == MTLDataTypeShort || kind.scalar == MTLDataTypeChar ||
            kind.scalar == MTLDataTypeBool)
            return MTLVertexFormatInvalid;
        return kind.formats[components - 1];
    }
    return MTLVertexFormatInvalid;
}

// Returns the bytes to reserve for one value of the type, rounded up to a power of two, and sets
// its attribute format. The two results are independent: booleans and matrices have a size but
// leave the format Invalid, so a valid size does not mean that a single attribute can hold the
// type.
uint32_t GetPatchDataLayout(MTLDataType type, MTLAttributeFormat& format)
{
    // Covers the matrix and fallback paths, which never assign the format themselves.
    format = MTLVertexFormatInvalid;
    for (const ScalarKind& kind : kScalarKinds)
        if (type >= kind.scalar && type <= kind.scalar + 3)
        {
            const uint32_t components = uint32_t(type - kind.scalar) + 1;
            format = kind.formats[components - 1];
            // Three-component types are where the rounding matters: Half3 takes 6 bytes and
            // returns 8, Float3 takes 12 and returns 16.
            return RoundUpToPowerOfTwo(kind.bytes * components);
        }
    // Matrices: columns × rows components, columns from 2 to 4 in steps of three types.
    const auto matrix = [&](MTLDataType first, uint32_t bytes) -> uint32_t
    {
        // Metal numbers these types by columns first and then rows: 2x2, 2x3, 2x4, 3x2 and so on.
        // Float2x3 has index 1, so 1 / 3 + 2 gives 2 columns and 1 % 3 + 2 gives 3 rows; 4 * 2 * 3
        // is 24 bytes, rounded up to 32.
        const uint32_t index = uint32_t(type - first);
        return RoundUpToPowerOfTwo(bytes * (index / 3 + 2) * (index % 3 + 2));
    };
    // The range check must come before the call, since the index is computed unsigned and a type
    // below the first matrix would wrap.
    if (type >= MTLDataTypeFloat2x2 && type <= MTLDataTypeFloat4x4)
        return matrix(MTLDataTypeFloat2x2, 4);
    if (type >= MTLDataTypeHalf2x2 && type <= MTLDataTypeHalf4x4)
        return matrix(MTLDataTypeHalf2x2, 2);
    // Reached by types that are neither scalar, vector nor float or half matrix. The value is
    // larger than any size computed above, the largest of which is 64 for Float4x4.
    return 256;
}
