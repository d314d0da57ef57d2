/*
 * Makes one Box2D circle from a radius and an offset. The centre goes through the matrix to the
 * body's space, while the radius is scaled separately by the transform's world scale, as a circle
 * cannot take different scales in x and y. The radius is held in the same range when loaded, set,
 * fitted and scaled.
 */
#include "Modules/Physics2D/Public/CircleCollider2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(CircleCollider2D, 58, kTypeNoFlags)

namespace
{
constexpr float kMinCircleRadius = 0.0001f;
constexpr float kMaxCircleRadius = 1000000.0f;
} // namespace

CircleCollider2D::CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

template <class TransferFunction> void CircleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Radius, "m_Radius");
    TransferLegacyCenter(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CircleCollider2D)

void CircleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN is handled first because std::clamp would return it unchanged.
    m_Radius = std::isnan(m_Radius) ? 0.5f : std::clamp(m_Radius, kMinCircleRadius, kMaxCircleRadius);
}

void CircleCollider2D::Reset()
{
    Super::Reset();
    m_Radius = 0.5f;
}

void CircleCollider2D::ResetAfterAdd()
{
    AABB bounds;
    if (!GetRendererLocalBounds(bounds))
        return;
    // The longer half side becomes the radius: extents (2, 1) give radius 2.
    SetRadius(std::clamp(std::max(bounds.m_Extent.x, bounds.m_Extent.y), kMinCircleRadius, kMaxCircleRadius));
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

void CircleCollider2D::SetRadius(float radius)
{
    // An infinite radius passes this test and is clamped to the limit below; NaN leaves the old
    // radius in place.
    if (std::isnan(radius) || std::fabs(radius - m_Radius) <= 0.000001f)
        return;
    m_Radius = std::clamp(radius, kMinCircleRadius, kMaxCircleRadius);
    // Without fixtures storing the value is enough, as the next BuildShapes reads it.
    if (!GetFixtures().empty())
        Recreate(nullptr);
}

bool CircleCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    const Vector3f centre = matrix.MultiplyPoint3(Vector3f(m_Offset.x, m_Offset.y, 0.0f));
    const Vector3f scale = go->QueryComponent<Transform>()->GetLossyScale();
    // Absolute values keep a mirrored transform from giving a negative radius: radius 0.5 at scale
    // (-3, 2) becomes 1.5. The clamp also bounds an infinite product, so NaN is all that is left
    // to test for below.
    const float radius =
        std::clamp(m_Radius * std::max(std::fabs(scale.x), std::fabs(scale.y)), kMinCircleRadius, kMaxCircleRadius);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || std::isnan(radius))
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    shapes.push_back(GetPhysicsScene()->NewCircle(centre.x, centre.y, radius));
    return true;
}
