#pragma once
// SSE row converters for the common pairs of the conversion table: 8-bit reorderings, luminance replication,
// constant alpha, and 8-bit/float pairs. Each converts whole groups of pixels and gives exactly the values
// of the cell's scalar converter; the blitter splits a row between the two by the cell's group and margin.

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"

#include <cstdint>

struct RemapVectorPath
{
    BlitRowFunc function;
    uint8_t group;  // pixels per step
    uint8_t margin; // bytes read or written past the last group
};

// Null when the pair has no vector path.
const RemapVectorPath* FindRemapVectorPath(uint32_t from, uint32_t to);
