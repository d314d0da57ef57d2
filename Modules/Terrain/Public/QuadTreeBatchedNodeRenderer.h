#pragma once
// Instanced terrain patches: every visible patch of a camera is one instance of a shared 17 x 17 grid,
// grouped by stitching mask so that each mask draws with its own index list. A node's record keeps one draw
// entry per mask; the draw walks them in mask order, gathering consecutive masks into one instance upload
// until the batch limit would be passed.

#include "Runtime/Math/Vector4.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;
class InstancingBatcher;

struct BatchedPatchDrawEntry
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
};

struct BatchedPatchDraws
{
    static constexpr int kMaskCount = 16;
    // One four-float record per instance, mask 0's first.
    const Vector4f* instances = nullptr;
    BatchedPatchDrawEntry entries[kMaskCount];
};

// Issues one draw of an entry with `instanceCount` instances; `baseInstance` (the entry's first instance in
// the uploaded chunk, plus 0.5) goes to the shader as "zorva_BaseInstanceID".
typedef void (*BatchedPatchDrawFunction)(void* userData, const BatchedPatchDrawEntry& entry, uint32_t instanceCount,
                                         float baseInstance);

// The instances go up as "_TerrainPatchInstanceData" in chunks of at most the batcher's limit. False when the
// batcher could draw nothing.
bool DrawBatchedPatches(GfxDevice& device, InstancingBatcher& batcher, const BatchedPatchDraws& draws,
                        BatchedPatchDrawFunction draw, void* userData);
