/*
 * Keeps a physics box shape in step with a size and centre held on the component and with the
 * transform's world scale. The setters, loading and scale changes lead to ComputeHalfExtents,
 * whose result replaces the geometry of a live shape or feeds a new one in Create. Without a shape
 * the setters just store their values, and Create picks them up later. Changes to a live shape
 * finish pending jobs first and refresh the body's mass afterwards. Two queued warnings are
 * withdrawn when the shape or the component goes.
 */
#include "Modules/Physics/BoxCollider.h"

#include "Modules/Physics/PhysicsManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(BoxCollider, 65, kTypeNoFlags)

namespace
{
using namespace physx;

// The box's two pending warnings, by slot.
constexpr int32_t kNegativeSizeSlot = 1;
constexpr int32_t kStaticBatchSlot = 2;

const char kNegativeSizeWarning[] =
    "BoxColliders does not support negative scale or size.\nThe effective box size has been forced positive and is "
    "likely to give unexpected collision geometry.\nIf you absolutely need to use negative scaling you can use the "
    "convex MeshCollider.";
const char kStaticBatchWarning[] =
    "BoxColliders created at Runtime does not work well with Statically Combined meshes.\nStatically Combined meshes "
    "cannot be expected to have the same size as the original Mesh.\nPlease either add the BoxColliders in the "
    "Editor or avoid setting the GameObject to Static.";
} // namespace

BoxCollider::BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

template <class TransferFunction> void BoxCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data kept half the edge lengths.
        transfer.Transfer(m_Size, "m_Extents", MetaInlineStyle);
        // An edge of 1 was stored as 0.5, so the value read is doubled here; data from version 2
        // on is taken as it stands.
        m_Size = m_Size * 2.0f;
    }
    else
        transfer.Transfer(m_Size, "m_Size", MetaInlineStyle);
    transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BoxCollider)

void BoxCollider::UnqueueWarnings()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
    {
        manager->UnqueuePhysicsMessage(GetInstanceID(), kNegativeSizeSlot);
        manager->UnqueuePhysicsMessage(GetInstanceID(), kStaticBatchSlot);
    }
}

void BoxCollider::PrepareDestroy()
{
    CompletePendingJobs();
    // The messages are keyed by instance ID, so they are withdrawn before the base goes on with
    // the destruction; a queued one could otherwise outlive the component.
    UnqueueWarnings();
    Super::PrepareDestroy();
}

void BoxCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (GetShape() != nullptr)
    {
        // Loading wrote the members directly, so a live shape still has the old box. Passing each
        // member to its own setter changes no value but pushes it to the shape, because the
        // equality test there guards just the store.
        SetSize(m_Size);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void BoxCollider::Reset()
{
    Super::Reset();
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = Vector3f(1.0f, 1.0f, 1.0f);
}

void BoxCollider::ResetAfterAdd()
{
    CompletePendingJobs();
    AABB bounds;
    if (!GetRendererLocalBounds(bounds))
    {
        SetSize(Vector3f(1.0f, 1.0f, 1.0f));
        SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
        return;
    }
    // The bounds hold half edges: an extent of 0.5 becomes a size of 1.
    SetSize(bounds.m_Extent * 2.0f);
    SetCenter(bounds.m_Center);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return;
    // Withdrawn before the test below, so a repeated call does not pile up messages and a renderer
    // without a batch root ends with none.
    manager->UnqueuePhysicsMessage(GetInstanceID(), kStaticBatchSlot);
    Renderer* renderer = GetGameObject().QueryComponent<Renderer>();
    if (GetShape() != nullptr && renderer->GetStaticBatchRoot() != kInstanceIDNone)
        manager->QueuePhysicsMessage(kStaticBatchWarning, GetInstanceID(), true, kStaticBatchSlot);
}

// Takes the sign from the product of scale and size, so two negatives on the same axis cancel out
// without a warning. With a shape, a scale of -2 and a size of 1 give -1, which queues the warning
// and returns 1; a size of 0 returns FLT_EPSILON.
Vector3f BoxCollider::ComputeHalfExtents()
{
    Transform* transform = GetTransformPtr();
    const Vector3f scale = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const Vector3f product(scale.x * m_Size.x * 0.5f, scale.y * m_Size.y * 0.5f, scale.z * m_Size.z * 0.5f);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr)
    {
        manager->UnqueuePhysicsMessage(GetInstanceID(), kNegativeSizeSlot);
        if (GetShape() != nullptr && (product.x < 0.0f || product.y < 0.0f || product.z < 0.0f))
            manager->QueuePhysicsMessage(kNegativeSizeWarning, GetInstanceID(), true, kNegativeSizeSlot);
    }
    // A flat box keeps the smallest thickness the kit accepts.
    return Vector3f(std::max(std::fabs(product.x), FLT_EPSILON), std::max(std::fabs(product.y), FLT_EPSILON),
                    std::max(std::fabs(product.z), FLT_EPSILON));
}

void BoxCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    if (GetShape() != nullptr)
        DestroyShape();
    const Vector3f half = ComputeHalfExtents();
    CreateShapeAndAttach(PxBoxGeometry(half.x, half.y, half.z), ignoredBody);
}

void BoxCollider::DestroyShape()
{
    UnqueueWarnings();
    Super::DestroyShape();
}

void BoxCollider::ApplyScale()
{
    CompletePendingJobs();
    if (GetShape() == nullptr)
        return;
    const Vector3f half = ComputeHalfExtents();
    // The geometry is swapped in place, so the shape stays attached; the mass is refreshed after
    // it, from the new box.
    GetShape()->setGeometry(PxBoxGeometry(half.x, half.y, half.z));
    RefreshBodyMass();
}

void BoxCollider::ApplyPose(bool refreshMass)
{
    ApplyPoseToShape(refreshMass);
}

Matrix4x4f BoxCollider::GetShapeWorldMatrix(Transform& transform) const
{
    return CentredWorldMatrix(transform, m_Center, Quaternionf::identity());
}

void BoxCollider::UpdateStaticActorPose()
{
    CompletePendingJobs();
    // A box has no turn of its own, so the centre is enough here, in line with the identity
    // rotation used for the matrix and the bounds.
    SetStaticPoseFromCenter(m_Center);
}

AABB BoxCollider::GetBoundsAtTransform(Transform& transform)
{
    return BoundsAroundCentre(transform, m_Center, Quaternionf::identity());
}

void BoxCollider::SetSize(const Vector3f& size)
{
    CompletePendingJobs();
    if (!(size == m_Size))
        m_Size = size;
    if (GetShape() == nullptr)
        return;
    const Vector3f half = ComputeHalfExtents();
    GetShape()->setGeometry(PxBoxGeometry(half.x, half.y, half.z));
    RefreshBodyMass();
}

void BoxCollider::SetCenter(const Vector3f& centre)
{
    CompletePendingJobs();
    if (!(centre == m_Center))
        m_Center = centre;
    if (GetShape() != nullptr)
        ApplyPose(true);
}
