#pragma once
// Software decompression of the mobile block formats into an uncompressed image, for devices that cannot
// sample them and for pixel reads on the CPU. PVRTC is decoded here (always into 8-bit RGBA), ETC, ETC2 and EAC
// go to their block decoders by source and destination format, ASTC to the ASTC codec.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

// Decodes width x height pixels of the source blocks into the destination, rows destinationWidth pixels of
// the destination format apart. True when the source format is one this decompresses, even when the
// destination format takes nothing from it (nothing is written then); false, with nothing written, for
// every other source format.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat destinationFormat, int32_t width,
                                   int32_t height, const void* source, int32_t destinationWidth,
                                   int32_t destinationHeight, void* destination);

// Whether DecompressNativeTextureFormat decodes the source format (into some destination format).
bool CanDecompressNativeTextureFormat(TextureFormat sourceFormat);

// The texture decompressor of pixel reads: block-compressed codes 30 to 71 into 8-bit RGBA (4) or float RGBA
// (20, ASTC only), width x height pixels into rows destinationWidth pixels apart. False, with nothing written,
// for codes outside 30 to 71 and for blocks no decoder here reads (signed EAC, the codes 35 to 40, 42, 44, 54
// to 65).
bool DecompressTextureBlocks(TextureFormat sourceFormat, TextureFormat destinationFormat, int32_t width, int32_t height,
                             const void* source, int32_t destinationWidth, int32_t destinationHeight,
                             void* destination);

// The format DecompressNativeTextureFormat is asked for when the device cannot sample a block format: half-float
// RGBA for the HDR block families (BC6H, ASTC HDR) when the device samples it, 8-bit RGBA otherwise.
TextureFormat GetDecompressedTextureFormat(TextureFormat format);
