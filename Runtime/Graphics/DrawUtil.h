#pragma once
// Drawing helpers of the render loops. DrawMeshNodeCallback is the draw operation of mesh render nodes: it
// binds the mesh references the node keeps, applies the node's custom properties for the sub-mesh and draws
// the sub-mesh on the current device, after the caller has applied the material's pass and world matrix.

#include <cstdint>

class GfxDevice;
class RenderNodeQueue;
struct RenderNode;

namespace DrawUtil
{
void DrawMeshNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
// The same with the references' extra stream (previous-frame skinned positions) bound after the mesh's.
void DrawMeshNodeWithExtraStreamCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                         uint32_t subMeshIndex);
// The clean-up of mesh nodes: destroys the MeshDataRefs the node keeps (its memory is the queue's).
void ReleaseMeshNodeRefs(RenderNodeQueue& queue, uint32_t nodeIndex);
// The node's property sheet for the sub-mesh (its per-material entry, or its single sheet) to the device.
void ApplyRenderNodeCustomProperties(GfxDevice& device, const RenderNode& node, uint32_t subMeshIndex);
} // namespace DrawUtil
