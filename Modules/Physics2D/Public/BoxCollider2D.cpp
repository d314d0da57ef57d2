/*
 * Builds the Box2D polygons of a rectangular collider and keeps the two values behind them, size
 * and edge radius, in range. The setters store a cleaned value and call Recreate, which comes back
 * to BuildShapes; loaded values are cleaned by CheckConsistency instead. BuildShapes takes either
 * the tiled outlines or one plain rectangle, moves each by the matrix it is given and passes on
 * those that ValidatePolygon accepts. A tiling change arrives as a message, through the callback
 * registered in InitializeClass.
 */
#include "Modules/Physics2D/Public/BoxCollider2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Runtime/2D/SpriteTiling/TilingShapeGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(BoxCollider2D, 61, kTypeNoFlags, &BoxCollider2D::InitializeClass, nullptr,
                                      nullptr)

namespace
{
// The square of 0.0025: corners closer together than that after the transform count as one in
// ValidatePolygon.
constexpr float kBoxWeldSquared = 6.25e-6f;

void OnBoxTilingPropertyChange(Object* receiver, int, MessageData& data)
{
    if (const SpriteTilingProperty* property = data.GetData<const SpriteTilingProperty*>())
        static_cast<BoxCollider2D*>(receiver)->SetTilingProperty(*property);
}

} // namespace

BoxCollider2D::BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

void BoxCollider2D::InitializeClass()
{
    MessageHandler::Get().SetClassMessageCallback(TypeOf<BoxCollider2D>(), kSpriteTilingPropertyChange,
                                                  &OnBoxTilingPropertyChange, nullptr);
}

template <class TransferFunction> void BoxCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TransferTiling(transfer);
    transfer.Transfer(m_Size, "m_Size", 0x200000);
    transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
    TransferLegacyCenter(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Size = SanitisedSize(m_Size);
    m_EdgeRadius = SanitisedEdgeRadius(m_EdgeRadius);
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
    m_Size = Vector2f(1.0f, 1.0f);
    m_EdgeRadius = 0.0f;
}

void BoxCollider2D::ResetAfterAdd()
{
    UpdateTilingFromRenderer(*this);
    AABB bounds;
    if (!GetRendererBounds(*this, bounds))
        return;
    // Extents are half sizes, so an extent of (1.5, 0.5) gives a size of (3, 1).
    SetSize(Vector2f(bounds.m_Extent.x * 2.0f, bounds.m_Extent.y * 2.0f));
    SetOffset(Vector2f(bounds.m_Center.x, bounds.m_Center.y));
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    ChangeSize(m_Size, size);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    // Cleaning comes before the comparison: a NaN turns into 0 here, whereas a raw NaN would
    // compare unequal to everything.
    radius = SanitisedEdgeRadius(radius);
    if (radius == m_EdgeRadius)
        return;
    m_EdgeRadius = radius;
    Recreate(nullptr);
}

void BoxCollider2D::SetPolygon(const Polygon2D& polygon)
{
    Vector2f low(FLT_MAX, FLT_MAX), high(-FLT_MAX, -FLT_MAX);
    for (const Polygon2DPath& path : polygon.GetPaths())
        for (const Vector2f& p : path)
        {
            low = Vector2f(std::min(low.x, p.x), std::min(low.y, p.y));
            high = Vector2f(std::max(high.x, p.x), std::max(high.y, p.y));
        }
    // Without a single point low keeps FLT_MAX and high -FLT_MAX, and the collider stays as it
    // was.
    if (low.x > high.x)
        return;
    SetOffset((low + high) * 0.5f);
    SetSize(high - low);
}

bool BoxCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    const Vector2f half = m_Size * 0.5f;
    Polygon2D outlines(kMemTempAlloc);
    if (IsAutoTilingActive())
    {
        JobFence fence;
        TilingShapeGenerator::ScheduleBoxShape(fence, m_SpriteTilingProperty, m_Offset - half, m_Offset + half,
                                               outlines, 0.0025f);
        // The job writes into outlines, a local, so it has to finish before the paths are read
        // below.
        CompleteFence(fence);
    }
    else
    {
        Polygon2DPath rectangle(kMemTempAlloc);
        // Counter-clockwise from the lower left: size (2, 1) at offset (1, 0) gives (0, -0.5), (2,
        // -0.5), (2, 0.5), (0, 0.5).
        rectangle.push_back(m_Offset - half);
        rectangle.push_back(Vector2f(m_Offset.x + half.x, m_Offset.y - half.y));
        rectangle.push_back(m_Offset + half);
        rectangle.push_back(Vector2f(m_Offset.x - half.x, m_Offset.y + half.y));
        outlines.SetPath(0, rectangle);
    }
    const float radius = m_EdgeRadius + GetDefaultContactOffset();
    const size_t first = shapes.size();
    for (const Polygon2DPath& outline : outlines.GetPaths())
    {
        // The array below holds four corners; an outline with any other count is left out.
        if (outline.size() != 4)
            continue;
        b2Vec2 points[4];
        for (int i = 0; i < 4; ++i)
        {
            const Vector3f p = matrix.MultiplyPoint3(Vector3f(outline[i].x, outline[i].y, 0.0f));
            points[i].Set(p.x, p.y);
        }
        // Tested after the transform, because a scale near zero can flatten a good rectangle. One
        // rejected tile does not stop the others.
        if (!ValidatePolygon(points, 4, kBoxWeldSquared))
            continue;
        b2PolygonShape* polygon = static_cast<b2PolygonShape*>(GetPhysicsScene()->CloneShape(b2Shape::e_polygon));
        polygon->Set(points, 4);
        polygon->m_radius = radius;
        shapes.push_back(polygon);
    }
    // Compared with the count on entry, since the caller's list need not start empty.
    if (shapes.size() == first)
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    return true;
}
