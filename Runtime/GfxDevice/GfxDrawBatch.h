#pragma once
// The request of DrawBuffersBatch: many items drawn with one program, each with its own constants, optional
// instance data, textures and geometry. Arrays are consumed in item order (an item takes the next rangeCount
// ranges, the next texture bindings, the next geometry record when it asks for one). The caller guarantees
// that the first item takes a geometry record, that every geometry record has an index buffer and a buffer
// per stream, and that instance data holds 1 to maxUniformBlockSize bytes per instance; a device refuses a
// request that breaks this rather than reading past it.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

// Binding words: bit 25 says the binding is used, bits 4 to 7 give the uniform-buffer binding point.
enum : uint32_t
{
    kGfxBatchBindingUsed = 1u << 25,
};
inline bool IsBatchBindingUsed(uint32_t word)
{
    return (word & kGfxBatchBindingUsed) != 0;
}
inline int BatchBindingPoint(uint32_t word)
{
    return int((word >> 4) & 0xF);
}

// Shared by the items that draw the same instances; the last release frees it (and the data after it, when
// the owner allocated both in one block) under its own label.
struct GfxDrawBatchInstanceData
{
    MemLabelId label;
    std::atomic<int32_t> referenceCount;
    int32_t instanceCount;
    int32_t bytesPerInstance;
    const void* data;
};

enum GfxDrawBatchItemFlags : uint8_t
{
    // Bind the item's buffer and its stage-1 textures.
    kGfxBatchItemBindResources = 1u << 0,
    // Take the next geometry record; otherwise keep the previous item's.
    kGfxBatchItemNextGeometry = 1u << 1,
    kGfxBatchItemBackface = 1u << 2,
};

struct GfxDrawBatchItem
{
    GfxBuffer* buffer;
    uint8_t flags;
    uint8_t rangeCount;
    uint8_t stage2TextureCount;
    uint8_t stage1TextureCount;
};

enum
{
    kGfxBatchMaxStreams = 4
};

struct GfxDrawBatchGeometry
{
    GfxBuffer* indexBuffer;
    uint32_t streamCount;
    GfxBuffer* streams[kGfxBatchMaxStreams];
    uint32_t strides[kGfxBatchMaxStreams];
    VertexDeclaration* declaration;
};

struct GfxDrawBatch
{
    int32_t itemCount;
    // Allocated by the caller under kMemTempJobAlloc; the device frees it when the batch is drawn.
    GfxDrawBatchItem* items;
    // One per item, null for an item without instance data; each item's reference is dropped once drawn.
    GfxDrawBatchInstanceData* const* instanceData;
    const DrawRange* ranges;
    const GfxTextureBinding* textures;
    const GfxDrawBatchGeometry* geometry;
    // itemCount blocks of constantSize bytes, one after the other.
    const uint8_t* constants;
    uint32_t itemBufferBinding;
    uint32_t constantBinding;
    uint32_t instanceBinding;
    uint32_t constantSize;
};

// How many elements of its arrays a batch's items take, as a device consumes them: each item its ranges and
// stage-2 textures, its stage-1 textures only when it binds its resources, a geometry record when it asks
// for the next one. Arrays that are missing count nothing.
struct GfxDrawBatchCounts
{
    uint32_t ranges;
    uint32_t textures;
    uint32_t geometry;
};
inline GfxDrawBatchCounts CountDrawBatchElements(const GfxDrawBatch& batch)
{
    GfxDrawBatchCounts counts = {0, 0, 0};
    for (int32_t i = 0; batch.items != nullptr && i < batch.itemCount; ++i)
    {
        const GfxDrawBatchItem& item = batch.items[i];
        counts.ranges += item.rangeCount;
        counts.textures += item.stage2TextureCount;
        if (item.flags & kGfxBatchItemBindResources)
            counts.textures += item.stage1TextureCount;
        if (item.flags & kGfxBatchItemNextGeometry)
            ++counts.geometry;
    }
    if (batch.ranges == nullptr)
        counts.ranges = 0;
    if (batch.textures == nullptr)
        counts.textures = 0;
    if (batch.geometry == nullptr)
        counts.geometry = 0;
    return counts;
}

// The argument buffer of an indirect draw. A buffer without storage draws nothing.
struct GfxIndirectDrawArgs
{
    int32_t topology;
    GfxBuffer* arguments;
    uint32_t offset;
};
