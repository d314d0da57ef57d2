#pragma once
// Drawing helpers between higher-level drawing code and the device. Procedural draws need no vertex buffers
// (quads are emulated with the device's quad index buffer where the device has no quad topology); mesh draws
// bind a mesh's streams and draw with the pass already applied. DrawMeshNodeCallback is the draw operation of
// mesh render nodes: it binds the mesh references the node keeps, applies the node's custom properties for
// the sub-mesh and draws it, after the caller has applied the material's pass and world matrix. Refusals are
// error log entries; nothing is drawn then.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class GfxDevice;
class Mesh;
class MeshVertexFormat;
class RenderNodeQueue;
struct MeshDrawBuffers;
struct MeshDrawRange;
class GfxBuffer;
struct RenderNode;

enum DrawUtilTopology : int32_t
{
    kDrawTopologyTriangles = 0,
    kDrawTopologyTriangleStrip = 1,
    kDrawTopologyQuads = 2,
    kDrawTopologyLines = 3,
    kDrawTopologyLineStrip = 4,
    kDrawTopologyPoints = 5,
};

namespace DrawUtil
{
void DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount);
void DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount);
void DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t argumentsOffset);
void DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, GfxBuffer* arguments,
                                   uint32_t argumentsOffset);

// One sub-mesh range of a mesh's vertex binding, with the current pass and world matrix.
void DrawMeshRange(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawRange& range,
                   uint32_t instanceCount = 0);
// One sub-mesh with the current pass and world matrix; an index past the last (or negative) draws the last.
void DrawMeshRaw(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, Mesh* additionalStreams = nullptr);
// The same as instances (instancing checked by the caller), or with arguments the GPU wrote.
void DrawMeshInstanced(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, int32_t instanceCount);
void DrawMeshIndirect(uint32_t channels, Mesh& mesh, int32_t subMeshIndex, GfxBuffer* arguments, uint32_t offset);
// With a temporary world matrix; sub-mesh -1 draws every sub-mesh. The world matrix is restored after.
void DrawMesh(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex, uint32_t matrixFlags);
void DrawMeshTRS(uint32_t channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
                 int32_t subMeshIndex);
void DrawMeshWithFlags(uint32_t channels, Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex);

void DrawMeshNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
// Drops the mesh references the node's per-type data holds.
void ReleaseMeshNodeCallback(RenderNodeQueue& queue, uint32_t nodeIndex);
// The same with the references' extra stream (previous-frame skinned positions) bound after the mesh's.
void DrawMeshNodeWithExtraStreamCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                         uint32_t subMeshIndex);
// The node's property sheet for the sub-mesh (its per-material entry, or its single sheet) to the device.
void ApplyRenderNodeCustomProperties(GfxDevice& device, const RenderNode& node, uint32_t subMeshIndex);

// The two static formats: position, colour and first texture coordinate (24 bytes), and with normal and
// tangent too (52 bytes). Null outside a graphics session.
MeshVertexFormat* GetColorTexCoordVertexFormat();
MeshVertexFormat* GetFullVertexFormat();
} // namespace DrawUtil
