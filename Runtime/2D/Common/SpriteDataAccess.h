#pragma once
// Sprite geometry inside a SharedMeshData: sizing its vertex and index storage (position and first texture
// coordinate, 16-bit indices), writing one vertex channel, uploading it into a MeshBuffers record and
// describing a draw of it. Geometry whose indices or sub-mesh range leave its data is incomplete: it is not
// uploaded as indices and draws nothing.

#include <cstddef>
#include <cstdint>

class MeshBuffers;
class SharedMeshData;
class VertexData;
struct MeshDrawBuffers;
struct MeshDrawRange;

// The channel mask of a sprite mesh: position and the first texture coordinate.
constexpr uint32_t kSpriteVertexChannels = (1u << 0) | (1u << 4);

// Whether position (Float32 x 3) and TexCoord0 (Float32 x 2) are laid out as sprite code writes and reads
// them; loaded data may hold other formats.
bool HasSpriteChannelFormats(const VertexData& vertices);
// Vertex count `count` with exactly position and TexCoord0 in the default layout and formats.
void ResizeSpriteGeometryVertices(SharedMeshData& data, uint32_t count);
// Index bytes for `count` 16-bit indices.
void ResizeSpriteGeometryIndices(SharedMeshData& data, uint32_t count);
// Writes values[i] into channel `channel` of vertex i (at most valueCount vertices), adding the channel when
// absent; `values` holds the channel's record per vertex (12, 16, 4, 8 or 32 bytes). Other channels log.
void SetSpriteChannelData(SharedMeshData& data, int32_t channel, const void* values, size_t valueCount);
// Indices of the first sub-mesh below the vertex count and its range inside the index data.
bool IsSpriteGeometryComplete(const SharedMeshData& data);
void UploadSpriteMeshBuffers(const SharedMeshData& data, MeshBuffers& buffers);
// Deletes the record's device buffers and clears its format.
void DeleteSpriteMeshBuffers(MeshBuffers& buffers);
bool GetSpriteMeshDrawBuffers(const SharedMeshData& data, const MeshBuffers& buffers, uint32_t channels,
                              MeshDrawBuffers& out, MeshDrawRange& range, bool separateNormalsDefault);
