/*
 * Connects a scene renderer to a billboard asset and fills render nodes for the batch manager.
 * AttachAsset resolves the stored reference into the raw pointer m_Attached, which the bounds, the
 * material queries and the nodes then read. While attached, the renderer sits in the asset's user
 * list, and the two asset callbacks refresh the bounds. UpdateTransformData stores scale and yaw
 * from the world matrix; AddAsRenderNode copies them, so the update has to run before it for a
 * node to show the current transform.
 */
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/QuaternionToEulerSimd.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(BillboardRenderer, 227, kTypeNoFlags, &BillboardRenderer::InitializeClass,
                                      nullptr, nullptr)

template <class TransferFunction> void BillboardRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Billboard, "m_Billboard");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BillboardRenderer)

BillboardRenderer::BillboardRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererBillboard, label, mode), m_UserNode(this)
{
    SetShadowCastingMode(0);
    SetReceiveShadows(false);
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
    // m_Attached is still null here, so this gives the box zero size until an asset is attached.
    UpdateLocalBounds();
}

BillboardRenderer::~BillboardRenderer()
{
    // The node is a member, so it must leave the asset's list before its memory goes.
    m_UserNode.RemoveFromList();
}

void BillboardRenderer::InitializeClass()
{
    ComponentRendererUpdate<BillboardRenderer>::Register(kRendererBillboard, 0);
}

void BillboardRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // Runs after the base class has loaded; the stored reference becomes an attached asset here.
    AttachAsset();
}

void BillboardRenderer::MainThreadCleanup()
{
    m_UserNode.RemoveFromList();
    m_Attached = nullptr;
    Renderer::MainThreadCleanup();
}

BillboardAsset* BillboardRenderer::GetBillboard() const
{
    return m_Billboard;
}

void BillboardRenderer::SetBillboard(BillboardAsset* asset)
{
    m_Billboard = PPtr<BillboardAsset>(asset);
    AttachAsset();
}

void BillboardRenderer::AttachAsset()
{
    BillboardAsset* asset = m_Billboard;
    // Attaching the same asset again, or null over null, changes nothing, and the node keeps its
    // place in the list.
    if (asset == m_Attached)
        return;
    // Set before UpdateLocalBounds, which reads m_Attached and not m_Billboard.
    m_Attached = asset;
    UpdateLocalBounds();
    SetTransformDirty();
    // The single node has to leave the old asset's list before it can join the new one.
    m_UserNode.RemoveFromList();
    if (asset != nullptr)
        asset->AddUser(m_UserNode);
}

void BillboardRenderer::UpdateLocalBounds()
{
    m_TransformInfo.localAABB =
        m_Attached != nullptr ? m_Attached->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void BillboardRenderer::OnAssetDeleted()
{
    // The raw pointer would dangle, so it goes first and the bounds fall back to zero size.
    // m_Billboard keeps its reference.
    m_Attached = nullptr;
    UpdateLocalBounds();
    SetTransformDirty();
}

void BillboardRenderer::OnAssetBoundsChanged()
{
    UpdateLocalBounds();
    SetTransformDirty();
}

int32_t BillboardRenderer::GetMaterialCount() const
{
    // Tests the ID, while AddAsRenderNode asks for the material object itself.
    return m_Attached != nullptr && m_Attached->GetMaterialID() != kInstanceIDNone ? 1 : 0;
}

InstanceID BillboardRenderer::GetMaterial(int32_t index) const
{
    return index == 0 && m_Attached != nullptr ? m_Attached->GetMaterialID() : kInstanceIDNone;
}

uint32_t BillboardRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    if (m_Attached == nullptr || m_Attached->GetMaterial() == nullptr)
        return kRenderNodeNone;
    // Allocated before the node is added, so a failed allocation cannot leave a queued node
    // without its data.
    void* memory = info.allocator->Allocate(sizeof(BillboardNodeData));
    if (memory == nullptr)
        return kRenderNodeNone;
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    // Scale and yaw are copied, so a later transform update does not alter a node already queued.
    node.perTypeData =
        new (memory) BillboardNodeData{m_Attached->GetSharedData(), m_ScaleX, m_ScaleY, m_Angle, m_Fourth};
    node.draw = &BillboardBatchManager::DrawNodeCallback;
    node.batchDraw = &BillboardBatchManager::DrawBatchCallback;
    node.cleanup = &BillboardBatchManager::CleanupNodeCallback;
    node.batchFlags = kRenderNodeBatchable;
    return index;
}

void BillboardRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                            uint64_t)
{
    // The scale along the rotated axes: the diagonal of (inverse rotation x rotation-and-scale).
    const Quaternionf rotation = ExtractRotation(world);
    Matrix4x4f turn;
    QuaternionToMatrix(rotation, turn);
    // Projecting onto the unrotated-scale axis gives a signed length: an x axis of length 2,
    // turned by any yaw, still yields 2.
    m_ScaleX = Dot(turn.GetAxisX(), world.GetAxisX());
    m_ScaleY = Dot(turn.GetAxisY(), world.GetAxisY());
    const float kTwoPi = 6.28318530717958647692f;
    const float yaw = QuaternionToEulerSimd(rotation, kOrderZXY).y;
    // Brings the yaw into one turn from zero. For -1.571 the quotient is -0.25, its floor -1, and
    // the result 4.712.
    m_Angle = yaw - std::floor(yaw / kTwoPi) * kTwoPi;
    Matrix4x4f placed;
    placed.SetPositionAndBasis(world.GetPosition(), Vector3f(m_ScaleX, 0, 0), Vector3f(0, m_ScaleY, 0),
                               Vector3f(0, 0, m_ScaleX));
    StoreRendererMatrices(m_TransformInfo, m_LastUpdateFrame, placed, transformType, frame);
    // Uses the matrix without rotation, so the box does not grow as the object turns.
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, placed);
}
