/*
 * Keeps a kit sphere in step with a serialized radius and centre. A change of radius or scale ends
 * in a new geometry built from the scaled radius and a refresh of the body's mass, while a change
 * of centre ends in a pose update. The setters store their value even with no shape, and Create
 * picks the radius up later. Create, ApplyScale and the setters call CompletePendingJobs before
 * they touch a field or the shape.
 */
#include "Modules/Physics/SphereCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(SphereCollider, 135, kTypeNoFlags)

namespace
{
// Lower bound of the scaled radius: a zero scale or radius would otherwise give a sphere the kit
// does not accept.
constexpr float kMinRadius = 1e-5f;
} // namespace

SphereCollider::SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

template <class TransferFunction> void SphereCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SphereCollider)

void SphereCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The setters get the fields' own values back, so they store nothing new but still push
    // geometry and pose into the existing shape.
    if (GetShape() != nullptr)
    {
        SetRadius(m_Radius);
        SetCenter(m_Center);
    }
    Super::AwakeFromLoad(mode);
}

void SphereCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Fits the sphere to the renderer's bounds by the largest half extent: extents (1, 2, 0.5) give
// radius 2. The setters are used so that an existing shape follows.
void SphereCollider::ResetAfterAdd()
{
    Collider::Reset();
    AABB bounds;
    if (GetRendererLocalBounds(bounds))
    {
        const Vector3f& e = bounds.m_Extent;
        SetRadius(std::max(e.x, std::max(e.y, e.z)));
        SetCenter(bounds.m_Center);
        return;
    }
    SetRadius(0.5f);
    SetCenter(Vector3f(0.0f, 0.0f, 0.0f));
}

// Takes the largest absolute axis, so mirrored scales work: radius 0.5 under scale (1, -3, 2)
// gives 1.5.
float SphereCollider::ComputeScaledRadius() const
{
    Transform* transform = GetTransformPtr();
    const Vector3f s = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    const float largest = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    return std::max(std::fabs(m_Radius * largest), kMinRadius);
}

void SphereCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    if (GetShape() != nullptr)
        DestroyShape();
    CreateShapeAndAttach(physx::PxSphereGeometry(ComputeScaledRadius()), ignoredBody);
}

void SphereCollider::ApplyScale()
{
    CompletePendingJobs();
    if (GetShape() == nullptr)
        return;
    GetShape()->setGeometry(physx::PxSphereGeometry(ComputeScaledRadius()));
    RefreshBodyMass();
}

void SphereCollider::ApplyPose(bool refreshMass)
{
    ApplyPoseToShape(refreshMass);
}

Matrix4x4f SphereCollider::GetShapeWorldMatrix(Transform& transform) const
{
    return CentredWorldMatrix(transform, m_Center, Quaternionf::identity());
}

void SphereCollider::UpdateStaticActorPose()
{
    SetStaticPoseFromCenter(m_Center);
}

AABB SphereCollider::GetBoundsAtTransform(Transform& transform)
{
    return BoundsAroundCentre(transform, m_Center, Quaternionf::identity());
}

void SphereCollider::SetRadius(float radius)
{
    CompletePendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    if (GetShape() == nullptr)
        return;
    GetShape()->setGeometry(physx::PxSphereGeometry(ComputeScaledRadius()));
    RefreshBodyMass();
}

void SphereCollider::SetCenter(const Vector3f& centre)
{
    CompletePendingJobs();
    if (!(centre == m_Center))
        m_Center = centre;
    if (GetShape() != nullptr)
        ApplyPose(true);
}
