/*
 * Turns a size, an offset and a direction into one Box2D capsule: two core points and a radius.
 * BuildShapes maps the midpoints of the rectangle's four sides through the matrix first and
 * measures width and height afterwards, so scale and rotation are already in the result. The
 * setters and ResetAfterAdd end in Recreate, which leads back to BuildShapes.
 */
#include "Modules/Physics2D/Public/CapsuleCollider2D.h"

#include "External/Box2D/Box2D/Jobs/b2CapsuleShape.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(CapsuleCollider2D, 70, kTypeNoFlags)

namespace
{
constexpr float kMinCapsuleRadiusSquared = 6.25e-6f;
constexpr float kCapsuleEpsilon = 1.1920929e-7f;

b2Vec2 MapCapsulePoint(const Matrix4x4f& m, float x, float y)
{
    // Dropping z projects the point onto the plane, so a turn about X or Y shows up as a shorter
    // axis.
    const Vector3f p = m.MultiplyPoint3(Vector3f(x, y, 0.0f));
    return b2Vec2(p.x, p.y);
}

// The length of `d` and its direction; a length below float epsilon counts as 0 and gives no direction.
float LengthAndDirection(const b2Vec2& d, b2Vec2& unit)
{
    const float length = d.Length();
    // Written as a negated >= so that a NaN length also takes this branch.
    if (!(length >= kCapsuleEpsilon))
    {
        unit.SetZero();
        return 0.0f;
    }
    unit = (1.0f / length) * d;
    return length;
}
} // namespace

CapsuleCollider2D::CapsuleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

template <class TransferFunction> void CapsuleCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    transfer.Transfer(m_Direction, "m_Direction");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CapsuleCollider2D)

void CapsuleCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Size = SanitisedSize(m_Size);
    // A loaded direction can be any integer; BuildShapes treats whatever is not vertical as lying,
    // so unknown values are settled here.
    if (m_Direction != kVertical && m_Direction != kHorizontal)
        m_Direction = kVertical;
}

void CapsuleCollider2D::Reset()
{
    Super::Reset();
    m_Size = Vector2f(0.5f, 1.0f);
    m_Direction = kVertical;
}

void CapsuleCollider2D::ResetAfterAdd()
{
    AABB bounds;
    if (!GetRendererLocalBounds(bounds))
        return;
    SetSize(Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f));
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

void CapsuleCollider2D::SetSize(const Vector2f& size)
{
    ChangeSize(m_Size, size);
}

void CapsuleCollider2D::SetDirection(int direction)
{
    if (direction != kVertical && direction != kHorizontal)
        direction = kVertical;
    if (direction == m_Direction)
        return;
    m_Direction = direction;
    Recreate(nullptr);
}

bool CapsuleCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    const float w = m_Size.x, h = m_Size.y;
    const b2Vec2 left = MapCapsulePoint(matrix, m_Offset.x - w * 0.5f, m_Offset.y);
    const b2Vec2 right = MapCapsulePoint(matrix, m_Offset.x + w * 0.5f, m_Offset.y);
    const b2Vec2 bottom = MapCapsulePoint(matrix, m_Offset.x, m_Offset.y - h * 0.5f);
    const b2Vec2 top = MapCapsulePoint(matrix, m_Offset.x, m_Offset.y + h * 0.5f);
    b2Vec2 uh, uv;
    const float lh = LengthAndDirection(right - left, uh);
    const float lv = LengthAndDirection(top - bottom, uv);
    float radius, inset;
    b2Vec2 from, to;
    if (m_Direction == kVertical)
    {
        radius = lh * 0.5f;
        // The core points sit one radius in from the ends: width 1 and height 2 give radius 0.5
        // and points 0.5 from bottom and top, 1 apart. When the height does not exceed the width,
        // the inset stops just short of the middle, leaving the points 0.0001 apart instead of
        // crossing over; the result is nearly a circle with the width as its diameter.
        inset = (lv > lh ? lh : lv - 0.0001f) * 0.5f;
        from = bottom + inset * uv;
        to = top - inset * uv;
    }
    else
    {
        radius = lv * 0.5f;
        // The same with the axes exchanged: the height sets the radius and the core runs from left
        // to right.
        inset = (lh > lv ? lv : lh - 0.0001f) * 0.5f;
        from = left + inset * uh;
        to = right - inset * uh;
    }
    // The smallest radius is 0.0025, whose square is 6.25e-6. The negated comparison turns away
    // NaN too, and the remaining tests catch infinities from an extreme matrix.
    if (!(radius * radius >= kMinCapsuleRadiusSquared) || !from.IsValid() || !to.IsValid() || !std::isfinite(radius))
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    zorva2d::b2CapsuleShape* capsule =
        static_cast<zorva2d::b2CapsuleShape*>(GetPhysicsScene()->CloneShape(zorva2d::b2_capsuleShape));
    capsule->Set(from, to, radius);
    shapes.push_back(capsule);
    return true;
}
