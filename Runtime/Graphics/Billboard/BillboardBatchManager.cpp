/*
 * Turns billboard nodes into world-space vertex and index data and issues the draws, either at
 * once for a single node or through geometry jobs for a batch. A batch copies its drawable nodes
 * into a counted instance array, sorts that into groups of one asset, and schedules jobs that each
 * write a slice of a group. The jobs may outlive the draw call, so each holds a reference on both
 * the asset data and the array. The rest computes the camera-dependent shader values, which a
 * scope object can override and later put back.
 */
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kBillboardTwoPi = 6.28318530717958647692f;

// Position, the asset vertex and the instance values widened to four components, in one 36-byte stream.
VertexChannelsInfo BillboardChannels()
{
    // The offsets 0, 12 and 20 must follow the layout of BillboardVertex: 12 bytes of position, 8
    // of corner and 16 of instance values make 36.
    VertexChannelsInfo channels = {};
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelTexCoord0] = ChannelInfo{0, 12, kVertexFormatFloat32, 2};
    channels.channels[kVertexChannelTexCoord1] = ChannelInfo{0, 20, kVertexFormatFloat32, 4};
    return channels;
}
StaticMeshVertexFormat s_BillboardFormat(BillboardChannels());

struct BillboardBuiltins
{
    // An index that stays at -1 marks a parameter without a slot; the code that sets or saves
    // these vectors skips negative indices.
    int32_t normal = -1;
    int32_t tangent = -1;
    int32_t cameraParams = -1;
    BillboardBuiltins()
    {
        FindBuiltinVectorParam("zorva_BillboardNormal", normal);
        FindBuiltinVectorParam("zorva_BillboardTangent", tangent);
        FindBuiltinVectorParam("zorva_BillboardCameraParams", cameraParams);
    }
};
const BillboardBuiltins& Builtins()
{
    // The names are looked up once, on the first call.
    static const BillboardBuiltins s_Builtins;
    return s_Builtins;
}

BillboardInstance InstanceOf(const RenderNode& node)
{
    // The per-type data is read unchecked, so Drawable must have accepted the node first. The data
    // pointer is copied without a new reference; the node's own one keeps it alive during the
    // draw.
    const BillboardNodeData& data = *static_cast<const BillboardNodeData*>(node.perTypeData);
    return BillboardInstance{
        data.data, node.transformInfo.worldMatrix.GetPosition(), data.scaleX, data.scaleY, data.angle, data.fourth};
}

// A shape beyond 16-bit indices cannot be drawn even once.
bool Drawable(const RenderNode& node)
{
    const BillboardNodeData* data = static_cast<const BillboardNodeData*>(node.perTypeData);
    // The scale tests also turn away NaN, since any comparison with it is false.
    return data != nullptr && data->data != nullptr && data->scaleX > 0.0f && data->scaleY > 0.0f &&
           !data->data->vertices.empty() && !data->data->indices.empty() &&
           data->data->vertices.size() <= BillboardBatchManager::kMaxGroupVertices;
}

VertexDeclaration* DeclarationFor(GfxDevice& device, uint32_t channels)
{
    // A null result tells the callers to draw nothing.
    MeshVertexFormat* format = s_BillboardFormat.GetVertexFormat();
    return format != nullptr ? format->GetVertexDeclaration(device, channels) : nullptr;
}

void ApplyBillboardProperties(GfxDevice& device, const SharedBillboardData& data)
{
    ShaderPropertySheet sheet(kMemTempAlloc);
    BillboardBatchManager::SetBillboardProperties(sheet, data);
    device.SetShaderPropertiesShared(&sheet);
}

// One geometry job of a group: its instances and where its vertices start within the group.
struct BillboardGeometryJob
{
    // Both pointers carry a reference that DrawGroup takes and the job function gives back.
    SharedBillboardData* data;
    BillboardInstanceArray* instances;
    // The range is half open and counts from the start of the whole array, not of the group.
    uint32_t first;
    uint32_t end;
    uint32_t vertexBase;
};

// One block per group: the device's job records, then the jobs, so that both are freed together.
BillboardGeometryJob* JobsOf(void* records, uint32_t count)
{
    return reinterpret_cast<BillboardGeometryJob*>(static_cast<DynamicVBOGeometryJobRecord*>(records) + count);
}

struct BillboardJobBlockHeader
{
    // The job function receives just the records and an index, and needs the count to find where
    // the jobs begin.
    uint32_t count;
};
// The records start this far into the allocation, so the code that fills the block and HeaderOf
// must use the same distance.
constexpr size_t kBillboardJobHeaderSize = 64;

BillboardJobBlockHeader& HeaderOf(void* records)
{
    return *reinterpret_cast<BillboardJobBlockHeader*>(static_cast<uint8_t*>(records) - kBillboardJobHeaderSize);
}

void BillboardGeometryJobFunc(void* records, unsigned index)
{
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    BillboardGeometryJob& job = JobsOf(records, HeaderOf(records).count)[index];
    // Without buffers nothing is written, but the references below are still given back; otherwise
    // the data and the array would leak.
    if (record.vertexData != nullptr && record.indexData != nullptr)
        BillboardBatchManager::WriteGeometry(static_cast<BillboardVertex*>(record.vertexData),
                                             static_cast<uint16_t*>(record.indexData), *job.data,
                                             job.instances->records.data(), job.first, job.end, job.vertexBase);
    job.data->Release();
    job.instances->Release();
    job.data = nullptr;
    job.instances = nullptr;
}

void BillboardGeometryJobsDone(void* records)
{
    // The allocation begins at the header, not at the records pointer that the callback receives.
    ZORVA_FREE(kMemTempJobAlloc, &HeaderOf(records));
}

void DrawGroup(GfxDevice& device, BillboardInstanceArray& instances, const BillboardGroup& group,
               VertexDeclaration* declaration)
{
    // All records of a group share one asset, so the first one's vertex and index counts hold for
    // the whole group.
    SharedBillboardData& data = *instances.records[group.first].data;
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    const uint32_t jobs = group.jobCount;
    const size_t bytes =
        kBillboardJobHeaderSize + jobs * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(BillboardGeometryJob));
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
    reinterpret_cast<BillboardJobBlockHeader*>(block)->count = jobs;
    DynamicVBOGeometryJobRecord* jobRecords =
        reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kBillboardJobHeaderSize);
    BillboardGeometryJob* jobList = JobsOf(jobRecords, jobs);
    // The last job also takes the remainder. A group of 1537 instances starting at 100 gets 3 jobs
    // of 512, 512 and 513 instances: 100 to 612, 612 to 1124 and 1124 to 1637.
    const uint32_t per = group.count / jobs;
    for (uint32_t j = 0; j < jobs; ++j)
    {
        const uint32_t first = group.first + j * per;
        const uint32_t end = j + 1 == jobs ? group.first + group.count : first + per;
        // The references are taken before scheduling, as a job may run and release them before
        // this function returns.
        data.AddRef();
        instances.AddRef();
        // The vertex base counts from the group's start because each group has its own buffer
        // chunk; with 4 vertices per instance, the jobs above start at 0, 2048 and 4096.
        jobList[j] = BillboardGeometryJob{&data, &instances, first, end, (first - group.first) * vertexCount};
        // Both buffer pointers start as null, and the job function writes only when they have been
        // filled in. The closing 2 is the size of a 16-bit index in bytes.
        jobRecords[j] = DynamicVBOGeometryJobRecord{nullptr,
                                                    nullptr,
                                                    int32_t((end - first) * vertexCount),
                                                    int32_t((end - first) * indexCount),
                                                    int32_t(sizeof(BillboardVertex)),
                                                    2};
    }
    const uint32_t totalVertices = group.count * vertexCount;
    const uint32_t totalIndices = group.count * indexCount;
    DynamicBufferHandle vertexChunk =
        BeginDynamicBufferWrite(device, kDynamicBufferVertex, totalVertices, uint32_t(sizeof(BillboardVertex)));
    DynamicBufferHandle indexChunk = BeginDynamicBufferWrite(device, kDynamicBufferIndex, totalIndices, 2);
    // The same fence number goes to the scheduling call and to the draw, which ties the draw to
    // the jobs that write its buffers.
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    device.ScheduleDynamicVBOGeometryJobs(fence, &BillboardGeometryJobFunc, &BillboardGeometryJobsDone, nullptr,
                                          jobRecords, int32_t(jobs), &vertexChunk, &indexChunk);
    // The jobs may already have released their references here; the nodes still hold theirs, so
    // the data can be read.
    ApplyBillboardProperties(device, data);
    const DrawRange range = {0, 0, totalIndices, 0, 0, totalVertices, 0};
    device.DrawDynamicGeometry(vertexChunk, uint32_t(sizeof(BillboardVertex)), indexChunk, 0, fence, &range, 1,
                               declaration);
}
} // namespace

BillboardInstanceArray::BillboardInstanceArray() : records(kMemTempJobAlloc) {}

void BillboardInstanceArray::Release()
{
    // The label must be the one DrawBatch allocates the array with.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        ZORVA_DELETE(this, kMemTempJobAlloc);
}

namespace BillboardBatchManager
{
// Both output pointers stand at the start of the caller's own slice, while `vertexBase` says where
// that slice lies in the group. With 4 vertices, indices 0 1 2 and a base of 2048, the first
// instance writes 2048 2049 2050 and the second 2052 2053 2054. The cast to 16 bits loses nothing
// as long as the group keeps to 65535 vertices and the asset's indices stay below its vertex
// count, which makes 65534 the highest index.
void WriteGeometry(BillboardVertex* vertices, uint16_t* indices, const SharedBillboardData& data,
                   const BillboardInstance* instances, uint32_t first, uint32_t end, uint32_t vertexBase)
{
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    uint32_t base = vertexBase;
    for (uint32_t i = first; i < end; ++i)
    {
        for (uint16_t index : data.indices)
            *indices++ = uint16_t(index + base);
        base += vertexCount;
    }
    for (uint32_t i = first; i < end; ++i)
    {
        const BillboardInstance& instance = instances[i];
        for (const Vector2f& corner : data.vertices)
        {
            BillboardVertex& v = *vertices++;
            v.position[0] = instance.position.x;
            v.position[1] = instance.position.y;
            v.position[2] = instance.position.z;
            v.corner[0] = corner.x;
            v.corner[1] = corner.y;
            v.instance[0] = instance.scaleX;
            v.instance[1] = instance.scaleY;
            v.instance[2] = instance.angle;
            v.instance[3] = 0.0f;
        }
    }
}

uint32_t JobCountFor(uint32_t instances)
{
    // The division rounds down, so 1023 instances make one job and 1024 make two. The result is
    // never zero, which DrawGroup needs because it divides by it.
    return instances > kInstancesPerJob - 1 ? instances / kInstancesPerJob : 1;
}

// Gathers the records of the asset at `p` by swapping each match to the end of the growing group,
// in place. The swaps also move other assets: A B A C A becomes A A A C B, so the group of C comes
// before that of B. Each group restarts the scan behind itself, so many different assets cost many
// passes.
void FormGroups(BillboardInstance* records, uint32_t count, dynamic_array<BillboardGroup>& groups)
{
    groups.clear();
    uint32_t p = 0;
    while (p < count)
    {
        const SharedBillboardData* asset = records[p].data;
        // The lower bound of one avoids a division by zero for an asset without vertices.
        const uint32_t vertexCount = std::max<uint32_t>(1, uint32_t(asset->vertices.size()));
        // With 4 vertices the limit is 16383 instances, or 65532 vertices; further instances of
        // the asset open another group. The lower bound of one lets even an oversized shape form a
        // group.
        const uint32_t limit = std::max<uint32_t>(1, kMaxGroupVertices / vertexCount);
        uint32_t e = p + 1;
        for (uint32_t scan = e; scan < count && e - p < limit; ++scan)
            if (records[scan].data == asset)
                std::swap(records[scan], records[e++]);
        groups.push_back(BillboardGroup{p, e - p, JobCountFor(e - p)});
        p = e;
    }
}

void SetBillboardProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data)
{
    static const int32_t info = GetPropertyID("zorva_BillboardInfo");
    static const int32_t size = GetPropertyID("zorva_BillboardSize");
    static const int32_t images = GetPropertyID("zorva_BillboardImageTexCoords");
    const float n = float(data.imageTexCoords.size());
    // The second value is images per radian, which turns an angle into an image position: with 8
    // images it is about 1.273, and an angle of pi gives 4.
    const float infoValue[4] = {n, n / kBillboardTwoPi, 0.0f, 0.0f};
    const float sizeValue[4] = {data.width, data.height, data.bottom, 0.0f};
    sheet.SetVector(info, infoValue);
    sheet.SetVector(size, sizeValue);
    // Without images the array is not set, and the count of 0 in the info vector says so.
    if (!data.imageTexCoords.empty())
        sheet.SetArrayProperty(images, kShaderPropVector, data.imageTexCoords.data(),
                               int32_t(data.imageTexCoords.size()));
}

void DrawSingle(const RenderNode& node, uint32_t channels)
{
    if (!Drawable(node))
        return;
    const BillboardInstance instance = InstanceOf(node);
    const SharedBillboardData& data = *instance.data;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    // The vertices already hold world positions, so the world matrix must be the identity.
    device.SetWorldMatrixAndType(identity, 0);
    DynamicVBO* vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = DeclarationFor(device, channels);
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    const uint32_t indexCount = uint32_t(data.indices.size());
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || declaration == nullptr ||
        !vbo->GetChunkWith16BitIndices(uint32_t(sizeof(BillboardVertex)), vertexCount, indexCount, kDynamicVBOTriangles,
                                       &vertices, &indices))
        return;
    // The vertices are written here and now, so no extra reference is needed as it is for jobs.
    WriteGeometry(static_cast<BillboardVertex*>(vertices), static_cast<uint16_t*>(indices), data, &instance, 0, 1, 0);
    // The chunk is closed with the counts written before it is drawn.
    vbo->ReleaseChunk(vertexCount, indexCount);
    ApplyBillboardProperties(device, data);
    vbo->DrawChunk(DynamicVBOChunkDrawParams{declaration, channels, s_BillboardFormat.GetChannelMask()});
}

void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetWorldMatrixAndType(identity, 0);
    VertexDeclaration* declaration = DeclarationFor(device, channels);
    if (declaration == nullptr || device.GetDynamicVBO() == nullptr)
        return;
    // The array lives on the heap because jobs may still read it after this function returns.
    BillboardInstanceArray* instances = ZORVA_NEW(BillboardInstanceArray, kMemTempJobAlloc)();
    instances->records.reserve(batch.count);
    for (size_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.instances[i].nodeIndex);
        if (Drawable(node))
            instances->records.push_back(InstanceOf(node));
    }
    dynamic_array<BillboardGroup> groups(kMemTempAlloc);
    // The records are reordered before the first job is scheduled and must not change afterwards,
    // since jobs read them concurrently. If no node was drawable there are no groups, and the
    // release below frees the array.
    FormGroups(instances->records.data(), uint32_t(instances->records.size()), groups);
    for (const BillboardGroup& group : groups)
        DrawGroup(device, *instances, group, declaration);
    // This gives up the draw's own reference; the last job to finish frees the array if any still
    // hold it.
    instances->Release();
}

void DrawNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    DrawUtil::ApplyRenderNodeCustomProperties(GetGfxDevice(), node, subMeshIndex);
    DrawSingle(node, channels);
}

void DrawBatchCallback(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    // The first instance is read below, so an empty batch must leave here.
    if (batch.count == 0)
        return;
    const RenderNode& first = queue.GetNode(batch.instances[0].nodeIndex);
    // The first node's custom properties serve the whole batch.
    DrawUtil::ApplyRenderNodeCustomProperties(GetGfxDevice(), first, batch.instances[0].subMeshIndex);
    if (batch.count > 1)
        DrawBatch(queue, batch, channels);
    else
        DrawSingle(first, channels);
}

void CleanupNodeCallback(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    BillboardNodeData* data = static_cast<BillboardNodeData*>(node.perTypeData);
    if (data != nullptr && data->data != nullptr)
    {
        data->data->Release();
        // Clearing the pointer makes a second cleanup harmless and lets Drawable turn the node
        // away.
        data->data = nullptr;
    }
}
} // namespace BillboardBatchManager

int32_t GetBillboardFaceCameraKeyword()
{
    ShaderGlobalKeywordMap* map = GetShaderGlobalKeywordMap();
    return map != nullptr ? map->Create("BILLBOARD_FACE_CAMERA_POS") : -1;
}

void SetBillboardCameraParameters(ShaderKeywordSet& keywords, BuiltinShaderParamValues& values, bool faceCameraPosition,
                                  const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    const int32_t keyword = GetBillboardFaceCameraKeyword();
    if (faceCameraPosition)
        keywords.Enable(keyword);
    else
        keywords.Disable(keyword);
    const Vector3f r0(view.Get(0, 0), view.Get(0, 1), view.Get(0, 2));
    const Vector3f r1(view.Get(1, 0), view.Get(1, 1), view.Get(1, 2));
    const Vector3f r2(view.Get(2, 0), view.Get(2, 1), view.Get(2, 2));
    const Vector3f up(0, 1, 0);
    // The cross product with the up axis keeps the tangent horizontal. It vanishes when the view's
    // third row is vertical, and the first row then stands in. The variables named as lengths hold
    // squared lengths, so 1e-6 means a length of 0.001.
    Vector3f tangent = Cross(r2, up);
    const float tangentLength = SqrMagnitude(tangent);
    tangent = tangentLength > 1e-6f ? tangent / std::sqrt(tangentLength) : r0;
    Vector3f normal = Cross(up, tangent);
    const float normalLength = SqrMagnitude(normal);
    normal = normalLength > 1e-6f ? normal / std::sqrt(normalLength) : r1;
    // The angle is moved from the range of atan2 into one turn from zero. A third row of (0, 0,
    // -1) gives the tangent (1, 0, 0) and an angle of -pi/2, which becomes about 4.712.
    float yaw = std::atan2(-tangent.x, tangent.z);
    if (yaw < 0.0f)
        yaw += kBillboardTwoPi;
    const BillboardBuiltins& ids = Builtins();
    if (ids.normal >= 0)
        values.SetVector(ids.normal, normal.x, normal.y, normal.z, 0.0f);
    if (ids.tangent >= 0)
        values.SetVector(ids.tangent, tangent.x, tangent.y, tangent.z, 0.0f);
    // The yaw travels in the fourth component beside the camera position.
    if (ids.cameraParams >= 0)
        values.SetVector(ids.cameraParams, cameraPosition.x, cameraPosition.y, cameraPosition.z, yaw);
    values.dirty = 1;
}

BillboardCameraParametersScope::BillboardCameraParametersScope(ShaderKeywordSet& keywords,
                                                               BuiltinShaderParamValues& values)
    : m_Keywords(keywords), m_Values(values)
{
    // This member remembers whether the keyword was enabled, not its index.
    m_Keyword = keywords.IsEnabled(GetBillboardFaceCameraKeyword());
    const BillboardBuiltins& ids = Builtins();
    // The destructor must list the vectors in this same order, as the saved rows are matched by
    // position.
    const int32_t indices[3] = {ids.tangent, ids.normal, ids.cameraParams};
    for (int i = 0; i < 3; ++i)
        if (indices[i] >= 0)
            std::memcpy(m_Saved[i], values.vectors[indices[i]], sizeof(m_Saved[i]));
}

BillboardCameraParametersScope::~BillboardCameraParametersScope()
{
    // Without an override nothing is written back, so changes made by others in the meantime
    // survive.
    if (!m_Changed)
        return;
    const int32_t keyword = GetBillboardFaceCameraKeyword();
    if (m_Keyword)
        m_Keywords.Enable(keyword);
    else
        m_Keywords.Disable(keyword);
    const BillboardBuiltins& ids = Builtins();
    const int32_t indices[3] = {ids.tangent, ids.normal, ids.cameraParams};
    for (int i = 0; i < 3; ++i)
        if (indices[i] >= 0)
            m_Values.SetVector(indices[i], m_Saved[i][0], m_Saved[i][1], m_Saved[i][2], m_Saved[i][3]);
    m_Values.dirty = 1;
}

void BillboardCameraParametersScope::Override(bool faceCameraPosition, const Matrix4x4f& view,
                                              const Vector3f& cameraPosition)
{
    SetBillboardCameraParameters(m_Keywords, m_Values, faceCameraPosition, view, cameraPosition);
    // Only the flag is set and the saved values stay as constructed, so after several overrides
    // the destructor still returns to the first state.
    m_Changed = true;
}
