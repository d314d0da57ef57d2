/*
 * Draws a projector's material over geometry that is already in the render queue. Projectors
 * register with the render manager under a queue number, and AppendProjectorRenderNodes turns each
 * one that has receivers into a node. AddRenderNode computes the matrices, collects the receivers
 * inside the projector's frustum and stores both in page-allocated memory. DrawProjectorNode later
 * draws each receiver again with the projector's passes, and the node's cleanup gives back the
 * material data. Receivers are kept as queue indices, so nodes must not move between building and
 * drawing.
 */
#include "Runtime/Camera/Projector.h"

#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Projector, 119, kTypeNoFlags, &Projector::InitializeClass, nullptr, nullptr)

namespace
{
// The render queue a projector takes when it has no material or one of the opaque default.
constexpr int32_t kProjectorDefaultQueue = 2501;
constexpr int32_t kOpaqueQueue = 2000;
// Built-in matrices the projector draw writes.
constexpr int32_t kBuiltinMatrixProjector = 11;
constexpr int32_t kBuiltinMatrixProjectorDistance = 12;
constexpr int32_t kBuiltinMatrixProjectorClip = 13;

// Magnitudes below this keep their sign at this size.
float AwayFromZero(float value)
{
    // Zero becomes 1e-8 and -1e-9 becomes -1e-8. NaN fails both comparisons and also becomes 1e-8.
    constexpr float kMinimum = 1e-8f;
    if (std::fabs(value) >= kMinimum)
        return value;
    return value < 0.0f ? -kMinimum : kMinimum;
}

// The product of the matrices, left to right.
template <class... Rest> Matrix4x4f Product(const Matrix4x4f& first, const Rest&... rest)
{
    // The left fold expands to ((result *= a) *= b), so the last argument is the first to act on a
    // point.
    Matrix4x4f result = first;
    (result *= ... *= rest);
    return result;
}

Matrix4x4f Scale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Puts the distance along the projector's axis into x.
Matrix4x4f DepthIntoX()
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0f;
    // The x row now reads z, so the point (3, 4, 7) becomes (7, 4, 7).
    m.Get(0, 2) = 1.0f;
    return m;
}

void ReleaseProjectorNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    if (ProjectorRenderData* data = static_cast<ProjectorRenderData*>(node.perTypeData))
    {
        if (data->sharedMaterialData != nullptr)
            data->sharedMaterialData->Release();
        // Clearing the pointer keeps a second cleanup from releasing the reference twice. The
        // record itself is page memory and isn't freed here.
        data->sharedMaterialData = nullptr;
    }
}

// The generic draw operation: loops without a context of their own draw with the camera's.
void DrawProjectorNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, uint32_t)
{
    DrawProjectorNode(queue, nodeIndex, GetCameraRenderPassContext());
}

bool IgnoresProjectors(const RenderNodeMaterial& slot)
{
    const SharedMaterialData* data = slot.sharedMaterialData;
    const Shader* shader = data != nullptr ? data->m_Shader : nullptr;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // A slot without material data, shader or implementation counts as accepting projectors.
    return impl != nullptr && impl->GetIgnoreProjector();
}

// The pass with the material's keywords added to the context's for the time of the call.
int32_t ApplyProjectorPass(SharedMaterialData& data, ShaderPassContext& context, ShaderPass& pass)
{
    // The old set is put back after the pass is applied. Otherwise the material's keywords would
    // leak into later draws that use the same context.
    const ShaderKeywordSet previous = context.m_Keywords;
    context.m_Keywords |= data.m_Keywords;
    const int32_t channels = ShaderPass::ApplyWithMaterialData(data, context, pass, nullptr);
    context.m_Keywords = previous;
    return channels;
}
} // namespace

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane");
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane");
    transfer.Transfer(m_FieldOfView, "m_FieldOfView");
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    TransferStoredBool(transfer, m_Orthographic, "m_Orthographic");
    // The padding after the stored bool lets the next float start on an aligned offset. Reading
    // and writing share this function, so both sides see the same layout.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material");
    transfer.TransferWithTypeString(m_IgnoreLayers, "m_IgnoreLayers", "BitField");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Projector)

Projector::Projector(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_NearClipPlane(0.1f), m_FarClipPlane(100.0f), m_FieldOfView(60.0f), m_AspectRatio(1.0f),
      m_Orthographic(false), m_OrthographicSize(10.0f), m_IgnoreLayers(0)
{
}

Projector::~Projector() = default;

void Projector::InitializeClass()
{
    // Data saved under either spelling loads into the same field.
    RegisterAllowNameConversion(GetClassStringStatic(), "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion(GetClassStringStatic(), "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::Reset()
{
    Super::Reset();
    // These values repeat the constructor's defaults, so a change to one belongs in the other.
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
}

void Projector::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Orthographic)
    {
        // An orthographic projector may have its far plane below its near plane, and the
        // correction keeps that order. Near 5 with far 4.995 gives far 4.99, while two equal
        // planes at 5 give far 5.01. The gap keeps the division by far minus near in
        // CalculateMatrices finite.
        if (std::fabs(m_FarClipPlane - m_NearClipPlane) < 0.01f)
            m_FarClipPlane = m_FarClipPlane < m_NearClipPlane ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // Near is clamped first because the far limit is built on it. Near 0.001 with far 0
        // becomes 0.01 and 0.02.
        m_NearClipPlane = std::max(m_NearClipPlane, 0.01f);
        m_FarClipPlane = std::max(m_FarClipPlane, m_NearClipPlane + 0.01f);
    }
    m_FieldOfView = AwayFromZero(m_FieldOfView);
    m_AspectRatio = AwayFromZero(m_AspectRatio);
    m_OrthographicSize = AwayFromZero(m_OrthographicSize);
}

Material* Projector::GetMaterial() const
{
    return m_Material.Dereference();
}

void Projector::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
    // The new material may have a different render queue, so an active projector is registered
    // again.
    if (IsActiveAndEnabled())
        AddToManager();
}

int32_t Projector::GetManagerRenderQueue() const
{
    const Material* material = GetMaterial();
    const int32_t queue = material != nullptr ? material->GetActualRenderQueue() : kProjectorDefaultQueue;
    // A material in queue 2000 moves to 2501, while any other queue, such as 3000, is kept.
    return queue == kOpaqueQueue ? kProjectorDefaultQueue : queue;
}

void Projector::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        // The projector may already be registered, as it is when SetMaterial calls this, so the
        // old entry goes first to avoid a duplicate under a stale queue.
        manager->RemoveProjector(this);
        manager->AddProjector(this, GetManagerRenderQueue());
    }
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveProjector(this);
}

void Projector::CalculateMatrices(Projector& projector, Material& material, ProjectorRenderData& data)
{
    Matrix4x4f view;
    // A projector without a transform keeps the identity and so projects from the world origin.
    view.SetIdentity();
    if (Transform* transform = projector.GetGameObject().GetTransformPtr())
        view = transform->GetWorldToLocalMatrix();
    const float nearPlane = projector.m_NearClipPlane, farPlane = projector.m_FarClipPlane;
    Matrix4x4f projection;
    if (projector.m_Orthographic)
    {
        // The orthographic size is half the height. Size 10 with aspect ratio 2 covers -20 to 20
        // across and -10 to 10 up.
        const float height = projector.m_OrthographicSize, width = projector.m_AspectRatio * height;
        projection.SetOrtho(-width, width, -height, height, nearPlane, farPlane);
    }
    else
        projection.SetPerspective(projector.m_FieldOfView, projector.m_AspectRatio, nearPlane, farPlane);
    // Projector space looks down +z; the projection looks down -z.
    const Matrix4x4f flip = Scale(1, 1, -1);
    // Read from the right, this goes from world to projector space, halves x and y, flips z and
    // projects. The half offset is applied before the divide by w, so after it the range -1 to 1
    // has become 0 to 1, which suits texture coordinates.
    data.projectorMatrix = Product(Translate(0.5f, 0.5f, 0), projection, flip, Scale(0.5f, 0.5f, 1), view);
    const float distance = 1.0f / farPlane;
    // x becomes the depth as a fraction of the far distance. With far at 100, a point 25 units
    // along the axis gives 0.25.
    data.distanceMatrix = Product(DepthIntoX(), Scale(distance, distance, distance), view);
    const float depth = 1.0f / (farPlane - nearPlane);
    // Here x runs from 0 at the near plane to 1 at the far plane. With near 10 and far 110, depth
    // 35 gives (35 - 10) / 100 = 0.25.
    data.clipMatrix =
        Product(DepthIntoX(), Scale(depth, depth, depth), Translate(-nearPlane, -nearPlane, -nearPlane), view);
    // Receiver culling takes its planes from this matrix, so it leaves out the halving and the
    // offset and keeps the full clip volume.
    data.viewProjection = Product(projection, flip, view);
    data.material = &material;
    data.subShaderIndex = 0;
    Shader* shader = material.GetShader();
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    // Without a shader or subshader the count is 0, and the draw loop then applies no pass.
    data.passCount = impl != nullptr && impl->GetSubShaderCount() != 0 ? impl->GetSubShader(0).GetPassCount() : 0;
}

int32_t Projector::AddRenderNode(int32_t renderQueue, uint32_t nodeIndex, Projector& projector, RenderNodeQueue& queue,
                                 int32_t receiverEnd, PageAllocatorBlock& allocator, const Camera* camera)
{
    Material* material = projector.GetMaterial();
    // Every early return leaves the node at nodeIndex untouched and reports 0, so the caller can
    // offer the same index to the next projector.
    if (material == nullptr)
        return 0;
    // The mask is tested against the layer of the projector's own object. Layer 5 tests bit value
    // 32, and the & 31 keeps the shift in range.
    if (camera != nullptr && (camera->GetCullingMask() & (1u << (projector.GetGameObject().GetLayer() & 31u))) == 0)
        return 0;
    ProjectorRenderData data = {};
    CalculateMatrices(projector, *material, data);
    Plane planes[6];
    ExtractProjectionPlanes(data.viewProjection, planes);

    dynamic_array<int32_t> receivers(kMemTempAlloc);
    for (int32_t i = 0; i < receiverEnd; ++i)
    {
        const RenderNode& node = queue.GetNode(uint32_t(i));
        if ((projector.m_IgnoreLayers & (1u << (uint32_t(node.layer) & 31u))) != 0)
            continue;
        if (IntersectAABBFrustum(node.transformInfo.worldAABB, planes))
            receivers.push_back(i);
    }
    if (receivers.empty())
        return 0;

    // The index array first, then the record.
    int32_t* indices = static_cast<int32_t*>(allocator.Allocate(uint32_t(receivers.size() * sizeof(int32_t))));
    ProjectorRenderData* record = static_cast<ProjectorRenderData*>(allocator.Allocate(sizeof(ProjectorRenderData)));
    if (indices == nullptr || record == nullptr)
        return 0;
    // The receiver list is a local that ends with this call, so the node needs its own copy in
    // page memory.
    std::memcpy(indices, receivers.data(), receivers.size() * sizeof(int32_t));
    data.receivers = indices;
    data.receiverCount = int32_t(receivers.size());
    // The reference is taken after the last early return, so a rejected projector leaves none
    // behind. ReleaseProjectorNode gives it back.
    data.sharedMaterialData = material->AcquireSharedMaterialData();
    *record = data;

    RenderNode& node = queue.GetNode(nodeIndex);
    // Zeroing has to come before the assignments. It clears whatever the slot held, so fields not
    // set below read as zero or null.
    std::memset(static_cast<void*>(&node), 0, sizeof(RenderNode));
    node.nodeKind = kRenderNodeProjector;
    // For a projector node this field carries the render queue, not an object layer.
    node.layer = renderQueue;
    node.draw = &DrawProjectorNodeCallback;
    node.cleanup = &ReleaseProjectorNode;
    node.perTypeData = record;
    return 1;
}

int32_t AppendProjectorRenderNodes(RenderNodeQueue& queue, int32_t nodeCount, PageAllocatorBlock& allocator)
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return 0;
    const Camera* camera = manager->GetCurrentCamera();
    int32_t appended = 0;
    // The receiver range stays at nodeCount, so projector nodes never become receivers of each
    // other. Rejected projectors leave no gap: with 40 nodes and the first projector rejected, the
    // next two take indices 40 and 41.
    for (const auto& [renderQueue, projector] : manager->GetProjectors())
        appended += Projector::AddRenderNode(renderQueue, uint32_t(nodeCount + appended), *projector, queue, nodeCount,
                                             allocator, camera);
    return appended;
}

void DrawProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& context)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const ProjectorRenderData* data = static_cast<const ProjectorRenderData*>(node.perTypeData);
    if (data == nullptr || data->sharedMaterialData == nullptr || data->material == nullptr)
        return;
    const Shader* shader = data->sharedMaterialData->m_Shader;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    if (impl == nullptr || data->subShaderIndex >= impl->GetSubShaderCount())
        return;
    const SubShader& subShader = impl->GetSubShader(data->subShaderIndex);
    // The count was recorded when the node was built. Taking the smaller one keeps GetPass in
    // range if the shader now has fewer passes.
    const int32_t passCount = std::min(data->passCount, subShader.GetPassCount());

    GfxDevice& device = GetGfxDevice();
    // The loop sets a world matrix for each receiver and calls foreign draw callbacks, so the
    // device's matrices are saved here and put back at the end.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int32_t r = 0; r < data->receiverCount; ++r)
    {
        const uint32_t index = uint32_t(data->receivers[r]);
        const RenderNode& receiver = queue.GetNode(index);
        if (receiver.draw == nullptr)
            continue;
        const Matrix4x4f& world = receiver.transformInfo.worldMatrix;
        // Multiplying by the receiver's world matrix lets these built-ins take object-space
        // positions.
        values.matrices[kBuiltinMatrixProjector] = Product(data->projectorMatrix, world);
        values.matrices[kBuiltinMatrixProjectorDistance] = Product(data->distanceMatrix, world);
        values.matrices[kBuiltinMatrixProjectorClip] = Product(data->clipMatrix, world);
        // The matrices were written straight into the shared values, so the dirty mark has to be
        // set by hand.
        values.dirty = 1;
        device.SetWorldMatrixAndType(world, receiver.transformInfo.transformType);
        const StaticBatchInfo& batch = receiver.rendererData.staticBatchInfo;
        for (int32_t p = 0; p < passCount; ++p)
        {
            const int32_t channels = ApplyProjectorPass(*data->sharedMaterialData, context, *subShader.GetPass(p));
            // A negative result means there are no usable channels to draw with, so the pass is
            // skipped for this receiver.
            if (channels < 0)
                continue;
            for (int32_t slot = 0; slot < receiver.materialCount; ++slot)
            {
                // The test runs for each material slot, so one receiver can take the projection on
                // some parts and refuse it on others.
                if (IgnoresProjectors(receiver.materials[slot]))
                    continue;
                // Slots beyond the batch's submeshes reuse its last one. With firstSubMesh 6 and
                // two submeshes, slot 3 gets offset 1 and draws submesh 7. With a submesh count of
                // 0 the slot number is used as it is.
                const int32_t offset = batch.subMeshCount != 0 ? std::min(slot, int32_t(batch.subMeshCount) - 1) : slot;
                receiver.draw(queue, index, uint32_t(channels), uint32_t(batch.firstSubMesh + offset));
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
