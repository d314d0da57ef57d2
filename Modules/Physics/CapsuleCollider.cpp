/*
 * Keeps a physics capsule in step with a radius, height, axis and centre under the transform's
 * world scale. The size setters and ApplyScale go through UpdateGeometry, which takes the scaled
 * numbers from ScaleRadiusAndLength and rewrites a live shape; Create uses the same numbers for a
 * new one. The axis matters twice: it selects the scale components and it gives the rotation that
 * the matrix, the static pose and the bounds share. A change of axis therefore updates both
 * geometry and pose.
 */
#include "Modules/Physics/CapsuleCollider.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(CapsuleCollider, 136, kTypeNoFlags)

namespace
{
// Lower bound for the kit capsule's radius and length, so a zero or negative size still gives a
// geometry the kit accepts.
constexpr float kMinSize = 1e-5f;

float Axis(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Damaged data may hold any number; only 0 to 2 name an axis.
int32_t SanitisedDirection(int32_t direction)
{
    return direction >= 0 && direction <= 2 ? direction : 0;
}
} // namespace

CapsuleCollider::CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

template <class TransferFunction> void CapsuleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Direction, "m_Direction", MetaReferenceMember);
    transfer.Transfer(m_Center, "m_Center", MetaInlineStyle);
    // Cleaned on reading, so that the stored axis, the scaling and the rotation agree from then
    // on: a stored 7 becomes 0.
    if (transfer.IsReading())
        m_Direction = SanitisedDirection(m_Direction);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CapsuleCollider)

void CapsuleCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    CompletePendingJobs();
    if (GetShape() != nullptr)
    {
        // The setters run with unchanged values on purpose: they push the loaded members to the
        // live shape even when the comparison finds nothing new.
        SetRadius(m_Radius);
        SetHeight(m_Height);
        SetCenter(m_Center);
        SetDirection(m_Direction);
    }
    Super::AwakeFromLoad(mode);
}

void CapsuleCollider::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
    m_Height = 1.0f;
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_Direction = 1;
}

void CapsuleCollider::ResetAfterAdd()
{
    float radius = 0.5f, height = 1.0f;
    Vector3f centre(0.0f, 0.0f, 0.0f);
    AABB bounds;
    if (GetRendererLocalBounds(bounds))
    {
        // The capsule stands along Y, so the height comes from the Y extent and the radius from
        // the wider of the other two. Extents (1, 2, 0.5) give a height of 4 and a radius of 1.
        height = 2.0f * bounds.m_Extent.y;
        radius = std::max(bounds.m_Extent.x, bounds.m_Extent.z);
        centre = bounds.m_Center;
    }
    SetRadius(radius);
    SetHeight(height);
    SetCenter(centre);
    SetDirection(1);
}

void CapsuleCollider::GetScaledRadiusAndLength(const Vector3f& multiplier, float& radius, float& length) const
{
    Transform* transform = GetTransformPtr();
    const Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1.0f, 1.0f, 1.0f);
    ScaleRadiusAndLength(m_Radius, m_Height, m_Direction,
                         Vector3f(lossy.x * multiplier.x, lossy.y * multiplier.y, lossy.z * multiplier.z), radius,
                         length);
}

// Height follows the scale along the axis and radius the larger scale across it, since a capsule
// cannot be stretched into an ellipse. The caps are then taken off the height. Radius 0.5, height
// 2, direction 1 and scale (1, 2, 3) give a radius of 0.5 * 3 = 1.5 and a length of 4 - 3 = 1.
// When the caps use up the whole height, the length stays at kMinSize and the shape is nearly a
// sphere.
void CapsuleCollider::ScaleRadiusAndLength(float radius, float height, int32_t direction, const Vector3f& s,
                                           float& scaledRadius, float& scaledLength)
{
    const int d = SanitisedDirection(direction);
    // The remainder walks round the axes: for d = 1 the two cross axes are 2 and 0.
    const float a = Axis(s, d), b = std::fabs(Axis(s, (d + 1) % 3)), c = std::fabs(Axis(s, (d + 2) % 3));
    scaledRadius = std::max(radius * std::max(b, c), kMinSize);
    scaledLength = std::max(std::max(std::fabs(height * a), kMinSize) - 2.0f * scaledRadius, kMinSize);
}

Vector3f CapsuleCollider::GetWorldCenter() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

Quaternionf CapsuleCollider::GetDirectionRotation() const
{
    switch (m_Direction)
    {
    case 1:
        // A turn of -90 degrees about Z takes x to -Y; the sign does not matter because both ends
        // of a capsule are alike.
        return Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    case 2:
        // A turn of 90 degrees about Y takes x to -Z.
        return Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    default:
        return Quaternionf::identity();
    }
}

void CapsuleCollider::Create(PhysicsBody* ignoredBody)
{
    CompletePendingJobs();
    if (GetShape() != nullptr)
        DestroyShape();
    float radius, length;
    GetScaledRadiusAndLength(Vector3f(1.0f, 1.0f, 1.0f), radius, length);
    // The kit wants half of the straight part, without the caps.
    CreateShapeAndAttach(physx::PxCapsuleGeometry(radius, length * 0.5f), ignoredBody);
}

void CapsuleCollider::UpdateGeometry()
{
    physx::PxCapsuleGeometry capsule;
    // Does nothing without a shape or when the shape's geometry is not a capsule, so the setters
    // may run before Create.
    if (GetShape() == nullptr || !GetShape()->getCapsuleGeometry(capsule))
        return;
    float radius, length;
    GetScaledRadiusAndLength(Vector3f(1.0f, 1.0f, 1.0f), radius, length);
    capsule.radius = radius;
    capsule.halfHeight = length * 0.5f;
    GetShape()->setGeometry(capsule);
    RefreshBodyMass();
}

void CapsuleCollider::ApplyScale()
{
    CompletePendingJobs();
    UpdateGeometry();
}

void CapsuleCollider::ApplyPose(bool refreshMass)
{
    ApplyPoseToShape(refreshMass);
}

Matrix4x4f CapsuleCollider::GetShapeWorldMatrix(Transform& transform) const
{
    return CentredWorldMatrix(transform, m_Center, GetDirectionRotation());
}

void CapsuleCollider::UpdateStaticActorPose()
{
    if (Transform* transform = GetTransformPtr())
        SetStaticPose(transform->TransformPoint(m_Center), transform->GetRotation() * GetDirectionRotation());
}

AABB CapsuleCollider::GetBoundsAtTransform(Transform& transform)
{
    return BoundsAroundCentre(transform, m_Center, GetDirectionRotation());
}

void CapsuleCollider::SetRadius(float radius)
{
    CompletePendingJobs();
    if (radius != m_Radius)
        m_Radius = radius;
    UpdateGeometry();
}

void CapsuleCollider::SetHeight(float height)
{
    CompletePendingJobs();
    if (height != m_Height)
        m_Height = height;
    UpdateGeometry();
}

void CapsuleCollider::SetCenter(const Vector3f& centre)
{
    if (!(centre == m_Center))
        m_Center = centre;
    CompletePendingJobs();
    ApplyPose(true);
}

void CapsuleCollider::SetDirection(int32_t direction)
{
    // Cleaned before the comparison, so that the member keeps to 0, 1 or 2.
    direction = SanitisedDirection(direction);
    if (direction != m_Direction)
        m_Direction = direction;
    CompletePendingJobs();
    // The axis that the radius and length read may have changed with it.
    UpdateGeometry();
    ApplyPose(true);
}
