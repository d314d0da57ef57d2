/*
 * Answers two questions about a rect transform: where its geometry lands once moved to whole
 * pixels, and whether a screen point hits it. Snapping builds a pair of matrices between the
 * element and a reference canvas, rounds on that canvas's pixel grid and maps the result back to
 * element space; when no such frame can be made, the geometry comes back unrounded. The hit test
 * sends a camera ray against two triangles or, without a camera, measures a 2D distance to the
 * quad. Nothing is kept between calls.
 */
#include "Modules/UI/RectTransformUtil.h"

#include <cmath>

#include "Modules/UI/Canvas.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/RectTransform.h"

namespace UI
{
namespace RectTransformUtil
{
namespace
{
// The pixel-snap frame of an element: element space to reference-canvas space and back.
struct SnapFrame
{
    Matrix4x4f toReference;
    Matrix4x4f fromReference;
    // Minimum corner of the reference rectangle. The pixel grid is counted from here, not from the
    // canvas's local origin.
    Vector2f corner;
    // Snap divides by this, which is why ShouldSnap has to turn away a factor of 0 first.
    float scale;
};

bool ShouldSnap(Transform* element, Canvas* canvas)
{
    return element != nullptr && canvas != nullptr && canvas->GetRenderMode() != kRenderModeWorldSpace &&
           canvas->GetRootCanvas().GetScaleFactor() != 0.0f && canvas->GetPixelPerfect();
}

bool MakeSnapFrame(Transform& element, Canvas& canvas, SnapFrame& frame)
{
    // Climbs through the parents as long as they are pixel perfect too, so nested canvases round
    // on one common grid. The first parent that is not pixel perfect ends the climb.
    Canvas* reference = &canvas;
    while (reference->GetParentCanvas() != nullptr && reference->GetParentCanvas()->GetPixelPerfect())
        reference = reference->GetParentCanvas();
    GameObject* go = reference->GetGameObjectPtr();
    Transform* t = go != nullptr ? go->GetTransformPtr() : nullptr;
    if (t == nullptr || !t->Is<RectTransform>())
        return false;
    RectTransform& rect = *static_cast<RectTransform*>(t);
    frame.toReference = rect.GetWorldToLocalMatrix();
    MultiplyMatrices4x4InPlace(frame.toReference, element.GetLocalToWorldMatrix());
    // A scale of 0 on an axis leaves no inverse; the callers then return the unsnapped geometry.
    if (!frame.toReference.InvertFull(frame.fromReference))
        return false;
    const Rectf r = rect.GetRect();
    frame.corner = Vector2f(r.x, r.y);
    frame.scale = canvas.GetRootCanvas().GetScaleFactor();
    return true;
}

Vector3f Project(const Matrix4x4f& m, const Vector3f& p, bool& ok)
{
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    ok = std::fabs(w) > 0.0000001f;
    if (!ok)
        return Vector3f(0, 0, 0);
    return Vector3f(x / w, y / w, z / w);
}

Vector3f Snap(const SnapFrame& frame, const Vector3f& q)
{
    bool ok = false;
    Vector3f p = Project(frame.toReference, q, ok);
    if (ok)
    {
        // Rounds to the nearest pixel from the corner. With corner -400, scale 2 and p.x -99.7,
        // floor(300.3 * 2 + 0.5) is 601, and -400 + 601 / 2 gives -99.5.
        p.x = frame.corner.x + std::floor((p.x - frame.corner.x) * frame.scale + 0.5f) / frame.scale;
        p.y = frame.corner.y + std::floor((p.y - frame.corner.y) * frame.scale + 0.5f) / frame.scale;
    }
    return Project(frame.fromReference, p, ok);
}
} // namespace

Vector2f PixelAdjustPoint(const Vector2f& point, Transform* element, Canvas* canvas)
{
    SnapFrame frame;
    if (!ShouldSnap(element, canvas) || !MakeSnapFrame(*element, *canvas, frame))
        return point;
    const Vector3f r = Snap(frame, Vector3f(point.x, point.y, 0));
    return Vector2f(r.x, r.y);
}

Rectf PixelAdjustRect(RectTransform* rect, Canvas* canvas)
{
    if (rect == nullptr)
        return Rectf(0, 0, 0, 0);
    const Rectf r = rect->GetRect();
    SnapFrame frame;
    if (!ShouldSnap(rect, canvas) || !MakeSnapFrame(*rect, *canvas, frame))
        return r;
    // Snaps the midpoints of the four edges and takes just the x of left and right and the y of
    // bottom and top. Size follows from the snapped edges instead of being rounded by itself.
    const Vector3f left = Snap(frame, Vector3f(r.x, r.y + r.height * 0.5f, 0));
    const Vector3f bottom = Snap(frame, Vector3f(r.x + r.width * 0.5f, r.y, 0));
    const Vector3f right = Snap(frame, Vector3f(r.x + r.width, r.y + r.height * 0.5f, 0));
    const Vector3f top = Snap(frame, Vector3f(r.x + r.width * 0.5f, r.y + r.height, 0));
    return Rectf(left.x, bottom.y, right.x - left.x, top.y - bottom.y);
}

bool PointInRectangle(const Vector2f& screenPoint, RectTransform* rect, Camera* camera)
{
    if (rect == nullptr)
        return false;
    const Rectf r = rect->GetRect();
    // Corners go round the outline, so triangles 0-1-2 and 0-2-3 share a diagonal and cover the
    // whole rectangle.
    const Vector3f local[4] = {Vector3f(r.x, r.y, 0), Vector3f(r.x, r.y + r.height, 0),
                               Vector3f(r.x + r.width, r.y + r.height, 0), Vector3f(r.x + r.width, r.y, 0)};
    Vector3f world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = rect->TransformPoint(local[i]);
    if (camera != nullptr)
    {
        const Ray ray = camera->ScreenPointToRay(screenPoint, 2);
        float t = 0.0f;
        return IntersectRayTriangle(ray, world[0], world[1], world[2], &t) ||
               IntersectRayTriangle(ray, world[0], world[2], world[3], &t);
    }
    // Without a camera, world x and y are compared with the screen point directly.
    const Vector2f corners[4] = {Vector2f(world[0].x, world[0].y), Vector2f(world[1].x, world[1].y),
                                 Vector2f(world[2].x, world[2].y), Vector2f(world[3].x, world[3].y)};
    return DistanceToQuad(corners, screenPoint) == 0.0f;
}

float DistanceToQuad(const Vector2f corners[4], const Vector2f& point)
{
    const int edges[4][2] = {{1, 0}, {2, 1}, {3, 2}, {0, 3}};
    int crossings = 0;
    for (const auto& edge : edges)
    {
        const Vector2f& a = corners[edge[0]];
        const Vector2f& b = corners[edge[1]];
        // Counts the edges to the right of the point. A horizontal edge fails the first test, so
        // b.y - a.y is never 0 in the division.
        if ((point.y < a.y) != (point.y < b.y) && point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y))
            ++crossings;
    }
    // An odd count means inside. For the square 0 to 10, point (5, 5) crosses one edge and gives
    // 0; (12, 5) crosses none and gets 2 from the loop below.
    if (crossings & 1)
        return 0.0f;
    float best = INFINITY;
    for (int i = 0; i < 4; ++i)
    {
        const Vector2f& a = corners[i];
        const Vector2f& b = corners[(i + 1) % 4];
        best = std::min(best, DistancePointToSegment(Vector3f(point.x, point.y, 0), Vector3f(a.x, a.y, 0),
                                                     Vector3f(b.x, b.y, 0)));
    }
    return best;
}

float DistancePointToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float length2 = d.x * d.x + d.y * d.y + d.z * d.z;
    const auto distance = [](const Vector3f& u, const Vector3f& v)
    {
        const Vector3f e = u - v;
        return std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    };
    // A segment whose ends coincide has no direction, and dividing by its length would fail.
    if (length2 == 0.0f)
        return distance(p, a);
    const Vector3f pa = p - a;
    // Position of the nearest point along the segment, 0 at a and 1 at b. From (0, 0) to (10, 0),
    // point (12, 3) gives 1.2, so the distance is taken to b.
    const float t = (pa.x * d.x + pa.y * d.y + pa.z * d.z) / length2;
    if (t < 0.0f)
        return distance(p, a);
    if (t > 1.0f)
        return distance(p, b);
    return distance(p, a + d * t);
}
} // namespace RectTransformUtil
} // namespace UI
