#include "Runtime/Graphics/DrawUtil.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

namespace DrawUtil
{
void ApplyRenderNodeCustomProperties(GfxDevice& device, const RenderNode& node, uint32_t subMeshIndex)
{
    if (node.customProperties == nullptr)
        return;
    const ShaderPropertySheet* sheet;
    if (node.HasCustomPropertyArray())
    {
        // Entries start at the static batch's first sub-mesh.
        const int64_t entry = int64_t(subMeshIndex) - int64_t(node.rendererData.staticBatchInfo.firstSubMesh);
        if (entry < 0 || entry >= node.materialCount)
            return;
        sheet = static_cast<const RenderNodeCustomProperties*>(node.customProperties)[entry].sheet;
    }
    else
        sheet = static_cast<const ShaderPropertySheet*>(node.customProperties);
    if (sheet != nullptr)
        device.SetShaderPropertiesShared(sheet);
}

namespace
{
void DrawMeshNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex,
                  bool withExtraStream)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const MeshDataRefs* refs = static_cast<const MeshDataRefs*>(node.perTypeData);
    if (refs == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshDrawBuffers buffers;
    MeshDrawRange range;
    if (!Mesh::PrepareSubMeshDraw(buffers, range, device, *refs, channels, int(subMeshIndex), false, withExtraStream))
        return;
    ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    const DrawRange draw = {uint32_t(range.topology),
                            range.firstByte,
                            range.indexCount,
                            range.baseVertex,
                            range.firstVertex,
                            range.vertexCount,
                            0};
    device.DrawBuffersFromIndexBuffer(buffers.indexBuffer, buffers.streams, buffers.strides,
                                      int32_t(buffers.streamCount), &draw, 1, buffers.declaration);
}
} // namespace

void ReleaseMeshNodeRefs(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.perTypeData != nullptr)
        static_cast<MeshDataRefs*>(node.perTypeData)->~MeshDataRefs();
    node.perTypeData = nullptr;
}

void DrawMeshNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channels, subMeshIndex, false);
}

void DrawMeshNodeWithExtraStreamCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                         uint32_t subMeshIndex)
{
    DrawMeshNode(queue, nodeIndex, channels, subMeshIndex, true);
}
} // namespace DrawUtil
