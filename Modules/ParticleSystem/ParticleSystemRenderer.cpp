#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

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
constexpr uint32_t kParticleBatchBase = 0;

// The job group's header sits right before the records the job system hands the jobs.
struct ParticleJobGroup
{
    MemLabelId label;
    ParticleGeometry::BillboardInput* inputs;
    size_t count;
};
constexpr size_t kHeaderSize = 64;
static_assert(sizeof(ParticleJobGroup) <= kHeaderSize, "the group header fits before the records");

ParticleJobGroup* GroupOf(void* records)
{
    return reinterpret_cast<ParticleJobGroup*>(static_cast<uint8_t*>(records) - kHeaderSize);
}

DynamicVBOGeometryJobRecord* RecordsOf(ParticleJobGroup* group)
{
    return reinterpret_cast<DynamicVBOGeometryJobRecord*>(reinterpret_cast<uint8_t*>(group) + kHeaderSize);
}

void FreeInput(ParticleGeometry::BillboardInput& input)
{
    ZORVA_FREE(input.label, input.positions);
    input.positions = nullptr;
}

void RunJob(void* records, unsigned index)
{
    ParticleJobGroup* group = GroupOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    ParticleGeometry::BillboardInput& input = group->inputs[index];
    // Without a buffer only the copy goes.
    if (record.vertexData != nullptr)
        ParticleGeometry::WriteBillboards(static_cast<ParticleBillboardVertex*>(record.vertexData), input);
    FreeInput(input);
}

void FreeGroup(void* records)
{
    ParticleJobGroup* group = GroupOf(records);
    const MemLabelId label = group->label;
    ZORVA_FREE(label, group);
}

// Copies the live particles in drawing order: one block holds every array of the input.
bool CopyParticles(const ParticleSystem& system, uint16_t sortMode, const Vector3f& cameraPosition,
                   const Vector3f& cameraForward, ParticleGeometry::BillboardInput& input)
{
    const ParticleBuffer& buffer = system.GetParticles();
    const size_t count = buffer.GetCount();
    const size_t groups = RoundUpToGroup(count) + 4;
    const ParticleSystemModuleSet& modules = system.GetModules();
    const bool sheet = modules.uv.enabled;
    const size_t floats = count * 5 + (sheet ? count : 0);
    uint8_t* block =
        static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, floats * sizeof(float) + count * sizeof(uint32_t)));
    if (block == nullptr)
        return false;
    input.label = kMemTempJobAlloc;
    input.count = uint32_t(count);
    input.positions = reinterpret_cast<float*>(block);
    input.sizes = input.positions + 3 * count;
    input.rotations = input.sizes + count;
    input.frames = sheet ? input.rotations + count : nullptr;
    input.colors = reinterpret_cast<uint32_t*>(input.rotations + count + (sheet ? count : 0));
    const std::pair<int, int> tiles = modules.uv.GetTileCount();
    input.tilesX = tiles.first;
    input.tilesY = tiles.second;

    dynamic_array<uint32_t> colors(groups, kMemTempAlloc);
    dynamic_array<float> frames(sheet ? groups : 0, kMemTempAlloc);
    ParticleSystem::UpdateModulesRenderTime(modules, buffer, colors.data(), sheet ? frames.data() : nullptr, false, 0);
    dynamic_array<uint32_t> order(count, kMemTempAlloc);
    ParticleGeometry::SortParticles(buffer, sortMode, cameraPosition, cameraForward, order.data());
    const ParticleFloats& sizes = buffer.hasCurrentSize ? buffer.currentSize[0] : buffer.startSize[0];
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t from = order[i];
        for (int axis = 0; axis < 3; ++axis)
            input.positions[3 * i + size_t(axis)] = buffer.position[axis][from];
        // Dead particles (negative ages) keep no extent.
        input.sizes[i] = buffer.agePercent[from] >= 0.0f ? std::max(sizes[from], 0.0f) : 0.0f;
        input.rotations[i] = buffer.rotation[2][from];
        input.colors[i] = colors[from];
        if (sheet)
            input.frames[i] = frames[from];
    }
    return true;
}

// The axes of the camera in simulation space and how the quads of this renderer face.
ParticleGeometry::BillboardFrame FrameFor(const ParticleSystemRenderer& renderer, const ParticleSystem& system,
                                          const Matrix4x4f& cameraToWorld, bool shadowView)
{
    const Matrix4x4f& toSimulation = system.GetState().inverseSimulationMatrix;
    ParticleGeometry::BillboardFrame frame;
    const Vector3f viewRight = Normalize(toSimulation.MultiplyVector3(cameraToWorld.GetAxisX()));
    const Vector3f viewUp = Normalize(toSimulation.MultiplyVector3(cameraToWorld.GetAxisY()));
    const Vector3f viewBack = Normalize(toSimulation.MultiplyVector3(cameraToWorld.GetAxisZ()));
    frame.right = viewRight;
    frame.up = viewUp;
    frame.normal = viewBack;
    frame.cameraPosition = toSimulation.MultiplyPoint3(cameraToWorld.GetPosition());
    frame.cameraUp = viewUp;
    frame.kind = 0;
    const uint16_t mode = renderer.GetRenderMode();
    if (mode == ParticleSystemRenderer::kHorizontalBillboard)
    {
        frame.right = Vector3f(1, 0, 0);
        frame.up = Vector3f(0, 0, 1);
        frame.normal = Vector3f(0, 1, 0);
        return frame;
    }
    if (mode == ParticleSystemRenderer::kVerticalBillboard)
    {
        frame.up = Vector3f(0, 1, 0);
        frame.kind = 2;
        return frame;
    }
    switch (renderer.GetRenderAlignment())
    {
    case ParticleSystemRenderer::kAlignWorld:
        frame.right = Vector3f(1, 0, 0);
        frame.up = Vector3f(0, 1, 0);
        frame.normal = Vector3f(0, 0, -1);
        frame.right = Normalize(toSimulation.MultiplyVector3(frame.right));
        frame.up = Normalize(toSimulation.MultiplyVector3(frame.up));
        frame.normal = Normalize(toSimulation.MultiplyVector3(frame.normal));
        break;
    case ParticleSystemRenderer::kAlignLocal:
    {
        // The emitter's axes within the simulation space.
        const Matrix4x4f& emitter = system.GetState().emitterMatrix;
        frame.right = Normalize(emitter.GetAxisX());
        frame.up = Normalize(emitter.GetAxisY());
        frame.normal = -Normalize(emitter.GetAxisZ());
        break;
    }
    case ParticleSystemRenderer::kAlignFacing:
        // A shadow map has no camera position to face: its quads face the view.
        frame.kind = shadowView ? 0 : 1;
        break;
    default:
        break;
    }
    return frame;
}
} // namespace

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode), m_TransformDirty(false), m_SystemActive(false)
{
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
    std::memset(&m_DrawRecord, 0, sizeof(m_DrawRecord));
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
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, kDefaultStreams, sizeof(kDefaultStreams));
    for (PPtr<Mesh>& mesh : m_Meshes)
        mesh.SetInstanceID(kInstanceIDNone);
    m_MaskInteraction = 0;
}

void ParticleSystemRenderer::InitializeClass()
{
    RegisterRenderNodePrepareCallbacks(kRendererParticleSystem, &ParticleSystemRenderer::PrepareMainThread,
                                       &ParticleSystemRenderer::PrepareJob, nullptr, nullptr, nullptr);
    ComponentRendererUpdate<ParticleSystemRenderer>::Register(kRendererParticleSystem, 0);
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
    // The stored list may be longer than the buffer: the first codes that fit are kept.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
    if (!transfer.IsReading())
        streams.assign(m_VertexStreams, m_VertexStreams + GetVertexStreamCount());
    transfer.Transfer(streams, "m_VertexStreams");
    transfer.Align();
    if (transfer.IsReading())
    {
        const size_t kept = std::min<size_t>(streams.size(), kMaxVertexStreams);
        std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
        if (kept != 0)
            std::memcpy(m_VertexStreams, streams.data(), kept);
    }
    transfer.Transfer(m_Meshes[0], "m_Mesh");
    transfer.Transfer(m_Meshes[1], "m_Mesh1");
    transfer.Transfer(m_Meshes[2], "m_Mesh2");
    transfer.Transfer(m_Meshes[3], "m_Mesh3");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    if (transfer.IsReading())
        SetMaskInteraction(m_MaskInteraction);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParticleSystemRenderer)

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Slot 0 the particles, slot 1 the trails.
    if (GetMaterialCount() < 2)
        SetMaterialCount(2);
    SetTransformDirty();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_MinParticleSize = std::max(m_MinParticleSize, 0.0f);
    m_MaxParticleSize = std::max(m_MaxParticleSize, 0.0f);
    m_NormalDirection = std::clamp(m_NormalDirection, 0.0f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        m_Flip[axis] = std::clamp(m_Flip[axis], 0.0f, 1.0f);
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

int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int n = 0;
    while (n < kMaxVertexStreams && m_VertexStreams[n] != kStreamTerminator)
        ++n;
    return n;
}

ParticleSystem* ParticleSystemRenderer::GetSystem() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

void ParticleSystemRenderer::SetSystemActive(bool active, ParticleSystem* system)
{
    if (active)
        SetTransformDirty();
    if (system != nullptr)
        system->SetTransformInterests(active);
    m_SystemActive = active;
    SetSystemEnabled(active);
}

void ParticleSystemRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame,
                                                 uint64_t, uint64_t)
{
    m_TransformDirty = false;
    TransformInfo& info = m_TransformInfo;
    const ParticleSystem* system = GetSystem();
    // The vertices are in simulation space.
    const Matrix4x4f simulation = system != nullptr ? system->GetState().simulationMatrix : world;
    StoreRendererMatrices(info, m_LastUpdateFrame, simulation, transformType, frame);
    if (system == nullptr || !(system->GetState().boundsMin.x <= system->GetState().boundsMax.x))
    {
        info.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        info.worldAABB = AABB(simulation.GetPosition(), Vector3f(0, 0, 0));
        return;
    }
    const ParticleSystemState& state = system->GetState();
    info.localAABB = AABB((state.boundsMin + state.boundsMax) * 0.5f, (state.boundsMax - state.boundsMin) * 0.5f);
    info.worldAABB = TransformAABB(info.localAABB, simulation);
}

void ParticleSystemRenderer::PrepareGeometryJobs(BaseRenderer* const* renderers, size_t count,
                                                 const WillRenderCameraInfo& camera)
{
    Matrix4x4f cameraToWorld;
    camera.worldToCameraMatrix.InvertAffine(cameraToWorld);
    const size_t bytes = kHeaderSize + count * (sizeof(DynamicVBOGeometryJobRecord) +
                                                sizeof(ParticleGeometry::BillboardInput) + sizeof(void*));
    ParticleJobGroup* group = static_cast<ParticleJobGroup*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
    group->label = kMemTempJobAlloc;
    group->inputs = reinterpret_cast<ParticleGeometry::BillboardInput*>(reinterpret_cast<uint8_t*>(RecordsOf(group)) +
                                                                        count * sizeof(DynamicVBOGeometryJobRecord));
    ParticleDrawRecord** drawRecords = reinterpret_cast<ParticleDrawRecord**>(group->inputs + count);
    group->count = 0;
    uint64_t total = 0;
    const uint32_t stride = sizeof(ParticleBillboardVertex);
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i]));
        renderer.m_DrawRecord.particleCount = 0;
        const uint16_t mode = renderer.m_RenderMode;
        // Stretched and mesh particles have writers of their own.
        if (mode != kBillboard && mode != kHorizontalBillboard && mode != kVerticalBillboard)
            continue;
        const ParticleSystem* system = renderer.GetSystem();
        if (system == nullptr || system->GetParticleCount() == 0)
            continue;
        ParticleGeometry::BillboardInput& input = group->inputs[group->count];
        std::memset(static_cast<void*>(&input), 0, sizeof(input));
        input.frame = FrameFor(renderer, *system, cameraToWorld, camera.shadowView != 0);
        input.pivot = renderer.m_Pivot;
        const Vector3f forward =
            -Normalize(system->GetState().inverseSimulationMatrix.MultiplyVector3(cameraToWorld.GetAxisZ()));
        if (!CopyParticles(*system, renderer.m_SortMode, input.frame.cameraPosition, forward, input))
            continue;
        RecordsOf(group)[group->count] =
            DynamicVBOGeometryJobRecord{nullptr, nullptr, int32_t(input.count * 4), 0, int32_t(stride), 2};
        renderer.m_DrawRecord.particleCount = input.count;
        renderer.m_DrawRecord.byteOffset = uint32_t(total);
        total += uint64_t(input.count) * 4 * stride;
        drawRecords[group->count++] = &renderer.m_DrawRecord;
    }
    if (group->count == 0)
    {
        ZORVA_FREE(kMemTempJobAlloc, group);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    DynamicBufferHandle buffer =
        AcquireStandaloneDynamicBuffer(device, kDynamicBufferVertex, uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu)));
    const uint32_t fence = AllocateGeometryJobFenceNumber();
    for (size_t i = 0; i < group->count; ++i)
    {
        drawRecords[i]->fence = fence;
        drawRecords[i]->buffer = buffer;
    }
    device.ScheduleDynamicVBOGeometryJobs(fence, &RunJob, &FreeGroup, nullptr, RecordsOf(group), int32_t(group->count),
                                          &buffer, nullptr);
}

namespace
{
bool AttachDrawRecord(RenderNode& node, PageAllocatorBlock& allocator, const ParticleDrawRecord& record)
{
    void* memory = allocator.Allocate(sizeof(ParticleDrawRecord));
    if (memory == nullptr)
        return false;
    node.perTypeData = new (memory) ParticleDrawRecord(record);
    node.draw = &ParticleGeometry::DrawNode;
    node.secondDraw = nullptr;
    node.batchDraw = &ParticleGeometry::DrawBatch;
    node.cleanup = nullptr;
    node.batchFlags = kRenderNodeBatchable;
    node.batchParameter = kParticleBatchBase;
    return true;
}

void PrepareNodes(RenderNodeQueuePrepareContext& context, bool inJob)
{
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererParticleSystem;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        ParticleSystemRenderer& renderer =
            *static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(sceneNode.renderer));
        const ParticleDrawRecord& record = renderer.GetDrawRecord();
        if (record.particleCount == 0)
            continue;
        if (inJob && !BaseRenderer::AreMaterialsReady(renderer))
        {
            context.AppendPendingRenderer();
            continue;
        }
        RenderNode& node = context.nodes[context.nodeIndex];
        if (!renderer.FlattenCommonNodeData(node, context.allocator, context.GetLODFade(sceneNode), inJob))
            continue;
        if (!AttachDrawRecord(node, context.allocator, record))
        {
            ReleaseRenderNodeReferences(node);
            continue;
        }
        ++context.nodeIndex;
    }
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
    if (!AttachDrawRecord(node, *info.allocator, m_DrawRecord))
    {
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
