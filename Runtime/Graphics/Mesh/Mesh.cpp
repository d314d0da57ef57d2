/*
 * Keeps a mesh's CPU-side vertices, indices, sub-meshes and bone weights, and decides when they go
 * to the device and when the CPU copy may be dropped. The bulk data sits in a reference-counted
 * SharedMeshData that other holders may keep, so UnshareMeshData gives the mesh a copy of its own
 * ahead of an edit. Edits set change flags, UploadMeshData or UploadPending act on them, and a
 * streamed mesh goes through an asynchronous upload that AwakeFromLoad completes. Skinning tables
 * and bone boxes are derived on demand, cached, and dropped when their inputs change. Interested
 * objects are told through two user lists, last of all in PrepareDestroy, after which the shared
 * data is gone.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/AssetUser.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Mesh, 43, kTypeNoFlags, &Mesh::InitializeClass, nullptr, &Mesh::CleanupClass)

// Declared in this order at start-up, with the mesh ID generator and the extra-stream format after them.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, TypeOf<Mesh>());
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions);

namespace
{
namespace mesh_detail
{
RuntimeStatic<MeshIDGenerator> s_MeshIDGenerator(kMemResource, alignof(MeshIDGenerator), "Rendering",
                                                 "MeshIDGenerator");
} // namespace mesh_detail
} // namespace

MessageIdentifier kMeshFilterChanged("OnMeshFilterChanged", MessageIdentifier::kNoOptions);

namespace
{
namespace mesh_detail
{

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Argument order matters in the bounds loops: std::min and std::max return their first argument
// when the comparison involves a NaN, so with the running bound passed first a NaN coordinate
// leaves it unchanged.
Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// The extent is half the size: corners (0, 0, 0) and (2, 4, 6) give centre (1, 2, 3) and extent
// (1, 2, 3). The corners must hold real points, because the infinite start values the callers use
// would give a NaN centre; that is why they keep an `any` flag.
AABB BoxFromMinMax(const Vector3f& min, const Vector3f& max)
{
    AABB box;
    box.m_Center = (min + max) * 0.5f;
    box.m_Extent = (max - min) * 0.5f;
    return box;
}

// Positions are read only from a Float32 channel of at least three components.
bool HasReadablePositions(const VertexData& data)
{
    // The channel layout can outlive the bytes, as UploadMeshData may release the vertex data of a
    // non-readable mesh, so having the channel is not enough and the data pointer is tested too.
    if (!data.HasChannel(kVertexChannelPosition) || data.GetData() == nullptr)
        return false;
    const ChannelInfo& info = data.GetChannel(kVertexChannelPosition);
    return info.format == kVertexFormatFloat32 && info.GetDimension() >= 3;
}

// The memcpy works at any byte alignment the stream gives the channel, and a fourth component is
// simply not read. The vertex is widened before the multiply so that large offsets do not wrap at
// 32 bits. The caller checks HasReadablePositions and the vertex range first.
Vector3f ReadPosition(const VertexChannelPointer& positions, uint32_t vertex)
{
    float xyz[3];
    std::memcpy(xyz, positions.data + size_t(vertex) * positions.stride, sizeof(xyz));
    return Vector3f(xyz[0], xyz[1], xyz[2]);
}

void CopyVertexData(VertexData& dest, const VertexData& source)
{
    dest.ReleaseData();
    dest.CopyLayout(source);
    // The layout is copied before this test, so a source whose bytes were released still passes
    // its layout on and the copy just has no data.
    if (source.GetData() == nullptr)
        return;
    const size_t size = source.GetDataSize();
    dest.AllocateData(size);
    if (dest.GetData() != nullptr)
        std::memcpy(dest.GetData(), source.GetData(), size);
}
} // namespace mesh_detail
} // namespace

using namespace mesh_detail;

// Converts one channel of all vertices into a tightly packed array. The destination is described
// as a single stream at offset 0 whose stride is the size of one element, so `out` must hold
// vertex count times that size; four Float32 components take 16 bytes a vertex.
void ExtractVertexChannel(const VertexData& data, int channel, uint8_t format, uint8_t dimension, void* out)
{
    VertexChannelsInfo dest = {};
    dest.channels[channel] = ChannelInfo{0, 0, format, dimension};
    VertexStream streams[kMaxVertexStreams] = {};
    streams[0] = VertexStream{1u << channel, 0, dest.channels[channel].GetSize()};
    ConvertVertexData(data.GetVertexCount(), 1u << channel, data.GetStreams(), data.GetChannels().channels,
                      data.GetData(), streams, dest.channels, static_cast<uint8_t*>(out));
}

// ---- Small records

MeshIDGenerator::MeshIDGenerator(MemLabelId) : m_Entries(kMemUtility)
{
    // Entry 0 is a placeholder that is never handed out. This lets 0 mean "no ID" in a mesh and
    // "list empty" in m_FreeHead.
    m_Entries.push_back(0);
}

// An entry holds a generation in its top 8 bits and, below, its own index while in use or the next
// free index while free. With an empty free list the first call appends entry 1, stores 0x01000001
// and returns 1. After GiveBack(1) the next call takes entry 1 again and stores 0x02000001, but
// still returns 1: the generation stays in the table and wraps from 255 to 0.
uint32_t MeshIDGenerator::Take()
{
    uint32_t index = m_FreeHead;
    if (index != 0)
        m_FreeHead = m_Entries[index] & 0xFFFFFFu;
    else
    {
        index = uint32_t(m_Entries.size());
        m_Entries.push_back(0);
    }
    const uint32_t generation = ((m_Entries[index] >> 24) + 1) & 0xFFu;
    m_Entries[index] = (generation << 24) | index;
    return index & 0xFFFFFFu;
}

// Pushes the entry on the front of the free list and keeps its generation bits for the next Take.
// An ID must be given back only once per Take, or the list would link to an entry it already
// holds; PrepareDestroy clears m_MeshID for this reason. ID 0 and IDs beyond the table are
// ignored.
void MeshIDGenerator::GiveBack(uint32_t id)
{
    if (id == 0 || id >= m_Entries.size())
        return;
    m_Entries[id] = (m_Entries[id] & 0xFF000000u) | m_FreeHead;
    m_FreeHead = id;
}

MeshIDGenerator& GetMeshIDGenerator()
{
    return *s_MeshIDGenerator;
}

SharedMeshData::SharedMeshData(MemLabelId label)
    : GfxSharedObject(label), m_IndexBuffer(label), m_SubMeshes(label), m_BindPose(label), m_OneBoneWeights(label),
      m_TwoBoneWeights(label), m_FourBoneWeights(label), m_VariableBoneCountWeights(label)
{
}

// Copies the derived one-, two- and four-bone tables along with the source data, so a mesh that
// unshares keeps its caches. A new member has to be added here too, or UnshareMeshData would lose
// it.
SharedMeshData::SharedMeshData(MemLabelId label, const SharedMeshData& other) : SharedMeshData(label)
{
    CopyVertexData(m_VertexData, other.m_VertexData);
    m_IndexBuffer = other.m_IndexBuffer;
    m_SubMeshes = other.m_SubMeshes;
    m_BindPose = other.m_BindPose;
    m_OneBoneWeights = other.m_OneBoneWeights;
    m_TwoBoneWeights = other.m_TwoBoneWeights;
    m_FourBoneWeights = other.m_FourBoneWeights;
    m_VariableBoneCountWeights = other.m_VariableBoneCountWeights;
    m_IndexFormat = other.m_IndexFormat;
}

SharedMeshData* SharedMeshData::Create(MemLabelId label)
{
    return SharedObjectFactory<GfxSharedObject>::Create<SharedMeshData>(label);
}

SharedMeshData* SharedMeshData::Create(MemLabelId label, const SharedMeshData& other)
{
    return SharedObjectFactory<GfxSharedObject>::Create<SharedMeshData>(label, other);
}

// `position` counts indices, not bytes, and is not checked against the buffer. Callers get a valid
// range from GetSubMeshIndexRange first.
uint32_t SharedMeshData::GetIndex(size_t position) const
{
    if (m_IndexFormat == kMeshIndexFormat32)
    {
        uint32_t value;
        std::memcpy(&value, m_IndexBuffer.data() + position * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, m_IndexBuffer.data() + position * 2, 2);
    return value;
}

// An empty range gives 0, the same as a range holding only index 0, so a caller that must tell
// them apart tests the count itself, as ValidateVertexCount does.
uint32_t SharedMeshData::GetLargestIndex(size_t first, size_t count) const
{
    uint32_t largest = 0;
    ForEachIndex(first, count, [&](uint32_t value) { largest = std::max(largest, value); });
    return largest;
}

// ---- Life cycle

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SharedData(SharedMeshData::Create(label)), m_MeshBuffers(MeshBuffers::Create(label)),
      m_BonesAABB(label), m_SkinBoneCounts(label), m_SkinVertexLists(label), m_BoneNameHashes(label)
{
    // A new mesh starts with one default sub-mesh rather than none.
    m_SharedData->m_SubMeshes.push_back(SubMesh());
}

// PrepareDestroy has already released both objects and nulled the pointers when it ran; the tests
// let the destructor also serve a mesh that never went through it.
Mesh::~Mesh()
{
    m_PhysicsData.Release();
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_MeshBuffers != nullptr)
        m_MeshBuffers->Release();
}

// Lets code that knows only an Object ask for its upload fence. The answer is false for a null
// object, for one that is not a mesh, for a mesh without an asynchronous upload and for a handle
// without a record. CleanupClass takes the query out again.
void Mesh::InitializeClass()
{
    SetAsyncUploadFenceQuery(
        [](Object& object, AsyncUploadFence& fence)
        {
            const Mesh* mesh = object_cast<Mesh>(&object);
            if (mesh == nullptr || !mesh->HasAsyncUpload())
                return false;
            fence = mesh->GetAsyncUploadHandle();
            return fence.record != nullptr;
        });
}

void Mesh::CleanupClass()
{
    SetAsyncUploadFenceQuery(nullptr);
}

void Mesh::PrepareDestroy()
{
    // Users hear of the deletion before any device buffer goes.
    SendToObjectUsers(kDidDeleteMesh);
    m_ObjectUsers.clear();
    // The node is unlinked before its user is called, so the front moves on with every pass and
    // the loop ends even if the callback leaves the list alone.
    while (IntrusiveListNode<AssetUser>* node = m_AssetUsers.front())
    {
        node->RemoveFromList();
        if (AssetUser* user = node->GetData())
            user->OnAssetDeleted();
    }
    // The upload is finished while m_SharedData and m_MeshBuffers still exist, as both are
    // released a few lines below.
    if (m_AsyncUpload != nullptr)
        CompleteAsyncUpload();
    m_PhysicsData.Release();
    ReleaseDeviceData();
    m_SharedData->Release();
    // From here on methods that read m_SharedData must not be called, since they use it without a
    // null test.
    m_SharedData = nullptr;
    m_MeshBuffers->Release();
    m_MeshBuffers = nullptr;
    if (m_MeshID != 0)
        GetMeshIDGenerator().GiveBack(m_MeshID);
    m_MeshID = 0;
    Super::PrepareDestroy();
}

// Physics data is created here only for a mesh whose data came with the object. A streamed mesh
// starts its read instead, and AwakeFromLoad completes it.
void Mesh::PostRead()
{
    Super::PostRead();
    if (m_StreamData.path.empty())
        m_PhysicsData.Create(*this);
    else
        StartAsyncUpload();
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!m_StreamData.path.empty())
    {
        // A mesh that was not read by the persistent manager (a copy) starts its streamed read here.
        if (m_AsyncUpload == nullptr)
            StartAsyncUpload();
        CompleteAsyncUpload();
    }
    else
        UploadMeshData(!IsReadable());
    // The ID is taken once and kept over later loads of the same object; PrepareDestroy gives it
    // back.
    if (m_MeshID == 0)
        m_MeshID = GetMeshIDGenerator().Take();
}

// Dropping readability is one-way here: passing true clears the flag, passing false never sets it
// again. The order of steps is fixed by the last part, which may free the CPU bytes and so has to
// follow the upload that reads them.
void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = 0;
    ClearSkinCache();
    // Without a device nothing can be handed over, so the CPU copy is what keeps the data.
    if (!HasGfxDevice())
        return;
    ConvertToSupportedFormats();
    if ((m_ChangeFlags & (kVertexDataChanged | kIndexDataChanged)) != 0)
        UploadBuffers();
    // A skinned mesh keeps its CPU copy even when it is not readable, and leaves before anything
    // is freed.
    if (IsReadable() || HasBoneWeights())
        return;
    // Others may hold the same SharedMeshData, so the mesh takes its own copy before freeing.
    // Their vertices and indices stay in place.
    UnshareMeshData();
    if (!GetKeepVertices())
        m_SharedData->m_VertexData.ReleaseData();
    if (!GetKeepIndices())
        m_SharedData->m_IndexBuffer.clear_dealloc();
}

// ---- Shared data

void Mesh::UnshareMeshData()
{
    // A count of 1 means the mesh is the only holder and may write in place. Otherwise the old
    // data stays as it was for the other holders. The pointer may change here, so references into
    // the shared data taken before this call must not be used after it.
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = SharedMeshData::Create(GetMemoryLabel(), *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

// The caller owns the added reference and has to release it. Until then UnshareMeshData sees a
// count above 1 and copies before an edit, so the caller's view is left unchanged by it.
SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedData->AddRef();
    return m_SharedData;
}

// ---- Vertex layout

StreamLayout Mesh::GetStreamsLayout(uint32_t channels) const
{
    // Meshes that deform get a fixed split into streams; others keep the layout they have. Asking
    // for the blend-index channel is enough to switch, and so are variable bone weights or blend
    // shapes already on the mesh.
    const bool skinning = (channels & (1u << kVertexChannelBlendIndices)) != 0 ||
                          !m_SharedData->m_VariableBoneCountWeights.empty() || !m_Shapes.channels.empty();
    if (!skinning)
        return GetVertexData().GetStreamLayout();
    // Channels up to the tangent go to stream 0, and those between tangent and blend weights to
    // stream 1. Blend weights and later channels use stream 2 if a colour or texture coordinate is
    // present, else they move down to stream 1 so that no stream is left empty in between.
    const bool secondStream = (channels & ((1u << kVertexChannelColor) | kVertexChannelMaskTexCoords)) != 0;
    StreamLayout layout = {};
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        int stream = 1;
        if (channel <= kVertexChannelTangent)
            stream = 0;
        else if (channel >= kVertexChannelBlendWeights)
            stream = secondStream ? 2 : 1;
        // The stream goes in the high four bits and the channel in the low four, so channel 3 in
        // stream 1 becomes 0x13.
        layout.channels[channel] = uint8_t((stream << 4) | channel);
    }
    return layout;
}

// `channels` is the full set wanted afterwards, not an addition. From position and normal to
// position and colour, the resize adds colour and removes normal. With the same count and channels
// and nothing to convert, the call returns early, and `streams` and `formats` have no effect.
void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t channelsToConvert, const StreamLayout& streams,
                          const ChannelFormats& formats)
{
    const uint32_t current = GetAvailableChannels();
    const uint32_t oldCount = GetVertexCount();
    if (count == oldCount && channels == current && channelsToConvert == 0)
        return;
    UnshareMeshData();
    m_SharedData->m_VertexData.Resize(count, (channels & ~current) | channelsToConvert, current & ~channels, streams,
                                      formats);
    // The variable weight table holds one run start per vertex, so it has to follow a change of
    // the vertex count.
    if (count != oldCount && !m_SharedData->m_VariableBoneCountWeights.empty())
        ResizeVariableBoneWeights(oldCount, count);
    m_ChangeFlags |= kVertexDataChanged;
}

// Only channels that are absent or differ in format or dimension are passed to the resize. If
// every requested channel already matches, the vertex data is not touched.
void Mesh::AddChannelsWithFormats(uint32_t channels, const ChannelFormats& formats)
{
    const VertexData& data = GetVertexData();
    uint32_t changed = 0;
    // The step `mask &= mask - 1` clears the lowest set bit, so each requested channel is visited
    // once.
    for (uint32_t mask = channels & kVertexChannelMaskAll; mask != 0; mask &= mask - 1)
    {
        const int channel = __builtin_ctz(mask);
        const ChannelInfo& info = data.GetChannel(channel);
        if (!data.HasChannel(channel) || info.format != formats.channels[channel].format ||
            info.GetDimension() != formats.channels[channel].dimension)
            changed |= 1u << channel;
    }
    if (changed == 0)
        return;
    const uint32_t all = data.GetChannelMask() | channels;
    m_SharedData->m_VertexData.Resize(data.GetVertexCount(), changed, 0, GetStreamsLayout(all), formats);
}

void Mesh::AddChannels(uint32_t channels)
{
    AddChannelsWithFormats(channels, DefaultChannelFormats);
}

void Mesh::RemoveChannels(uint32_t channels)
{
    const VertexData& data = GetVertexData();
    const uint32_t removed = channels & data.GetChannelMask();
    if (removed == 0)
        return;
    m_SharedData->m_VertexData.Resize(data.GetVertexCount(), 0, removed,
                                      GetStreamsLayout(data.GetChannelMask() & ~removed), DefaultChannelFormats);
}

// Records what the next upload must send and drops what was derived from the old data. The physics
// data and the bone boxes depend on positions and indices, so a change of, say, colours alone
// keeps them. Object users get the message in every case, even when no flag was set.
void Mesh::SetChannelsDirty(uint32_t channels, bool indicesChanged)
{
    if (channels != 0)
        m_ChangeFlags |= kVertexDataChanged;
    if (indicesChanged)
        m_ChangeFlags |= kIndexDataChanged;
    if (indicesChanged || (channels & (1u << kVertexChannelPosition)) != 0)
    {
        m_PhysicsData.MarkDirty();
        m_BonesAABB.clear_dealloc();
    }
    SendToObjectUsers(kDidModifyMesh);
}

// The table is one array: oldCount + 1 run starts, then the influences, with the starts counted
// from the beginning of the array. Two vertices with one influence each are [3, 4, 5, a, b]. Cut
// to one vertex this becomes [2, 3, a]; grown to three it becomes [4, 5, 6, 7, a, b, 0xFFFF0000].
void Mesh::ResizeVariableBoneWeights(uint32_t oldCount, uint32_t newCount)
{
    dynamic_array<uint32_t>& weights = m_SharedData->m_VariableBoneCountWeights;
    // Only a well-formed table (runs ending at the end of the influences) is resized.
    if (weights.size() < size_t(oldCount) + 1 || weights[0] != oldCount + 1 || weights[oldCount] != weights.size())
        return;
    if (newCount < oldCount)
    {
        const uint32_t shift = oldCount - newCount;
        // Read before the loop below lowers the run starts, because the influences still lie at
        // their old positions.
        const uint32_t keptEnd = weights[newCount];
        // The run table shrinks; the influences of the kept vertices move down with it.
        for (uint32_t i = 0; i <= newCount; ++i)
            weights[i] -= shift;
        const size_t influencesStart = size_t(oldCount) + 1;
        const size_t keptInfluences = keptEnd >= influencesStart ? keptEnd - influencesStart : 0;
        std::memmove(weights.data() + newCount + 1, weights.data() + influencesStart, keptInfluences * 4);
        weights.resize_uninitialized(size_t(newCount) + 1 + keptInfluences);
        return;
    }
    const uint32_t added = newCount - oldCount;
    const size_t oldSize = weights.size();
    // Each new vertex needs two entries, one run start and one influence.
    weights.resize_uninitialized(oldSize + 2 * size_t(added));
    uint32_t* entries = weights.data();
    // Influences move up behind the longer run table; each new vertex binds fully to bone 0.
    std::memmove(entries + newCount + 1, entries + oldCount + 1, (oldSize - oldCount - 1) * 4);
    // The old starts grow by the number of entries inserted ahead of the influences. This and the
    // loop below come after the memmove, since the new starts are written where the first old
    // influences were.
    for (uint32_t i = 0; i <= oldCount; ++i)
        entries[i] += added;
    const uint32_t end = entries[oldCount];
    for (uint32_t i = 0; i < added; ++i)
    {
        entries[oldCount + 1 + i] = end + i + 1;
        // An influence keeps its weight in the high 16 bits and its bone in the low 16, so this is
        // weight 0xFFFF on bone 0.
        entries[end + i] = 0xFFFFu << 16;
    }
}

// ---- Users

void Mesh::SendToObjectUsers(const MessageIdentifier& message)
{
    const IntrusiveListNode<Object>* end = m_ObjectUsers.end();
    for (IntrusiveListNode<Object>* node = m_ObjectUsers.front(); node != nullptr && node != end;)
    {
        // A receiver may unlink itself.
        IntrusiveListNode<Object>* next = node->GetNext();
        if (Object* user = node->GetData())
        {
            MessageData data;
            data.SetData(static_cast<Object*>(this), TypeOf<Mesh>());
            Object::SendMessageToSelf(user, message, data);
        }
        node = next;
    }
}

// The two lists are reached differently: objects get a message, asset users a direct call. The
// next node is read before the call, so a user may unlink itself while it is being told.
void Mesh::AnnounceBoundsChanged()
{
    SendToObjectUsers(kDidModifyMeshBounds);
    const IntrusiveListNode<AssetUser>* end = m_AssetUsers.end();
    for (IntrusiveListNode<AssetUser>* node = m_AssetUsers.front(); node != nullptr && node != end;)
    {
        IntrusiveListNode<AssetUser>* next = node->GetNext();
        if (AssetUser* user = node->GetData())
            user->OnAssetBoundsChanged();
        node = next;
    }
}

// ---- Bounds and sub-meshes

bool Mesh::GetSubMeshIndexRange(const SubMesh& subMesh, size_t& first, size_t& count) const
{
    // The sum is made in 64 bits so that a large firstByte or indexCount cannot wrap round and
    // pass the test. With 16-bit indices, firstByte 12 and indexCount 6 give end 24, first 6 and
    // count 6. A failed range has its count set to 0, which lets callers ignore the result and
    // simply loop over nothing.
    const uint64_t size = GetIndexSize();
    const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * size;
    first = subMesh.firstByte / size;
    count = subMesh.indexCount;
    // Outside the buffer (a corrupt file, or the indices of a non-readable mesh released): empty.
    if (end > m_SharedData->m_IndexBuffer.size() || subMesh.firstByte % size != 0)
    {
        count = 0;
        return false;
    }
    return true;
}

bool Mesh::IsSubMeshRangeValid(int index) const
{
    size_t first, count;
    return index >= 0 && index < GetSubMeshCount() && GetSubMeshIndexRange(GetSubMesh(index), first, count);
}

// `index` must be a valid sub-mesh. An empty sub-mesh placed at the very end of the buffer has a
// valid range but still gives null here, as there is no byte to point at.
const void* Mesh::GetSubMeshIndexData(int index) const
{
    const SubMesh& subMesh = GetSubMesh(index);
    size_t first, count;
    if (subMesh.firstByte >= m_SharedData->m_IndexBuffer.size() || !GetSubMeshIndexRange(subMesh, first, count))
        return nullptr;
    return m_SharedData->m_IndexBuffer.data() + subMesh.firstByte;
}

// The mesh box covers every vertex, whether an index names it or not, and the blend-shape
// positions. Sub-mesh boxes cover only the base positions their indices reach. Without readable
// positions the boxes fall back to the default AABB.
void Mesh::RecalculateBounds()
{
    const VertexData& data = GetVertexData();
    const uint32_t vertexCount = data.GetVertexCount();
    Vector3f min(kInfinity, kInfinity, kInfinity), max(-kInfinity, -kInfinity, -kInfinity);
    bool any = false;
    if (vertexCount > 0 && HasReadablePositions(data))
    {
        const VertexChannelPointer positions = data.GetChannelPointer(kVertexChannelPosition);
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const Vector3f p = ReadPosition(positions, v);
            min = Min(min, p);
            max = Max(max, p);
        }
        // Every frame at full weight stays inside.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index >= vertexCount)
                continue;
            const Vector3f p = ReadPosition(positions, shape.index) + shape.vertex;
            min = Min(min, p);
            max = Max(max, p);
        }
        any = true;
    }
    m_LocalAABB = any && vertexCount > 0 ? BoxFromMinMax(min, max) : AABB{};
    // The sub-meshes are updated without announcing, so users hear of the change once, when all
    // the boxes are final.
    for (int i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i, false);
    AnnounceBoundsChanged();
}

void Mesh::RecalculateSubMeshBounds(int index, bool announce)
{
    if (index < 0 || index >= GetSubMeshCount())
        return;
    SubMesh& subMesh = m_SharedData->m_SubMeshes[index];
    size_t first = 0, count = 0;
    GetSubMeshIndexRange(subMesh, first, count);
    const VertexData& data = GetVertexData();
    Vector3f min(kInfinity, kInfinity, kInfinity), max(-kInfinity, -kInfinity, -kInfinity);
    bool any = false;
    if (count > 0 && HasReadablePositions(data))
    {
        const VertexChannelPointer positions = data.GetChannelPointer(kVertexChannelPosition);
        const uint32_t vertexCount = data.GetVertexCount();
        m_SharedData->ForEachIndex(first, count,
                                   [&](uint32_t index)
                                   {
                                       // The base vertex is added in 64 bits so that the sum
                                       // cannot wrap to a small, valid-looking vertex. Indices
                                       // past the vertex data are left out of the box.
                                       const uint64_t vertex = uint64_t(index) + subMesh.baseVertex;
                                       if (vertex >= vertexCount)
                                           return;
                                       const Vector3f p = ReadPosition(positions, uint32_t(vertex));
                                       min = Min(min, p);
                                       max = Max(max, p);
                                       any = true;
                                   });
    }
    subMesh.localAABB = any ? BoxFromMinMax(min, max) : AABB{};
    if (announce)
        AnnounceBoundsChanged();
}

void Mesh::UpdateSubMeshVertexRange(int index)
{
    if (index < 0 || index >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& subMesh = m_SharedData->m_SubMeshes[index];
    size_t first = 0, count = 0;
    GetSubMeshIndexRange(subMesh, first, count);
    if (count == 0)
    {
        // An empty sub-mesh also loses its base vertex; otherwise the base vertex is kept as it
        // is.
        subMesh.baseVertex = 0;
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    uint32_t smallest = m_SharedData->m_IndexFormat == kMeshIndexFormat32 ? 0x7FFFFFFFu : 0xFFFFu, largest = 0;
    m_SharedData->ForEachIndex(first, count,
                               [&](uint32_t value)
                               {
                                   smallest = std::min(smallest, value);
                                   largest = std::max(largest, value);
                               });
    // The range is in raw index values, without baseVertex. Indices 4, 5, 6, 4, 6, 7 give
    // firstVertex 4 and vertexCount 4, including vertices in the span that no index names.
    subMesh.firstVertex = smallest;
    subMesh.vertexCount = largest >= smallest ? largest - smallest + 1 : 0;
}

// Tells whether the present indices would still fit a mesh of `count` vertices. A largest index of
// 9 with base vertex 10 needs at least 20. Any count passes when there are no indices, and a
// sub-mesh with an invalid range is skipped.
bool Mesh::ValidateVertexCount(uint32_t count) const
{
    if (m_SharedData->m_IndexBuffer.empty())
        return true;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
    {
        size_t first = 0, indices = 0;
        GetSubMeshIndexRange(subMesh, first, indices);
        if (indices != 0 && uint64_t(m_SharedData->GetLargestIndex(first, indices)) + subMesh.baseVertex >= count)
            return false;
    }
    return true;
}

// Works from the stored index counts alone and does not look at the index values. Degenerate strip
// triangles are therefore counted here, while GetTriangle skips them.
int Mesh::GetPrimitiveCount() const
{
    int total = 0;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
    {
        const int n = int(subMesh.indexCount);
        switch (subMesh.topology)
        {
        case kPrimitiveTriangles:
            total += n / 3;
            break;
        case kPrimitiveTriangleStrip:
            total += n < 2 ? 0 : n - 2;
            break;
        case kPrimitiveQuads:
            // Two triangles for each complete quad: 10 indices give 5, and clearing the low bit
            // leaves 4 for the two whole quads.
            total += (n / 2) & ~1;
            break;
        case kPrimitiveLines:
            total += n / 2;
            break;
        case kPrimitiveLineStrip:
            total += n == 0 ? 0 : n - 1;
            break;
        case kPrimitivePoints:
            total += n;
            break;
        default:
            break;
        }
    }
    return total;
}

// Numbers the triangles through all sub-meshes in order and counts `remaining` down past those
// that lie before the wanted one. With two triangles in the first sub-mesh and one quad in the
// second, triangle 3 leaves 1 and so is the quad's second half, corners 0, 2, 3. Lines and points
// add nothing to the numbering. When false is returned, outIndices is not written.
bool Mesh::GetTriangle(uint32_t triangleIndex, uint32_t outIndices[3]) const
{
    uint64_t remaining = triangleIndex;
    for (const SubMesh& subMesh : m_SharedData->m_SubMeshes)
    {
        if (subMesh.firstByte >= m_SharedData->m_IndexBuffer.size())
            continue;
        size_t first = 0, count = 0;
        if (!GetSubMeshIndexRange(subMesh, first, count))
            continue;
        const auto index = [&](size_t i) { return m_SharedData->GetIndex(first + i) + subMesh.baseVertex; };
        switch (subMesh.topology)
        {
        case kPrimitiveTriangles:
        {
            const uint64_t triangles = count / 3;
            if (remaining < triangles)
            {
                for (int k = 0; k < 3; ++k)
                    outIndices[k] = index(size_t(remaining) * 3 + k);
                return true;
            }
            remaining -= triangles;
            break;
        }
        case kPrimitiveQuads:
        {
            const uint64_t triangles = (count / 4) * 2;
            if (remaining < triangles)
            {
                const size_t quad = size_t(remaining / 2) * 4;
                static constexpr int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
                for (int k = 0; k < 3; ++k)
                    outIndices[k] = index(quad + kCorners[remaining & 1][k]);
                return true;
            }
            remaining -= triangles;
            break;
        }
        case kPrimitiveTriangleStrip:
        {
            // A strip has to be walked, because skipped degenerate triangles make the position of
            // the nth one unknown. The test `j + 2 < count` also holds for counts below 2, where
            // `count - 2` would wrap.
            for (size_t j = 0; j + 2 < count; ++j)
            {
                uint32_t a = m_SharedData->GetIndex(first + j), b = m_SharedData->GetIndex(first + j + 1);
                const uint32_t c = m_SharedData->GetIndex(first + j + 2);
                if (a == b || b == c || a == c)
                    continue;
                // Every second strip triangle runs the other way, so two corners are swapped to
                // keep one winding: strip 0, 1, 2, 3 gives (0, 1, 2) and (2, 1, 3). The parity
                // comes from the place in the strip, so skipped triangles count towards it.
                if (j & 1)
                    std::swap(a, b);
                if (remaining == 0)
                {
                    outIndices[0] = a + subMesh.baseVertex;
                    outIndices[1] = b + subMesh.baseVertex;
                    outIndices[2] = c + subMesh.baseVertex;
                    return true;
                }
                --remaining;
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// Reverses the bytes of each index in place, by the current index size. Applying it twice restores
// the buffer, and an incomplete index at the end is left alone.
void Mesh::SwapIndexEndianness()
{
    UnshareMeshData();
    dynamic_array<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
    const size_t size = GetIndexSize();
    for (size_t i = 0; i + size <= bytes.size(); i += size)
        std::reverse(bytes.data() + i, bytes.data() + i + size);
}

// ---- Bones

void Mesh::DeleteSkinBuffers()
{
    for (GfxBuffer*& buffer : m_SkinBuffers)
        DeleteSkinningBuffer(buffer);
    DeleteSkinningBuffer(m_BlendShapeBuffer);
}

// Run before an upload and when the variable weights change. The four-bone table is not cleared
// here; SetVariableBoneCountWeights does that itself.
void Mesh::ClearSkinCache()
{
    m_BonesAABB.clear_dealloc();
    m_SkinBoneCounts.clear_dealloc();
    m_SkinVertexLists.clear_dealloc();
    // The tables live in the shared data, so clearing them needs a private copy. The test avoids
    // copying the whole mesh when there is nothing to clear.
    if (!m_SharedData->m_OneBoneWeights.empty() || !m_SharedData->m_TwoBoneWeights.empty())
    {
        UnshareMeshData();
        m_SharedData->m_OneBoneWeights.clear_dealloc();
        m_SharedData->m_TwoBoneWeights.clear_dealloc();
    }
    m_MaxBoneIndex = -1;
    DeleteSkinBuffers();
}

// 255 stands for a variable number of influences and must be tested for before the result is used
// as a count. Variable weights win over the blend-index channel, and three indices are rounded up
// to four.
int Mesh::GetBonesPerVertex() const
{
    if (!m_SharedData->m_VariableBoneCountWeights.empty())
        return 255;
    if (!GetVertexData().HasChannel(kVertexChannelBlendIndices))
        return 0;
    switch (GetVertexData().GetChannel(kVertexChannelBlendIndices).GetDimension())
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
    case 4:
        return 4;
    default:
        return 255;
    }
}

// Gives one record per vertex from either source. Variable weights are cut to their first four
// influences and rescaled to sum 1, while channel weights are taken as stored. Without skinning,
// or with the vertex bytes released, the result is empty.
void Mesh::GetBoneWeights(dynamic_array<BoneWeights4>& out) const
{
    const uint32_t vertexCount = GetVertexCount();
    out.clear();
    const dynamic_array<uint32_t>& variable = m_SharedData->m_VariableBoneCountWeights;
    if (!variable.empty())
    {
        out.resize_initialized(vertexCount, BoneWeights4{});
        // A table too short for its run starts gives zeroed records, so the output still has one
        // per vertex.
        if (variable.size() < size_t(vertexCount) + 1)
            return;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const size_t begin = variable[v], end = std::min<size_t>(variable[v + 1], variable.size());
            const size_t taken = begin < end ? std::min<size_t>(end - begin, 4) : 0;
            uint32_t sum = 0;
            for (size_t k = 0; k < taken; ++k)
                sum += variable[begin + k] >> 16;
            // Weights 0xC000 and 0x4000 sum to 0x10000 and come out as 0.75 and 0.25. Slots beyond
            // the vertex's own influences keep the zeros set above.
            for (size_t k = 0; k < taken; ++k)
            {
                out[v].weight[k] = sum != 0 ? float(variable[begin + k] >> 16) / float(sum) : 0.0f;
                out[v].boneIndex[k] = int32_t(variable[begin + k] & 0xFFFFu);
            }
        }
        return;
    }
    const VertexData& data = GetVertexData();
    if (!data.HasChannel(kVertexChannelBlendIndices) || data.GetData() == nullptr)
        return;
    dynamic_array<float> weights(size_t(vertexCount) * 4, kMemTempAlloc);
    dynamic_array<int32_t> indices(size_t(vertexCount) * 4, kMemTempAlloc);
    std::fill(weights.begin(), weights.end(), 0.0f);
    std::fill(indices.begin(), indices.end(), 0);
    if (data.HasChannel(kVertexChannelBlendWeights))
        ExtractVertexChannel(data, kVertexChannelBlendWeights, kVertexFormatFloat32, 4, weights.data());
    ExtractVertexChannel(data, kVertexChannelBlendIndices, kVertexFormatSInt32, 4, indices.data());
    out.resize_uninitialized(vertexCount);
    const int bones = std::min(int(data.GetChannel(kVertexChannelBlendIndices).GetDimension()), 4);
    const bool hasWeights = data.HasChannel(kVertexChannelBlendWeights);
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (int k = 0; k < 4; ++k)
        {
            // A single index without weights is a full binding.
            const float weight = hasWeights ? weights[size_t(v) * 4 + k] : (k == 0 ? 1.0f : 0.0f);
            out[v].weight[k] = k < bones ? weight : 0.0f;
            out[v].boneIndex[k] = k < bones ? indices[size_t(v) * 4 + k] : 0;
        }
}

// The table counts as current while its length equals the vertex count. A change of weights that
// keeps the count goes unnoticed unless the table is cleared.
const dynamic_array<BoneWeights4>& Mesh::GetFourBoneWeights()
{
    if (m_SharedData->m_FourBoneWeights.size() != GetVertexCount() && HasBoneWeights())
    {
        dynamic_array<BoneWeights4> weights(kMemTempAlloc);
        GetBoneWeights(weights);
        UnshareMeshData();
        m_SharedData->m_FourBoneWeights.assign(weights.begin(), weights.end());
    }
    return m_SharedData->m_FourBoneWeights;
}

const dynamic_array<BoneWeights2>& Mesh::GetTwoBoneWeights()
{
    if (m_SharedData->m_TwoBoneWeights.size() != GetVertexCount() && HasBoneWeights())
    {
        dynamic_array<BoneWeights4> weights(kMemTempAlloc);
        GetBoneWeights(weights);
        UnshareMeshData();
        // This reference is taken only after UnshareMeshData, which may replace the shared data.
        dynamic_array<BoneWeights2>& two = m_SharedData->m_TwoBoneWeights;
        two.resize_uninitialized(weights.size());
        const bool variable = !m_SharedData->m_VariableBoneCountWeights.empty();
        for (size_t v = 0; v < weights.size(); ++v)
        {
            float w0 = weights[v].weight[0], w1 = weights[v].weight[1];
            if (variable)
            {
                // The first two influences' own 16-bit values, scaled to sum 1.
                const dynamic_array<uint32_t>& runs = m_SharedData->m_VariableBoneCountWeights;
                const size_t begin = runs[v], end = std::min<size_t>(runs[v + 1], runs.size());
                const uint32_t q0 = begin < end ? runs[begin] >> 16 : 0;
                const uint32_t q1 = begin + 1 < end ? runs[begin + 1] >> 16 : 0;
                w0 = float(q0);
                w1 = float(q1);
            }
            const float sum = w0 + w1;
            // Two influences with values 0x8000 and 0x4000 become about 0.667 and 0.333. If both
            // are zero, the weights stay zero and the division is avoided.
            two[v].weight[0] = sum > 0.0f ? w0 / sum : 0.0f;
            two[v].weight[1] = sum > 0.0f ? w1 / sum : 0.0f;
            two[v].boneIndex[0] = weights[v].boneIndex[0];
            two[v].boneIndex[1] = weights[v].boneIndex[1];
        }
    }
    return m_SharedData->m_TwoBoneWeights;
}

// Keeps the bone listed first for each vertex, which need not be the one with the largest weight.
const dynamic_array<int32_t>& Mesh::GetOneBoneWeights()
{
    if (m_SharedData->m_OneBoneWeights.size() != GetVertexCount() && HasBoneWeights())
    {
        dynamic_array<BoneWeights4> weights(kMemTempAlloc);
        GetBoneWeights(weights);
        UnshareMeshData();
        dynamic_array<int32_t>& one = m_SharedData->m_OneBoneWeights;
        one.resize_uninitialized(weights.size());
        for (size_t v = 0; v < weights.size(); ++v)
            one[v] = weights[v].boneIndex[0];
    }
    return m_SharedData->m_OneBoneWeights;
}

// The cached value has two special cases: -1 means not known yet, so it is worked out again on the
// next call, and -2 means a negative bone index was found. Indices count whatever their weight, so
// an unused slot can raise the result too. ClearSkinCache resets it.
int32_t Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    const int bones = GetBonesPerVertex();
    int32_t result = -1;
    if (bones == 255)
    {
        const dynamic_array<uint32_t>& variable = m_SharedData->m_VariableBoneCountWeights;
        result = 0;
        // The influences begin right after the vertexCount + 1 run starts, so the scan starts
        // there.
        for (size_t i = size_t(GetVertexCount()) + 1; i < variable.size(); ++i)
            result = std::max(result, int32_t(variable[i] & 0xFFFFu));
    }
    else if (bones == 0)
        return -1;
    else
    {
        dynamic_array<BoneWeights4> weights(kMemTempAlloc);
        GetBoneWeights(weights);
        for (const BoneWeights4& vertex : weights)
        {
            for (int k = 0; k < std::min(bones, 4); ++k)
            {
                if (vertex.boneIndex[k] < 0)
                {
                    m_MaxBoneIndex = -2;
                    return -2;
                }
                result = std::max(result, vertex.boneIndex[k]);
            }
        }
    }
    m_MaxBoneIndex = result;
    return result;
}

// The special values -1 and -2 both give false, so a mesh without bones fails the test for any
// count. A largest index of 3 passes for 4 bones.
bool Mesh::IsMaxBoneIndexBelow(int32_t count)
{
    const int32_t maxIndex = GetMaxBoneIndex();
    return maxIndex >= 0 && maxIndex < count;
}

const dynamic_array<MinMaxAABB>& Mesh::GetCachedBonesAABB()
{
    const dynamic_array<Matrix4x4f>& poses = m_SharedData->m_BindPose;
    // The boxes are current while there is one per bind pose. Changes that keep the number must
    // clear the list, as SetBindPoses and SetChannelsDirty do. Without bind poses the empty list
    // is returned here and no error is logged.
    if (m_BonesAABB.size() == poses.size())
        return m_BonesAABB;
    const int32_t maxIndex = GetMaxBoneIndex();
    if (maxIndex < 0 || size_t(maxIndex) >= poses.size())
    {
        ErrorStringObject("Bone index is not within the number of bones.", GetInstanceID());
        m_BonesAABB.clear_dealloc();
        return m_BonesAABB;
    }
    const uint32_t vertexCount = GetVertexCount();
    const size_t boneCount = poses.size();

    // Per bone the vertices it influences: counts first, then the lists in vertex order.
    dynamic_array<uint32_t> starts(boneCount + 1, kMemTempAlloc);
    std::fill(starts.begin(), starts.end(), 0u);
    dynamic_array<uint32_t> lists(kMemTempAlloc);
    const int bones = GetBonesPerVertex();
    const dynamic_array<uint32_t>& variable = m_SharedData->m_VariableBoneCountWeights;
    dynamic_array<BoneWeights4> weights(kMemTempAlloc);
    if (bones != 255)
        GetBoneWeights(weights);
    // Used for both the counting and the filling pass, so both see the same influences and the
    // lists fit exactly. Channel slots with zero weight are passed over, except with one bone per
    // vertex, where the weight is not looked at.
    const auto forEachInfluence = [&](auto&& visit)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            if (bones == 255)
            {
                if (variable.size() < size_t(vertexCount) + 1)
                    return;
                for (size_t i = variable[v]; i < variable[v + 1] && i < variable.size(); ++i)
                    visit(v, int32_t(variable[i] & 0xFFFFu));
                continue;
            }
            if (bones == 1)
            {
                if (weights[v].boneIndex[0] >= 0)
                    visit(v, weights[v].boneIndex[0]);
                continue;
            }
            for (int k = 0; k < std::min(bones, 4); ++k)
                if (weights[v].weight[k] > 0.0f && weights[v].boneIndex[k] >= 0)
                    visit(v, weights[v].boneIndex[k]);
        }
    };
    // Counts go one slot up, so the running sum below turns them into list starts in place. If
    // vertex 0 uses bone 1 and vertex 1 uses bones 0 and 1, the counts [0, 1, 2] become starts [0,
    // 1, 3], and the lists are [1 | 0, 1].
    forEachInfluence(
        [&](uint32_t, int32_t bone)
        {
            if (size_t(bone) < boneCount)
                ++starts[size_t(bone) + 1];
        });
    for (size_t b = 0; b < boneCount; ++b)
        starts[b + 1] += starts[b];
    lists.resize_uninitialized(starts[boneCount]);
    // The write positions are a copy, because `starts` is still needed afterwards to find where
    // each bone's list begins and ends.
    dynamic_array<uint32_t> filled(kMemTempAlloc);
    filled.assign(starts.begin(), starts.end());
    forEachInfluence(
        [&](uint32_t v, int32_t bone)
        {
            if (size_t(bone) < boneCount)
                lists[filled[size_t(bone)]++] = v;
        });

    // Each listed vertex counts with its base position, widened by every blend-shape delta on it.
    std::array<Vector3f, 2 * 166> stackPoints;
    dynamic_array<Vector3f> heapPoints(kMemTempAlloc);
    Vector3f* lows = stackPoints.data();
    Vector3f* highs = stackPoints.data() + 166;
    // Up to 166 vertices the two halves of the stack array serve as lows and highs; from 167 on
    // one heap block is split the same way.
    if (vertexCount > 166)
    {
        heapPoints.resize_uninitialized(size_t(vertexCount) * 2);
        lows = heapPoints.data();
        highs = heapPoints.data() + vertexCount;
    }
    const VertexData& data = GetVertexData();
    const bool positions = HasReadablePositions(data);
    const VertexChannelPointer pointer = data.GetChannelPointer(kVertexChannelPosition);
    for (uint32_t v = 0; v < vertexCount; ++v)
        lows[v] = highs[v] = positions ? ReadPosition(pointer, v) : Vector3f(0, 0, 0);
    for (const BlendShapeVertex& shape : m_Shapes.vertices)
    {
        if (shape.index >= vertexCount)
            continue;
        const Vector3f moved = (positions ? ReadPosition(pointer, shape.index) : Vector3f(0, 0, 0)) + shape.vertex;
        lows[shape.index] = Min(lows[shape.index], moved);
        highs[shape.index] = Max(highs[shape.index], moved);
    }
    // A bone that no vertex names keeps the empty box.
    const MinMaxAABB empty(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    m_BonesAABB.resize_initialized(boneCount, empty);
    for (size_t b = 0; b < boneCount; ++b)
        for (uint32_t i = starts[b]; i < starts[b + 1]; ++i)
        {
            const uint32_t v = lists[i];
            m_BonesAABB[b].Encapsulate(poses[b].MultiplyPoint3(lows[v]));
            // Without blend shapes lows and highs are the same points, so the second transform
            // would add nothing.
            if (!m_Shapes.vertices.empty())
                m_BonesAABB[b].Encapsulate(poses[b].MultiplyPoint3(highs[v]));
        }
    return m_BonesAABB;
}

void Mesh::SetBindPoses(const Matrix4x4f* poses, size_t count)
{
    UnshareMeshData();
    m_SharedData->m_BindPose.assign(poses, poses + count);
    // The boxes are made with the bind poses, and a new set of the same size would otherwise leave
    // the old ones looking current.
    m_BonesAABB.clear_dealloc();
}

void Mesh::SetVariableBoneCountWeights(const uint32_t* entries, size_t count)
{
    UnshareMeshData();
    m_SharedData->m_VariableBoneCountWeights.assign(entries, entries + count);
    ClearSkinCache();
    // Has to be cleared here because ClearSkinCache leaves it, and with the vertex count unchanged
    // GetFourBoneWeights would go on returning the old weights.
    m_SharedData->m_FourBoneWeights.clear_dealloc();
    m_ChangeFlags |= kVertexDataChanged;
}

// ---- Metrics and copies

float Mesh::GetMeshMetric(int uvSetIndex) const
{
    // Only sets 0 and 1 exist. Another index logs an error here and gives 1, whereas SetMeshMetric
    // ignores it silently.
    if (uvSetIndex == 0 || uvSetIndex == 1)
        return m_MeshMetrics[uvSetIndex];
    ErrorStringMsg("Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName());
    return 1.0f;
}

void Mesh::SetMeshMetric(int uvSetIndex, float value)
{
    if (uvSetIndex == 0 || uvSetIndex == 1)
        m_MeshMetrics[uvSetIndex] = value;
}

// Gives `owner` a mesh of its own. One it already owns is returned as it is, so repeated calls do
// not make further copies. Outside play mode the error is logged, but the mesh is still made.
Mesh* Mesh::InstantiateForOwner(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_OwnerInstanceID == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    // A mesh with vertex data is copied and the original left alone. Without vertex data, a mesh
    // passed in is itself reset, renamed and taken over by the owner; a new object is produced
    // only for null.
    if (mesh != nullptr && mesh->HasVertexData())
    {
        Mesh* copy = CreateObjectFromCode<Mesh>();
        CopySerialized(*mesh, *copy);
        copy->SetName((core::string(mesh->GetName()) + " Instance").c_str());
        copy->m_OwnerInstanceID = owner.GetInstanceID();
        return copy;
    }
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(
            Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName(owner.GetName());
    mesh->m_OwnerInstanceID = owner.GetInstanceID();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

bool HasPendingUpload(const Mesh& mesh)
{
    return (mesh.GetChangeFlags() & (Mesh::kVertexDataChanged | Mesh::kIndexDataChanged)) != 0 || mesh.HasAsyncUpload();
}

// The asynchronous upload is completed first, because HasPendingUpload reports true while one
// exists. The second test then looks at the state afresh, so UploadBuffers runs only if something
// is still waiting.
void UploadPending(Mesh& mesh)
{
    if (mesh.HasAsyncUpload())
        mesh.CompleteAsyncUpload();
    if (HasPendingUpload(mesh))
        mesh.UploadBuffers();
}
