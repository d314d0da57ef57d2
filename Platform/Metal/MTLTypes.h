/*
 * Defines the plain numbers and small aggregates that descriptors, state objects and encoders
 * exchange, with no behaviour beyond a few inline builders. The enumerations are unscoped with a
 * 64-bit underlying type, so they turn into integers implicitly but need a cast to come back. Some
 * are sequences, some are bit flags, and a few share numbers or are packed into one another, as
 * the storage mode is into the resource options. The structures have no default member values, so
 * a local one declared without braces holds indeterminate numbers.
 */
#pragma once
// The value types of our Metal layer: the enumerations with the numbers Metal gives them (they travel in
// caps records, pipeline keys and recordings, so they must be Metal's), and the small structures passed by
// value (origins, sizes, regions, viewports, clear colours, ranges).

#include <cstdint>

// Fixed at 64 bits rather than following the platform's word size, so the structures and
// enumerations below keep one size on every target.
typedef uint64_t NSUInteger;
typedef int64_t NSInteger;

// Half-open: {16, 64} covers 16 up to and including 79, and a length of 0 covers nothing.
struct NSRange
{
    NSUInteger location;
    NSUInteger length;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length)
{
    return NSRange{location, length};
}

// Zero means no format, so a zeroed field reads as unset. For the 8-bit, PVRTC and ETC2 colour
// formats the sRGB twin is the linear number plus 1 (RGBA8Unorm 70, sRGB 71). ASTC breaks that
// pattern, so a general linear-to-sRGB mapping can't just add 1.
enum MTLPixelFormat : NSUInteger
{
    MTLPixelFormatInvalid = 0,
    MTLPixelFormatA8Unorm = 1,
    MTLPixelFormatR8Unorm = 10,
    MTLPixelFormatR8Unorm_sRGB = 11,
    MTLPixelFormatR8Snorm = 12,
    MTLPixelFormatR8Uint = 13,
    MTLPixelFormatR8Sint = 14,
    MTLPixelFormatR16Unorm = 20,
    MTLPixelFormatR16Snorm = 22,
    MTLPixelFormatR16Uint = 23,
    MTLPixelFormatR16Sint = 24,
    MTLPixelFormatR16Float = 25,
    MTLPixelFormatRG8Unorm = 30,
    MTLPixelFormatRG8Unorm_sRGB = 31,
    MTLPixelFormatRG8Snorm = 32,
    MTLPixelFormatRG8Uint = 33,
    MTLPixelFormatRG8Sint = 34,
    MTLPixelFormatB5G6R5Unorm = 40,
    MTLPixelFormatA1BGR5Unorm = 41,
    MTLPixelFormatABGR4Unorm = 42,
    MTLPixelFormatBGR5A1Unorm = 43,
    MTLPixelFormatR32Uint = 53,
    MTLPixelFormatR32Sint = 54,
    MTLPixelFormatR32Float = 55,
    MTLPixelFormatRG16Unorm = 60,
    MTLPixelFormatRG16Snorm = 62,
    MTLPixelFormatRG16Uint = 63,
    MTLPixelFormatRG16Sint = 64,
    MTLPixelFormatRG16Float = 65,
    MTLPixelFormatRGBA8Unorm = 70,
    MTLPixelFormatRGBA8Unorm_sRGB = 71,
    MTLPixelFormatRGBA8Snorm = 72,
    MTLPixelFormatRGBA8Uint = 73,
    MTLPixelFormatRGBA8Sint = 74,
    MTLPixelFormatBGRA8Unorm = 80,
    MTLPixelFormatBGRA8Unorm_sRGB = 81,
    MTLPixelFormatRGB10A2Unorm = 90,
    MTLPixelFormatRGB10A2Uint = 91,
    MTLPixelFormatRG11B10Float = 92,
    MTLPixelFormatRGB9E5Float = 93,
    MTLPixelFormatBGR10A2Unorm = 94,
    MTLPixelFormatRG32Uint = 103,
    MTLPixelFormatRG32Sint = 104,
    MTLPixelFormatRG32Float = 105,
    MTLPixelFormatRGBA16Unorm = 110,
    MTLPixelFormatRGBA16Snorm = 112,
    MTLPixelFormatRGBA16Uint = 113,
    MTLPixelFormatRGBA16Sint = 114,
    MTLPixelFormatRGBA16Float = 115,
    MTLPixelFormatRGBA32Uint = 123,
    MTLPixelFormatRGBA32Sint = 124,
    MTLPixelFormatRGBA32Float = 125,
    // PVRTC names give bits per pixel, not a block size: at 4 bits a block covers 4x4 pixels, at 2
    // bits 8x4, both in 8 bytes.
    MTLPixelFormatPVRTC_RGB_2BPP = 160,
    MTLPixelFormatPVRTC_RGB_2BPP_sRGB = 161,
    MTLPixelFormatPVRTC_RGB_4BPP = 162,
    MTLPixelFormatPVRTC_RGB_4BPP_sRGB = 163,
    MTLPixelFormatPVRTC_RGBA_2BPP = 164,
    MTLPixelFormatPVRTC_RGBA_2BPP_sRGB = 165,
    MTLPixelFormatPVRTC_RGBA_4BPP = 166,
    MTLPixelFormatPVRTC_RGBA_4BPP_sRGB = 167,
    MTLPixelFormatEAC_R11Unorm = 170,
    MTLPixelFormatEAC_R11Snorm = 172,
    MTLPixelFormatEAC_RG11Unorm = 174,
    MTLPixelFormatEAC_RG11Snorm = 176,
    MTLPixelFormatEAC_RGBA8 = 178,
    MTLPixelFormatEAC_RGBA8_sRGB = 179,
    MTLPixelFormatETC2_RGB8 = 180,
    MTLPixelFormatETC2_RGB8_sRGB = 181,
    MTLPixelFormatETC2_RGB8A1 = 182,
    MTLPixelFormatETC2_RGB8A1_sRGB = 183,
    // The ASTC sRGB group comes before the LDR group, and each LDR number is its sRGB twin plus
    // 18: 4x4 is 186 and 204, 12x12 is 200 and 218. Both groups skip one number after 6x6 (191 and
    // 209), so a block size can't be found by counting on from 4x4.
    MTLPixelFormatASTC_4x4_sRGB = 186,
    MTLPixelFormatASTC_5x4_sRGB = 187,
    MTLPixelFormatASTC_5x5_sRGB = 188,
    MTLPixelFormatASTC_6x5_sRGB = 189,
    MTLPixelFormatASTC_6x6_sRGB = 190,
    MTLPixelFormatASTC_8x5_sRGB = 192,
    MTLPixelFormatASTC_8x6_sRGB = 193,
    MTLPixelFormatASTC_8x8_sRGB = 194,
    MTLPixelFormatASTC_10x5_sRGB = 195,
    MTLPixelFormatASTC_10x6_sRGB = 196,
    MTLPixelFormatASTC_10x8_sRGB = 197,
    MTLPixelFormatASTC_10x10_sRGB = 198,
    MTLPixelFormatASTC_12x10_sRGB = 199,
    MTLPixelFormatASTC_12x12_sRGB = 200,
    MTLPixelFormatASTC_4x4_LDR = 204,
    MTLPixelFormatASTC_5x4_LDR = 205,
    MTLPixelFormatASTC_5x5_LDR = 206,
    MTLPixelFormatASTC_6x5_LDR = 207,
    MTLPixelFormatASTC_6x6_LDR = 208,
    MTLPixelFormatASTC_8x5_LDR = 210,
    MTLPixelFormatASTC_8x6_LDR = 211,
    MTLPixelFormatASTC_8x8_LDR = 212,
    MTLPixelFormatASTC_10x5_LDR = 213,
    MTLPixelFormatASTC_10x6_LDR = 214,
    MTLPixelFormatASTC_10x8_LDR = 215,
    MTLPixelFormatASTC_10x10_LDR = 216,
    MTLPixelFormatASTC_12x10_LDR = 217,
    MTLPixelFormatASTC_12x12_LDR = 218,
    MTLPixelFormatGBGR422 = 240,
    MTLPixelFormatBGRG422 = 241,
    // Depth and stencil formats are not one clean range test: Stencil8 (253) has no depth and lies
    // between depth formats, while 255 and 260 carry both.
    MTLPixelFormatDepth16Unorm = 250,
    MTLPixelFormatDepth32Float = 252,
    MTLPixelFormatStencil8 = 253,
    MTLPixelFormatDepth24Unorm_Stencil8 = 255,
    MTLPixelFormatDepth32Float_Stencil8 = 260,
    // The X formats view only the stencil part of a combined depth-stencil texture; the X marks
    // the depth bits that are ignored.
    MTLPixelFormatX32_Stencil8 = 261,
    MTLPixelFormatX24_Stencil8 = 262,
    MTLPixelFormatBGRA10_XR = 552,
    MTLPixelFormatBGRA10_XR_sRGB = 553,
    MTLPixelFormatBGR10_XR = 554,
    MTLPixelFormatBGR10_XR_sRGB = 555,
};

// MTLAttributeFormat uses the same numbers.
enum MTLVertexFormat : NSUInteger
{
    // Within a family the numbers rise with the component count, so UShort2 to UShort4 are 13 to
    // 15 and Float to Float4 are 28 to 31.
    MTLVertexFormatInvalid = 0,
    MTLVertexFormatUChar2 = 1,
    MTLVertexFormatUChar3 = 2,
    MTLVertexFormatUChar4 = 3,
    MTLVertexFormatChar2 = 4,
    MTLVertexFormatChar3 = 5,
    MTLVertexFormatChar4 = 6,
    MTLVertexFormatUChar2Normalized = 7,
    MTLVertexFormatUChar3Normalized = 8,
    MTLVertexFormatUChar4Normalized = 9,
    MTLVertexFormatChar2Normalized = 10,
    MTLVertexFormatChar3Normalized = 11,
    MTLVertexFormatChar4Normalized = 12,
    MTLVertexFormatUShort2 = 13,
    MTLVertexFormatUShort3 = 14,
    MTLVertexFormatUShort4 = 15,
    MTLVertexFormatShort2 = 16,
    MTLVertexFormatShort3 = 17,
    MTLVertexFormatShort4 = 18,
    MTLVertexFormatUShort2Normalized = 19,
    MTLVertexFormatUShort3Normalized = 20,
    MTLVertexFormatUShort4Normalized = 21,
    MTLVertexFormatShort2Normalized = 22,
    MTLVertexFormatShort3Normalized = 23,
    MTLVertexFormatShort4Normalized = 24,
    MTLVertexFormatHalf2 = 25,
    MTLVertexFormatHalf3 = 26,
    MTLVertexFormatHalf4 = 27,
    MTLVertexFormatFloat = 28,
    MTLVertexFormatFloat2 = 29,
    MTLVertexFormatFloat3 = 30,
    MTLVertexFormatFloat4 = 31,
    MTLVertexFormatInt = 32,
    MTLVertexFormatInt2 = 33,
    MTLVertexFormatInt3 = 34,
    MTLVertexFormatInt4 = 35,
    MTLVertexFormatUInt = 36,
    MTLVertexFormatUInt2 = 37,
    MTLVertexFormatUInt3 = 38,
    MTLVertexFormatUInt4 = 39,
    MTLVertexFormatInt1010102Normalized = 40,
    MTLVertexFormatUInt1010102Normalized = 41,
    // The one-component 8-bit, 16-bit and half formats sit here, away from their wider forms:
    // UChar is 45 but UChar2 is 1. Arithmetic on the component count therefore works for Float,
    // Int and UInt, but not for these.
    MTLVertexFormatUChar = 45,
    MTLVertexFormatChar = 46,
    MTLVertexFormatUCharNormalized = 47,
    MTLVertexFormatCharNormalized = 48,
    MTLVertexFormatUShort = 49,
    MTLVertexFormatShort = 50,
    MTLVertexFormatUShortNormalized = 51,
    MTLVertexFormatShortNormalized = 52,
    MTLVertexFormatHalf = 53,
};
// An alias, not a separate type, so vertex and stage-input formats can be assigned to each other
// without a cast, and the compiler won't tell them apart.
typedef MTLVertexFormat MTLAttributeFormat;

enum MTLDataType : NSUInteger
{
    MTLDataTypeNone = 0,
    MTLDataTypeStruct = 1,
    MTLDataTypeArray = 2,
    MTLDataTypeFloat = 3,
    MTLDataTypeFloat2 = 4,
    MTLDataTypeFloat3 = 5,
    MTLDataTypeFloat4 = 6,
    // Matrix names give columns, then rows: Float2x3 is two columns of three. The number is 7 + 3
    // * (columns - 2) + (rows - 2), so Float3x4 is 7 + 3 + 2 = 12. The half matrices follow the
    // same rule from 20.
    MTLDataTypeFloat2x2 = 7,
    MTLDataTypeFloat2x3 = 8,
    MTLDataTypeFloat2x4 = 9,
    MTLDataTypeFloat3x2 = 10,
    MTLDataTypeFloat3x3 = 11,
    MTLDataTypeFloat3x4 = 12,
    MTLDataTypeFloat4x2 = 13,
    MTLDataTypeFloat4x3 = 14,
    MTLDataTypeFloat4x4 = 15,
    MTLDataTypeHalf = 16,
    MTLDataTypeHalf2 = 17,
    MTLDataTypeHalf3 = 18,
    MTLDataTypeHalf4 = 19,
    MTLDataTypeHalf2x2 = 20,
    MTLDataTypeHalf2x3 = 21,
    MTLDataTypeHalf2x4 = 22,
    MTLDataTypeHalf3x2 = 23,
    MTLDataTypeHalf3x3 = 24,
    MTLDataTypeHalf3x4 = 25,
    MTLDataTypeHalf4x2 = 26,
    MTLDataTypeHalf4x3 = 27,
    MTLDataTypeHalf4x4 = 28,
    MTLDataTypeInt = 29,
    MTLDataTypeInt2 = 30,
    MTLDataTypeInt3 = 31,
    MTLDataTypeInt4 = 32,
    MTLDataTypeUInt = 33,
    MTLDataTypeUInt2 = 34,
    MTLDataTypeUInt3 = 35,
    MTLDataTypeUInt4 = 36,
    MTLDataTypeShort = 37,
    MTLDataTypeShort2 = 38,
    MTLDataTypeShort3 = 39,
    MTLDataTypeShort4 = 40,
    MTLDataTypeUShort = 41,
    MTLDataTypeUShort2 = 42,
    MTLDataTypeUShort3 = 43,
    MTLDataTypeUShort4 = 44,
    MTLDataTypeChar = 45,
    MTLDataTypeChar2 = 46,
    MTLDataTypeChar3 = 47,
    MTLDataTypeChar4 = 48,
    MTLDataTypeUChar = 49,
    MTLDataTypeUChar2 = 50,
    MTLDataTypeUChar3 = 51,
    MTLDataTypeUChar4 = 52,
    MTLDataTypeBool = 53,
    MTLDataTypeBool2 = 54,
    MTLDataTypeBool3 = 55,
    MTLDataTypeBool4 = 56,
    MTLDataTypeTexture = 58,
    MTLDataTypeSampler = 59,
    MTLDataTypePointer = 60,
};

// Values are identifiers, not a ranking: GPUFamily1_v3 is 5 while GPUFamily3_v1 is 4, so comparing
// with < or >= doesn't tell which set offers more.
enum MTLFeatureSet : NSUInteger
{
    MTLFeatureSet_iOS_GPUFamily1_v1 = 0,
    MTLFeatureSet_iOS_GPUFamily2_v1 = 1,
    MTLFeatureSet_iOS_GPUFamily1_v2 = 2,
    MTLFeatureSet_iOS_GPUFamily2_v2 = 3,
    MTLFeatureSet_iOS_GPUFamily3_v1 = 4,
    MTLFeatureSet_iOS_GPUFamily1_v3 = 5,
    MTLFeatureSet_iOS_GPUFamily2_v3 = 6,
    MTLFeatureSet_iOS_GPUFamily3_v2 = 7,
};

// Array, multisample and cube types are interleaved with the plain ones, so test for the exact
// types wanted rather than for a range.
enum MTLTextureType : NSUInteger
{
    MTLTextureType1D = 0,
    MTLTextureType1DArray = 1,
    MTLTextureType2D = 2,
    MTLTextureType2DArray = 3,
    MTLTextureType2DMultisample = 4,
    MTLTextureTypeCube = 5,
    MTLTextureTypeCubeArray = 6,
    MTLTextureType3D = 7,
};

// Bit flags: a texture both sampled and rendered to has 0x1 | 0x4 = 0x5. The result of | is an
// integer and needs a cast to MTLTextureUsage. Bit 0x8 has no name here.
enum MTLTextureUsage : NSUInteger
{
    // Zero declares no particular use, so testing it with & always fails; compare for equality
    // instead.
    MTLTextureUsageUnknown = 0,
    MTLTextureUsageShaderRead = 0x1,
    MTLTextureUsageShaderWrite = 0x2,
    MTLTextureUsageRenderTarget = 0x4,
    MTLTextureUsagePixelFormatView = 0x10,
};

enum MTLCPUCacheMode : NSUInteger
{
    MTLCPUCacheModeDefaultCache = 0,
    MTLCPUCacheModeWriteCombined = 1,
};

// Shifted left by 4, these become the storage bits of MTLResourceOptions: Private is 2, and 2 << 4
// is 0x20. Renumbering one enumeration without the other would break that.
enum MTLStorageMode : NSUInteger
{
    MTLStorageModeShared = 0,
    MTLStorageModeManaged = 1,
    MTLStorageModePrivate = 2,
    MTLStorageModeMemoryless = 3,
};

// The same holds with a shift of 8: Untracked is 1, and 1 << 8 is 0x100. Tracked would be 0x200,
// which has no name among the options below.
enum MTLHazardTrackingMode : NSUInteger
{
    MTLHazardTrackingModeDefault = 0,
    MTLHazardTrackingModeUntracked = 1,
    MTLHazardTrackingModeTracked = 2,
};

// Options pack the CPU cache mode in bits 0-3, the storage mode in bits 4-7 and the hazard tracking in 8-9.
enum MTLResourceOptions : NSUInteger
{
    // The default cache mode and shared storage are both 0, so options of 0 mean both at once, and
    // neither can be detected with a plain & test.
    MTLResourceCPUCacheModeDefaultCache = 0,
    MTLResourceCPUCacheModeWriteCombined = 1,
    MTLResourceStorageModeShared = 0,
    MTLResourceStorageModeManaged = 0x10,
    MTLResourceStorageModePrivate = 0x20,
    MTLResourceStorageModeMemoryless = 0x30,
    MTLResourceHazardTrackingModeUntracked = 0x100,
};
// Mask first, then shift. For 0x121 the cache mode is 0x121 & 0xF = 1 (write combined), the
// storage mode is (0x121 & 0xF0) >> 4 = 2 (private) and the hazard mode is (0x121 & 0x300) >> 8 =
// 1 (untracked). The cache mode starts at bit 0, so it needs no shift constant.
constexpr NSUInteger kMTLResourceCPUCacheModeMask = 0xF;
constexpr NSUInteger kMTLResourceStorageModeShift = 4;
constexpr NSUInteger kMTLResourceStorageModeMask = 0xF0;
constexpr NSUInteger kMTLResourceHazardTrackingModeShift = 8;
constexpr NSUInteger kMTLResourceHazardTrackingModeMask = 0x300;

enum MTLLoadAction : NSUInteger
{
    // Leaves the earlier contents undefined, so it suits only a pass that overwrites every pixel
    // it later reads.
    MTLLoadActionDontCare = 0,
    MTLLoadActionLoad = 1,
    MTLLoadActionClear = 2,
};

enum MTLStoreAction : NSUInteger
{
    MTLStoreActionDontCare = 0,
    MTLStoreActionStore = 1,
    // Writes the resolved texture but drops the samples; the next value keeps both, which a later
    // pass needs if it is to load the multisampled texture again.
    MTLStoreActionMultisampleResolve = 2,
    MTLStoreActionStoreAndMultisampleResolve = 3,
    MTLStoreActionUnknown = 4,
    MTLStoreActionCustomSampleDepthStore = 5,
};

// The numbers work as three bits: less is 1, equal is 2 and greater is 4. LessEqual is 1 | 2 = 3,
// NotEqual is 1 | 4 = 5, and Always is all three, 7. The incoming value is on the left of the
// comparison.
enum MTLCompareFunction : NSUInteger
{
    MTLCompareFunctionNever = 0,
    MTLCompareFunctionLess = 1,
    MTLCompareFunctionEqual = 2,
    MTLCompareFunctionLessEqual = 3,
    MTLCompareFunctionGreater = 4,
    MTLCompareFunctionNotEqual = 5,
    MTLCompareFunctionGreaterEqual = 6,
    MTLCompareFunctionAlways = 7,
};

enum MTLStencilOperation : NSUInteger
{
    MTLStencilOperationKeep = 0,
    MTLStencilOperationZero = 1,
    MTLStencilOperationReplace = 2,
    // Clamp and wrap differ only at the ends: with 8 stencil bits, incrementing 255 stays at 255
    // here but gives 0 with IncrementWrap.
    MTLStencilOperationIncrementClamp = 3,
    MTLStencilOperationDecrementClamp = 4,
    MTLStencilOperationInvert = 5,
    MTLStencilOperationIncrementWrap = 6,
    MTLStencilOperationDecrementWrap = 7,
};

enum MTLBlendFactor : NSUInteger
{
    MTLBlendFactorZero = 0,
    MTLBlendFactorOne = 1,
    MTLBlendFactorSourceColor = 2,
    MTLBlendFactorOneMinusSourceColor = 3,
    MTLBlendFactorSourceAlpha = 4,
    MTLBlendFactorOneMinusSourceAlpha = 5,
    MTLBlendFactorDestinationColor = 6,
    MTLBlendFactorOneMinusDestinationColor = 7,
    MTLBlendFactorDestinationAlpha = 8,
    MTLBlendFactorOneMinusDestinationAlpha = 9,
    // Has no one-minus partner, so the pairing shifts: up to 9 the one-minus factors are odd, from
    // 12 on they are even. The factor is min(source alpha, 1 - destination alpha) for colour and 1
    // for alpha.
    MTLBlendFactorSourceAlphaSaturated = 10,
    MTLBlendFactorBlendColor = 11,
    MTLBlendFactorOneMinusBlendColor = 12,
    MTLBlendFactorBlendAlpha = 13,
    MTLBlendFactorOneMinusBlendAlpha = 14,
};

enum MTLBlendOperation : NSUInteger
{
    MTLBlendOperationAdd = 0,
    // Subtract is source minus destination; ReverseSubtract swaps the two. Min and Max ignore the
    // blend factors.
    MTLBlendOperationSubtract = 1,
    MTLBlendOperationReverseSubtract = 2,
    MTLBlendOperationMin = 3,
    MTLBlendOperationMax = 4,
};

// Alpha is the lowest bit and red the highest, the reverse of the usual RGBA bit order. Writing
// colour but not alpha is 0x8 | 0x4 | 0x2 = 0xE.
enum MTLColorWriteMask : NSUInteger
{
    MTLColorWriteMaskNone = 0,
    MTLColorWriteMaskAlpha = 0x1,
    MTLColorWriteMaskBlue = 0x2,
    MTLColorWriteMaskGreen = 0x4,
    MTLColorWriteMaskRed = 0x8,
    MTLColorWriteMaskAll = 0xF,
};

enum MTLPrimitiveType : NSUInteger
{
    MTLPrimitiveTypePoint = 0,
    MTLPrimitiveTypeLine = 1,
    MTLPrimitiveTypeLineStrip = 2,
    MTLPrimitiveTypeTriangle = 3,
    MTLPrimitiveTypeTriangleStrip = 4,
};

// The number is not the byte size: an index takes 2 << value bytes, so 2 for UInt16 and 4 for
// UInt32.
enum MTLIndexType : NSUInteger
{
    MTLIndexTypeUInt16 = 0,
    MTLIndexTypeUInt32 = 1,
};

enum MTLCullMode : NSUInteger
{
    MTLCullModeNone = 0,
    MTLCullModeFront = 1,
    MTLCullModeBack = 2,
};

// Says which vertex order counts as front-facing, and so decides which triangles MTLCullMode
// drops.
enum MTLWinding : NSUInteger
{
    MTLWindingClockwise = 0,
    MTLWindingCounterClockwise = 1,
};

enum MTLDepthClipMode : NSUInteger
{
    MTLDepthClipModeClip = 0,
    // Keeps fragments beyond the near and far planes and clamps their depth, where Clip discards
    // them.
    MTLDepthClipModeClamp = 1,
};

enum MTLTriangleFillMode : NSUInteger
{
    MTLTriangleFillModeFill = 0,
    MTLTriangleFillModeLines = 1,
};

enum MTLSamplerMinMagFilter : NSUInteger
{
    MTLSamplerMinMagFilterNearest = 0,
    MTLSamplerMinMagFilterLinear = 1,
};

// Zero turns mipmapping off, so Nearest and Linear are one higher than in MTLSamplerMinMagFilter;
// casting a min or mag filter to this type would give the wrong one.
enum MTLSamplerMipFilter : NSUInteger
{
    MTLSamplerMipFilterNotMipmapped = 0,
    MTLSamplerMipFilterNearest = 1,
    MTLSamplerMipFilterLinear = 2,
};

enum MTLSamplerAddressMode : NSUInteger
{
    MTLSamplerAddressModeClampToEdge = 0,
    MTLSamplerAddressModeMirrorClampToEdge = 1,
    MTLSamplerAddressModeRepeat = 2,
    MTLSamplerAddressModeMirrorRepeat = 3,
    MTLSamplerAddressModeClampToZero = 4,
};

enum MTLVertexStepFunction : NSUInteger
{
    MTLVertexStepFunctionConstant = 0,
    MTLVertexStepFunctionPerVertex = 1,
    MTLVertexStepFunctionPerInstance = 2,
    MTLVertexStepFunctionPerPatch = 3,
    MTLVertexStepFunctionPerPatchControlPoint = 4,
};

// Values 0 to 4 match MTLVertexStepFunction, so a vertex step converts by number. The other way
// works only up to 4, because the two thread-position steps apply to compute stage input.
enum MTLStepFunction : NSUInteger
{
    MTLStepFunctionConstant = 0,
    MTLStepFunctionPerVertex = 1,
    MTLStepFunctionPerInstance = 2,
    MTLStepFunctionPerPatch = 3,
    MTLStepFunctionPerPatchControlPoint = 4,
    MTLStepFunctionThreadPositionInGridX = 5,
    MTLStepFunctionThreadPositionInGridY = 6,
};

enum MTLPatchType : NSUInteger
{
    MTLPatchTypeNone = 0,
    MTLPatchTypeTriangle = 1,
    MTLPatchTypeQuad = 2,
};

enum MTLTessellationPartitionMode : NSUInteger
{
    MTLTessellationPartitionModePow2 = 0,
    MTLTessellationPartitionModeInteger = 1,
    MTLTessellationPartitionModeFractionalOdd = 2,
    MTLTessellationPartitionModeFractionalEven = 3,
};

// Numbered apart from the step functions above: PerPatch is 1 here but 3 there, so the two can't
// be cast to each other.
enum MTLTessellationFactorStepFunction : NSUInteger
{
    MTLTessellationFactorStepFunctionConstant = 0,
    MTLTessellationFactorStepFunctionPerPatch = 1,
    MTLTessellationFactorStepFunctionPerInstance = 2,
    MTLTessellationFactorStepFunctionPerPatchAndPerInstance = 3,
};

enum MTLTessellationFactorFormat : NSUInteger
{
    MTLTessellationFactorFormatHalf = 0,
};

// Zero means the control points aren't indexed, which puts UInt16 at 1 and UInt32 at 2, one above
// their MTLIndexType numbers. Convert by name, not by cast.
enum MTLTessellationControlPointIndexType : NSUInteger
{
    MTLTessellationControlPointIndexTypeNone = 0,
    MTLTessellationControlPointIndexTypeUInt16 = 1,
    MTLTessellationControlPointIndexTypeUInt32 = 2,
};

// Starts at 1, so 0 is never a valid function type.
enum MTLFunctionType : NSUInteger
{
    MTLFunctionTypeVertex = 1,
    MTLFunctionTypeFragment = 2,
    MTLFunctionTypeKernel = 3,
};

// Flags, unlike MTLFunctionType: 3 means vertex and fragment together here, but a kernel there.
enum MTLRenderStages : NSUInteger
{
    MTLRenderStageVertex = 1,
    MTLRenderStageFragment = 2,
};

// Flags that select which reflection details to gather; 0x1 | 0x2 = 3 asks for both.
enum MTLPipelineOption : NSUInteger
{
    MTLPipelineOptionNone = 0,
    MTLPipelineOptionArgumentInfo = 1,
    MTLPipelineOptionBufferTypeInfo = 2,
};

// Grows as the command buffer progresses. Error is above Completed, so >= Completed means finished
// either way, while success needs an exact match with Completed.
enum MTLCommandBufferStatus : NSUInteger
{
    MTLCommandBufferStatusNotEnqueued = 0,
    MTLCommandBufferStatusEnqueued = 1,
    MTLCommandBufferStatusCommitted = 2,
    MTLCommandBufferStatusScheduled = 3,
    MTLCommandBufferStatusCompleted = 4,
    MTLCommandBufferStatusError = 5,
};

// Major version in the upper 16 bits and minor in the lower: 1.2 is (1 << 16) | 2 = 0x10002.
// Ordinary comparison therefore orders versions correctly.
enum MTLLanguageVersion : NSUInteger
{
    MTLLanguageVersion1_0 = 0x10000,
    MTLLanguageVersion1_1 = 0x10001,
    MTLLanguageVersion1_2 = 0x10002,
    MTLLanguageVersion2_0 = 0x20000,
};

struct MTLOrigin
{
    NSUInteger x, y, z;
};
// Unused dimensions are 1, not 0, because the extent is the product of all three.
struct MTLSize
{
    NSUInteger width, height, depth;
};
struct MTLRegion
{
    MTLOrigin origin;
    MTLSize size;
};
struct MTLClearColor
{
    double red, green, blue, alpha;
};
// Floating point, so it may start or end between pixels, whereas MTLScissorRect below counts whole
// pixels. znear and zfar give the depth range that normalised depths 0 to 1 map to.
struct MTLViewport
{
    double originX, originY, width, height, znear, zfar;
};
struct MTLScissorRect
{
    NSUInteger x, y, width, height;
};
// Used to place resources in a heap: the offset is rounded up to align before size is added. At
// offset 100 with an align of 256, the resource starts at 256.
struct MTLSizeAndAlign
{
    NSUInteger size, align;
};

inline MTLOrigin MTLOriginMake(NSUInteger x, NSUInteger y, NSUInteger z)
{
    return MTLOrigin{x, y, z};
}
inline MTLSize MTLSizeMake(NSUInteger width, NSUInteger height, NSUInteger depth)
{
    return MTLSize{width, height, depth};
}
inline MTLRegion MTLRegionMake2D(NSUInteger x, NSUInteger y, NSUInteger width, NSUInteger height)
{
    // Depth is 1 so that the region holds one slice: x 8, y 4, width 16, height 16 gives origin
    // {8, 4, 0} and size {16, 16, 1}, which is 256 pixels. A depth of 0 would make it empty.
    return MTLRegion{{x, y, 0}, {width, height, 1}};
}
inline MTLRegion MTLRegionMake3D(NSUInteger x, NSUInteger y, NSUInteger z, NSUInteger width, NSUInteger height,
                                 NSUInteger depth)
{
    // Nothing is adjusted or checked, so a single slice needs depth 1 from the caller.
    return MTLRegion{{x, y, z}, {width, height, depth}};
}
inline MTLClearColor MTLClearColorMake(double red, double green, double blue, double alpha)
{
    return MTLClearColor{red, green, blue, alpha};
}
