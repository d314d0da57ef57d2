#pragma once
// One sub-mesh drawn on a device after a pass was applied: the mesh's pending changes uploaded, its vertex
// binding and the sub-mesh's range taken through draw references, as a recorded draw takes them. For tests,
// benchmarks and fuzz targets (no test framework needed).

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

// False when nothing could be bound.
inline bool DrawMeshSubMesh(GfxDevice& device, Mesh& mesh, uint32_t channels, int subMesh)
{
    MeshDrawBuffers buffers;
    mesh.GetMeshBuffers(buffers, channels);
    MeshDataRefs refs(mesh);
    MeshDrawRange range;
    if (!Mesh::PrepareSubMeshDraw(buffers, range, device, refs, channels, subMesh, false))
        return false;
    const DrawRange draw = {uint32_t(range.topology),
                            range.firstByte,
                            range.indexCount,
                            range.baseVertex,
                            range.firstVertex,
                            range.vertexCount,
                            0};
    device.DrawBuffers(buffers.indexBuffer, refs.sharedData->GetIndexSize(), buffers.streams, buffers.strides,
                       int32_t(buffers.streamCount), &draw, 1, buffers.declaration);
    return true;
}
