#include "Modules/ParticleSystem/ParticleSystemRenderer.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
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
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/RendererNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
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

// A strip sub-mesh as the triangle list the mesh writers read.
void ConvertStrip(const Mesh& mesh, const SubMesh& subMesh, dynamic_array<uint32_t>& triangles)
{
    const dynamic_array<uint8_t>& bytes = mesh.GetIndexBuffer();
    const size_t size = mesh.GetIndexFormat() == 1 ? 4 : 2;
    const size_t first = subMesh.firstByte / size;
    const size_t available = bytes.size() / size;
    if (first >= available)
        return;
    const size_t count = std::min<size_t>(subMesh.indexCount, available - first);
    if (size == 4)
        AppendStripAsTriangles(reinterpret_cast<const uint32_t*>(bytes.data()) + first, count, triangles);
    else
        AppendStripAsTriangles(reinterpret_cast<const uint16_t*>(bytes.data()) + first, count, triangles);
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
        ParticleGeometry::WriteBillboards(record.vertexData, input);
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
                   const Vector3f& cameraForward, bool flip, ParticleGeometry::BillboardInput& input)
{
    const ParticleBuffer& buffer = system.GetParticles();
    const size_t count = buffer.GetCount();
    const size_t groups = RoundUpToGroup(count) + 4;
    const ParticleSystemModuleSet& modules = system.GetModules();
    const bool sheet = modules.uv.enabled;
    const bool size3D = buffer.has3DSize;
    const bool rotation3D = buffer.has3DRotation;
    // Positions, sizes, rotations, ages; then what only some systems carry; then the words.
    const size_t floats = count * (6 + (sheet ? 1 : 0) + (size3D ? 1 : 0) + (rotation3D ? 3 : 0));
    const size_t words = count * (flip ? 2 : 1);
    const size_t recordBytes = input.custom ? count * input.layout.streamDataSize : 0;
    // Sprite mode: the frame table as it is now, eight floats a frame.
    const dynamic_array<SpriteFrameRecord>& spriteFrames = modules.uv.GetSpriteFrames();
    const bool spriteMode = sheet && modules.uv.mode == UVModule::kModeSprites && !spriteFrames.empty();
    const size_t spriteFloats = spriteMode ? spriteFrames.size() * 8 : 0;
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, (floats + spriteFloats) * sizeof(float) +
                                                                              words * sizeof(uint32_t) + recordBytes));
    if (block == nullptr)
        return false;
    float* next = reinterpret_cast<float*>(block);
    auto take = [&next, count](size_t per)
    {
        float* taken = next;
        next += count * per;
        return taken;
    };
    input.label = kMemTempJobAlloc;
    input.count = uint32_t(count);
    input.positions = take(3);
    input.sizes = take(1);
    input.rotations = take(1);
    input.ages = take(1);
    input.frames = sheet ? take(1) : nullptr;
    input.sizesY = size3D ? take(1) : nullptr;
    input.rotations3D = rotation3D ? take(3) : nullptr;
    input.colors = reinterpret_cast<uint32_t*>(next);
    input.seeds = flip ? input.colors + count : nullptr;
    input.records = recordBytes != 0 ? reinterpret_cast<uint8_t*>(input.colors + words) : nullptr;
    if (spriteMode)
    {
        float* table = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(input.colors + words) + recordBytes);
        static_assert(sizeof(SpriteFrameRecord) == 8 * sizeof(float), "sprite frames are eight floats");
        std::memcpy(table, spriteFrames.data(), spriteFloats * sizeof(float));
        input.spriteFrames = table;
        input.spriteFrameCount = uint32_t(spriteFrames.size());
    }
    const std::pair<int, int> tiles = modules.uv.GetTileCount();
    input.tilesX = tiles.first;
    input.tilesY = tiles.second;

    dynamic_array<uint32_t> colors(groups, kMemTempAlloc);
    dynamic_array<float> frames(sheet ? groups : 0, kMemTempAlloc);
    ParticleSystem::UpdateModulesRenderTime(modules, buffer, colors.data(), sheet ? frames.data() : nullptr, false, 0);
    dynamic_array<uint32_t> order(count, kMemTempAlloc);
    ParticleGeometry::SortParticles(buffer, sortMode, cameraPosition, cameraForward, order.data());
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t from = order[i];
        for (int axis = 0; axis < 3; ++axis)
            input.positions[3 * i + size_t(axis)] = buffer.position[axis][from];
        input.sizes[i] = sizes[0][from];
        input.rotations[i] = buffer.rotation[2][from];
        input.ages[i] = buffer.agePercent[from];
        input.colors[i] = colors[from];
        if (sheet)
            input.frames[i] = frames[from];
        if (size3D)
            input.sizesY[i] = sizes[1][from];
        if (rotation3D)
            for (int axis = 0; axis < 3; ++axis)
                input.rotations3D[3 * i + size_t(axis)] = buffer.rotation[axis][from];
        if (flip)
            input.seeds[i] = buffer.randomSeed[from];
    }
    if (input.records != nullptr)
        ParticleGeometry::WriteParticleStreamData(input.layout, buffer, order.data(), count, input.frames,
                                                  float(tiles.first * tiles.second), input.simulationToWorld,
                                                  input.records);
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
    frame.viewForward = viewBack;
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
        frame.right = Normalize(toSimulation.MultiplyVector3(Vector3f(1, 0, 0)));
        frame.up = Normalize(toSimulation.MultiplyVector3(Vector3f(0, 1, 0)));
        frame.normal = Normalize(toSimulation.MultiplyVector3(Vector3f(0, 0, 1)));
        break;
    case ParticleSystemRenderer::kAlignLocal:
    {
        // The emitter's axes within the simulation space.
        const Matrix4x4f& emitter = system.GetState().emitterMatrix;
        frame.right = Normalize(emitter.GetAxisX());
        frame.up = Normalize(emitter.GetAxisY());
        frame.normal = Normalize(emitter.GetAxisZ());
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

// Texture-sheet flips of older data move to the renderer once.
void TakeLegacyFlip(ParticleSystem& system, Vector3f& flip)
{
    UVModule& uv = system.GetModules().uv;
    if (uv.flipU == 0.0f && uv.flipV == 0.0f)
        return;
    system.SyncJobs(true);
    flip.x = std::clamp(uv.flipU, 0.0f, 1.0f);
    flip.y = std::clamp(uv.flipV, 0.0f, 1.0f);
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
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
    std::memset(&m_DrawRecord, 0, sizeof(m_DrawRecord));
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
    // The stored list may be longer than the buffer: the first codes that fit are kept. A list the data lacks
    // leaves the current one.
    dynamic_array<uint8_t> streams(kMemTempAlloc);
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
    if (transfer.IsReading())
    {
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
        SetMaskInteraction(m_MaskInteraction);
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
    UpdateCachedMeshes();
    UpdateMaskInteractionProperty();
    SetTransformDirty();
}

void ParticleSystemRenderer::MainThreadCleanup()
{
    for (IntrusiveListNode<Object>& link : m_MeshLinks)
        link.RemoveFromList();
    Renderer::MainThreadCleanup();
}

void ParticleSystemRenderer::SetVertexStreamsFromMask(int32_t mask)
{
    // The codes each bit of the older stream mask stood for, in bit order.
    static const uint8_t kCodes[14][3] = {{0},      {1},      {2},      {3},      {4, 5}, {5, 8, 9}, {10, 11},
                                          {14, 12}, {16, 15}, {19, 31}, {21, 22}, {34},   {38},      {25, 27}};
    static const uint8_t kCounts[14] = {1, 1, 1, 1, 2, 3, 2, 2, 2, 2, 2, 1, 1, 2};
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    int n = 0;
    for (int bit = 0; bit < 14; ++bit)
        if ((uint32_t(mask) >> bit) & 1u)
            for (int c = 0; c < kCounts[bit] && n < kMaxVertexStreams; ++c)
                m_VertexStreams[n++] = kCodes[bit][c];
}

void ParticleSystemRenderer::UpdateCachedMeshes()
{
    const float big = std::numeric_limits<float>::infinity();
    m_MeshBoundsMin = Vector3f(big, big, big);
    m_MeshBoundsMax = Vector3f(-big, -big, -big);
    int accepted = 0;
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
            m_Meshes[i].SetInstanceID(kInstanceIDNone);
            continue;
        }
        if (mesh->GetSubMeshCount() != 1)
        {
            ErrorStringObject("Particle system meshes will only work with exactly one (1) sub mesh", GetInstanceID());
            continue;
        }
        m_AcceptedMeshes[accepted] = mesh;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        if (subMesh.topology == kPrimitiveTriangleStrip)
            ConvertStrip(*mesh, subMesh, m_StripIndices[accepted]);
        bool linked = false;
        for (int j = 0; j < accepted; ++j)
            linked = linked || m_AcceptedMeshes[j] == mesh;
        if (!linked)
            mesh->AddObjectUserAtFront(m_MeshLinks[accepted]);
        const AABB& bounds = mesh->GetLocalAABB();
        const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
        for (int axis = 0; axis < 3; ++axis)
        {
            m_MeshBoundsMin[axis] = std::min(m_MeshBoundsMin[axis], low[axis]);
            m_MeshBoundsMax[axis] = std::max(m_MeshBoundsMax[axis], high[axis]);
        }
        ++accepted;
    }
}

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
    static const int32_t kMaskInteractionEnabled = GetPropertyID("_MaskInteractionEnabled");
    ShaderPropertySheet* sheet = GetWritableCustomProperties();
    sheet->SetFloat(kMaskInteractionEnabled, m_MaskInteraction != 0 ? 1.0f : 0.0f);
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
    if (!(m_MaxParticleSize > m_MinParticleSize))
        m_MaxParticleSize = m_MinParticleSize;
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

int ParticleSystemRenderer::GetVertexStreamCount() const
{
    int n = 0;
    while (n < kMaxVertexStreams && m_VertexStreams[n] != kStreamTerminator)
        ++n;
    return n;
}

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
    std::memset(m_VertexStreams, kStreamTerminator, sizeof(m_VertexStreams));
    std::memcpy(m_VertexStreams, codes, size_t(std::clamp(count, 0, int(kMaxVertexStreams))));
    m_UseCustomVertexStreams = custom;
    m_VertexLayout.hash = 0;
}

void ParticleSystemRenderer::SetMaterial(InstanceID material, int32_t index)
{
    Renderer::SetMaterial(material, index);
    if (index == 0)
        m_VertexLayout.hash = 0;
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
    for (size_t i = 0; i < count; ++i)
    {
        ParticleSystemRenderer& renderer = *static_cast<ParticleSystemRenderer*>(static_cast<Renderer*>(renderers[i]));
        renderer.m_DrawRecord.particleCount = 0;
        const uint16_t mode = renderer.m_RenderMode;
        // Stretched and mesh particles have writers of their own.
        if (mode != kBillboard && mode != kHorizontalBillboard && mode != kVerticalBillboard)
            continue;
        ParticleSystem* system = renderer.GetSystem();
        if (system == nullptr || system->GetParticleCount() == 0)
            continue;
        ParticleGeometry::BillboardInput& input = group->inputs[group->count];
        std::memset(static_cast<void*>(&input), 0, sizeof(input));
        TakeLegacyFlip(*system, renderer.m_Flip);
        // The sprite list's frames for this renderer; their texture replaces the material's.
        renderer.m_DrawRecord.mainTextureOverride = system->GetModules().uv.BuildSpriteFrames();
        const bool shadow = camera.shadowView != 0;
        input.frame = FrameFor(renderer, *system, cameraToWorld, shadow);
        input.pivot = renderer.m_Pivot;
        const ParticleSystemState& state = system->GetState();
        input.simulationToWorld = state.simulationMatrix;
        input.limits = ParticleGeometry::ComputeSizeLimits(
            renderer.m_MinParticleSize, renderer.m_MaxParticleSize, state.emitterScale.x, camera.worldToCameraMatrix,
            state.simulationMatrix, camera.farPlaneWidth, camera.farPlane, camera.orthographic != 0);
        input.shadowBias = shadow ? renderer.m_ShadowBias : 0.0f;
        // Held against the camera's roll, View and Facing quads keep their angle on screen.
        if (!renderer.m_AllowRoll && mode == kBillboard &&
            (renderer.m_RenderAlignment == kAlignView || renderer.m_RenderAlignment == kAlignFacing))
            input.roll = ParticleGeometry::ComputeCameraRoll(camera.rotation);
        const bool flip = renderer.m_Flip.x != 0.0f || renderer.m_Flip.y != 0.0f || renderer.m_Flip.z != 0.0f;
        input.flipX = renderer.m_Flip.x;
        input.flipY = renderer.m_Flip.y;
        renderer.UpdateVertexLayout();
        input.custom = renderer.m_UseCustomVertexStreams;
        input.layout = renderer.m_VertexLayout;
        const uint32_t stride =
            input.custom ? renderer.m_VertexLayout.stride : uint32_t(sizeof(ParticleBillboardVertex));
        const Vector3f forward = -Normalize(state.inverseSimulationMatrix.MultiplyVector3(cameraToWorld.GetAxisZ()));
        if (stride == 0 ||
            !CopyParticles(*system, renderer.m_SortMode, input.frame.cameraPosition, forward, flip, input))
            continue;
        RecordsOf(group)[group->count] =
            DynamicVBOGeometryJobRecord{nullptr, nullptr, int32_t(input.count * 4), 0, int32_t(stride), 2};
        // Each renderer's vertices start at a whole vertex of its own stride.
        total = (total + stride - 1) / stride * stride;
        renderer.m_DrawRecord.particleCount = input.count;
        renderer.m_DrawRecord.byteOffset = uint32_t(total);
        renderer.m_DrawRecord.stride = stride;
        renderer.m_DrawRecord.format = renderer.m_VertexFormat;
        total += uint64_t(input.count) * 4 * stride;
        drawRecords[group->count++] = &renderer.m_DrawRecord;
    }
    if (group->count == 0)
    {
        ZORVA_FREE(kMemTempJobAlloc, group);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // A persistent pool buffer when the device has one free and large enough, else a buffer of this frame.
    DynamicBufferHandle buffer = AcquirePooledGeometryBuffer(device, kDynamicBufferVertex, total);
    if (buffer.buffer == nullptr)
        buffer = AcquireStandaloneDynamicBuffer(device, kDynamicBufferVertex,
                                                uint32_t(std::min<uint64_t>(total, 0xFFFFFFFFu)));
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
bool AttachDrawRecord(RenderNode& node, PageAllocatorBlock& allocator, const ParticleSystemRenderer& renderer)
{
    void* memory = allocator.Allocate(sizeof(ParticleNodeData));
    if (memory == nullptr)
        return false;
    ParticleNodeData* data = new (memory) ParticleNodeData;
    data->record = renderer.GetDrawRecord();
    data->renderMode = renderer.GetRenderMode();
    node.perTypeData = data;
    node.draw = ParticleGeometry::GetNodeDraw(renderer.GetMaskInteraction());
    node.secondDraw = nullptr;
    node.batchDraw = ParticleGeometry::GetBatchDraw(renderer.GetMaskInteraction());
    node.cleanup = nullptr;
    // A node with a texture of its own draws alone.
    node.batchFlags = data->record.mainTextureOverride == 0 ? uint32_t(kRenderNodeBatchable) : 0u;
    // Nodes of one vertex layout batch together.
    node.batchParameter = renderer.GetVertexLayout().hash;
    return true;
}

const ParticleSystemRenderer& ParticleRenderer(const Renderer& renderer)
{
    return static_cast<const ParticleSystemRenderer&>(renderer);
}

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
