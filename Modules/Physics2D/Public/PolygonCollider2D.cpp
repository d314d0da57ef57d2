/*
 * Stores a collider's closed paths and turns them into convex Box2D polygons, or into clipper
 * paths for a composite. The setters and ResetAfterAdd change the points first and then call
 * Recreate. Both outputs need an active game object and a first path of at least three points.
 * With auto-tiling active, both take their outlines from BuildTiledOutlines, which works in the
 * collider's own space, so the matrix and offset are applied once, afterwards. TriangulatePaths
 * holds no collider state: it appends to the caller's list and reports rejected pieces through the
 * status.
 */
#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Platform/Tess2/Tesselator.h"
#include "Runtime/2D/SpriteTiling/TilingShapeGenerator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

#include <box2d/b2_polygon_shape.h>

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(PolygonCollider2D, 60, kTypeNoFlags, &PolygonCollider2D::InitializeClass,
                                      nullptr, nullptr)

namespace
{
// Corners this close to the one before, in units, are merged; tiling and triangulation share the
// value.
constexpr float kPolygonWeld = 0.0025f;
// The most corners a convex piece may have, which matches Box2D's default polygon limit. It is
// also the row length of the tesselator's element table.
constexpr int kTessCorners = 8;

void OnPolygonTilingPropertyChange(Object* receiver, int, MessageData& data)
{
    if (const SpriteTilingProperty* property = data.GetData<const SpriteTilingProperty*>())
        static_cast<PolygonCollider2D*>(receiver)->SetTilingProperty(*property);
}

// "Polygon2D" as the collider serializes it.
struct SerializedPolygon2D
{
    // A reference, so that reading fills the list the caller goes on to use.
    Polygon2DPaths& paths;

    static const char* GetTypeString() { return "Polygon2D"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(paths, "m_Paths");
    }
};
} // namespace

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Points(kMemPhysics2D)
{
}

void PolygonCollider2D::InitializeClass()
{
    RegisterAllowNameConversion("PolygonCollider2D", "m_Poly", "m_Points");
    MessageHandler::Get().SetClassMessageCallback(TypeOf<PolygonCollider2D>(), kSpriteTilingPropertyChange,
                                                  &OnPolygonTilingPropertyChange, nullptr);
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferTiling(transfer);
    // The transfer works on a copy, so writing leaves the points untouched; only reading puts the
    // paths back.
    Polygon2DPaths paths(m_Points.GetPaths());
    SerializedPolygon2D serialized{paths};
    transfer.Transfer(serialized, "m_Points");
    if (transfer.IsReading())
    {
        // The count comes first so that each index set below exists, and paths beyond the new
        // count go.
        m_Points.SetPathCount(paths.size());
        for (size_t i = 0; i < paths.size(); ++i)
            m_Points.SetPath(int32_t(i), paths[i]);
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(PolygonCollider2D)

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded points do not pass through the setters, which filter for themselves.
    m_Points.RemoveNonFinitePoints();
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
    m_Points.Clear();
}

void PolygonCollider2D::ResetAfterAdd()
{
    GameObject* go = GetGameObjectPtr();
    const SpriteRenderer* renderer = go != nullptr ? go->QueryComponent<SpriteRenderer>() : nullptr;
    const Sprite* sprite = renderer != nullptr ? renderer->GetSprite() : nullptr;
    if (sprite != nullptr)
        m_Points.GenerateFromSprite(*sprite, Vector2f(0.0f, 0.0f), 200, true, 0.25f);
    // The second test catches a sprite whose outline came out without a path.
    if (sprite == nullptr || m_Points.GetPathCount() == 0)
    {
        float size = 1.0f;
        Vector2f centre(0.0f, 0.0f);
        AABB bounds;
        if (GetRendererLocalBounds(bounds))
        {
            const float larger = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
            // Extents of 2 by 0.5 give a size of 2; flat bounds give 1, so the pentagon never
            // collapses to a point.
            size = larger > 0.0f ? larger : 1.0f;
            centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        }
        m_Points.SetRegularPolygon(5, Vector2f(size, size), centre);
    }
    // Comes before the rebuild, which asks whether tiling is active.
    UpdateTilingFromRenderer(*this);
    Recreate(nullptr);
}

void PolygonCollider2D::SetPath(int32_t index, const Polygon2DPath& points)
{
    if (points.empty())
        return;
    m_Points.SetPath(index, points);
    m_Points.RemoveNonFinitePoints();
    Recreate(nullptr);
}

void PolygonCollider2D::SetPolygon(const Polygon2D& polygon)
{
    static const Polygon2DPath kNoPoints;
    // A polygon without paths hands over an empty list here, where the indexed setter would return
    // early.
    m_Points.SetPath(0, polygon.GetPathCount() > 0 ? polygon.GetPath(0) : kNoPoints);
    m_Points.RemoveNonFinitePoints();
    Recreate(nullptr);
}

bool PolygonCollider2D::BuildShapes(ColliderShapes2D& shapes, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive() || GetPhysicsScene() == nullptr)
        return false;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    // Starts from the present status because the triangulation writes it only when it rejects a
    // piece.
    int status = GetBuildStatus();
    if (IsAutoTilingActive())
    {
        Polygon2DPaths tiled(kMemTempAlloc);
        // The build status is already set when this fails.
        if (!BuildTiledOutlines(tiled))
            return false;
        const bool built = TriangulatePaths(*GetPhysicsScene(), shapes, tiled, matrix, m_Offset, status, kPolygonWeld);
        SetBuildStatus(status);
        return built;
    }
    const bool built =
        TriangulatePaths(*GetPhysicsScene(), shapes, m_Points.GetPaths(), matrix, m_Offset, status, kPolygonWeld);
    SetBuildStatus(status);
    return built;
}

bool PolygonCollider2D::BuildTiledOutlines(Polygon2DPaths& outlines)
{
    Polygon2D tiled(kMemTempAlloc);
    JobFence fence;
    TilingShapeGenerator::SchedulePolygonShape(fence, m_SpriteTilingProperty, 3, m_Points, tiled, kPolygonWeld);
    // The job fills the tiled outlines, so they must not be read before the fence completes.
    CompleteFence(fence);
    ClipperPaths2D converted, united;
    ConvertPathsToClipper(tiled.GetPaths(), converted, Matrix4x4f::identity, Vector2f(0.0f, 0.0f));
    // Overlapping tiles must be merged: under the odd rule used later, an area covered twice would
    // turn into a hole.
    UnionClipperPaths(converted, united);
    if (united.empty())
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    ConvertClipperPathsToFloat(united, outlines, kClipperWorldUnitsPerUnit);
    return true;
}

bool PolygonCollider2D::GetCompositePaths(ClipperPaths2D& paths, const Matrix4x4f& matrix)
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || !go->IsActive())
        return false;
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() < 3)
    {
        SetBuildStatus(kColliderNothingToBuild);
        return false;
    }
    if (IsAutoTilingActive())
    {
        // When tiling yields nothing, the list stays as it came and the test at the end decides
        // the answer.
        Polygon2DPaths tiled(kMemTempAlloc);
        if (BuildTiledOutlines(tiled))
        {
            ClipperPaths2D converted;
            ConvertPathsToClipper(tiled, converted, matrix, m_Offset);
            UnionClipperPaths(converted, paths);
        }
    }
    else
        ConvertPathsToClipper(m_Points.GetPaths(), paths, matrix, m_Offset);
    return !paths.empty();
}

bool TriangulatePaths(PhysicsScene2D& scene, ColliderShapes2D& shapes, const Polygon2DPaths& paths,
                      const Matrix4x4f& matrix, const Vector2f& offset, int& buildStatus, float weld)
{
    const float weldSquared = weld * weld;
    TESStesselator* tess = tessNewTess(nullptr);
    dynamic_array<Vector2f> scratch(kMemTempAlloc);
    int contours = 0;
    for (const Polygon2DPath& path : paths)
    {
        if (path.size() < 3)
            continue;
        scratch.resize_uninitialized(0);
        bool dropped = false;
        for (const Vector2f& p : path)
        {
            // The offset is added before the matrix, so it turns and scales with the collider.
            const Vector3f q = matrix.MultiplyPoint3(Vector3f(p.x + offset.x, p.y + offset.y, 0.0f));
            // The limit is on the squared length, so it lies 1000000 units from the origin. One
            // point beyond it, or one that is not finite, drops the whole path.
            if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
                q.x * q.x + q.y * q.y + q.z * q.z > 1e12f)
            {
                dropped = true;
                break;
            }
            Vector2f kept(std::fabs(q.x) < 0.0000011920929f ? 0.0f : q.x,
                          std::fabs(q.y) < 0.0000011920929f ? 0.0f : q.y);
            if (!scratch.empty())
            {
                // Measured from the last corner kept, not the last one seen: of x = 0, 0.002 and
                // 0.004 the second goes and the third stays.
                const Vector2f d = kept - scratch.back();
                if (!(d.x * d.x + d.y * d.y > weldSquared))
                    continue;
            }
            scratch.push_back(kept);
        }
        if (dropped || scratch.size() < 3)
            continue;
        // The tesselator copies the corners, so the scratch list can be reused for the next path.
        tessAddContour(tess, 2, scratch.data(), int32_t(sizeof(Vector2f)), int32_t(scratch.size()));
        ++contours;
    }
    const size_t first = shapes.size();
    // With the odd rule a path inside another cuts a hole whichever way it runs: the windings add
    // up to 2 or 0, both even.
    if (contours > 0 && tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, kTessCorners, 2, nullptr) == 1)
    {
        const float* vertices = tessGetVertices(tess);
        const int32_t* elements = tessGetElements(tess);
        const int32_t count = tessGetElementCount(tess);
        shapes.reserve(first + size_t(count));
        for (int32_t e = 0; e < count; ++e)
        {
            b2Vec2 corners[kTessCorners];
            int n = 0;
            for (int k = 0; k < kTessCorners; ++k)
            {
                // Each element is a row of eight indices, padded with TESS_UNDEF. A triangle in
                // element 2 uses entries 16 to 18, and entry 19 ends the loop.
                const int32_t index = elements[e * kTessCorners + k];
                if (index == TESS_UNDEF)
                    break;
                const b2Vec2 v(vertices[index * 2], vertices[index * 2 + 1]);
                // Welded again because the tesselator can add corners of its own where edges
                // cross.
                if (n > 0 && b2DistanceSquared(v, corners[n - 1]) <= weldSquared)
                    continue;
                corners[n++] = v;
            }
            if (n < 3 || !ValidatePolygon(corners, n, weldSquared))
            {
                // Only this piece is skipped, so the function can return true with this status
                // set.
                buildStatus = kColliderPiecesRejected;
                continue;
            }
            // The list takes the pointer, and nothing here frees the shape.
            b2PolygonShape* polygon = static_cast<b2PolygonShape*>(scene.CloneShape(b2Shape::e_polygon));
            polygon->Set(corners, n);
            shapes.push_back(polygon);
        }
    }
    // No path returns earlier, so the tesselator is always released.
    tessDeleteTess(tess);
    // Shapes already in the list do not count, only those this call added.
    return shapes.size() > first;
}
