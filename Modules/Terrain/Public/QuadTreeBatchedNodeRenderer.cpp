#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"

#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cstring>

namespace
{
int32_t PatchInstanceDataName()
{
    static const int32_t s_Name = GetPropertyID("_TerrainPatchInstanceData");
    return s_Name;
}

// The entries gathered for one upload and where their instances begin.
struct PendingDraws
{
    const BatchedPatchDraws* draws;
    const BatchedPatchDrawEntry* list[BatchedPatchDraws::kMaskCount];
    int listCount;
    uint32_t first;
    BatchedPatchDrawFunction draw;
    void* userData;
};

void FillPatchInstances(const InstancingBatcher& batcher, void* userData, uint32_t first, uint32_t count,
                        void* const* blocks)
{
    const PendingDraws& pending = *static_cast<const PendingDraws*>(userData);
    const int32_t name = PatchInstanceDataName();
    for (const InstancedProperty& property : batcher.GetProperties())
    {
        if (property.name != name || blocks[property.constantBuffer] == nullptr)
            continue;
        uint8_t* block = static_cast<uint8_t*>(blocks[property.constantBuffer]);
        const uint32_t size = std::min<uint32_t>(property.componentCount, 4) * sizeof(float);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(block + size_t(i) * property.stride + property.offset,
                        &pending.draws->instances[pending.first + first + i], size);
    }
}

void DrawPendingChunk(void* userData, uint32_t start, uint32_t size)
{
    const PendingDraws& pending = *static_cast<const PendingDraws*>(userData);
    uint32_t base = 0;
    for (int i = 0; i < pending.listCount; ++i)
    {
        const BatchedPatchDrawEntry& entry = *pending.list[i];
        if (entry.instanceCount <= start)
            continue;
        const uint32_t instances = std::min(entry.instanceCount - start, size);
        pending.draw(pending.userData, entry, instances, float(base) + 0.5f);
        base += instances;
    }
}

bool Flush(GfxDevice& device, InstancingBatcher& batcher, PendingDraws& pending, uint32_t count)
{
    if (pending.listCount == 0)
        return false;
    const bool drawn = batcher.DrawBatches(device, count, &FillPatchInstances, &DrawPendingChunk, &pending);
    pending.listCount = 0;
    return drawn;
}
} // namespace

bool DrawBatchedPatches(GfxDevice& device, InstancingBatcher& batcher, const BatchedPatchDraws& draws,
                        BatchedPatchDrawFunction draw, void* userData)
{
    const uint32_t limit = batcher.GetMaxInstances();
    PendingDraws pending{&draws, {}, 0, 0, draw, userData};
    uint32_t count = 0;
    bool drawn = false;
    for (const BatchedPatchDrawEntry& entry : draws.entries)
    {
        if (entry.instanceCount == 0)
            continue;
        if (count + entry.instanceCount > limit)
        {
            drawn |= Flush(device, batcher, pending, count);
            pending.first += count;
            count = 0;
        }
        pending.list[pending.listCount++] = &entry;
        count += entry.instanceCount;
    }
    drawn |= Flush(device, batcher, pending, count);
    return drawn;
}
