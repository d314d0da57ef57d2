/*
 * Issues procedural and mesh draws on the current graphics device for the rest of the runtime.
 * Procedural draws check the platform's capabilities first, turn quads into indexed triangles
 * where needed, and add to the frame's draw counters themselves. Mesh draws first look up the
 * buffers for the wanted channels and the range of a sub-mesh, then hand both to DrawMeshRange or
 * to an indirect device call; an empty lookup draws nothing. The render-node callbacks take the
 * same path from references stored in the node, which ReleaseMeshNodeCallback later gives back.
 */
#include "Runtime/Graphics/DrawUtil.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Position, colour, first texture coordinate; and with normal and tangent.
StaticMeshVertexFormat s_ColorTexCoordFormat(25);
StaticMeshVertexFormat s_FullFormat(31);

constexpr int32_t kHullStage = 3;
constexpr int32_t kDomainStage = 4;
// Emulated quads: a 16-bit index reaches vertex 65535, so 16384 quads (65536 vertices) at most.
constexpr int32_t kMaxQuadVerticesWith16BitIndices = 65540;

// True while a hull or domain shader is bound on the device, so the answer holds only for the
// shaders set at the time of the call.
bool IsTessellating(GfxDevice& device)
{
    return device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
}

// The three geometry totals and the two draw counters.
void AddDrawStats(GfxDevice& device, int32_t geometry)
{
    GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    stats.vertices += geometry;
    stats.primitives += geometry;
    stats.batchedPrimitives += geometry;
    ++stats.drawCalls;
    ++stats.batches;
}

// Counts below 2 pass on every platform, since they need no instancing; from 2 up the platform
// must support it. True means the error is already logged and the caller must return without
// drawing.
bool RefuseInstancing(int32_t instanceCount)
{
    if (instanceCount < 2 || IsInstancingSupported())
        return false;
    ErrorString("Can't do instanced Graphics.DrawProcedural");
    return true;
}

// Indirect draws need compute support and random-write targets (the arguments live in a compute buffer).
bool RefuseIndirect(GfxBuffer* arguments)
{
    const uint32_t needed = kShaderRequireCompute | kShaderRequireRandomWrite;
    // Both bits have to be present, so the masked value is compared with the whole mask; a test
    // for non-zero would accept a platform with just one of them.
    if ((GetGraphicsCaps().shaderCaps & needed) != needed)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return true;
    }
    if (arguments == nullptr)
    {
        ErrorString("Graphics.DrawProceduralIndirect with invalid buffer");
        return true;
    }
    return false;
}
} // namespace

namespace DrawUtil
{
// Checks nothing itself: buffers and range must come from a lookup that succeeded. Exactly one
// range goes to the device per call, with the instance count carried inside it.
void DrawMeshRange(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawRange& range,
                   uint32_t instanceCount)
{
    const DrawRange draw = {uint32_t(range.topology), range.firstByte,   range.indexCount, range.baseVertex,
                            range.firstVertex,        range.vertexCount, instanceCount};
    device.DrawBuffersFromIndexBuffer(buffers.indexBuffer, buffers.streams, buffers.strides,
                                      int32_t(buffers.streamCount), &draw, 1, buffers.declaration);
}

MeshVertexFormat* GetColorTexCoordVertexFormat()
{
    return s_ColorTexCoordFormat.GetVertexFormat();
}

MeshVertexFormat* GetFullVertexFormat()
{
    return s_FullFormat.GetVertexFormat();
}

// Quads go to the device as they are when it has the topology or a tessellation shader is bound.
// Otherwise they are drawn as triangles through a shared index buffer. Every refusal returns
// before the counters are touched, so they count only draws that were issued.
void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    if (RefuseInstancing(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    if (topology == kDrawTopologyQuads && !GetGraphicsCaps().hasNativeQuad && !IsTessellating(device))
    {
        // Fewer than 4 vertices make no whole quad, and the division below would ask for an index
        // buffer of zero quads.
        if (vertexCount < 4)
            return;
        // 65539 vertices still pass: they round down to 16384 quads, whose last vertex is 65535.
        // With 65540 there would be a quad 16385 using vertices 65536 to 65539, which needs 32-bit
        // indices.
        if (vertexCount >= kMaxQuadVerticesWith16BitIndices && !GetGraphicsCaps().has32BitIndexBuffer)
        {
            ErrorString("Too much quads for DrawProcedural (platform does not support 32bits index buffer)");
            return;
        }
        const uint32_t quads = uint32_t(vertexCount) / 4;
        GfxBuffer* indices = device.GetQuadIndexBuffer(quads);
        if (indices == nullptr)
        {
            ErrorString("Unable to create ProceduralQuad Index Buffer");
            return;
        }
        // Two triangles a quad take six indices: 10 vertices give 2 quads and 12 indices, and the
        // last two vertices are left out.
        device.DrawProceduralIndexed(indices, kDrawTopologyTriangles, int32_t(quads * 6), instanceCount);
    }
    else
        device.DrawProcedural(topology, vertexCount, instanceCount);
    AddDrawStats(device, vertexCount * instanceCount);
}

void DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount)
{
    if (RefuseInstancing(instanceCount))
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndexed(indexBuffer, topology, indexCount, instanceCount);
    AddDrawStats(device, indexCount * instanceCount);
}

void DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t argumentsOffset)
{
    // Runs before the device is used, so a null argument buffer never reaches it.
    if (RefuseIndirect(arguments))
        return;
    // The vertex count is on the GPU: quads cannot be emulated.
    if (topology == kDrawTopologyQuads && !GetGraphicsCaps().hasNativeQuad)
    {
        ErrorString("DrawProceduralIndirect can't draw quads if platform does not support quad topology");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, arguments, argumentsOffset);
    // The real count is in the GPU buffer and unknown here, so the geometry totals grow by one per
    // call.
    AddDrawStats(device, 1);
}

void DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, GfxBuffer* arguments,
                                   uint32_t argumentsOffset)
{
    if (RefuseIndirect(arguments))
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndexedIndirect(indexBuffer, topology, arguments, argumentsOffset);
    AddDrawStats(device, 1);
}

namespace
{
// The mesh's buffers for the channels and the range of a sub-mesh (an index past the last draws the last).
bool FindMeshRange(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, Mesh* additionalStreams,
                   MeshDrawBuffers& buffers, MeshDrawRange& range)
{
    // An empty stream list or a missing vertex declaration counts as failure even when the mesh
    // reports success, so callers can pass the buffers on unchecked.
    if (!mesh.GetMeshBuffers(buffers, channels, additionalStreams) || buffers.streamCount == 0 ||
        buffers.declaration == nullptr)
        return false;
    // A negative index read as unsigned is past the last sub-mesh too.
    const uint32_t count = uint32_t(std::max(mesh.GetSubMeshCount(), 1));
    // The count is at least 1, so count - 1 cannot wrap below zero. Of 3 sub-meshes, index 7 gives
    // 2, and so does -1, which reads as 4294967295. A mesh without sub-meshes is asked for range
    // 0.
    const int32_t index = int32_t(std::min(uint32_t(subMeshIndex), count - 1));
    // The range depends on whether tessellation is active, so the shaders for the draw must be
    // bound before the lookup.
    range = mesh.GetSubMeshDrawRange(index, IsTessellating(GetGfxDevice()));
    return range.vertexCount != 0;
}
} // namespace

void DrawMeshRaw(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, Mesh* additionalStreams)
{
    MeshDrawBuffers buffers;
    MeshDrawRange range;
    if (FindMeshRange(channels, mesh, subMeshIndex, additionalStreams, buffers, range))
        DrawMeshRange(GetGfxDevice(), buffers, range);
}

// A count of zero or less is dropped before the cast to unsigned, which would turn -1 into
// 4294967295 instances.
void DrawMeshInstanced(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, int32_t instanceCount)
{
    MeshDrawBuffers buffers;
    MeshDrawRange range;
    if (instanceCount > 0 && FindMeshRange(channels, mesh, subMeshIndex, nullptr, buffers, range))
        DrawMeshRange(GetGfxDevice(), buffers, range, uint32_t(instanceCount));
}

void DrawMeshIndirect(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, GfxBuffer* arguments, uint32_t offset)
{
    MeshDrawBuffers buffers;
    MeshDrawRange range;
    if (RefuseIndirect(arguments) || !FindMeshRange(channels, mesh, subMeshIndex, nullptr, buffers, range))
        return;
    // Only the topology is taken from the range, as the counts come from the argument buffer. The
    // range must still have vertices, or the lookup above ends the call.
    const GfxIndirectDrawArgs args = {int32_t(range.topology), arguments, offset};
    GetGfxDevice().DrawBuffersIndirect(buffers.indexBuffer, buffers.streams, buffers.strides,
                                       int32_t(buffers.streamCount), args, buffers.declaration);
}

// Draws one sub-mesh, or every one in order for a negative index. The negative case has to be
// split off here, because DrawMeshRaw would clamp it to the last sub-mesh. The device's world
// matrix is replaced for the draws and put back afterwards.
void DrawMesh(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex, uint32_t matrixFlags)
{
    GfxDevice& device = GetGfxDevice();
    // Held by value, so setting the new matrix cannot change what is restored at the end.
    const Matrix4x4f saved = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, matrixFlags);
    if (subMeshIndex >= 0)
        DrawMeshRaw(channels, mesh, subMeshIndex);
    else
        for (int32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, i);
    device.SetWorldMatrix(saved);
}

void DrawMeshTRS(uint32_t channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
                 int32_t subMeshIndex)
{
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    DrawMesh(channels, mesh, matrix, subMeshIndex, 0);
}

void DrawMeshWithFlags(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex)
{
    DrawMesh(channels, mesh, matrix, subMeshIndex, 1);
}

// A node holds either one property sheet for all its sub-meshes or an array with an entry for each
// material; the node's flag decides how the untyped pointer is cast. Without a matching sheet the
// device's properties stay as they were.
void ApplyRenderNodeCustomProperties(GfxDevice& device, const RenderNode& node, uint32_t subMeshIndex)
{
    if (node.customProperties == nullptr)
        return;
    const ShaderPropertySheet* sheet;
    if (node.HasCustomPropertyArray())
    {
        // Entries start at the static batch's first sub-mesh.
        const int64_t entry = int64_t(subMeshIndex) - int64_t(node.rendererData.staticBatchInfo.firstSubMesh);
        // With a first sub-mesh of 4, sub-mesh 6 reads entry 2 and sub-mesh 3 gives -1. The
        // subtraction is done in signed 64 bits so that the latter shows as negative instead of
        // wrapping.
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
    // Comes before the custom properties, so a node with nothing to draw leaves the device's
    // properties alone.
    if (!Mesh::PrepareSubMeshDraw(buffers, range, device, *refs, channels, int(subMeshIndex), false, withExtraStream))
        return;
    ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    DrawMeshRange(device, buffers, range);
}
} // namespace

// Ends the life of the mesh references in the node. A node without any is left as it is, so a
// second call does nothing.
void ReleaseMeshNodeCallback(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (node.perTypeData != nullptr)
    {
        MeshDataRefs& refs = *static_cast<MeshDataRefs*>(node.perTypeData);
        // The queue cleans its fill records up in order: a run of records of one mesh gives its references
        // back in one change of each count at its last record, as the fills added them, instead of one atomic
        // a record.
        if (nodeIndex + 1 < uint32_t(queue.GetNodeCount()))
        {
            RenderNode& next = queue.GetNode(nodeIndex + 1);
            // The cleanup pointer is what tells that the neighbour's untyped data is also a
            // MeshDataRefs; without that test the cast could read another type. The neighbour must
            // not have been released yet, which cleaning up in rising order ensures.
            if (next.cleanup == &ReleaseMeshNodeCallback && next.perTypeData != nullptr)
                refs.PassReferencesTo(*static_cast<MeshDataRefs*>(next.perTypeData));
        }
        // Only the destructor runs, after any hand-over to the next node; the storage itself is
        // not freed here.
        refs.~MeshDataRefs();
    }
    // A null pointer marks the node as released, and DrawMeshNode skips such nodes.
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
