#pragma once
// Legacy per-asset pixel-format codes (TextureFormat, 0 to 71, and the image-only codes 1000 to 1002): their
// graphics formats, sizes and the sets they belong to. Stored in files, so every answer here is part of the
// data format.

#include <cstdint>

typedef uint32_t TextureFormat;

class Texture;
struct TextureBindingInfo;

// The graphics format a texture format stands for, in its sRGB form when asked and there is one; 0 for a
// code outside the table or without a graphics format.
uint32_t TextureFormatToGraphicsFormat(TextureFormat format, bool sRGB);

// Bytes of one pixel; 0 for code 0, every compressed code and every code not listed.
uint32_t GetBytesFromTextureFormat(TextureFormat format);
// width x bytes per pixel (unsigned 32-bit product; 0 for a negative width).
uint32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format);
// Bytes kept after a pixel buffer: 0 for compressed codes, else the bytes per pixel.
uint32_t GetTextureFormatTailBytes(TextureFormat format);

bool IsValidTextureFormat(TextureFormat format);
bool IsCompressedTextureFormat(TextureFormat format);
bool IsHDRTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);

// 4 for the 4 x 4 block codes of DXT, BC, ETC and EAC (crunched included); 1 otherwise (PVRTC and ASTC too).
int32_t GetTextureFormatBlockWidth(TextureFormat format);
int32_t GetMinimumTextureSize(TextureFormat format);
// The block-compressed code a crunched code decodes to; every other code unchanged.
TextureFormat GetUncrunchedFormat(TextureFormat format);
// Codes 54 to 59, an older numbering of ASTC, become 48 to 53.
TextureFormat UpgradeLegacyASTCFormat(TextureFormat format);

// Bytes of one mip level of that size; 0 for a zero or negative size. Sizes are 64-bit: the largest
// levels of four-float pixels pass 4 GiB.
uint64_t GetTextureLevelSize(int32_t width, int32_t height, TextureFormat format);
// Bytes of the levels before `level` of a chain starting at width x height.
uint64_t GetMipChainOffset(int32_t width, int32_t height, TextureFormat format, int32_t level);
// Bytes of the full chain down to 1 x 1.
uint64_t GetMipChainSize(int32_t width, int32_t height, TextureFormat format);

// What render loops bind for a texture: with `raw`, its own texture ID and size; otherwise the ID it binds
// as and the size that goes with it. A null texture gives texture ID 0.
void GetTextureBindingInfo(const Texture* texture, bool raw, TextureBindingInfo& info);
