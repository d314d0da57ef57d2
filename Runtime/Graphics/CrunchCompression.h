#pragma once
// Crunch-compressed texture data turned into plain block-compressed data through the crunch decoder kit:
// the kit's texture information decides the output format; levels from firstMip on are unpacked, one image
// after the other, each image holding the chain of the reduced size.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

// The new buffer (16-byte aligned, under `label`, freed with ZORVA_FREE) or null after an error message.
// size: the crunched bytes in, the buffer's bytes out; format: the output format when the kit names one.
void* DecompressCrunch(const void* data, uint64_t& size, TextureFormat& format, int32_t mipCount, int32_t width,
                       int32_t height, int32_t imageCount, MemLabelId label, int32_t firstMip);
