/*
 * Turns the particles and trails of particle systems into vertex, index and instance data for a
 * camera and hands the result to the render node queue. PrepareGeometryJobs must run first: it
 * resets each renderer's m_DrawRecord, fills it with counts, offsets, buffers and fences, and
 * schedules the jobs that write the geometry. Node preparation then copies that record into the
 * node, and a particleCount of 0 there means no node. Settings, streams and meshes feed cached
 * state, the vertex layout and the accepted meshes, which the camera pass reads. Scheduled jobs
 * hold their own particle reference and give it back when they finish.
 */
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RendererNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParticleSystemRenderer, 199, kTypeNoFlags,
                                      &ParticleSystemRenderer::InitializeClass, nullptr,
                                      &ParticleSystemRenderer::CleanupClass)

namespace
{

// The job group's header sits right before the records the job system hands the jobs.
struct ParticleJobGroup
{
    // Stored in the block itself, because FreeGroup gets nothing but the records pointer and must
    // free under the label the block was allocated with.
    MemLabelId label;
    // Points into the same allocation, just behind the records. Entry i belongs to record i, so
    // both arrays are filled with the same index.
    ParticleGeometry::GeometryJobData* jobs;
    size_t count;
};
// The block is allocated with 16-byte alignment, and 64 is a multiple of 16, so the records behind
// the header keep that alignment.
constexpr size_t kHeaderSize = 64;
static_assert(sizeof(ParticleJobGroup) <= kHeaderSize, "the group header fits before the records");
// Tile counts travel in 10-bit fields of the job's flags.
constexpr int32_t kMaxTiles = 1023;

// Works only with the address of the first record, the one RecordsOf returned. The address of a
// later record would step back to a place that is not the header.
ParticleJobGroup* GroupOf(void* records)
{
    return reinterpret_cast<ParticleJobGroup*>(static_cast<uint8_t*>(records) - kHeaderSize);
}

DynamicVBOGeometryJobRecord* RecordsOf(ParticleJobGroup* group)
{
    return reinterpret_cast<DynamicVBOGeometryJobRecord*>(reinterpret_cast<uint8_t*>(group) + kHeaderSize);
}

// A strip sub-mesh as the triangle list the mesh writers read.
void ConvertStrip(const Mesh& mesh, const SubMesh& subMesh, dynamic_array<uint32_t>& triangles)
{
    const dynamic_array<uint8_t>& bytes = mesh.GetIndexBuffer();
    // Index format 1 means 4-byte indices and anything else 2-byte ones. The byte offset of the
    // sub-mesh becomes an index offset with it: firstByte 12 is index 6 with 2-byte indices and
    // index 3 with 4-byte ones.
    const size_t size = mesh.GetIndexFormat() == 1 ? 4 : 2;
    const size_t first = subMesh.firstByte / size;
    const size_t available = bytes.size() / size;
    if (first >= available)
        return;
    // A sub-mesh that claims more indices than the buffer holds is cut short: with 100 indices
    // available, first at 90 and a count of 20, only 10 are read.
    const size_t count = std::min<size_t>(subMesh.indexCount, available - first);
    if (size == 4)
        AppendStripAsTriangles(reinterpret_cast<const uint32_t*>(bytes.data()) + first, count, triangles);
    else
        AppendStripAsTriangles(reinterpret_cast<const uint16_t*>(bytes.data()) + first, count, triangles);
}

// The records pointer leads back to the group, and one index picks both the record with its buffer
// pointers and the job data that goes with it. The release at the end is the counterpart of the
// reference FillJobData took, so it has to run on both paths.
void RunJob(void* records, unsigned index)
{
    ParticleJobGroup* group = GroupOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    ParticleGeometry::GeometryJobData& job = group->jobs[index];
    // Without a buffer only the reference goes.
    if (record.vertexData != nullptr)
        ParticleGeometry::GenerateParticleGeometry(job, record.vertexData, record.indexData);
    ParticleGeometry::ReleaseGeometryJobData(job);
}

// An instancing job: the block the device uploads into the instance buffer, then the job record.
struct InstancedTask
{
    // PrepareInstancedJob leaves this null. A task that still has null here when it runs writes no
    // instances and only cleans up.
    void* destination;
    ParticleGeometry::GeometryJobData job;
};

// Instanced jobs have no group and no separate free callback, so the task disposes of itself. The
// job data lives inside the task, which is why its references are released before the task's
// memory goes.
void RunInstancedJob(void* data)
{
    InstancedTask* task = static_cast<InstancedTask*>(data);
    if (task->destination != nullptr)
        ParticleGeometry::GenerateParticleGeometry(task->job, task->destination, nullptr);
    ParticleGeometry::ReleaseGeometryJobData(task->job);
    // The task was made with placement new in memory from kMemTempJobAlloc, so it is destroyed by
    // hand and then freed under that same label.
    task->~InstancedTask();
    ZORVA_FREE(kMemTempJobAlloc, task);
}

void FreeGroup(void* records)
{
    ParticleJobGroup* group = GroupOf(records);
    // The label is copied out first because it lies inside the block being freed. The job data and
    // the draw record pointers share the block, so this one free returns them too.
    const MemLabelId label = group->label;
    ZORVA_FREE(label, group);
}

// Trail jobs: the same header before the records, with the trail records behind them.
struct TrailJobGroup
{
    MemLabelId label;
    ParticleGeometry::TrailJobData* jobs;
    size_t count;
};
static_assert(sizeof(TrailJobGroup) <= kHeaderSize, "the trail group header fits before the records");

TrailJobGroup* TrailGroupOf(void* records)
{
    return reinterpret_cast<TrailJobGroup*>(static_cast<uint8_t*>(records) - kHeaderSize);
}

DynamicVBOGeometryJobRecord* TrailRecordsOf(TrailJobGroup* group)
{
    return reinterpret_cast<DynamicVBOGeometryJobRecord*>(reinterpret_cast<uint8_t*>(group) + kHeaderSize);
}

// Same scheme as RunJob, but trail job data owns nothing beyond the particle reference, so the
// release goes straight to the system's data with the three values FillTrailJobData stored.
void RunTrailJob(void* records, unsigned index)
{
    TrailJobGroup* group = TrailGroupOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    ParticleGeometry::TrailJobData& job = group->jobs[index];
    if (record.vertexData != nullptr)
        ParticleGeometry::WriteParticleTrails(job, record.vertexData, uint32_t(record.vertexCount));
    ParticleSystem::ReleaseParticleData(job.particles, job.modules, job.label);
}

void FreeTrailGroup(void* records)
{
    TrailJobGroup* group = TrailGroupOf(records);
    const MemLabelId label = group->label;
    ZORVA_FREE(label, group);
}

// A persistent pool buffer when the device has one free and large enough, else a buffer of this frame.
DynamicBufferHandle AcquireGeometryBuffer(GfxDevice& device, uint32_t kind, uint64_t bytes)
{
    DynamicBufferHandle buffer = AcquirePooledGeometryBuffer(device, kind, bytes);
    // The standalone request takes a 32-bit size. A larger total is capped at 0xFFFFFFFF, since a
    // plain cast would wrap: 0x100000010 bytes would become a request for 16.
    if (buffer.buffer == nullptr)
        buffer = AcquireStandaloneDynamicBuffer(device, kind, uint32_t(std::min<uint64_t>(bytes, 0xFFFFFFFFu)));
    return buffer;
}

// Particle data changes again only once the jobs that read it are done.
void DeferJobFence(const JobFence& fence)
{
    // Without a manager there is nobody to keep the fence, and an empty fence stands for no work
    // to wait for, so both cases are dropped.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        if (!fence.IsEmpty())
            manager->DeferFence(fence);
}

// Texture-sheet flips of older data move to the renderer once.
void TakeLegacyFlip(ParticleSystem& system, Vector3f& flip)
{
    UVModule& uv = system.GetModules().uv;
    if (uv.flipU == 0.0f && uv.flipV == 0.0f)
        return;
    // The module is written below while jobs may still be reading it, so they are finished first.
    // The early return above keeps this wait away from systems that have no old flip values.
    system.SyncJobs(true);
    flip.x = std::clamp(uv.flipU, 0.0f, 1.0f);
    flip.y = std::clamp(uv.flipV, 0.0f, 1.0f);
    // Zeroing the module's values makes the next call return early. Otherwise every camera would
    // overwrite a flip set on the renderer later.
    uv.flipU = 0.0f;
    uv.flipV = 0.0f;
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode), m_TransformDirty(false), m_SystemActive(false)
{
    for (int i = 0; i < 4; ++i)
    {
        m_AcceptedMeshes[i] = nullptr;
        m_MeshLinks[i].SetData(this);
    }
    // An inverted box stands for no bounds yet: the first mesh merged with min and max replaces
    // both corners completely.
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
    // A zeroed record has particleCount 0, so the renderer yields no node until
    // PrepareGeometryJobs has filled it.
    std::memset(&m_DrawRecord, 0, sizeof(m_DrawRecord));
    // A layout hash of 0 marks the layout as not built, which makes the first UpdateVertexLayout
    // do the work.
    std::memset(static_cast<void*>(&m_VertexLayout), 0, sizeof(m_VertexLayout));
    m_VertexFormat = nullptr;
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
    // Out of the renderer scene until its system plays.
    m_SystemEnabled = 0;
    ResetSettings();
}

void ParticleSystemRenderer::ResetSettings()
{
    m_RenderMode = kBillboard;
    m_SortMode = ParticleGeometry::kSortNone;
    m_MinParticleSize = 0.0f;
    m_MaxParticleSize = 0.5f;
    m_CameraVelocityScale = 0.0f;
    m_VelocityScale = 0.0f;
    m_LengthScale = 2.0f;
    m_SortingFudge = 0.0f;
    m_NormalDirection = 1.0f;
    m_ShadowBias = 0.0f;
    m_RenderAlignment = kAlignView;
    m_Pivot = Vector3f(0.0f, 0.0f, 0.0f);
    m_Flip = Vector3f(0.0f, 0.0f, 0.0f);
    m_UseCustomVertexStreams = false;
    m_EnableGPUInstancing = true;
    m_ApplyActiveColorSpace = true;
    m_AllowRoll = true;
    static const uint8_t kDefaultStreams[] = {0, 1, 3, 4, kStreamTerminator};
    // The whole buffer is filled with the terminator before the codes go in, so the list ends
    // right where the codes stop. The default list counts as 4 streams.
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, kDefaultStreams, sizeof(kDefaultStreams));
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh.SetInstanceID(kInstanceIDNone);
    m_MaskInteraction = 0;
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterMessageCallback<&ParticleSystemRenderer::OnMeshDelete>(kDidDeleteMesh);
    RegisterRenderNodePrepareCallbacks(kRendererParticleSystem, &ParticleSystemRenderer::PrepareMainThread,
                                       &ParticleSystemRenderer::PrepareJob, nullptr, nullptr, nullptr);
    ComponentRendererUpdate<ParticleSystemRenderer>::Register(kRendererParticleSystem, 0);
    // This callback fills the draw records that the node preparation registered above tests.
    // Without it particleCount would stay 0 and particle renderers would produce no nodes.
    GetModuleCallbackRecord().willRender[kRendererParticleSystem].Register(
        &ParticleSystemRenderer::PrepareGeometryJobs);
}

void ParticleSystemRenderer::CleanupClass()
{
    RegisterRenderNodePrepareCallbacks(kRendererParticleSystem, nullptr, nullptr, nullptr, nullptr, nullptr);
    GetModuleCallbackRecord().willRender[kRendererParticleSystem].Unregister(
        &ParticleSystemRenderer::PrepareGeometryJobs);
}

template <class TransferFunction> void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The upgrades below test for "at most" a version, so they add up: data of version 1 passes
    // through all of them, data of version 4 only through the first two.
    transfer.SetVersion(6);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_SortMode, "m_SortMode");
    transfer.Transfer(m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_ShadowBias, "m_ShadowBias");
    transfer.Transfer(m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Pivot, "m_Pivot");
    transfer.Transfer(m_Flip, "m_Flip");
    transfer.Transfer(m_UseCustomVertexStreams, "m_UseCustomVertexStreams");
    transfer.Transfer(m_EnableGPUInstancing, "m_EnableGPUInstancing");
    transfer.Transfer(m_ApplyActiveColorSpace, "m_ApplyActiveColorSpace");
    transfer.Transfer(m_AllowRoll, "m_AllowRoll");
    transfer.Align();
    // The stored list may be longer than the buffer: the first codes that fit are kept. A list the data lacks
    // leaves the current one.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    streams.assign(m_VertexStreams, m_VertexStreams + GetVertexStreamCount());
    transfer.Transfer(streams, "m_VertexStreams");
    transfer.Align();
    if (transfer.IsReading())
    {
        const size_t kept = std::min<size_t>(streams.size(), kMaxVertexStreams);
        // Clearing to the terminator first removes the rest of a longer earlier list. Three stored
        // codes then read back as a count of 3, and an empty stored list as 0.
        std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
        if (kept != 0)
            std::memcpy(m_VertexStreams, streams.data(), kept);
    }
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    if (transfer.IsReading())
    {
        // New renderers start with this setting on. Data of version 5 or below gets it switched
        // off here whatever the default was, and the same goes for instancing at version 4 or
        // below.
        if (transfer.IsVersionAtMost(5))
            m_ApplyActiveColorSpace = false;
        if (transfer.IsVersionAtMost(4))
            m_EnableGPUInstancing = false;
        if (transfer.IsVersionAtMost(3) && m_RenderMode == kMesh)
            m_RenderAlignment = kAlignLocal;
        // Stretched pivots were stored in half-sizes.
        if (transfer.IsVersionAtMost(3) && m_RenderMode == kStretchedBillboard)
            m_Pivot = m_Pivot * 0.5f;
        if (transfer.IsVersionAtMost(2))
        {
            // 27 is kept when the data has no mask. In binary it is 11011, so bits 0, 1, 3 and 4
            // are set and the streams become 0, 1, 3, 4 and 5. This replaces the list read above.
            // In version 1 data a mask other than 27 also turns custom streams on.
            int32_t mask = 27;
            transfer.Transfer(mask, "m_VertexStreamMask");
            SetVertexStreamsFromMask(mask);
            if (transfer.IsVersionAtMost(1) && mask != 27)
                m_UseCustomVertexStreams = true;
        }
    }
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if (transfer.IsReading())
    {
        // The stored number goes through the setter because it is later used as a table index; a
        // value outside 0 to 2 becomes 0.
        SetMaskInteraction(m_MaskInteraction);
        // The streams may have changed with the load, so the cached layout is dropped and rebuilt
        // by the next UpdateVertexLayout.
        m_VertexLayout.hash = 0;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemRenderer)

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Slot 0 the particles, slot 1 the trails.
    if (GetMaterialCount() < 2)
        SetMaterialCount(2);
    // What was loaded becomes derived state here: the accepted meshes with their bounds and
    // triangle lists, the shader property for the mask, and the transform data that gets
    // recomputed because it is marked dirty.
    UpdateCachedMeshes();
    UpdateMaskInteractionProperty();
    SetTransformDirty();
}

void ParticleSystemRenderer::MainThreadCleanup()
{
    // The links sit in lists that belong to the meshes. They must leave before this object goes
    // away, or a mesh would still name it as a user.
    for (IntrusiveListNode<Object>& link : m_MeshLinks)
        link.RemoveFromList();
    if (m_InstanceBuffer != nullptr)
    {
        // The render thread may still draw from it.
        GfxDevice& device = GetGfxDevice();
        // Blocks the main thread until the render thread has passed the fence, so draws queued
        // earlier are through before the buffer is deleted.
        device.WaitOnCPUFence(device.InsertCPUFence());
        ZORVA_DELETE(m_InstanceBuffer, kMemParticles);
        m_InstanceBuffer = nullptr;
    }
    Renderer::MainThreadCleanup();
}

// Answers whether mesh particles can be drawn as instances instead of written out as copies. It
// takes the setting, both graphics capabilities, a material in slot 0 with a usable sub-shader,
// and at least one pass with the procedural variant. A false result is no error: the caller falls
// back to copies.
bool ParticleSystemRenderer::UsesMeshInstancing() const
{
    const uint32_t needs = kShaderRequireInstancing | kShaderRequireCompute;
    if (!m_EnableGPUInstancing || (GetGraphicsCaps().shaderCaps & needs) != needs || GetMaterialCount() == 0)
        return false;
    const Material* material = m_Materials[0];
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // The active index is checked against both ends before GetActiveSubShader is called, since a
    // shader may have no active sub-shader.
    if (impl == nullptr || impl->GetActiveSubShaderIndex() < 0 ||
        impl->GetActiveSubShaderIndex() >= impl->GetSubShaderCount())
        return false;
    const SubShader& subShader = impl->GetActiveSubShader();
    for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
        if (subShader.GetPass(p) != nullptr && subShader.GetPass(p)->HasProceduralInstancingVariant())
            return true;
    return false;
}

// Rewrites the stream list from an older bit mask. Bits are taken from low to high and each
// appends its one to three codes, so a mask of 48 (bits 4 and 5) gives 4, 5, 5, 8, 9. Bits from 14
// upwards are ignored. The layout hash is left alone, so the caller has to clear it.
void ParticleSystemRenderer::SetVertexStreamsFromMask(int32_t mask)
{
    // The codes each bit of the older stream mask stood for, in bit order.
    static const uint8_t kCodes[14][3] = {{0},      {1},      {2},      {3},      {4, 5}, {5, 8, 9}, {10, 11},
                                          {14, 12}, {16, 15}, {19, 31}, {21, 22}, {34},   {38},      {25, 27}};
    static const uint8_t kCounts[14] = {1, 1, 1, 1, 2, 3, 2, 2, 2, 2, 2, 1, 1, 2};
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    int n = 0;
    // The inner loop also stops at the buffer's end, so codes that no longer fit are dropped.
    // Casting the mask to unsigned keeps the shift well defined for negative values.
    for (int bit = 0; bit < 14; ++bit)
        if ((uint32_t(mask) >> bit) & 1u)
            for (int c = 0; c < kCounts[bit] && n < kMaxVertexStreams; ++c)
                m_VertexStreams[n++] = kCodes[bit][c];
}

// Rebuilds what the geometry code reads from the four assigned meshes: usable ones packed to the
// front of m_AcceptedMeshes, their strips as triangle lists, and one box around them. With no
// usable mesh the box stays inverted.
void ParticleSystemRenderer::UpdateCachedMeshes()
{
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
    int accepted = 0;
    // Old links and triangle lists are dropped for all four slots before any new mesh is taken,
    // because accepted slots need not match the assigned ones and a link must be out of its old
    // list before it joins another.
    for (int i = 0; i < 4; ++i)
    {
        m_AcceptedMeshes[i] = nullptr;
        m_MeshLinks[i].RemoveFromList();
        m_StripIndices[i].clear_dealloc();
    }
    for (int i = 0; i < 4; ++i)
    {
        Mesh* mesh = m_Meshes[i].Dereference();
        if (mesh == nullptr)
            continue;
        if (!mesh->IsReadable() || !mesh->HasVertexData())
        {
            WarningStringObject(Format("No mesh data available for mesh %s on particle system %s. Make sure "
                                       "Read/Write Enabled is set in the importer to work on the particle system "
                                       "renderer",
                                       mesh->GetName(), GetName())
                                    .c_str(),
                                GetInstanceID());
            // Clearing the assignment keeps the next rebuild from warning about the same mesh
            // again. A mesh with the wrong number of sub-meshes keeps its assignment and is
            // reported on each rebuild.
            m_Meshes[i].SetInstanceID(kInstanceIDNone);
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            ErrorStringObject("Particle system meshes will only work with exactly one (1) sub mesh", GetInstanceID());
            continue;
        }
        // Accepted meshes are packed: with only assigned slots 1 and 3 usable, they land in
        // accepted slots 0 and 1. The strip list and the link use the accepted index as well.
        m_AcceptedMeshes[accepted] = mesh;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        if (subMesh.topology == kPrimitiveTriangleStrip)
            ConvertStrip(*mesh, subMesh, m_StripIndices[accepted]);
        // A mesh assigned twice is linked once, through the first slot that holds it. The loop
        // stops before the current slot, which already contains the mesh and would otherwise count
        // as a match.
        bool linked = false;
        for (int j = 0; j < accepted; ++j)
            linked = linked || m_AcceptedMeshes[j] == mesh;
        if (!linked)
            mesh->AddObjectUserAtFront(m_MeshLinks[accepted]);
        const AABB& bounds = mesh->GetLocalAABB();
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        // Grows the common box axis by axis: meshes spanning -1 to 1 and 0 to 3 on x give -1 to 3.
        for (int axis = 0; axis < 3; ++axis)
        {
            m_MeshBoundsMin[axis] = std::min(m_MeshBoundsMin[axis], low[axis]);
            m_MeshBoundsMax[axis] = std::max(m_MeshBoundsMax[axis], high[axis]);
        }
        ++accepted;
    }
}

// Goes through all four slots instead of stopping at the first hit, because a mesh assigned twice
// fills two slots but has only one link.
void ParticleSystemRenderer::OnMeshDelete(Mesh* mesh)
{
    for (int i = 0; i < 4; ++i)
        if (m_AcceptedMeshes[i] == mesh)
        {
            m_AcceptedMeshes[i] = nullptr;
            m_MeshLinks[i].RemoveFromList();
        }
}

void ParticleSystemRenderer::UpdateMaskInteractionProperty()
{
    // The name is looked up once, on the first call, and the ID is reused by all renderers.
    static const int32_t kMaskInteractionEnabled = GetPropertyID("_MaskInteractionEnabled");
    ShaderPropertySheet* sheet = GetWritableCustomProperties();
    sheet->SetFloat(kMaskInteractionEnabled, m_MaskInteraction != 0 ? 1.0f : 0.0f);
    // The hash has to follow the value just written, so it is computed after the change.
    sheet->ComputeHash();
}

const DeviceStencilState* ParticleSystemRenderer::GetMaskInteractionStencilState(int32_t mask)
{
    // The device keeps one state per mode, shared with the sprites.
    if (mask <= 0 || mask > 2 || GetUncheckedGfxDevice() == nullptr)
        return nullptr;
    return CreateSpriteMaskInteractionStencilState(mask);
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    // NaN becomes 0 as well; a maximum not above the minimum is the minimum.
    m_MinParticleSize = m_MinParticleSize > 0.0f ? m_MinParticleSize : 0.0f;
    // Written as a negated comparison so that a NaN maximum takes this branch as well. The minimum
    // must be repaired before this: a minimum of 0.6 with a maximum of 0.5 gives 0.6 for both.
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
    // A value that differs from itself is NaN, which std::clamp would pass through. NaN falls back
    // to the default, 1 here and 0 for the flip axes below.
    m_NormalDirection = m_NormalDirection == m_NormalDirection ? std::clamp(m_NormalDirection, 0.0f, 1.0f) : 1.0f;
    for (int axis = 0; axis < 3; ++axis)
        m_Flip[axis] = m_Flip[axis] == m_Flip[axis] ? std::clamp(m_Flip[axis], 0.0f, 1.0f) : 0.0f;
    SetMaskInteraction(m_MaskInteraction);
}

void ParticleSystemRenderer::Reset()
{
    Renderer::Reset();
    ResetSettings();
}

void ParticleSystemRenderer::BecameVisible()
{
    Renderer::BecameVisible();
    if (ParticleSystem* system = GetSystem())
        system->ResumeAfterCull();
}

void ParticleSystemRenderer::BecameInvisible()
{
    Renderer::BecameInvisible();
    if (ParticleSystem* system = GetSystem())
        system->CheckCulling();
}

void ParticleSystemRenderer::SetMaskInteraction(int32_t mask)
{
    // The value indexes the tables of mask callbacks and stencil states.
    m_MaskInteraction = mask >= 0 && mask <= 2 ? mask : 0;
}

// A full buffer has no terminator, so the count also stops at kMaxVertexStreams.
int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int n = 0;
    while (n < kMaxVertexStreams && m_VertexStreams[n] != kStreamTerminator)
        ++n;
    return n;
}

// Builds the layout and its vertex format only when the hash is 0, the mark left by loading, by
// SetVertexStreams and by a new material in slot 0. Code that changes the streams elsewhere must
// clear the hash too, or the old layout stays in use.
void ParticleSystemRenderer::UpdateVertexLayout()
{
    if (m_VertexLayout.hash != 0)
        return;
    ParticleGeometry::BuildVertexLayout(m_VertexStreams, GetVertexStreamCount(), m_UseCustomVertexStreams,
                                        m_VertexLayout);
    m_VertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(m_VertexLayout.channels);
}

void ParticleSystemRenderer::SetVertexStreams(const uint8_t* codes, int count, bool custom)
{
    // The codes need no terminator of their own, because the buffer is filled with it first. A
    // negative count is taken as 0 and one beyond the buffer is cut.
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, codes, size_t(std::clamp(count, 0, int(kMaxVertexStreams))));
    m_UseCustomVertexStreams = custom;
    m_VertexLayout.hash = 0;
}

void ParticleSystemRenderer::SetMaterial(InstanceID material, int32_t index)
{
    Renderer::SetMaterial(material, index);
    // Only slot 0, the particles' material, drops the layout; slot 1 belongs to the trails, whose
    // vertex size comes from the trail module.
    if (index == 0)
        m_VertexLayout.hash = 0;
}

// Looked up anew on each call and not cached, so a component added or removed is noticed. The
// result is null without a game object or without a particle system on it, and callers have to
// check.
ParticleSystem* ParticleSystemRenderer::GetSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void ParticleSystemRenderer::SetSystemActive(bool active, ParticleSystem* system)
{
    // Matrices and bounds are only brought up to date when the renderer goes active, since an
    // inactive one is out of the renderer scene.
    if (active)
        SetTransformDirty();
    if (system != nullptr)
        system->SetTransformInterests(active);
    m_SystemActive = active;
    SetSystemEnabled(active);
}

// Stores the matrices and bounds from the system's simulation state; the world matrix passed in is
// used only when there is no system.
void ParticleSystemRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame,
                                                 uint64_t, uint64_t)
{
    m_TransformDirty = false;
    TransformInfo& info = m_TransformInfo;
    const ParticleSystem* system = GetSystem();
    // The vertices are in simulation space.
    const Matrix4x4f simulation = system != nullptr ? system->GetState().simulationMatrix : world;
    StoreRendererMatrices(info, m_LastUpdateFrame, simulation, transformType, frame);
    // The negated comparison catches both inverted bounds, which a system without particles has,
    // and NaN. The box then shrinks to a point at the simulation matrix's position, so no infinite
    // values reach the renderer scene.
    if (system == nullptr || !(system->GetState().boundsMin.x <= system->GetState().boundsMax.x))
    {
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        info.worldAABB = AABB(simulation.GetPosition(), Vector3f(0, 0, 0));
        return;
    }
    const ParticleSystemState& state = system->GetState();
    // The box is stored as centre and half-size: bounds from 1 to 5 on an axis become centre 3 and
    // extent 2.
    info.localAABB = AABB((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    info.worldAABB = TransformAABB(info.localAABB, simulation);
}

// Copies what the job needs from the renderer, the system and the camera, so that the job does not
// read the renderer while it runs. It expects an up-to-date vertex layout and finished system
// jobs. It takes a particle reference, so from here on the job data must either be scheduled or be
// released with ReleaseGeometryJobData.
void ParticleSystemRenderer::FillJobData(ParticleSystem& system, const WillRenderCameraInfo& camera,
                                         ParticleGeometry::GeometryJobData& job)
{
    using namespace ParticleGeometry;
    // Has to come first: the old flip values land in m_Flip, which is copied into the settings and
    // tested for the flip flag below.
    TakeLegacyFlip(system, m_Flip);
    RendererSettings& settings = job.settings;
    settings.renderMode = m_RenderMode;
    settings.sortMode = m_SortMode;
    settings.minParticleSize = m_MinParticleSize;
    settings.maxParticleSize = m_MaxParticleSize;
    settings.cameraVelocityScale = m_CameraVelocityScale;
    settings.velocityScale = m_VelocityScale;
    settings.lengthScale = m_LengthScale;
    settings.sortingFudge = m_SortingFudge;
    settings.normalDirection = m_NormalDirection;
    settings.shadowBias = m_ShadowBias;
    // Particles aligned to their start direction carry their turn in their rotation, about the system's axes.
    const ShapeModule& shape = system.GetModules().shape;
    settings.renderAlignment = shape.enabled && shape.alignToDirection ? int32_t(kAlignLocal) : m_RenderAlignment;
    settings.pivot = m_Pivot;
    settings.flip = m_Flip;
    settings.useCustomVertexStreams = m_UseCustomVertexStreams;
    settings.enableGPUInstancing = m_EnableGPUInstancing;
    settings.applyActiveColorSpace = m_ApplyActiveColorSpace;
    settings.allowRoll = m_AllowRoll;
    settings.layout = m_VertexLayout;
    settings.meshBoundsMin = m_MeshBoundsMin;
    settings.meshBoundsMax = m_MeshBoundsMax;

    const ParticleSystemState& state = system.GetState();
    const ParticleSystemReadOnlyState& main = system.GetReadOnlyState();
    JobFrameData& frame = job.frame;
    ComputeCameraTransforms(frame, camera.viewMatrix, camera.rotation, state.simulationMatrix, state.emitterRotation);
    frame.cameraVelocity = camera.velocity;
    frame.emitterScale = state.emitterScale;
    frame.nearClip = camera.nearPlane;
    frame.limits = ComputeSizeLimits(m_MinParticleSize, m_MaxParticleSize, state.emitterScale.x,
                                     camera.worldToCameraMatrix, state.simulationMatrix, camera.farPlaneWidth,
                                     camera.farPlane, camera.orthographic != 0);
    uint32_t flags = 0;
    if (m_ApplyActiveColorSpace && GetActiveColorSpace() == 1)
        flags |= kFlagLinearColors;
    if (camera.shadowView != 0)
        flags |= kFlagShadowPass;
    // The sprite list's frames for this renderer; their texture replaces the material's.
    UVModule& uv = system.GetModules().uv;
    // Builds the sprite list before GetSpriteFrames reads it further down, where its size becomes
    // the frame count and its records are copied for the job.
    m_DrawRecord.mainTextureOverride = uv.BuildSpriteFrames();
    const std::pair<int, int> tiles = uv.GetTileCount();
    // The lower limit keeps the frame count from becoming 0, and the upper one keeps each number
    // inside its 10 bits. A sheet of 4 by 2 tiles gives 8 frames, with 4 in the lowest bits and 2
    // shifted by kFlagTilesYShift.
    const int32_t tilesX = std::clamp(tiles.first, 1, kMaxTiles), tilesY = std::clamp(tiles.second, 1, kMaxTiles);
    flags |= uint32_t(tilesX) | uint32_t(tilesY) << kFlagTilesYShift;
    const bool sprites = uv.mode == UVModule::kModeSprites;
    const dynamic_array<SpriteFrameRecord>& spriteFrames = uv.GetSpriteFrames();
    frame.frameCount = sprites ? float(spriteFrames.size()) : float(tilesX * tilesY);
    // Six channel bits are kept, so that higher bits of the mask cannot spill into other flags.
    const uint32_t channels = uint32_t(uv.uvChannelMask) & 0x3Fu;
    flags |= channels << kFlagUVChannelShift;
    if (channels != 0 && uv.enabled && (tilesX > 1 || tilesY > 1 || sprites))
        flags |= kFlagSheetUVs;
    if (m_Flip.x != 0.0f || m_Flip.y != 0.0f || m_Flip.z != 0.0f)
        flags |= kFlagFlip;
    if (main.moveWithTransform == 0 && main.scalingMode == 0)
        flags |= kFlagLocalScaledAxes;
    frame.flags = flags;
    job.spriteFrames = nullptr;
    job.spriteFrameCount = 0;
    if (uv.enabled && sprites && !spriteFrames.empty())
    {
        static_assert(sizeof(SpriteFrameRecord) == 8 * sizeof(float), "sprite frames are eight floats");
        const size_t bytes = spriteFrames.size() * sizeof(SpriteFrameRecord);
        // The job gets its own copy, because it may run after the module has been asked to build
        // its frames again for another camera.
        job.spriteFrames = static_cast<float*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
        std::memcpy(job.spriteFrames, spriteFrames.data(), bytes);
        job.spriteFrameCount = uint32_t(spriteFrames.size());
    }
    // The job holds the particle data: a system destroyed meanwhile leaves the last job to free it.
    ParticleBuffer& particles = system.GetParticles();
    particles.AddReference();
    job.label = system.GetMemoryLabel();
    job.particles = &particles;
    job.modules = &system.GetModules();
}

// Prepares one system's trail job and reserves its range in the shared trail buffer. With no trail
// vertices it returns false before anything is written or referenced, and the caller reuses the
// same slot for the next renderer.
bool ParticleSystemRenderer::FillTrailJobData(ParticleSystem& system, const WillRenderCameraInfo& camera,
                                              ParticleGeometry::TrailJobData& job, DynamicVBOGeometryJobRecord& record,
                                              uint64_t& total)
{
    using namespace ParticleGeometry;
    const TrailModule& trail = system.GetModules().trail;
    ParticleBuffer& particles = system.GetParticles();
    const uint32_t vertices = CountTrailVertices(trail, particles);
    if (vertices == 0)
        return false;
    const ParticleSystemState& state = system.GetState();
    // The group's memory comes uninitialised from the allocator, so the entry is cleared before
    // its fields are set.
    std::memset(static_cast<void*>(&job), 0, sizeof(job));
    JobFrameData frame;
    ComputeCameraTransforms(frame, camera.viewMatrix, camera.rotation, state.simulationMatrix, state.emitterRotation);
    job.worldTrails = trail.mode == TrailModule::kEachParticle && trail.worldSpace &&
                      system.GetReadOnlyState().moveWithTransform != 1;
    // Trail points kept in world space need only the view matrix. Others are in simulation space
    // and go through the simulation matrix first, which is why it is multiplied on the right.
    job.intoView = camera.viewMatrix;
    if (!job.worldTrails)
        job.intoView *= state.simulationMatrix;
    job.viewRight = frame.viewRight;
    job.viewUp = frame.viewUp;
    job.viewForward = frame.viewForward;
    job.cameraPosition = frame.cameraPosition;
    job.simulationToWorld = state.simulationMatrix;
    job.emitterScale = state.emitterScale;
    job.attachPoint = state.emitterMatrix.GetPosition();
    job.shadowBias = camera.shadowView != 0 ? trail.shadowBias : 0.0f;
    job.meshMode = m_RenderMode == kMesh;
    const uint32_t stride = trail.generateLightingData ? uint32_t(sizeof(LineVertexLit)) : uint32_t(sizeof(LineVertex));
    // Rounds the running total up to a multiple of this trail's own stride, since lit and unlit
    // vertices differ in size and share the buffer. With a total of 100 and a stride of 24 the
    // range starts at 120, which is vertex 5.
    const uint64_t offset = (total + stride - 1) / stride * stride;
    total = offset + uint64_t(vertices) * stride;
    // The two buffer pointers stay null until the device supplies memory. Trails have no indices,
    // so that count is 0.
    record = DynamicVBOGeometryJobRecord{nullptr, nullptr, int32_t(vertices), 0, int32_t(stride), 2};
    m_DrawRecord.trailVertexCount = vertices;
    m_DrawRecord.trailByteOffset = uint32_t(offset);
    m_DrawRecord.trailLit = trail.generateLightingData ? 1 : 0;
    // This reference is separate from the one FillJobData takes: particles and trails run as
    // different jobs, and each releases its own.
    particles.AddReference();
    job.label = system.GetMemoryLabel();
    job.particles = &particles;
    job.modules = &system.GetModules();
    return true;
}

// Builds the task that writes one record per particle into the instance buffer, and fills the draw
// record for it. On false nothing stays allocated or referenced, so the caller can go on with the
// copying path for the same renderer.
bool ParticleSystemRenderer::PrepareInstancedJob(ParticleSystem& system, const WillRenderCameraInfo& camera,
                                                 GeometryJobBlockInstruction& request)
{
    using namespace ParticleGeometry;
    void* memory = ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(InstancedTask), 16);
    InstancedTask* task = new (memory) InstancedTask;
    std::memset(static_cast<void*>(task), 0, sizeof(InstancedTask));
    ParticleGeometry::GeometryJobData& job = task->job;
    ParticleMeshData& mesh = job.mesh;
    PrepareMeshParticleData(m_AcceptedMeshes, m_StripIndices, system.GetParticles(), true, mesh, true);
    // FillJobData has not run yet, so no particle reference is held, and releasing the mesh data
    // and the task is enough.
    if (mesh.meshCount == 0)
    {
        ReleaseMeshParticleData(mesh);
        ZORVA_FREE(kMemTempJobAlloc, task);
        return false;
    }
    // Instances draw from the meshes' device buffers.
    for (uint32_t k = 0; k < mesh.meshCount; ++k)
        UploadPending(*m_AcceptedMeshes[k]);
    FillJobData(system, camera, job);
    const size_t particles = system.GetParticles().GetCount();
    job.particleCount = uint32_t(particles);
    // Replaces the billboard or mesh layout that FillJobData copied with the one for instance
    // records; PrepareInstancedMeshData below works from this one.
    BuildInstanceLayout(m_VertexStreams, GetVertexStreamCount(), m_UseCustomVertexStreams, job.settings.layout);
    PrepareInstancedMeshData(mesh, system.GetParticles(), job.settings.layout, system.GetModules().uv.enabled,
                             job.frame.flags, m_InstanceBuffer);
    // By now the job holds a particle reference and perhaps a sprite frame copy, so this exit
    // releases the whole job data and not just the mesh part.
    if (m_InstanceBuffer == nullptr || m_InstanceBuffer->GetBuffer() == nullptr)
    {
        ReleaseGeometryJobData(job);
        ZORVA_FREE(kMemTempJobAlloc, task);
        return false;
    }
    ParticleDrawRecord& record = m_DrawRecord;
    record.particleCount = uint32_t(particles);
    record.format = m_VertexFormat;
    // The vertices come from the meshes' own buffers, so the fields that describe ranges in the
    // shared dynamic buffers are set to 0.
    record.stride = 0;
    record.vertexCount = 0;
    record.indexCount = 0;
    record.indexFormat = 0;
    record.instanced = 1;
    ParticleInstancedDraw& draw = record.instances;
    draw.meshCount = mesh.meshCount;
    // Runs over all four entries and not only the used ones, so that meshes and counts from an
    // earlier camera do not survive in the record.
    for (uint32_t k = 0; k < 4; ++k)
    {
        draw.meshes[k] = k < mesh.meshCount && m_AcceptedMeshes[k] != nullptr ? m_AcceptedMeshes[k]->GetInstanceID()
                                                                             : kInstanceIDNone;
        draw.instanceCounts[k] = k < mesh.meshCount ? mesh.entries[k].instanceCount : 0;
    }
    draw.buffer = m_InstanceBuffer->GetBuffer();
    draw.bufferID = m_InstanceBuffer->GetID();
    draw.useMeshColors = mesh.useMeshColors;
    std::memcpy(draw.uvShift, mesh.uvShift, sizeof(draw.uvShift));
    // Each instanced renderer has a fence of its own, while the other renderers of a camera share
    // one fence per batch.
    draw.fence = AllocateGeometryJobFenceNumber();
    // The block has room for one record per particle: 100 particles with a stride of 48 ask for
    // 4800 bytes.
    request = GeometryJobBlockInstruction{int32_t(draw.fence), task, draw.buffer,
                                          uint32_t(particles) * mesh.instanceStride};
    return true;
}

// Works in three steps: size and describe the jobs of each renderer, acquire buffers for the
// summed sizes, then write buffer and fence into the draw records and schedule. Instanced meshes,
// trails and other particles form separate batches, and one renderer can be in the trail batch and
// in one of the others.
void ParticleSystemRenderer::PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count,
                                                 const WillRenderCameraInfo& camera)
{
    // One block holds the header, the records, the job data and the draw record pointers, in this
    // order. It is sized as if every renderer took a slot, so the arrays never grow; group->count
    // tells how many slots are in use.
    const size_t bytes = kHeaderSize + count * (sizeof(DynamicVBOGeometryJobRecord) +
                                                sizeof(ParticleGeometry::GeometryJobData) + sizeof(void*));
    ParticleJobGroup* group = static_cast<ParticleJobGroup*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    group->label = kMemTempJobAlloc;
    group->jobs = reinterpret_cast<ParticleGeometry::GeometryJobData*>(reinterpret_cast<uint8_t*>(RecordsOf(group)) +
                                                                      count * sizeof(DynamicVBOGeometryJobRecord));
    ParticleDrawRecord** drawRecords = reinterpret_cast<ParticleDrawRecord**>(group->jobs + count);
    group->count = 0;
    uint64_t total = 0;
    const size_t trailBytes = kHeaderSize + count * (sizeof(DynamicVBOGeometryJobRecord) +
                                                     sizeof(ParticleGeometry::TrailJobData) + sizeof(void*));
    TrailJobGroup* trails = static_cast<TrailJobGroup*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, trailBytes, 16));
    trails->label = kMemTempJobAlloc;
    trails->jobs = reinterpret_cast<ParticleGeometry::TrailJobData*>(
        reinterpret_cast<uint8_t*>(TrailRecordsOf(trails)) + count * sizeof(DynamicVBOGeometryJobRecord));
    ParticleDrawRecord** trailRecords = reinterpret_cast<ParticleDrawRecord**>(trails->jobs + count);
    trails->count = 0;
    uint64_t trailTotal = 0;
    uint64_t indexTotal = 0;
    dynamic_array<GeometryJobBlockInstruction> instanced(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i]));
        // Reset before the first continue, because a renderer skipped below would otherwise keep
        // the counts of an earlier camera and still get a node.
        renderer.m_DrawRecord.particleCount = 0;
        renderer.m_DrawRecord.trailVertexCount = 0;
        renderer.m_DrawRecord.indexCount = 0;
        renderer.m_DrawRecord.vertexCount = 0;
        renderer.m_DrawRecord.instanced = 0;
        const uint16_t mode = renderer.m_RenderMode;
        ParticleSystem* system = renderer.GetSystem();
        if (system == nullptr)
            continue;
        // Trails are drawn whatever the mode.
        const bool meshes = mode == kMesh;
        const bool quads = mode == kBillboard || mode == kStretchedBillboard || mode == kHorizontalBillboard ||
                           mode == kVerticalBillboard || meshes;
        const bool hasTrails = system->GetModules().trail.enabled;
        if (!quads && !hasTrails)
            continue;
        // The jobs read what the system's update wrote.
        system->SyncJobs(false);
        if (hasTrails)
            if (renderer.FillTrailJobData(*system, camera, trails->jobs[trails->count],
                                          TrailRecordsOf(trails)[trails->count], trailTotal))
                trailRecords[trails->count++] = &renderer.m_DrawRecord;
        // A renderer that draws only trails still gets its node.
        if (!quads)
        {
            // Node preparation tests only particleCount, so it is set here although no particle
            // geometry is written in this mode.
            if (renderer.m_DrawRecord.trailVertexCount != 0)
                renderer.m_DrawRecord.particleCount = uint32_t(system->GetParticleCount());
            continue;
        }
        const size_t particles = system->GetParticleCount();
        // Must come before the stride is taken, which depends on the layout for custom streams and
        // for meshes.
        renderer.UpdateVertexLayout();
        uint32_t stride = renderer.m_UseCustomVertexStreams ? renderer.m_VertexLayout.stride
                                                            : uint32_t(sizeof(ParticleBillboardVertex));
        if (meshes)
            stride = ParticleGeometry::MeshVertexStride(ParticleGeometry::MeshVertexTargetOf(renderer.m_VertexLayout));
        if (particles == 0 || stride == 0)
            continue;
        if (meshes && renderer.UsesMeshInstancing())
        {
            GeometryJobBlockInstruction request;
            if (renderer.PrepareInstancedJob(*system, camera, request))
            {
                instanced.push_back(request);
                continue;
            }
            // Without instance records (no buffer) the copies are drawn.
        }
        // This slot is not claimed until group->count goes up at the end of the loop body. The
        // exits before that leave it to the next renderer, which clears it again.
        ParticleGeometry::GeometryJobData& job = group->jobs[group->count];
        std::memset(static_cast<void*>(&job), 0, sizeof(job));
        // Four vertices per particle, with the particle count first rounded up to a whole group.
        // Billboards keep an index count of 0; mesh particles replace all three values below.
        uint32_t vertices = uint32_t(RoundUpToGroup(particles) * 4), indices = 0, indexStride = 2;
        if (meshes)
        {
            ParticleMeshData& mesh = job.mesh;
            const bool fits = ParticleGeometry::PrepareMeshParticleData(renderer.m_AcceptedMeshes,
                                                                        renderer.m_StripIndices, system->GetParticles(),
                                                                        GetGraphicsCaps().has32BitIndexBuffer, mesh);
            if (!fits)
                WarningStringObject("Trying to render a mesh with 32 bit indices, but only 16 bit indices are "
                                    "supported on this platform.",
                                    renderer.GetInstanceID());
            if (!fits || mesh.meshCount == 0 || mesh.vertexCount == 0)
            {
                // Runs before FillJobData, so there is no particle reference to give back here,
                // only the mesh data.
                ParticleGeometry::ReleaseMeshParticleData(mesh);
                continue;
            }
            vertices = mesh.vertexCount;
            indices = mesh.indexCount;
            indexStride = mesh.indexFormat == 1 ? 4 : 2;
        }
        renderer.FillJobData(*system, camera, job);
        job.particleCount = uint32_t(particles);
        RecordsOf(group)[group->count] = DynamicVBOGeometryJobRecord{
            nullptr, nullptr, int32_t(vertices), int32_t(indices), int32_t(stride), int32_t(indexStride)};
        // Each renderer's vertices and indices start at a whole element of their own size, where the device
        // places them.
        total = (total + stride - 1) / stride * stride;
        // Renderers with 2-byte and 4-byte indices share one buffer: after 10 bytes of 2-byte
        // indices, a 4-byte range starts at 12.
        indexTotal = (indexTotal + indexStride - 1) / indexStride * indexStride;
        ParticleDrawRecord& record = renderer.m_DrawRecord;
        record.particleCount = uint32_t(particles);
        record.byteOffset = uint32_t(total);
        record.stride = stride;
        record.format = renderer.m_VertexFormat;
        record.vertexCount = meshes ? vertices : 0;
        record.indexCount = indices;
        record.indexByteOffset = uint32_t(indexTotal);
        record.indexFormat = indexStride == 4 ? 1 : 0;
        total += uint64_t(vertices) * stride;
        indexTotal += uint64_t(indices) * indexStride;
        drawRecords[group->count++] = &renderer.m_DrawRecord;
    }
    GfxDevice& device = GetGfxDevice();
    if (!instanced.empty())
        device.ScheduleGeometryJobsToBlocks(&RunInstancedJob, &DeferJobFence, instanced.data(),
                                            int32_t(instanced.size()));
    if (trails->count > 0)
    {
        DynamicBufferHandle buffer = AcquireGeometryBuffer(device, kDynamicBufferVertex, trailTotal);
        const uint32_t fence = AllocateGeometryJobFenceNumber();
        // Buffer and fence are known only after all sizes have been added up, so a second pass
        // hands them out through the collected pointers. The renderers share one buffer and differ
        // by their byte offsets.
        for (size_t i = 0; i < trails->count; ++i)
        {
            trailRecords[i]->trailFence = fence;
            trailRecords[i]->trailBuffer = buffer;
        }
        // From here the group belongs to the device, which gets FreeTrailGroup to free it. It is
        // freed directly only in the branch where nothing was scheduled.
        device.ScheduleDynamicVBOGeometryJobs(fence, &RunTrailJob, &FreeTrailGroup, &DeferJobFence,
                                              TrailRecordsOf(trails), int32_t(trails->count), &buffer, nullptr);
    }
    else
        ZORVA_FREE(kMemTempJobAlloc, trails);
    if (group->count == 0)
    {
        ZORVA_FREE(kMemTempJobAlloc, group);
        return;
    }
    DynamicBufferHandle buffer = AcquireGeometryBuffer(device, kDynamicBufferVertex, total);
    // Mesh particles' triangles.
    DynamicBufferHandle indexBuffer = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
    // With billboards alone there are no index bytes, so no index buffer is acquired; the records
    // get the empty handle and the scheduler a null pointer.
    if (indexTotal > 0)
        indexBuffer = AcquireGeometryBuffer(device, kDynamicBufferIndex, indexTotal);
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    for (size_t i = 0; i < group->count; ++i)
    {
        drawRecords[i]->fence = fence;
        drawRecords[i]->buffer = buffer;
        drawRecords[i]->indexBuffer = indexBuffer;
    }
    device.ScheduleDynamicVBOGeometryJobs(fence, &RunJob, &FreeGroup, &DeferJobFence, RecordsOf(group),
                                          int32_t(group->count), &buffer, indexTotal > 0 ? &indexBuffer : nullptr);
    // A device that hands the jobs to its render thread schedules them later: the manager waits for the render
    // thread to get there before it waits for the jobs themselves.
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        if (const uint32_t cpuFence = device.InsertCPUFence())
            manager->RecordRenderFence(cpuFence);
}

namespace
{
// Fills the node's particle data from the renderer's draw record. It returns false when the page
// allocator has no memory, and then the node has not been changed.
bool AttachDrawRecord(RenderNode& node, PageAllocatorBlock& allocator, const ParticleSystemRenderer& renderer)
{
    void* memory = allocator.Allocate(sizeof(ParticleNodeData));
    if (memory == nullptr)
        return false;
    ParticleNodeData* data = new (memory) ParticleNodeData;
    // A copy, because the renderer's own record is reset as soon as geometry is prepared for the
    // next camera.
    data->record = renderer.GetDrawRecord();
    data->renderMode = renderer.GetRenderMode();
    node.perTypeData = data;
    node.draw = ParticleGeometry::GetNodeDraw(renderer.GetMaskInteraction());
    node.secondDraw = nullptr;
    node.batchDraw = ParticleGeometry::GetBatchDraw(renderer.GetMaskInteraction());
    node.cleanup = nullptr;
    // A node with a texture of its own draws alone, and so do mesh particles with 32-bit indices.
    node.batchFlags = data->record.mainTextureOverride == 0 ? uint32_t(kRenderNodeBatchable) : 0u;
    // Comes after the general choice above and overrides it, so a mesh node with 32-bit indices
    // stays alone even without a texture of its own.
    if (data->renderMode == ParticleSystemRenderer::kMesh && data->record.indexFormat == 1)
        node.batchFlags = 0;
    // Instanced mesh particles take the pass's procedural-instancing variant.
    if (data->renderMode == ParticleSystemRenderer::kMesh && data->record.instanced != 0)
        node.batchFlags |= uint32_t(kRenderNodeProceduralInstancing | kRenderNodeInstancingWhenAlone);
    // Added to the node's distance when transparent nodes are sorted.
    node.sortingDistanceBias = renderer.GetSortingFudge();
    // Nodes of one vertex layout and one trail vertex size batch together.
    node.batchParameter = renderer.GetVertexLayout().hash ^ (data->record.trailLit != 0 ? 0xFFFFFFFFu : 0u);
    return true;
}

const ParticleSystemRenderer& ParticleRenderer(const Renderer& renderer)
{
    return static_cast<const ParticleSystemRenderer&>(renderer);
}

// Shared by the main-thread and job callbacks. The first function picks renderers whose draw
// record has particles, and the second attaches the record to the node made for them.
void PrepareNodes(RenderNodeQueuePrepareContext& context, bool inJob)
{
    PrepareRecordNodes(
        context, kRendererParticleSystem, inJob,
        [](const Renderer& renderer) { return ParticleRenderer(renderer).GetDrawRecord().particleCount != 0; },
        [](Renderer& renderer, RenderNode& node, PageAllocatorBlock& allocator)
        { return AttachDrawRecord(node, allocator, ParticleRenderer(renderer)); });
}
} // namespace

uint32_t ParticleSystemRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_DrawRecord.particleCount == 0)
        return kRenderNodeNone;
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    if (!AttachDrawRecord(node, *info.allocator, *this))
    {
        // The base class has already added the node with its references, so they are given back
        // before the node is reported as not added.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    return index;
}

void ParticleSystemRenderer::PrepareMainThread(RenderNodeQueuePrepareContext& context)
{
    PrepareNodes(context, false);
}

void ParticleSystemRenderer::PrepareJob(RenderNodeQueuePrepareContext& context)
{
    PrepareNodes(context, true);
}

// Returns the assigned mesh of a slot, which may be one UpdateCachedMeshes did not accept. The
// index is used as it comes and must be 0 to 3.
Mesh* ParticleSystemRenderer::GetMesh(int index) const
{
    return m_Meshes[index];
}
