#pragma once
// How mesh render nodes that share a material pass draw together: parts of one combined static mesh as one
// draw of merged index ranges, small meshes transformed on the CPU into one chunk of the dynamic buffers, and
// the rest one by one through each node's own draw. Runs come from the draw batcher.

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;
class Matrix4x4f;
class SharedMeshData;
struct MeshDrawBuffers;
struct SubMesh;

// What the loop hands a batch draw besides its entries.
class InstancingBatcher;
class ShaderPropertySheet;
struct RenderNodeBatchInfo
{
    bool dynamicBatching = false;
    // Set: the whole run draws instanced through it, ordinary values falling back to the material's.
    InstancingBatcher* instancing = nullptr;
    const ShaderPropertySheet* material = nullptr;
};

// One draw of a prepared mesh range, instanceCount times (the instanced runs of mesh and sprite nodes).
struct MeshDrawRange;
void DrawMeshRangeInstanced(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawRange& range,
                            uint32_t instanceCount);

// The render-multiple draw of mesh renderers: draws every entry of the batch.
void RenderMeshNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels);

// Merges the entries' sub-meshes of one static batch into as few ranges as possible and draws them at once.
void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const SubMesh* subMeshes, uint32_t subMeshCount,
                     const MeshDrawBuffers& buffers, const BatchInstanceData* entries, uint32_t count);

// Whether a sub-mesh of vertexCount vertices from baseVertex may be transformed into a dynamic batch.
bool CanDynamicBatchMesh(const SharedMeshData& data, uint32_t channels, uint32_t vertexCount, uint32_t baseVertex);

// Indices per geometry job of a CPU batch: 32000 / workers (at least 1), never below 4000.
uint32_t GetDynamicBatchIndexThreshold(int32_t workerCount);

// Bits 3 to 11 (colour and the texture coordinates) filled between the lowest and the highest set, so the
// requested channels form one block.
uint32_t WidenBatchChannels(uint32_t channels);
