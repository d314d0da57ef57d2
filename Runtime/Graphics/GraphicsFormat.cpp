#include "Runtime/Graphics/GraphicsFormat.h"

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstdio>

namespace
{
constexpr uint32_t R = kFormatSwizzleR, G = kFormatSwizzleG, B = kFormatSwizzleB, A = kFormatSwizzleA;
constexpr uint32_t ZERO = kFormatSwizzle0, ONE = kFormatSwizzle1;
} // namespace

// One row per GraphicsFormat, indexed by it. Columns: blockSize, blockWidth, blockHeight, blockDepth, swizzle,
// fallbackFormat, alphaFormat, linearFormat, srgbFormat, textureFormat, renderTextureFormat, colorComponents,
// alphaComponents, name, flags. The comment gives the row and its composed name.
// clang-format off
const GraphicsFormatDesc kGraphicsFormatDescTable[kGraphicsFormatCount] = {
    {0, 0, 0, 0, {ZERO, ZERO, ZERO, ONE}, 0, 0, 0, 0, 0, 29, 0, 0, "None", 0x0}, // 0 None
    {1, 1, 1, 1, {R, ZERO, ZERO, ONE}, 4, 4, 5, 1, 63, 16, 1, 0, "", 0x1c}, // 1 R8 sRGB
    {2, 1, 1, 1, {R, G, ZERO, ONE}, 4, 4, 6, 2, 62, 25, 2, 0, "", 0x1c}, // 2 RG8 sRGB
    {3, 1, 1, 1, {R, G, B, ONE}, 4, 4, 7, 3, 3, 29, 3, 0, "", 0x1c}, // 3 RGB8 sRGB
    {4, 1, 1, 1, {R, G, B, A}, 8, 4, 8, 4, 4, 0, 3, 1, "", 0x1c}, // 4 RGBA8 sRGB
    {1, 1, 1, 1, {R, ZERO, ZERO, ONE}, 8, 8, 5, 1, 63, 16, 1, 0, "", 0x18}, // 5 R8 UNorm
    {2, 1, 1, 1, {R, G, ZERO, ONE}, 8, 8, 6, 2, 62, 25, 2, 0, "", 0x18}, // 6 RG8 UNorm
    {3, 1, 1, 1, {R, G, B, ONE}, 8, 8, 7, 3, 3, 29, 3, 0, "", 0x18}, // 7 RGB8 UNorm
    {4, 1, 1, 1, {R, G, B, A}, 0, 8, 8, 4, 4, 0, 3, 1, "", 0x18}, // 8 RGBA8 UNorm
    {1, 1, 1, 1, {R, ZERO, ZERO, ONE}, 12, 12, 9, 9, 0, 29, 1, 0, "", 0x28}, // 9 R8 SNorm
    {2, 1, 1, 1, {R, G, ZERO, ONE}, 12, 12, 10, 10, 0, 29, 2, 0, "", 0x28}, // 10 RG8 SNorm
    {3, 1, 1, 1, {R, G, B, ONE}, 12, 12, 11, 11, 0, 29, 3, 0, "", 0x28}, // 11 RGB8 SNorm
    {4, 1, 1, 1, {R, G, B, A}, 0, 12, 12, 12, 0, 29, 3, 1, "", 0x28}, // 12 RGBA8 SNorm
    {1, 1, 1, 1, {R, ZERO, ZERO, ONE}, 16, 16, 13, 13, 0, 29, 1, 0, "", 0x50}, // 13 R8 UInt
    {2, 1, 1, 1, {R, G, ZERO, ONE}, 16, 16, 14, 14, 0, 29, 2, 0, "", 0x50}, // 14 RG8 UInt
    {3, 1, 1, 1, {R, G, B, ONE}, 16, 16, 15, 15, 0, 29, 3, 0, "", 0x50}, // 15 RGB8 UInt
    {4, 1, 1, 1, {R, G, B, A}, 0, 16, 16, 16, 0, 29, 3, 1, "", 0x50}, // 16 RGBA8 UInt
    {1, 1, 1, 1, {R, ZERO, ZERO, ONE}, 20, 20, 17, 17, 0, 29, 1, 0, "", 0x60}, // 17 R8 SInt
    {2, 1, 1, 1, {R, G, ZERO, ONE}, 20, 20, 18, 18, 0, 29, 2, 0, "", 0x60}, // 18 RG8 SInt
    {3, 1, 1, 1, {R, G, B, ONE}, 20, 20, 19, 19, 0, 29, 3, 0, "", 0x60}, // 19 RGB8 SInt
    {4, 1, 1, 1, {R, G, B, A}, 0, 20, 20, 20, 0, 29, 3, 1, "", 0x60}, // 20 RGBA8 SInt
    {2, 1, 1, 1, {R, ZERO, ZERO, ONE}, 24, 24, 21, 21, 9, 28, 1, 0, "", 0x18}, // 21 R16 UNorm
    {4, 1, 1, 1, {R, G, ZERO, ONE}, 24, 24, 22, 22, 0, 23, 2, 0, "", 0x18}, // 22 RG16 UNorm
    {6, 1, 1, 1, {R, G, B, ONE}, 24, 24, 23, 23, 0, 29, 3, 0, "", 0x18}, // 23 RGB16 UNorm
    {8, 1, 1, 1, {R, G, B, A}, 0, 24, 24, 24, 0, 10, 3, 1, "", 0x18}, // 24 RGBA16 UNorm
    {2, 1, 1, 1, {R, ZERO, ZERO, ONE}, 28, 28, 25, 25, 0, 29, 1, 0, "", 0x28}, // 25 R16 SNorm
    {4, 1, 1, 1, {R, G, ZERO, ONE}, 28, 28, 26, 26, 0, 29, 2, 0, "", 0x28}, // 26 RG16 SNorm
    {6, 1, 1, 1, {R, G, B, ONE}, 28, 28, 27, 27, 0, 29, 3, 0, "", 0x28}, // 27 RGB16 SNorm
    {8, 1, 1, 1, {R, G, B, A}, 0, 28, 28, 28, 0, 29, 3, 1, "", 0x28}, // 28 RGBA16 SNorm
    {2, 1, 1, 1, {R, ZERO, ZERO, ONE}, 32, 32, 29, 29, 0, 29, 1, 0, "", 0x50}, // 29 R16 UInt
    {4, 1, 1, 1, {R, G, ZERO, ONE}, 32, 32, 30, 30, 0, 29, 2, 0, "", 0x50}, // 30 RG16 UInt
    {6, 1, 1, 1, {R, G, B, ONE}, 32, 32, 31, 31, 0, 29, 3, 0, "", 0x50}, // 31 RGB16 UInt
    {8, 1, 1, 1, {R, G, B, A}, 0, 32, 32, 32, 0, 24, 3, 1, "", 0x50}, // 32 RGBA16 UInt
    {2, 1, 1, 1, {R, ZERO, ZERO, ONE}, 36, 36, 33, 33, 0, 29, 1, 0, "", 0x60}, // 33 R16 SInt
    {4, 1, 1, 1, {R, G, ZERO, ONE}, 36, 36, 34, 34, 0, 29, 2, 0, "", 0x60}, // 34 RG16 SInt
    {6, 1, 1, 1, {R, G, B, ONE}, 36, 36, 35, 35, 0, 29, 3, 0, "", 0x60}, // 35 RGB16 SInt
    {8, 1, 1, 1, {R, G, B, A}, 0, 36, 36, 36, 0, 29, 3, 1, "", 0x60}, // 36 RGBA16 SInt
    {4, 1, 1, 1, {R, ZERO, ZERO, ONE}, 40, 40, 37, 37, 0, 29, 1, 0, "", 0x50}, // 37 R32 UInt
    {8, 1, 1, 1, {R, G, ZERO, ONE}, 40, 40, 38, 38, 0, 29, 2, 0, "", 0x50}, // 38 RG32 UInt
    {12, 1, 1, 1, {R, G, B, ONE}, 40, 40, 39, 39, 0, 29, 3, 0, "", 0x50}, // 39 RGB32 UInt
    {16, 1, 1, 1, {R, G, B, A}, 0, 40, 40, 40, 0, 29, 3, 1, "", 0x50}, // 40 RGBA32 UInt
    {4, 1, 1, 1, {R, ZERO, ZERO, ONE}, 44, 44, 41, 41, 0, 19, 1, 0, "", 0x60}, // 41 R32 SInt
    {8, 1, 1, 1, {R, G, ZERO, ONE}, 44, 44, 42, 42, 0, 18, 2, 0, "", 0x60}, // 42 RG32 SInt
    {12, 1, 1, 1, {R, G, B, ONE}, 44, 44, 43, 43, 0, 29, 3, 0, "", 0x60}, // 43 RGB32 SInt
    {16, 1, 1, 1, {R, G, B, A}, 0, 44, 44, 44, 0, 17, 3, 1, "", 0x60}, // 44 RGBA32 SInt
    {2, 1, 1, 1, {R, ZERO, ZERO, ONE}, 48, 48, 45, 45, 15, 15, 1, 0, "", 0xa0}, // 45 R16 SFloat
    {4, 1, 1, 1, {R, G, ZERO, ONE}, 48, 48, 46, 46, 16, 13, 2, 0, "", 0xa0}, // 46 RG16 SFloat
    {6, 1, 1, 1, {R, G, B, ONE}, 48, 48, 47, 47, 0, 29, 3, 0, "", 0xa0}, // 47 RGB16 SFloat
    {8, 1, 1, 1, {R, G, B, A}, 52, 48, 48, 48, 17, 2, 3, 1, "", 0xa0}, // 48 RGBA16 SFloat
    {4, 1, 1, 1, {R, ZERO, ZERO, ONE}, 52, 52, 49, 49, 18, 14, 1, 0, "", 0xa0}, // 49 R32 SFloat
    {8, 1, 1, 1, {R, G, ZERO, ONE}, 52, 52, 50, 50, 19, 12, 2, 0, "", 0xa0}, // 50 RG32 SFloat
    {12, 1, 1, 1, {R, G, B, ONE}, 52, 52, 51, 51, 23, 29, 3, 0, "", 0xa0}, // 51 RGB32 SFloat
    {16, 1, 1, 1, {R, G, B, A}, 0, 52, 52, 52, 20, 11, 3, 1, "", 0xa0}, // 52 RGBA32 SFloat
    {1, 1, 1, 1, {ZERO, ZERO, ZERO, R}, 8, 8, 53, 53, 0, 29, 1, 0, "", 0x18}, // 53 Luminance8 UNorm
    {1, 1, 1, 1, {ZERO, ZERO, ZERO, R}, 8, 54, 54, 54, 1, 29, 0, 1, "", 0x18}, // 54 Alpha8 UNorm
    {2, 1, 1, 1, {ZERO, ZERO, ZERO, R}, 54, 55, 55, 55, 0, 29, 0, 1, "", 0x18}, // 55 Alpha16 UNorm
    {3, 1, 1, 1, {B, G, R, ONE}, 3, 57, 58, 56, 8, 29, 3, 0, "", 0x1c}, // 56 BGR8 sRGB
    {4, 1, 1, 1, {B, G, R, A}, 4, 57, 59, 57, 14, 20, 3, 1, "", 0x1c}, // 57 BGRA8 sRGB
    {3, 1, 1, 1, {B, G, R, ONE}, 7, 59, 58, 56, 8, 29, 3, 0, "", 0x18}, // 58 BGR8 UNorm
    {4, 1, 1, 1, {B, G, R, A}, 8, 59, 59, 57, 14, 20, 3, 1, "", 0x18}, // 59 BGRA8 UNorm
    {3, 1, 1, 1, {B, G, R, ONE}, 11, 61, 60, 60, 0, 29, 3, 0, "", 0x28}, // 60 BGR8 SNorm
    {4, 1, 1, 1, {B, G, R, A}, 12, 61, 61, 61, 0, 29, 3, 1, "", 0x28}, // 61 BGRA8 SNorm
    {3, 1, 1, 1, {B, G, R, ONE}, 15, 63, 62, 62, 0, 29, 3, 0, "", 0x50}, // 62 BGR8 UInt
    {4, 1, 1, 1, {B, G, R, A}, 16, 63, 63, 63, 0, 29, 3, 1, "", 0x50}, // 63 BGRA8 UInt
    {3, 1, 1, 1, {B, G, R, ONE}, 19, 65, 64, 64, 0, 29, 3, 0, "", 0x60}, // 64 BGR8 SInt
    {4, 1, 1, 1, {B, G, R, A}, 20, 65, 65, 65, 0, 29, 3, 1, "", 0x60}, // 65 BGRA8 SInt
    {2, 1, 1, 1, {R, G, B, A}, 8, 66, 66, 66, 13, 29, 3, 1, "RGBA4", 0x1a}, // 66 RGBA4 UNorm
    {2, 1, 1, 1, {B, G, R, A}, 66, 67, 67, 67, 2, 5, 3, 1, "BGRA4", 0x1a}, // 67 BGRA4 UNorm
    {2, 1, 1, 1, {R, G, B, ONE}, 7, 66, 68, 68, 0, 29, 3, 0, "R5G6B5", 0x1a}, // 68 R5G6B5 UNorm
    {2, 1, 1, 1, {R, G, B, ONE}, 68, 67, 69, 69, 7, 4, 3, 0, "B5G6B5", 0x1a}, // 69 B5G6B5 UNorm
    {2, 1, 1, 1, {R, G, B, A}, 8, 66, 70, 70, 0, 29, 3, 1, "RGB5A1", 0x101a}, // 70 RGB5A1 UNorm
    {2, 1, 1, 1, {B, G, R, A}, 70, 67, 71, 71, 0, 6, 3, 1, "BGR5A1", 0x101a}, // 71 BGR5A1 UNorm
    {2, 1, 1, 1, {R, G, B, A}, 71, 66, 72, 72, 0, 29, 3, 1, "A1RGB5", 0x101a}, // 72 A1RGB5 UNorm
    {4, 1, 1, 1, {R, G, B, ONE}, 47, 48, 73, 73, 22, 29, 3, 0, "RGB9E5", 0x92}, // 73 RGB9E5 UFloat
    {4, 1, 1, 1, {R, G, B, ONE}, 47, 48, 74, 74, 0, 22, 3, 0, "RG11B10", 0x92}, // 74 RG11B10 UFloat
    {4, 1, 1, 1, {R, G, B, A}, 24, 75, 75, 75, 0, 8, 3, 1, "RGB10A2", 0x101a}, // 75 RGB10A2 UNorm
    {4, 1, 1, 1, {R, G, B, A}, 32, 76, 76, 76, 0, 29, 3, 1, "RGB10A2", 0x1052}, // 76 RGB10A2 UInt
    {4, 1, 1, 1, {R, G, B, A}, 36, 77, 77, 77, 0, 29, 3, 1, "RGB10A2", 0x1062}, // 77 RGB10A2 SInt
    {4, 1, 1, 1, {B, G, R, A}, 75, 78, 78, 78, 0, 8, 3, 1, "BGR10A2", 0x101a}, // 78 BGR10A2 UNorm
    {4, 1, 1, 1, {B, G, R, A}, 76, 79, 79, 79, 0, 29, 3, 1, "BGR10A2", 0x1052}, // 79 BGR10A2 UInt
    {4, 1, 1, 1, {B, G, R, A}, 77, 80, 80, 80, 0, 29, 3, 1, "BGR10A2", 0x1062}, // 80 BGR10A2 SInt
    {4, 1, 1, 1, {B, G, R, A}, 24, 81, 81, 81, 0, 29, 3, 1, "BGR10A2XR", 0x101e}, // 81 BGR10A2XR sRGB
    {4, 1, 1, 1, {B, G, R, A}, 24, 82, 82, 82, 0, 29, 3, 1, "BGR10A2XR", 0x101a}, // 82 BGR10A2XR UNorm
    {4, 1, 1, 1, {B, G, R, ONE}, 24, 85, 83, 83, 0, 29, 3, 0, "BGR10XR", 0x1e}, // 83 BGR10XR sRGB
    {4, 1, 1, 1, {B, G, R, ONE}, 24, 86, 84, 84, 0, 27, 3, 0, "BGR10XR", 0x1a}, // 84 BGR10XR UNorm
    {8, 1, 1, 1, {B, G, R, A}, 24, 85, 85, 85, 0, 29, 3, 1, "BGRA10XR", 0x1e}, // 85 BGRA10XR sRGB
    {8, 1, 1, 1, {B, G, R, A}, 24, 86, 86, 86, 0, 26, 3, 1, "BGRA10XR", 0x1a}, // 86 BGRA10XR UNorm
    {4, 1, 1, 1, {A, R, G, B}, 4, 87, 88, 87, 5, 20, 3, 1, "", 0x1c}, // 87 ARGB8 sRGB
    {4, 1, 1, 1, {A, R, G, B}, 8, 88, 88, 87, 5, 20, 3, 1, "", 0x18}, // 88 ARGB8 UNorm
    {16, 1, 1, 1, {A, R, G, B}, 52, 89, 89, 89, 6, 29, 3, 1, "", 0xa0}, // 89 ARGB32 SFloat
    {2, 1, 1, 1, {R, G, B, A}, 0, 0, 90, 90, 0, 29, 1, 0, "D16 UNorm", 0x10a}, // 90 D16 UNorm
    {3, 1, 1, 1, {R, G, B, A}, 0, 0, 91, 91, 0, 29, 1, 0, "D24 UNorm", 0x10a}, // 91 D24 UNorm
    {4, 1, 1, 1, {R, G, B, A}, 0, 0, 92, 92, 0, 29, 2, 0, "D24 UNorm S8 UInt", 0x30a}, // 92 D24 UNorm S8 UInt
    {4, 1, 1, 1, {R, G, B, A}, 0, 0, 93, 93, 0, 29, 1, 0, "D32 SFloat", 0x182}, // 93 D32 SFloat
    {8, 1, 1, 1, {R, G, B, A}, 0, 0, 94, 94, 0, 29, 2, 0, "D32 SFloat S8 UInt", 0x382}, // 94 D32 SFloat S8 UInt
    {1, 1, 1, 1, {R, G, B, A}, 0, 0, 95, 95, 0, 29, 1, 0, "S8 UInt", 0x242}, // 95 S8 UInt
    {8, 4, 4, 1, {R, G, B, ONE}, 4, 100, 97, 96, 10, 29, 3, 0, "DXT1", 0x101d}, // 96 RGB Compressed DXT1 sRGB
    {8, 4, 4, 1, {R, G, B, ONE}, 8, 101, 97, 96, 10, 29, 3, 0, "DXT1", 0x1019}, // 97 RGB Compressed DXT1 UNorm
    {16, 4, 4, 1, {R, G, B, A}, 4, 98, 99, 98, 11, 29, 3, 1, "DXT3", 0x1d}, // 98 RGBA Compressed DXT3 sRGB
    {16, 4, 4, 1, {R, G, B, A}, 8, 99, 99, 98, 11, 29, 3, 1, "DXT3", 0x19}, // 99 RGBA Compressed DXT3 UNorm
    {16, 4, 4, 1, {R, G, B, A}, 4, 100, 101, 100, 12, 29, 3, 1, "DXT5", 0x1d}, // 100 RGBA Compressed DXT5 sRGB
    {16, 4, 4, 1, {R, G, B, A}, 8, 101, 101, 100, 12, 29, 3, 1, "DXT5", 0x19}, // 101 RGBA Compressed DXT5 UNorm
    {8, 4, 4, 1, {R, ZERO, ZERO, ONE}, 8, 0, 102, 102, 26, 29, 1, 0, "BC4", 0x19}, // 102 R Compressed BC4 UNorm
    {8, 4, 4, 1, {R, ZERO, ZERO, ONE}, 12, 0, 103, 103, 0, 29, 1, 0, "BC4", 0x29}, // 103 R Compressed BC4 SNorm
    {16, 4, 4, 1, {R, G, ZERO, ONE}, 8, 0, 104, 104, 27, 29, 2, 0, "BC5", 0x19}, // 104 RG Compressed BC5 UNorm
    {16, 4, 4, 1, {R, G, ZERO, ONE}, 12, 0, 105, 105, 0, 29, 2, 0, "BC5", 0x29}, // 105 RG Compressed BC5 SNorm
    {16, 4, 4, 1, {R, G, B, ONE}, 48, 0, 106, 106, 24, 29, 3, 0, "BC6H", 0x91}, // 106 RGB Compressed BC6H UFloat
    {16, 4, 4, 1, {R, G, B, ONE}, 48, 0, 107, 107, 0, 29, 3, 0, "BC6H", 0xa1}, // 107 RGB Compressed BC6H SFloat
    {16, 4, 4, 1, {R, G, B, A}, 4, 108, 109, 108, 25, 29, 3, 1, "BC7", 0x1d}, // 108 RGBA Compressed BC7 sRGB
    {16, 4, 4, 1, {R, G, B, A}, 8, 109, 109, 108, 25, 29, 3, 1, "BC7", 0x19}, // 109 RGBA Compressed BC7 UNorm
    {32, 16, 8, 1, {R, G, B, ONE}, 4, 114, 111, 110, 30, 29, 3, 0, "PVRTC 2BPP", 0x41d}, // 110 RGB Compressed PVRTC 2BPP sRGB
    {32, 16, 8, 1, {R, G, B, ONE}, 8, 115, 111, 110, 30, 29, 3, 0, "PVRTC 2BPP", 0x419}, // 111 RGB Compressed PVRTC 2BPP UNorm
    {32, 8, 8, 1, {R, G, B, ONE}, 4, 116, 113, 112, 32, 29, 3, 0, "PVRTC 4BPP", 0x41d}, // 112 RGB Compressed PVRTC 4BPP sRGB
    {32, 8, 8, 1, {R, G, B, ONE}, 8, 117, 113, 112, 32, 29, 3, 0, "PVRTC 4BPP", 0x419}, // 113 RGB Compressed PVRTC 4BPP UNorm
    {32, 16, 8, 1, {R, G, B, A}, 4, 114, 115, 114, 31, 29, 3, 1, "PVRTC 2BPP", 0x41d}, // 114 RGBA Compressed PVRTC 2BPP sRGB
    {32, 16, 8, 1, {R, G, B, A}, 8, 115, 115, 114, 31, 29, 3, 1, "PVRTC 2BPP", 0x419}, // 115 RGBA Compressed PVRTC 2BPP UNorm
    {32, 8, 8, 1, {R, G, B, A}, 4, 116, 117, 116, 33, 29, 3, 1, "PVRTC 4BPP", 0x41d}, // 116 RGBA Compressed PVRTC 4BPP sRGB
    {32, 8, 8, 1, {R, G, B, A}, 8, 117, 117, 116, 33, 29, 3, 1, "PVRTC 4BPP", 0x419}, // 117 RGBA Compressed PVRTC 4BPP UNorm
    {8, 4, 4, 1, {R, G, B, ONE}, 8, 124, 118, 118, 34, 29, 3, 0, "ETC", 0x419}, // 118 RGB Compressed ETC UNorm
    {8, 4, 4, 1, {R, G, B, ONE}, 4, 123, 120, 119, 45, 29, 3, 0, "ETC2", 0x41d}, // 119 RGB Compressed ETC2 sRGB
    {8, 4, 4, 1, {R, G, B, ONE}, 8, 124, 120, 119, 45, 29, 3, 0, "ETC2", 0x419}, // 120 RGB Compressed ETC2 UNorm
    {8, 4, 4, 1, {R, G, B, A}, 4, 123, 122, 121, 46, 29, 3, 1, "ETC2 punchthrough", 0x141d}, // 121 RGBA Compressed ETC2 punchthrough sRGB
    {8, 4, 4, 1, {R, G, B, A}, 8, 124, 122, 121, 46, 29, 3, 1, "ETC2 punchthrough", 0x1419}, // 122 RGBA Compressed ETC2 punchthrough UNorm
    {16, 4, 4, 1, {R, G, B, A}, 4, 123, 124, 123, 47, 29, 3, 1, "ETC2", 0x41d}, // 123 RGBA Compressed ETC2 sRGB
    {16, 4, 4, 1, {R, G, B, A}, 8, 124, 124, 123, 47, 29, 3, 1, "ETC2", 0x419}, // 124 RGBA Compressed ETC2 UNorm
    {8, 4, 4, 1, {R, ZERO, ZERO, ONE}, 5, 0, 125, 125, 41, 29, 1, 0, "EAC", 0x419}, // 125 R Compressed EAC UNorm
    {8, 4, 4, 1, {R, ZERO, ZERO, ONE}, 10, 0, 126, 126, 42, 29, 1, 0, "EAC", 0x429}, // 126 R Compressed EAC SNorm
    {16, 4, 4, 1, {R, G, ZERO, ONE}, 6, 0, 127, 127, 43, 29, 2, 0, "EAC", 0x419}, // 127 RG Compressed EAC UNorm
    {16, 4, 4, 1, {R, G, ZERO, ONE}, 10, 0, 128, 128, 44, 29, 2, 0, "EAC", 0x429}, // 128 RG Compressed EAC SNorm
    {16, 4, 4, 1, {R, G, B, A}, 4, 129, 130, 129, 48, 29, 3, 1, "ASTC4X4", 0x1d}, // 129 RGBA Compressed ASTC4X4 sRGB
    {16, 4, 4, 1, {R, G, B, A}, 8, 130, 130, 129, 48, 29, 3, 1, "ASTC4X4", 0x19}, // 130 RGBA Compressed ASTC4X4 UNorm
    {16, 5, 5, 1, {R, G, B, A}, 4, 131, 132, 131, 49, 29, 3, 1, "ASTC5X5", 0x1d}, // 131 RGBA Compressed ASTC5X5 sRGB
    {16, 5, 5, 1, {R, G, B, A}, 8, 132, 132, 131, 49, 29, 3, 1, "ASTC5X5", 0x19}, // 132 RGBA Compressed ASTC5X5 UNorm
    {16, 6, 6, 1, {R, G, B, A}, 4, 133, 134, 133, 50, 29, 3, 1, "ASTC6X6", 0x1d}, // 133 RGBA Compressed ASTC6X6 sRGB
    {16, 6, 6, 1, {R, G, B, A}, 8, 134, 134, 133, 50, 29, 3, 1, "ASTC6X6", 0x19}, // 134 RGBA Compressed ASTC6X6 UNorm
    {16, 8, 8, 1, {R, G, B, A}, 4, 135, 136, 135, 51, 29, 3, 1, "ASTC8X8", 0x1d}, // 135 RGBA Compressed ASTC8X8 sRGB
    {16, 8, 8, 1, {R, G, B, A}, 8, 136, 136, 135, 51, 29, 3, 1, "ASTC8X8", 0x19}, // 136 RGBA Compressed ASTC8X8 UNorm
    {16, 10, 10, 1, {R, G, B, A}, 4, 137, 138, 137, 52, 29, 3, 1, "ASTC10X10", 0x1d}, // 137 RGBA Compressed ASTC10X10 sRGB
    {16, 10, 10, 1, {R, G, B, A}, 8, 138, 138, 137, 52, 29, 3, 1, "ASTC10X10", 0x19}, // 138 RGBA Compressed ASTC10X10 UNorm
    {16, 12, 12, 1, {R, G, B, A}, 4, 139, 140, 139, 53, 29, 3, 1, "ASTC12X12", 0x1d}, // 139 RGBA Compressed ASTC12X12 sRGB
    {16, 12, 12, 1, {R, G, B, A}, 8, 140, 140, 139, 53, 29, 3, 1, "ASTC12X12", 0x19}, // 140 RGBA Compressed ASTC12X12 UNorm
    {2, 2, 2, 2, {ZERO, ZERO, ZERO, ONE}, 0, 0, 141, 141, 21, 29, 3, 0, "YUV", 0x0}, // 141 YUV
    {2, 1, 1, 1, {R, G, B, A}, 66, 0, 142, 142, 13, 1, 3, 1, "RGBA4", 0x11a}, // 142 RGBA4
    {2, 1, 1, 1, {R, G, B, A}, 66, 0, 143, 143, 13, 3, 3, 1, "RGBA4", 0x11a}, // 143 RGBA4
    {2, 2, 2, 2, {ZERO, ZERO, ZERO, ONE}, 0, 0, 144, 144, 0, 21, 3, 0, "Video", 0x0}, // 144 YUV
    {16, 4, 4, 1, {R, G, B, A}, 73, 145, 145, 145, 66, 29, 3, 1, "ASTC4X4", 0x91}, // 145 RGBA Compressed ASTC4X4 UFloat
    {16, 5, 5, 1, {R, G, B, A}, 73, 146, 146, 146, 67, 29, 3, 1, "ASTC5X5", 0x91}, // 146 RGBA Compressed ASTC5X5 UFloat
    {16, 6, 6, 1, {R, G, B, A}, 73, 147, 147, 147, 68, 29, 3, 1, "ASTC6X6", 0x91}, // 147 RGBA Compressed ASTC6X6 UFloat
    {16, 8, 8, 1, {R, G, B, A}, 73, 148, 148, 148, 69, 29, 3, 1, "ASTC8X8", 0x91}, // 148 RGBA Compressed ASTC8X8 UFloat
    {16, 10, 10, 1, {R, G, B, A}, 73, 149, 149, 149, 70, 29, 3, 1, "ASTC10X10", 0x91}, // 149 RGBA Compressed ASTC10X10 UFloat
    {16, 12, 12, 1, {R, G, B, A}, 73, 150, 150, 150, 71, 29, 3, 1, "ASTC12X12", 0x91}, // 150 RGBA Compressed ASTC12X12 UFloat
};
// clang-format on

const SampleCountUsage kSampleCountUsageTable[kSampleCountUsageCount] = {{4, 1}, {10, 2}, {11, 4}, {12, 8}};

namespace
{
bool HasComponentBytes(const GraphicsFormatDesc& desc, uint32_t componentBytes)
{
    if ((desc.flags & kFormatPropertyIEEE754Bit) == 0 || (desc.flags & kFormatPropertyBlockBit) != 0)
        return false;
    uint32_t components = desc.colorComponents + desc.alphaComponents;
    return desc.blockSize == desc.blockWidth * desc.blockHeight * desc.blockDepth * components * componentBytes;
}

// A dimension at one mip level, never below 1; levels beyond the width of the type read as the smallest.
int32_t MipDimension(int32_t size, int32_t mip)
{
    if (mip < 0)
        mip = 0;
    int32_t scaled = mip > 30 ? 0 : (size >> mip);
    return scaled < 1 ? 1 : scaled;
}

uint64_t CeilDiv(uint64_t value, uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}
} // namespace

bool IsFloat32Format(uint32_t format)
{
    return HasComponentBytes(GetDesc(format), 4);
}

bool IsHalfFormat(uint32_t format)
{
    return HasComponentBytes(GetDesc(format), 2);
}

bool Is16BitPackedFormat(uint32_t format)
{
    const GraphicsFormatDesc& desc = GetDesc(format);
    return desc.colorComponents >= 3 && desc.blockSize == 2 && format < kFormatYUV2;
}

int32_t GetRowSize(int32_t width, uint32_t format)
{
    const GraphicsFormatDesc& desc = GetDesc(format);
    if (desc.blockWidth == 0)
        return 0;
    return (int32_t)desc.blockSize * width / (int32_t)desc.blockWidth;
}

uint32_t GetMinimumFormatSize(uint32_t format)
{
    const GraphicsFormatDesc& desc = GetDesc(format);
    if ((desc.flags & kFormatPropertyMinimumSizeBit) == 0)
        return 1;
    uint32_t size = desc.blockWidth > desc.blockHeight ? desc.blockWidth : desc.blockHeight;
    return size > desc.blockDepth ? size : desc.blockDepth;
}

uint64_t ComputeTextureSize(int32_t width, int32_t height, uint32_t format)
{
    if (width < 1 || height < 1)
        return 0;
    const GraphicsFormatDesc& desc = GetDesc(format);
    uint64_t w = (uint64_t)width, h = (uint64_t)height;
    uint64_t minimum = GetMinimumFormatSize(format);
    w = w < minimum ? minimum : w;
    h = h < minimum ? minimum : h;

    // PVRTC is sized by bits per pixel over its minimum size; ETC, ETC2 and EAC, like every other block
    // format, take whole 4 x 4 blocks (a 5 x 5 level is four blocks, not 13 bytes).
    if (format >= kFormatRGB_PVRTC_2BPP_SRGB && format <= kFormatRGBA_PVRTC_4BPP_UNorm)
    {
        uint64_t bitsPerPixel = (uint64_t)desc.blockSize * 8 / desc.blockWidth / desc.blockHeight;
        uint64_t paddedWidth = w < desc.blockWidth ? desc.blockWidth : w;
        uint64_t paddedHeight = h < desc.blockHeight ? desc.blockHeight : h;
        return (paddedWidth * bitsPerPixel * paddedHeight + 7) / 8;
    }
    if (desc.flags & kFormatPropertyBlockBit)
        return CeilDiv(w, desc.blockWidth) * CeilDiv(h, desc.blockHeight) * desc.blockSize;
    return w * h * desc.blockSize;
}

uint64_t ComputeTextureSizeForSlices(int32_t width, int32_t height, int32_t slices, uint32_t format)
{
    if (slices < 1)
        return 0;
    return ComputeTextureSize(width, height, format) * (uint64_t)slices;
}

uint64_t ComputeMipLevelSize(int32_t width, int32_t height, uint32_t format, int32_t mip)
{
    return ComputeTextureSize(MipDimension(width, mip), MipDimension(height, mip), format);
}

uint64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, uint32_t format, int32_t mipCount)
{
    uint64_t total = 0;
    for (int32_t i = 0; i < mipCount; ++i)
        total += ComputeMipLevelSize(width, height, format, i) * (uint64_t)MipDimension(depth, i);
    return total;
}

uint64_t ComputeMipChainSize(int32_t width, int32_t height, uint32_t format, int32_t mipCount)
{
    return ComputeMipChainSize(width, height, 1, format, mipCount);
}

uint64_t ComputeMipChainSizeInBlocks(int32_t width, int32_t height, int32_t depth, uint32_t format, int32_t mipCount)
{
    const GraphicsFormatDesc& desc = GetDesc(format);
    if (mipCount <= 0 || desc.blockSize == 0)
        return 0;
    uint64_t total = 0;
    for (int32_t i = 0; i < mipCount; ++i)
    {
        uint64_t blocksX = CeilDiv((uint64_t)MipDimension(width, i), desc.blockWidth);
        uint64_t blocksY = CeilDiv((uint64_t)MipDimension(height, i), desc.blockHeight);
        total += (uint64_t)desc.blockSize * (uint64_t)MipDimension(depth, i) * blocksX * blocksY;
    }
    return total;
}

uint64_t ComputeMipChainSizeInBlocks(int32_t width, int32_t height, uint32_t format, int32_t mipCount)
{
    return ComputeMipChainSizeInBlocks(width, height, 1, format, mipCount);
}

int32_t ComputeMipmapCount(int32_t width, int32_t height, int32_t depth, uint32_t format)
{
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    int32_t largest = width > height ? width : height;
    largest = largest > depth ? largest : depth;
    // Single precision, as the stored mip counts were computed.
    int32_t levels = (int32_t)(std::log2((float)largest) + 1.0f) + 1;
    return levels - (int32_t)(std::log2((float)GetMinimumFormatSize(format)) + 1.0f);
}

core::string GetFormatString(uint32_t format)
{
    if (format > kGraphicsFormatLast)
        format = kFormatNone;
    switch (format)
    {
    case kFormatNone:
        return core::string("None");
    case kFormatLuminance8_UNorm:
        return core::string("Luminance8 UNorm");
    case kFormatYUV2:
    case kFormatVideoAuto:
        return core::string("YUV");
    default:
        break;
    }

    const GraphicsFormatDesc& desc = GetDesc(format);
    const uint32_t flags = desc.flags;
    core::string result;
    if (flags & kFormatPropertyPackedBit)
        result.append(desc.name);
    else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
        result.append("Alpha");
    else
    {
        static const char* const kChannelLetters[] = {"R", "G", "B", "A", "", ""};
        for (uint32_t channel : desc.swizzle)
            result.append(kChannelLetters[channel]);
    }

    if (flags & kFormatPropertyBlockBit)
    {
        result.append(" Compressed ");
        result.append(desc.name);
    }
    else if ((flags & kFormatPropertyPackedBit) == 0)
    {
        char bits[16];
        unsigned components = desc.colorComponents + desc.alphaComponents;
        snprintf(bits, sizeof(bits), "%u", (unsigned)desc.blockSize * 8u / components);
        result.append(bits);
    }

    if ((flags & (kFormatPropertyDepthBit | kFormatPropertyStencilBit)) == 0)
    {
        const bool isUnsigned = (flags & kFormatPropertyUnsignedBit) != 0;
        const bool isSigned = (flags & kFormatPropertySignedBit) != 0;
        const char* suffix = "";
        if (flags & kFormatPropertySRGBBit)
            suffix = " sRGB";
        else if ((flags & kFormatPropertyIEEE754Bit) && (isUnsigned || isSigned))
            suffix = isUnsigned ? " UFloat" : " SFloat";
        else if ((flags & kFormatPropertyNormBit) && (isUnsigned || isSigned))
            suffix = isUnsigned ? " UNorm" : " SNorm";
        else if ((flags & kFormatPropertyIntegerBit) && (isUnsigned || isSigned))
            suffix = isUnsigned ? " UInt" : " SInt";
        result.append(suffix);
    }
    return result;
}

void WarnDecompressingUnsupportedFormat(uint32_t format)
{
    PrintConsole("WARNING: %s format is not supported, decompressing texture\n", GetFormatString(format).c_str());
}

uint32_t GetUsageForSampleCount(uint32_t samples)
{
    for (uint32_t i = 0; i < kSampleCountUsageCount; ++i)
    {
        if (kSampleCountUsageTable[i].samples == samples)
            return i;
    }
    return 0;
}

bool ConvertImages(uint32_t srcFormat, const void* src, uint32_t dstFormat, void* dst, int32_t dstRowBytes,
                   int32_t width, int32_t height, int32_t count)
{
    // A compressed source: the first image goes to the texture decompressor, and nothing else is done.
    if (IsCompressedFormat(srcFormat))
        return DecompressNativeTextureFormat(GetDesc(srcFormat).textureFormat, GetDesc(dstFormat).textureFormat, width,
                                             height, src, width, height, dst);
    if (width <= 0 || height <= 0)
        return true;
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint32_t srcTex = GetDesc(srcFormat).textureFormat;
    const uint32_t dstTex = GetDesc(dstFormat).textureFormat;
    const int32_t srcRowBytes = GetRowSize(width, srcFormat);
    for (int32_t i = 0; i < count; ++i)
    {
        if (!BlitConvertRows(s, srcRowBytes, srcTex, uint32_t(width), uint32_t(height), d, dstRowBytes, dstTex,
                             uint32_t(width), uint32_t(height)))
            return false;
        s += ComputeTextureSize(width, height, srcFormat);
        d += ComputeTextureSize(width, height, dstFormat);
    }
    return true;
}
