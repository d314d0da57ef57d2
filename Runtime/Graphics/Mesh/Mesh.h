#pragma once
// The mesh asset: vertex data in up to fourteen channels over up to four streams, an index buffer of 16- or
// 32-bit indices cut into sub-meshes, blend shapes, bind poses and bone weights, bounds, and whether the CPU
// copy stays readable after the upload.
//
// The heavy data lives in a counted SharedMeshData record that draws recorded for the render thread,
// skinning jobs and pending uploads share with the mesh; every change first makes the record the mesh's own
// (UnshareMeshData), so a holder keeps seeing the data of the moment it took its reference. The device copy
// lives in a second counted record, MeshBuffers (MeshBuffers.h). Meshes change on the main thread only.
//
//   Mesh* mesh = CreateObjectFromCode<Mesh>();
//   mesh->SetVertices(positions, 4);
//   mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
//   mesh->UploadMeshData(false);                       // or left to the first draw

#include "Modules/Physics/MeshPhysicsData.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <cstdint>
#include <cstring>
#include <limits>

class AssetUser;
class GfxBuffer;
class GfxDevice;
class MeshBuffers;
class MeshDataRefs;
struct MeshDrawBuffers;
struct MeshDrawRange;
struct MeshUploadRequest;

// Sent to a mesh's object users; the argument is the mesh.
extern MessageIdentifier kDidDeleteMesh;
extern MessageIdentifier kDidModifyMeshBounds;
extern MessageIdentifier kDidModifyMesh;
// Sent by mesh filters to their game object's components.
extern MessageIdentifier kMeshFilterChanged;

enum MeshTopology : int32_t
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStrip = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

enum MeshIndexFormat : int32_t
{
    kMeshIndexFormat16 = 0,
    kMeshIndexFormat32 = 1,
};

struct SubMesh
{
    // Where the triangle-list form of a quads or strip sub-mesh lies in the uploaded index data (bytes,
    // indices); written by the upload.
    uint32_t triangleFirstByte = 0;
    uint32_t triangleIndexCount = 0;
    AABB localAABB = {};
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Bone weights as skinning reads them, one record a vertex.
struct BoneWeights2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneWeights4"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight[0], "weight[0]");
        transfer.Transfer(weight[1], "weight[1]");
        transfer.Transfer(weight[2], "weight[2]");
        transfer.Transfer(weight[3], "weight[3]");
        transfer.Transfer(boneIndex[0], "boneIndex[0]");
        transfer.Transfer(boneIndex[1], "boneIndex[1]");
        transfer.Transfer(boneIndex[2], "boneIndex[2]");
        transfer.Transfer(boneIndex[3], "boneIndex[3]");
    }
};
static_assert(sizeof(BoneWeights4) == 32, "four weights and four indices a vertex");

// The counted heavy data of a mesh, shared copy-on-write.
class SharedMeshData : public GfxSharedObject
{
public:
    explicit SharedMeshData(MemLabelId label);
    // A deep copy with one reference.
    SharedMeshData(MemLabelId label, const SharedMeshData& other);
    static SharedMeshData* Create(MemLabelId label);
    static SharedMeshData* Create(MemLabelId label, const SharedMeshData& other);

    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetIndexSize() const { return m_IndexFormat == kMeshIndexFormat32 ? 4u : 2u; }
    // The index at position i of the buffer (no range check).
    uint32_t GetIndex(size_t position) const;
    // Calls visit(index) for `count` indices from position `first`, the index width chosen once (no range check).
    template <class Visit> void ForEachIndex(size_t first, size_t count, Visit&& visit) const
    {
        const auto walk = [&](auto width)
        {
            using Index = decltype(width);
            const uint8_t* bytes = m_IndexBuffer.data() + first * sizeof(Index);
            for (size_t i = 0; i < count; ++i)
            {
                Index value;
                std::memcpy(&value, bytes + i * sizeof(Index), sizeof(Index));
                visit(uint32_t(value));
            }
        };
        if (m_IndexFormat == kMeshIndexFormat32)
            walk(uint32_t());
        else
            walk(uint16_t());
    }
    // The largest of `count` indices from position `first`; 0 for none.
    uint32_t GetLargestIndex(size_t first, size_t count) const;
    bool HasBoneWeights() const
    {
        return m_VertexData.HasChannel(kVertexChannelBlendIndices) || !m_VariableBoneCountWeights.empty();
    }

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    // Caches of the first one, two and four influences of every vertex, filled on demand.
    dynamic_array<int32_t> m_OneBoneWeights;
    dynamic_array<BoneWeights2> m_TwoBoneWeights;
    dynamic_array<BoneWeights4> m_FourBoneWeights;
    // Per vertex a run of influences: entries [run[i], run[i + 1]) after the vertex count + 1 run
    // boundaries; an influence holds the bone index in its low 16 bits, the weight (0xFFFF full) above.
    dynamic_array<uint32_t> m_VariableBoneCountWeights;
    int32_t m_IndexFormat = kMeshIndexFormat16;
};

struct BlendShapeVertex
{
    uint32_t index = 0;
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

// One frame of a blend shape.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents");
        transfer.Align();
    }
};

// One blend shape as scripts and animation see it: frames frameIndex .. frameIndex + frameCount - 1.
struct MeshBlendShapeChannel
{
    ConstantString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemDynamicArray};
    dynamic_array<MeshBlendShape> shapes{kMemDynamicArray};
    dynamic_array<MeshBlendShapeChannel> channels{kMemDynamicArray};
    dynamic_array<float> fullWeights{kMemDynamicArray};

    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear_dealloc();
        fullWeights.clear_dealloc();
    }

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

class Mesh : public NamedObject
{
    ZORVA_DECLARE_OBJECT(Mesh, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Change-flag bits.
    enum : uint8_t
    {
        kVertexDataChanged = 1 << 0,
        kIndexDataChanged = 1 << 1,
        kDynamicMesh = 1 << 2,
        // Handed to the device with every buffer request; no mesh operation sets it.
        kSecondUsageFlag = 1 << 3,
    };
    // Flag bits of SetIndices.
    enum : uint32_t
    {
        kIndicesSource16Bit = 0x1,
        kIndicesMarkCollisionDirty = 0x4,
        kIndicesOnlyMakeRoom = 0x8,
        kIndicesWholeMesh = 0x10,
        kIndicesDontRecalculateBounds = 0x20,
        kIndicesDontCheckRange = 0x40,
    };
    // m_MeshUsageFlags bits.
    enum : uint32_t
    {
        kMeshUsageConvexCollision = 0x8,
        kMeshUsageTriangleCollision = 0x10,
    };

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    // The main-thread clean-up: users told and unlinked, device data released, shared data dropped.
    void PrepareDestroy() override;
    // After loading or creation: a streamed mesh completes its upload, any other uploads its data (letting
    // go of the CPU copy when not readable); then the mesh takes a mesh ID.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On the thread that read the mesh: cooks the collision meshes, or starts the streamed upload.
    void PostRead() override;

    // ---- Shared data
    void UnshareMeshData();
    // One more reference; the caller releases it.
    SharedMeshData* AcquireSharedMeshData();
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedData; }
    SharedMeshData& GetSharedMeshData() { return *m_SharedData; }
    MeshBuffers& GetMeshBuffersRecord() const { return *m_MeshBuffers; }
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_SharedData->GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedData->m_VertexData.GetChannelMask(); }
    bool HasVertexData() const { return m_SharedData->m_VertexData.GetData() != nullptr; }
    const dynamic_array<uint8_t>& GetIndexBuffer() const { return m_SharedData->m_IndexBuffer; }

    // ---- Vertex layout
    StreamLayout GetStreamsLayout(uint32_t channels) const;
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t channelsToConvert, const StreamLayout& streams,
                        const ChannelFormats& formats);
    void AddChannels(uint32_t channels);
    void AddChannelsWithFormats(uint32_t channels, const ChannelFormats& formats);
    void RemoveChannels(uint32_t channels);
    void SetChannelsDirty(uint32_t channels, bool indicesChanged);
    VertexChannelPointer GetChannelPointer(int channel) const { return GetVertexData().GetChannelPointer(channel); }

    // ---- Bounds and sub-meshes
    void RecalculateBounds();
    void RecalculateSubMeshBounds(int index, bool announce = true);
    void UpdateSubMeshVertexRange(int index);
    bool ValidateVertexCount(uint32_t count) const;
    int GetSubMeshCount() const { return int(m_SharedData->m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(int index) const { return m_SharedData->m_SubMeshes[index]; }
    int32_t GetIndexFormat() const { return m_SharedData->m_IndexFormat; }
    uint32_t GetIndexSize() const { return m_SharedData->GetIndexSize(); }
    // The sub-mesh's first index, or null when its range does not lie inside the index buffer.
    const void* GetSubMeshIndexData(int index) const;
    // Whether the sub-mesh's indices lie inside the index buffer; ranges outside read as empty.
    bool IsSubMeshRangeValid(int index) const;
    int GetPrimitiveCount() const;
    bool GetTriangle(uint32_t triangleIndex, uint32_t outIndices[3]) const;
    void SwapIndexEndianness();
    const AABB& GetLocalAABB() const { return m_LocalAABB; }

    // ---- Bones
    void ClearSkinCache();
    bool HasBoneWeights() const { return m_SharedData->HasBoneWeights(); }
    int GetBonesPerVertex() const;
    int32_t GetMaxBoneIndex();
    bool IsMaxBoneIndexBelow(int32_t count);
    const dynamic_array<MinMaxAABB>& GetCachedBonesAABB();
    // The first four influences of every vertex (fixed or variable form); empty without skin.
    void GetBoneWeights(dynamic_array<BoneWeights4>& out) const;
    // The fixed-form caches, filled on demand from the weights.
    const dynamic_array<int32_t>& GetOneBoneWeights();
    const dynamic_array<BoneWeights2>& GetTwoBoneWeights();
    const dynamic_array<BoneWeights4>& GetFourBoneWeights();
    const dynamic_array<Matrix4x4f>& GetBindPoses() const { return m_SharedData->m_BindPose; }
    void SetBindPoses(const Matrix4x4f* poses, size_t count);
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Variable weights in the run form; the fixed channels are left alone.
    void SetVariableBoneCountWeights(const uint32_t* entries, size_t count);

    // ---- Blend shapes
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }
    BlendShapeData& GetWriteBlendShapeData() { return m_Shapes; }
    bool HasBlendShapes() const { return !m_Shapes.vertices.empty() && !m_Shapes.channels.empty(); }

    // ---- Settings
    bool IsReadable() const { return m_IsReadable != 0; }
    void SetIsReadable(bool readable) { m_IsReadable = readable ? 1 : 0; }
    bool GetKeepVertices() const { return m_KeepVertices != 0; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep ? 1 : 0; }
    bool GetKeepIndices() const { return m_KeepIndices != 0; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep ? 1 : 0; }
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    uint8_t GetChangeFlags() const { return m_ChangeFlags; }
    uint32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(uint32_t flags) { m_MeshUsageFlags = flags; }
    MeshPhysicsData& GetPhysicsData() { return m_PhysicsData; }
    uint32_t GetMeshID() const { return m_MeshID; }
    InstanceID GetOwnerInstanceID() const { return m_OwnerInstanceID; }
    StreamingInfo& GetStreamData() { return m_StreamData; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    float GetMeshMetric(int uvSetIndex) const;
    void SetMeshMetric(int uvSetIndex, float value);
    void* GetPhysicsTriangleMesh() { return m_PhysicsData.GetTriangleMesh(); }
    void* GetPhysicsConvexMesh() { return m_PhysicsData.GetConvexMesh(); }

    // ---- Users
    void AddObjectUser(IntrusiveListNode<Object>& node) { m_ObjectUsers.push_back(node); }
    void AddObjectUserAtFront(IntrusiveListNode<Object>& node) { m_ObjectUsers.push_front(node); }
    void AddAssetUser(IntrusiveListNode<AssetUser>& node) { m_AssetUsers.push_back(node); }
    bool HasObjectUsers() const { return !m_ObjectUsers.empty(); }

    // The component's own copy: the same mesh when it already is the owner's.
    static Mesh* InstantiateForOwner(Mesh* mesh, Object& owner);
    void UploadMeshData(bool markNoLongerReadable);

    // ---- Editing (script access)
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetUVs(int uvIndex, const float* values, int dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    bool SetBoneWeights(const BoneWeights4* weights, uint32_t count);
    void SetBoneWeightsUnchecked(const BoneWeights4* weights, uint32_t count);
    bool SetIndices(const void* indices, uint32_t count, int subMesh, int32_t topology, uint32_t baseVertex = 0,
                    uint32_t flags = kIndicesMarkCollisionDirty);
    void SetIndexFormat(int32_t format);
    void SetIndexCount(uint32_t count);
    void SetSubMeshCount(int count, bool recalculateBounds);
    void Clear(bool keepVertexLayout);
    void SetBounds(const AABB& aabb);
    void RecalculateNormals();
    void MarkDynamic();
    void GetVertices(dynamic_array<Vector3f>& out) const;
    void GetColors32(dynamic_array<ColorRGBA32>& out) const;
    void GetColors(dynamic_array<ColorRGBAf>& out) const;
    // dimension floats a vertex.
    void GetUVs(int uvIndex, dynamic_array<float>& out, int dimension) const;
    void GetTriangles(dynamic_array<uint32_t>& out, int subMesh, bool applyBaseVertex = true) const;
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    void GetIndices(dynamic_array<uint32_t>& out, int subMesh, bool applyBaseVertex = true) const;

    // ---- Device buffers and draws (MeshBuffers.cpp)
    void UploadBuffers();
    void ConvertToSupportedFormats();
    void ReleaseDeviceData();
    bool GetMeshBuffers(MeshDrawBuffers& out, uint32_t channels, Mesh* additionalMesh = nullptr,
                        bool appendOnly = false);
    static bool FillDrawBuffers(MeshDrawBuffers& out, const SharedMeshData& shared,
                                const SharedMeshData* additionalShared, const MeshBuffers& buffers,
                                const MeshBuffers* additionalBuffers, uint32_t channels, GfxBuffer* extraStream,
                                bool appendOnly);
    static bool FillDrawBuffersFromRefs(MeshDrawBuffers& out, const MeshDataRefs& refs, uint32_t channels,
                                        bool appendOnly, bool withExtraStream);
    static bool PrepareSubMeshDraw(MeshDrawBuffers& outBuffers, MeshDrawRange& outRange, GfxDevice& device,
                                   const MeshDataRefs& refs, uint32_t channels, int subMesh, bool appendOnly,
                                   bool withExtraStream = false);
    MeshDrawRange GetSubMeshDrawRange(int subMesh, bool stripsAsTriangles) const;
    // Device skinning's buffers, made on first use (MeshSkinning.cpp): the blend-shape deltas as 40-byte
    // records (null without deltas), and the bone weights of a bonesPerVertex class (1, 2, 4 or 255) with their
    // stride (null without such weights).
    GfxBuffer* GetBlendShapeBuffer();
    GfxBuffer* GetSkinBuffer(int bonesPerVertex, uint32_t& stride);

    // ---- Streamed upload (MeshUploadRequest.cpp)
    void StartAsyncUpload();
    void CompleteAsyncUpload();
    AsyncUploadFence GetAsyncUploadHandle() const;
    bool HasAsyncUpload() const { return m_AsyncUpload != nullptr; }

    static void InitializeClass();
    static void CleanupClass();

private:
    friend class CompressedMesh;

    void SendToObjectUsers(const MessageIdentifier& message);
    void AnnounceBoundsChanged();
    void DeleteSkinBuffers();
    // Variable weights resized for a new vertex count.
    void ResizeVariableBoneWeights(uint32_t oldCount, uint32_t newCount);
    // Index range of the sub-mesh inside the buffer: indices [first, first + count), false when outside.
    bool GetSubMeshIndexRange(const SubMesh& subMesh, size_t& first, size_t& count) const;
    void AppendTriangles(dynamic_array<uint32_t>& out, const SubMesh& subMesh, bool applyBaseVertex) const;
    bool SetChannelFromFloats(int channel, const void* values, uint32_t count, FormatAndDimension format,
                              bool viaDefaults, const char* name);
    // A stored mesh whose ranges or indices fall outside its buffers is emptied (logged).
    void ValidateLoadedData();
    template <class TransferFunction> void TransferLegacyChannels(TransferFunction& transfer);

    SharedMeshData* m_SharedData;
    MeshBuffers* m_MeshBuffers;
    GfxBuffer* m_BlendShapeBuffer = nullptr;
    // Bone weights on the device: 1-, 2-, 4-bone and variable forms.
    GfxBuffer* m_SkinBuffers[4] = {};
    uint8_t m_MeshCompression = 0;
    uint8_t m_IsReadable = 1;
    uint8_t m_KeepVertices = 0;
    uint8_t m_KeepIndices = 0;
    uint8_t m_ChangeFlags = kVertexDataChanged | kIndexDataChanged;
    AABB m_LocalAABB = {};
    BlendShapeData m_Shapes;
    dynamic_array<MinMaxAABB> m_BonesAABB;
    // Caches of skinning derived from the weights; emptied with m_BonesAABB.
    dynamic_array<uint32_t> m_SkinBoneCounts;
    dynamic_array<uint32_t> m_SkinVertexLists;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    int32_t m_MaxBoneIndex = -1;
    MeshPhysicsData m_PhysicsData;
    uint32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    IntrusiveList<Object> m_ObjectUsers;
    IntrusiveList<AssetUser> m_AssetUsers;
    InstanceID m_OwnerInstanceID = kInstanceIDNone;
    MeshUploadRequest* m_AsyncUpload = nullptr;
    StreamingInfo m_StreamData;
    float m_MeshMetrics[2] = {1.0f, 1.0f};
};

// Version 2; stored version 1 has "isTriStrip" in place of the topology (a missing one reads as triangles).
template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    if (transfer.IsVersionAtMost(1))
    {
        uint32_t isTriStrip = 0;
        transfer.Transfer(isTriStrip, "isTriStrip");
        topology = isTriStrip != 0 ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
    }
    else
        transfer.Transfer(topology, "topology");
    transfer.Transfer(baseVertex, "baseVertex");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
}

// The hash is stored, not recomputed.
template <class TransferFunction> void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    core::string text(name.c_str());
    transfer.Transfer(text, "name");
    if (transfer.IsReading())
        name.assign(text.c_str(), kMemDynamicArray);
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

// Identifiers of live meshes: 24-bit indices over an array of entries whose top byte counts the takes;
// entry 0 is reserved, so identifiers start at 1. Main thread only.
class MeshIDGenerator
{
public:
    explicit MeshIDGenerator(MemLabelId label);
    uint32_t Take();
    void GiveBack(uint32_t id);
    // The generation byte of an identifier's entry.
    uint32_t GetGeneration(uint32_t id) const { return id < m_Entries.size() ? m_Entries[id] >> 24 : 0; }

private:
    dynamic_array<uint32_t> m_Entries;
    // 0 when the free list is empty.
    uint32_t m_FreeHead = 0;
};
MeshIDGenerator& GetMeshIDGenerator();

// Every vertex's channel converted into `dimension` components of `format`, packed into out (left alone
// without vertex bytes).
void ExtractVertexChannel(const VertexData& data, int channel, uint8_t format, uint8_t dimension, void* out);

// Whether vertex or index changes (or an asynchronous upload) have not reached the device yet; drawing code
// uploads them first on the main thread.
bool HasPendingUpload(const Mesh& mesh);
void UploadPending(Mesh& mesh);
