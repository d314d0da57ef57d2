/*
 * Turns a list of local points into one open Box2D chain. Changes to the points or radius end in
 * Recreate, while BuildShapes does the geometry: it offsets and transforms each point, drops the
 * unusable ones and hands the new chain to the caller's list. SetPolygon and ResetAfterAdd both go
 * through SetPoints, so its checks cover them too.
 */
#include "Modules/Physics2D/Public/EdgeCollider2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <box2d/b2_chain_shape.h>

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT(EdgeCollider2D, 68, kTypeNoFlags)

namespace
{
// Kept points of a chain are further apart than this squared distance; closer ones are dropped.
constexpr float kEdgeWeldSquared = 5.0249997e-5f;

Vector2f FiniteEdgePoint(const Vector2f& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) ? p : Vector2f(0.0f, 0.0f);
}

void SetDefaultPoints(dynamic_array<Vector2f>& points)
{
    points.resize_uninitialized(2);
    points[0] = Vector2f(-0.5f, 0.0f);
    points[1] = Vector2f(0.5f, 0.0f);
}
} // namespace

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Points(kMemPhysics2D)
{
    SetDefaultPoints(m_Points);
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    transfer.Transfer(m_Points, "m_Points");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(EdgeCollider2D)

void EdgeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_EdgeRadius = SanitisedEdgeRadius(m_EdgeRadius);
    for (Vector2f& p : m_Points)
        p = FiniteEdgePoint(p);
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_EdgeRadius = 0.0f;
    SetDefaultPoints(m_Points);
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    // The old points are overwritten from here on, so the refusal above has to come first to leave
    // them unchanged.
    m_Points.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
        m_Points[i] = FiniteEdgePoint(points[i]);
    Recreate(nullptr);
    return true;
}

void EdgeCollider2D::ResetAfterAdd()
{
    AABB bounds;
    if (!GetRendererLocalBounds(bounds))
        return;
    const Vector3f& c = bounds.m_Center;
    const float half = bounds.m_Extent.x;
    // Too narrow a renderer would weld the two points into one.
    if (half < kEdgeWeldSquared)
    {
        Vector2f defaults[2] = {Vector2f(-0.5f, 0.0f), Vector2f(0.5f, 0.0f)};
        SetPoints(defaults, 2);
        return;
    }
    const Vector2f across[2] = {Vector2f(c.x - half, c.y), Vector2f(c.x + half, c.y)};
    SetPoints(across, 2);
}

void EdgeCollider2D::SetEdgeRadius(float radius)
{
    radius = SanitisedEdgeRadius(radius);
    if (radius == m_EdgeRadius)
        return;
    m_EdgeRadius = radius;
    Recreate(nullptr);
}

void EdgeCollider2D::SetPolygon(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    // Only path 0 is used; one with fewer than 2 points is refused by SetPoints and the present
    // points stay.
    const Polygon2DPath& path = polygon.GetPath(0);
    SetPoints(path.data(), path.size());
}

bool EdgeCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    if (m_Points.size() < 2)
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    dynamic_array<b2Vec2> kept(kMemTempAlloc);
    kept.reserve(m_Points.size() + 1);
    for (const Vector2f& point : m_Points)
    {
        // Welding is judged after offset and matrix, so a small scale can merge points that are
        // well apart in m_Points.
        const Vector3f p = matrix.MultiplyPoint3(Vector3f(point.x + m_Offset.x, point.y + m_Offset.y, 0.0f));
        const b2Vec2 q(p.x, p.y);
        if (!q.IsValid())
            continue;
        // The distance is taken to the last kept point, not the last input point. With points at x
        // = 0, 0.005 and 0.010 the second is dropped (0.000025 squared) and the third is kept
        // (0.0001), so a dense run is thinned rather than lost.
        if (!kept.empty() && b2DistanceSquared(q, kept.back()) <= kEdgeWeldSquared)
            continue;
        kept.push_back(q);
    }
    // Welding or invalid points can leave fewer than the two points a chain needs, even when
    // m_Points had enough.
    if (kept.size() < 2)
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    b2ChainShape* chain = static_cast<b2ChainShape*>(GetPhysicsScene()->CloneShape(b2Shape::e_chain));
    // CreateChain copies the points, so the temporary array may go afterwards. Each end neighbour
    // mirrors the end edge: for (0, 0) and (1, 0) they are (-1, 0) and (2, 0).
    const int32 count = int32(kept.size());
    // The chain's edges collide on both sides in the engine's world; the end neighbours only extend the ends.
    chain->CreateChain(kept.data(), count, kept[0] - (kept[1] - kept[0]),
                       kept[count - 1] + (kept[count - 1] - kept[count - 2]));
    chain->m_radius = m_EdgeRadius + GetDefaultContactOffset();
    shapes.push_back(chain);
    return true;
}
