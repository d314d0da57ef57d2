#pragma once
// A mesh's device copy: one index buffer and up to four vertex buffers (one per vertex stream) with the
// shared vertex format of the layout, in a counted record shared copy-on-write like the mesh's data; the
// buffers themselves belong to the mesh, which deletes them through the device. MeshDataRefs is what a
// recorded draw keeps of one or two meshes so that it can bind them later, on any thread.

#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Utilities/SharedObject.h"

#include <cstdint>

class GfxBuffer;
class Mesh;
class MeshVertexFormat;
class SharedMeshData;
struct VertexDeclaration;

class MeshBuffers : public ThreadSharedObject<MeshBuffers>
{
public:
    struct Stream
    {
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };

    explicit MeshBuffers(MemLabelId label) : ThreadSharedObject<MeshBuffers>(label) {}
    // The same handles and format, one reference.
    MeshBuffers(MemLabelId label, const MeshBuffers& other);
    static MeshBuffers* Create(MemLabelId label);
    static MeshBuffers* Create(MemLabelId label, const MeshBuffers& other);

    GfxBuffer* indexBuffer = nullptr;
    Stream vertexStreams[kMaxVertexStreams];
    // Null: nothing uploaded.
    MeshVertexFormat* vertexFormat = nullptr;
};

// The vertex binding of one draw.
struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    GfxBuffer* streams[kMaxVertexStreams] = {};
    uint32_t strides[kMaxVertexStreams] = {};
    VertexDeclaration* declaration = nullptr;

    void Clear() { *this = MeshDrawBuffers(); }
};

// What one sub-mesh draw needs.
struct MeshDrawRange
{
    int32_t topology = 0;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t reserved[2] = {};
};

// References a recorded draw keeps: the counted shared data and buffers of a mesh and of its
// additional-vertex-stream mesh, and two buffers that are not counted (a stream-0 replacement such as skinned
// output, and an extra stream such as previous-frame positions).
class MeshDataRefs
{
public:
    MeshDataRefs(Mesh& mesh, Mesh* additionalMesh = nullptr, GfxBuffer* stream0Replacement = nullptr,
                 GfxBuffer* extraStream = nullptr);
    // The four counted references are the caller's to add (fill jobs add them in batches); released as usual.
    enum CallerAddsReferences
    {
        kCallerAddsReferences
    };
    MeshDataRefs(Mesh& mesh, Mesh* additionalMesh, CallerAddsReferences);
    ~MeshDataRefs();
    MeshDataRefs(const MeshDataRefs&) = delete;
    MeshDataRefs& operator=(const MeshDataRefs&) = delete;

    // Hands this record's counted references to next, which holds the same four objects, so that both give
    // them back in one change of each count when next is destroyed; this one then releases nothing.
    // False (nothing handed) when the objects differ.
    bool PassReferencesTo(MeshDataRefs& next);

    SharedMeshData* sharedData;
    SharedMeshData* additionalSharedData;
    MeshBuffers* buffers;
    MeshBuffers* additionalBuffers;
    GfxBuffer* stream0Replacement;
    GfxBuffer* extraStream;

private:
    // How many references on each of the four counted objects the destructor gives back.
    int32_t m_Held = 1;
};
