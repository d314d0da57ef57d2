/*
 * Cuts obstacle shapes out of one baked navigation tile and writes what is left as a new tile
 * blob. Each shape is brought into the surface's frame, turned into a convex hull of planes grown
 * by the agent's size and matched with the connected groups of polygons it meets. All hulls then
 * cut the polygon mesh in one call, new vertices take their height from the detail surface, and
 * the detail triangles are clipped to match. The geometry in between is relative to the tile's
 * center, which is added back on writing.
 */
#include "Modules/AI/Obstacles/CarveNavMeshTile.h"

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Modules/AI/Obstacles/DetailMesh.h"
#include "Modules/AI/Obstacles/DynamicMesh.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Matrix4x4.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kPi = 3.14159265358979f;

Vector2f UnitDirection(const Vector2f& from, const Vector2f& to)
{
    const float dx = to.x - from.x, dz = to.y - from.y;
    const float length = std::sqrt(dx * dx + dz * dz);
    return length > 1e-5f ? Vector2f(dx / length, dz / length) : Vector2f(0.0f, 0.0f);
}

// The normal on the left of d: (1, 0) gives (0, 1). OffsetOutline therefore grows an outline only
// if it winds with its outside on the left.
Vector2f Perp(const Vector2f& d)
{
    return Vector2f(-d.y, d.x);
}

// Adds the points whose convex hull stands for the shape around c. Shape 1 is a box, where the
// bits of k choose the sign on each axis: k = 5 is +x, -y, +z. Anything else is treated as a
// capsule along yAxis.
void HullPoints(dynamic_array<Vector3f>& points, const ObstacleCarveShape& shape, const Vector3f& c)
{
    const Vector3f& e = shape.extents;
    if (shape.shape == 1)
    {
        for (int k = 0; k < 8; ++k)
            points.push_back(c + shape.xAxis * ((k & 1) ? e.x : -e.x) + shape.yAxis * ((k & 2) ? e.y : -e.y) +
                             shape.zAxis * ((k & 4) ? e.z : -e.z));
        return;
    }
    // The straight half-length is what e.y leaves beside the round cap, never below 0. The factor
    // 1.0823922 is 1 / cos(22.5 degrees), which puts the flats of the eight-sided ring on the
    // circle instead of its corners. Extents (0.5, 1, 0.5) give r = 0.5, h = 0.5, r1 = 0.541 and
    // r2 = 0.383: rings at 0.5 and 0.883 and a tip at 1.041 on either side of c.
    const float r = std::max(e.x, e.z);
    const float h = std::max(e.y - r, 0.0f);
    const float r1 = r * 1.0823922f;
    const float r2 = r * 0.70710677f * 1.0823922f;
    const Vector3f& y = shape.yAxis;
    for (int k = 0; k < 8; ++k)
    {
        const float a = float(k) * 0.125f * kPi * 2.0f;
        const Vector3f d = shape.xAxis * std::cos(a) + shape.zAxis * std::sin(a);
        points.push_back(c + d * r1 - y * h);
        points.push_back(c + d * r1 + y * h);
        points.push_back(c + d * r2 - y * (h + r2));
        points.push_back(c + d * r2 + y * (h + r2));
    }
    points.push_back(c - y * (h + r1));
    points.push_back(c + y * (h + r1));
}

// The outline pushed out by radius: corners sharper than about 90 degrees are bevelled, the rest mitred.
void OffsetOutline(dynamic_array<Vector2f>& out, const dynamic_array<Vector2f>& hull, float radius)
{
    const size_t n = hull.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2f& prev = hull[(i + n - 1) % n];
        const Vector2f& cur = hull[i];
        const Vector2f& next = hull[(i + 1) % n];
        const Vector2f d0 = UnitDirection(prev, cur), d1 = UnitDirection(cur, next);
        const float turn = d0.x * d1.x + d0.y * d1.y;
        // The dot product is negative when the outline turns by more than 90 degrees. The
        // threshold lies about a tenth of a degree beyond, so a right angle with rounding error is
        // still mitred. A mitre would run far out at a sharp tip, hence two points there.
        if (turn < -0.00174542f)
        {
            // The bevel moves forward by a quarter to a whole radius as the corner sharpens: turn
            // = -0.5 gives 0.625, turn = -1 gives 1.
            const float g = 0.75f * std::fabs(turn) + 0.25f;
            const Vector2f base(cur.x + d0.x * g * radius, cur.y + d0.y * g * radius);
            const Vector2f p0 = Perp(d0), p1 = Perp(d1);
            out.push_back(Vector2f(base.x + p0.x * radius, base.y + p0.y * radius));
            out.push_back(Vector2f(base.x + p1.x * radius, base.y + p1.y * radius));
            continue;
        }
        const Vector2f p0 = Perp(d0), p1 = Perp(d1);
        // Dividing the mean normal by its squared length makes it 1 / cos(half the turn) long,
        // which keeps both edges radius away. At a square corner (0, 1) and (1, 0) average to
        // (0.5, 0.5) with squared length 0.5, so m becomes (1, 1).
        Vector2f m((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
        const float m2 = m.x * m.x + m.y * m.y;
        if (m2 > 0.0f)
            m = Vector2f(m.x / m2, m.y / m2);
        out.push_back(Vector2f(cur.x + m.x * radius, cur.y + m.y * radius));
    }
}

// Gives the direction of the hull's top and bottom planes. Each axis is weighted by its own y and
// by the larger of the other two extents, so broad faces that look up or down count most. The
// factor y also makes an axis pointing down count like its opposite. When everything cancels, as
// with zero extents, world up is used.
Vector3f UpDirection(const ObstacleCarveShape& shape)
{
    const Vector3f& e = shape.extents;
    Vector3f up = shape.xAxis * (shape.xAxis.y * std::max(e.y, e.z)) +
                  shape.yAxis * (shape.yAxis.y * std::max(e.x, e.z)) +
                  shape.zAxis * (shape.zAxis.y * std::max(e.x, e.y));
    const float length = Magnitude(up);
    up = length > 1e-5f ? up / length : Vector3f(0, 0, 0);
    if (!(SqrMagnitude(up) > 1e-10f))
        up = Vector3f(0, 1, 0);
    return up;
}

bool Overlaps(const MinMaxAABB& a, const Vector3f& bMin, const Vector3f& bMax)
{
    return a.m_Min.x <= bMax.x && a.m_Max.x >= bMin.x && a.m_Min.y <= bMax.y && a.m_Max.y >= bMin.y &&
           a.m_Min.z <= bMax.z && a.m_Max.z >= bMin.z;
}

// The connected groups of polygons whose detail boxes meet the bounds, each as an empty prism.
void GroupAffectedPolygons(dynamic_array<DynamicMesh::DetailHull>& groups, const NavMeshTile& tile,
                           const dynamic_array<MinMaxAABB>& polyBoxes, const MinMaxAABB& bounds)
{
    const int32_t count = tile.header->polyCount;
    dynamic_array<uint8_t> taken(kMemTempAlloc);
    taken.resize_initialized(size_t(count), 0);
    dynamic_array<int32_t> stack(kMemTempAlloc);
    auto affected = [&](int32_t p) { return Overlaps(bounds, polyBoxes[size_t(p)].m_Min, polyBoxes[size_t(p)].m_Max); };
    for (int32_t seed = 0; seed < count; ++seed)
    {
        if (taken[size_t(seed)] || !affected(seed))
            continue;
        DynamicMesh::DetailHull& group = groups.emplace_back();
        taken[size_t(seed)] = 1;
        stack.push_back(seed);
        while (!stack.empty())
        {
            const int32_t p = stack.back();
            stack.pop_back();
            group.polygons.push_back(p);
            const NavMeshPoly& poly = tile.polys[p];
            for (int k = 0; k < poly.vertCount; ++k)
            {
                const uint16_t nei = poly.neis[k];
                // Neighbours are stored one-based: 0 means none and 1 is polygon 0. External links
                // name no polygon of this tile, so the fill stops there.
                if (nei == 0 || (nei & kNavMeshExtLink) != 0)
                    continue;
                const int32_t q = int32_t(nei) - 1;
                if (!taken[size_t(q)] && affected(q))
                {
                    // Marked when pushed rather than when popped, so a polygon reached from two
                    // neighbours enters its group once.
                    taken[size_t(q)] = 1;
                    stack.push_back(q);
                }
            }
        }
    }
}

bool WithinBorder(float a, float b, float border)
{
    return std::max(std::fabs(a - border), std::fabs(b - border)) < 0.01f;
}

// Answers the mark for an edge on the tile's outer border: 0x8000 at max x, 0x8002 at max z,
// 0x8004 at min x, 0x8006 at min z, and 0 elsewhere. Both ends must lie within 0.01 of the border
// and the edge must run in the direction that the polygons' winding gives on that side. The points
// must be in the frame of the header's bounds, not relative to the center.
uint16_t BorderMarker(const Vector3f& a, const Vector3f& b, const NavMeshTileHeader& h)
{
    if (b.z - a.z < 0.0f && WithinBorder(a.x, b.x, h.bmax[0]))
        return 0x8000;
    if (b.x - a.x > 0.0f && WithinBorder(a.z, b.z, h.bmax[2]))
        return 0x8002;
    if (b.z - a.z > 0.0f && WithinBorder(a.x, b.x, h.bmin[0]))
        return 0x8004;
    if (b.x - a.x < 0.0f && WithinBorder(a.z, b.z, h.bmin[2]))
        return 0x8006;
    return 0;
}

// The squared distance in the ground plane to the segment, not to its endless line. An edge
// without length counts as the point a.
float EdgeDistanceSqXZ(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float d = dx * dx + dz * dz;
    float t = d > 0.0f ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / d : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
    return ex * ex + ez * ez;
}

// Where a polygon's detail triangles come from: the source tile as they are, its clipped detail
// mesh, or a fan over its corners that needs no detail vertices.
enum DetailKind : uint8_t
{
    kDetailCopy,
    kDetailClipped,
    kDetailFan,
};

struct DetailPlan
{
    DetailKind kind;
    uint32_t vertCount;
    uint32_t triCount;
};

// Steps 14 to 16: the finished mesh and its detail meshes written as a tile blob.
int32_t WriteCarvedTile(uint8_t** outData, int32_t* outSize, const NavMeshTile& tile, const DynamicMesh& mesh,
                        const dynamic_array<ClippedDetailMesh*>& clipped, const Vector3f& center)
{
    const NavMeshTileHeader& source = *tile.header;
    const size_t polyCount = mesh.GetPolygonCount();
    const size_t vertCount = mesh.GetVertexCount();
    // The single allocation needs the totals, so a first pass fixes each polygon's detail kind and
    // counts. The writing pass follows the same plans, or its offsets would drift.
    dynamic_array<DetailPlan> plans(kMemTempAlloc);
    plans.resize_uninitialized(polyCount);
    uint64_t detailVerts = 0, detailTris = 0;
    for (size_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
        const NavMeshPoly& from = tile.polys[mesh.GetSource(p)];
        const NavMeshPolyDetail& detail = tile.detailMeshes[mesh.GetSource(p)];
        DetailPlan plan{kDetailFan, 0, uint32_t(poly.vertexCount - 2)};
        // A kept polygon that lost a vertex to a collapsed sliver no longer matches its detail triangles.
        if (!poly.carved && poly.vertexCount == from.vertCount)
            plan = DetailPlan{kDetailCopy, detail.vertCount, detail.triCount};
        else if (const ClippedDetailMesh* c = clipped[p];
                 c != nullptr && c->vertices.size() <= 0xFFFF && c->indices.size() / 3 <= 0xFFFF)
            plan = DetailPlan{kDetailClipped, uint32_t(c->vertices.size()), uint32_t(c->indices.size() / 3)};
        plans[p] = plan;
        detailVerts += plan.vertCount;
        detailTris += plan.triCount;
    }
    // The sections follow each other as header, vertices, polygons, detail records, detail
    // vertices and detail triangles of four 16-bit values each. The same byte counts advance the
    // write pointer below, so they must match the struct sizes. The sum is 64-bit, so that the
    // limit is tested before anything is narrowed.
    const uint64_t size = sizeof(NavMeshTileHeader) + 12 * uint64_t(vertCount) + 32 * uint64_t(polyCount) +
                          12 * uint64_t(polyCount) + 12 * detailVerts + 8 * detailTris;
    // Here and on a failed allocation outData stays null, so the carved code alone does not
    // promise a blob.
    if (size > uint64_t(INT32_MAX))
        return kCarveTileCarved;
    uint8_t* blob = static_cast<uint8_t*>(AllocateWithLabel(size_t(size), 16, kMemAI, 1, __FILE__, __LINE__));
    if (blob == nullptr)
        return kCarveTileCarved;
    std::memset(blob, 0, size_t(size));

    // Bounds and other settings carry over from the source and only the counts change. No tree is
    // written and the size has no room for one, so bvNodeCount must be 0.
    NavMeshTileHeader header = source;
    header.polyCount = int32_t(polyCount);
    header.vertCount = int32_t(vertCount);
    header.detailMeshCount = int32_t(polyCount);
    header.detailVertCount = int32_t(detailVerts);
    header.detailTriCount = int32_t(detailTris);
    header.bvNodeCount = 0;
    std::memcpy(blob, &header, sizeof(header));

    uint8_t* at = blob + sizeof(NavMeshTileHeader);
    Vector3f* verts = reinterpret_cast<Vector3f*>(at);
    for (size_t v = 0; v < vertCount; ++v)
        verts[v] = mesh.GetVertex(v) + center;
    at += 12 * vertCount;
    NavMeshPoly* polys = reinterpret_cast<NavMeshPoly*>(at);
    for (size_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
        NavMeshPoly& out = polys[p];
        const uint8_t area = tile.polys[mesh.GetSource(p)].area;
        out.vertCount = poly.vertexCount;
        out.area = area;
        // One bit per area: area 3 gives 8. The shift is defined only for areas below 32.
        out.flags = 1u << area;
        for (int k = 0; k < poly.vertexCount; ++k)
        {
            out.verts[k] = poly.vertices[k];
            out.neis[k] = poly.neighbours[k];
            // The mesh was built without the tile's neighbour entries, so the border marks must be
            // found again from the edge's position.
            if (out.neis[k] == 0)
                out.neis[k] = BorderMarker(verts[poly.vertices[k]], verts[poly.vertices[(k + 1) % poly.vertexCount]],
                                           source);
        }
    }
    at += 32 * polyCount;
    NavMeshPolyDetail* details = reinterpret_cast<NavMeshPolyDetail*>(at);
    at += 12 * polyCount;
    Vector3f* outDetailVerts = reinterpret_cast<Vector3f*>(at);
    at += 12 * detailVerts;
    uint16_t* outTris = reinterpret_cast<uint16_t*>(at);

    uint32_t vertBase = 0, triBase = 0;
    for (size_t p = 0; p < polyCount; ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
        const DetailPlan& plan = plans[p];
        const int n = poly.vertexCount;
        NavMeshPolyDetail& detail = details[p];
        detail.vertBase = plan.kind == kDetailFan ? 0 : vertBase;
        detail.triBase = triBase;
        detail.vertCount = uint16_t(plan.vertCount);
        detail.triCount = uint16_t(plan.triCount);
        uint16_t* tri = outTris + size_t(triBase) * 4;
        if (plan.kind == kDetailCopy)
        {
            // Detail indices below the polygon's vertex count name its corners, and higher ones
            // its detail vertices. Copying them unchanged works because this kind is chosen only
            // for uncarved polygons with the same vertex count.
            const NavMeshPolyDetail& from = tile.detailMeshes[mesh.GetSource(p)];
            std::copy(tile.detailVerts + from.vertBase, tile.detailVerts + from.vertBase + from.vertCount,
                      outDetailVerts + vertBase);
            std::memcpy(tri, tile.detailTris + size_t(from.triBase) * 4, size_t(from.triCount) * 8);
        }
        else if (plan.kind == kDetailClipped)
        {
            const ClippedDetailMesh& c = *clipped[p];
            // Bit k says that the vertex lies on polygon edge k, within 0.01 in the ground plane
            // (0.0001 is the square). A vertex at a corner gets the bits of both edges.
            dynamic_array<uint32_t> masks(kMemTempAlloc);
            masks.resize_initialized(c.vertices.size(), 0);
            for (size_t v = 0; v < c.vertices.size(); ++v)
            {
                outDetailVerts[vertBase + v] = c.vertices[v];
                for (int k = 0; k < n; ++k)
                    if (EdgeDistanceSqXZ(c.vertices[v], verts[poly.vertices[k]], verts[poly.vertices[(k + 1) % n]]) <
                        0.0001f)
                        masks[v] |= 1u << k;
            }
            for (size_t t = 0; t < plan.triCount; ++t)
            {
                // A triangle edge lies on the polygon's outline when its two ends share a polygon
                // edge. Its flag is 1 for corners 0 and 1, 4 for 1 and 2, 16 for 2 and 0.
                const uint16_t* corner = &c.indices[t * 3];
                uint16_t flags = 0;
                if ((masks[corner[0]] & masks[corner[1]]) != 0)
                    flags |= 1;
                if ((masks[corner[1]] & masks[corner[2]]) != 0)
                    flags |= 4;
                if ((masks[corner[2]] & masks[corner[0]]) != 0)
                    flags |= 16;
                // The clipped vertices are numbered after the polygon's corners: in a quad, index
                // 2 becomes 6.
                for (int k = 0; k < 3; ++k)
                    tri[t * 4 + size_t(k)] = uint16_t(corner[k] + n);
                tri[t * 4 + 3] = flags;
            }
        }
        else
            for (int k = 0; k + 2 < n; ++k)
            {
                // The edge facing corner 0 is on the outline in each triangle; the first adds the
                // edge leaving corner 0 and the last the one returning to it. A quad gets (0, 1,
                // 2) with flags 5 and (0, 2, 3) with 20, a lone triangle 21.
                tri[size_t(k) * 4 + 0] = 0;
                tri[size_t(k) * 4 + 1] = uint16_t(k + 1);
                tri[size_t(k) * 4 + 2] = uint16_t(k + 2);
                tri[size_t(k) * 4 + 3] = uint16_t(4 | (k == 0 ? 1 : 0) | (k == n - 3 ? 16 : 0));
            }
        if (plan.kind != kDetailFan)
            vertBase += plan.vertCount;
        triBase += plan.triCount;
    }
    *outData = blob;
    *outSize = int32_t(size);
    return kCarveTileCarved;
}
} // namespace

// Fills the planes and bounds relative to tileCenter. Answers false for an unknown shape kind, a
// point that is not finite or a grown outline with fewer than three corners. The planes are
// emptied first, so one hull can serve shape after shape.
bool BuildObstacleHull(ObstacleHull& hull, const ObstacleCarveShape& shape, const Vector3f& tileCenter,
                       float agentHeight, float agentRadius)
{
    hull.planes.clear();
    if (shape.shape != 0 && shape.shape != 1)
        return false;
    dynamic_array<Vector3f> points(kMemTempAlloc);
    HullPoints(points, shape, shape.center - tileCenter);
    // A shape posed with NaN or infinite numbers has no hull to sort or cut with.
    for (const Vector3f& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;

    dynamic_array<Vector2f> flat(kMemTempAlloc), outline(kMemTempAlloc), offset(kMemTempAlloc);
    flat.reserve(points.size());
    for (const Vector3f& p : points)
        flat.push_back(Vector2f(p.x, p.z));
    ConvexHullXZ(outline, flat);
    SimplifyHullXZ(outline, 0.1f * agentRadius);
    OffsetOutline(offset, outline, agentRadius);
    if (offset.size() < 3)
        return false;

    // Starts from the shape's own box and grows over the offset outline, which reaches further by
    // the agent's radius. Otherwise polygons near the rim would not be found as affected.
    hull.bounds = MinMaxAABB(Vector3f(shape.boundsMin) - tileCenter, Vector3f(shape.boundsMax) - tileCenter);
    for (size_t i = 0; i < offset.size(); ++i)
    {
        const Vector2f& p = offset[i];
        const Vector2f& q = offset[(i + 1) % offset.size()];
        float length;
        hull.planes.push_back(VerticalEdgePlane(p.x, p.y, q.x, q.y, length));
        hull.bounds.m_Min.x = std::min(hull.bounds.m_Min.x, p.x);
        hull.bounds.m_Min.z = std::min(hull.bounds.m_Min.z, p.y);
        hull.bounds.m_Max.x = std::max(hull.bounds.m_Max.x, p.x);
        hull.bounds.m_Max.z = std::max(hull.bounds.m_Max.z, p.y);
    }

    const Vector3f up = UpDirection(shape);
    float minP = FLT_MAX, maxP = -FLT_MAX;
    for (const Vector3f& p : points)
    {
        minP = std::min(minP, Dot(up, p));
        maxP = std::max(maxP, Dot(up, p));
    }
    // Inside is where a cap's plane value is negative. The lower cap drops by the agent's height,
    // so that ground with too little headroom under the obstacle is cut too: points from 1 to 3
    // along up and an agent 2 tall give a cut from -1 to 3.
    hull.planes.push_back(Plane(-up, minP - agentHeight));
    hull.planes.push_back(Plane(up, -maxP));
    if (std::fabs(up.y) > 0.9848077f)
    {
        // Room for cap planes tilted by up to 10 degrees.
        const float dx = hull.bounds.m_Max.x - hull.bounds.m_Min.x, dz = hull.bounds.m_Max.z - hull.bounds.m_Min.z;
        // Half the diagonal times tan(10 degrees) is the most that such a cap rises or falls
        // between the middle and a corner: bounds of 6 by 8 give 5 * 0.176 = 0.88.
        const float slack = 0.5f * std::sqrt(dx * dx + dz * dz) * 0.17632698f;
        hull.bounds.m_Min.y -= slack;
        hull.bounds.m_Max.y += slack;
    }
    else
    {
        // A steeper cap could run far above or below the shape across the grown outline, so level
        // planes at the shape's box limit the hull as well.
        hull.planes.push_back(Plane(Vector3f(0, -1, 0), shape.boundsMin.y - tileCenter.y - agentHeight));
        hull.planes.push_back(Plane(Vector3f(0, 1, 0), -(shape.boundsMax.y - tileCenter.y)));
    }
    // Follows the lowered bottom planes; without it the ground below a raised obstacle would not
    // count as affected.
    hull.bounds.m_Min.y -= agentHeight;
    return true;
}

// Unchanged means that no shape was given or none cut anything. Carved comes with a blob, which
// passes to the caller, or with null when no polygon is left, the mesh overflowed or the blob
// could not be made. The shapes are in the space that the surface is placed in, not in the tile's.
int32_t CarveNavMeshTile(uint8_t** outData, int32_t* outSize, const uint8_t* tileData, int32_t tileSize,
                         const ObstacleCarveShape* shapes, int32_t shapeCount, const Vector3f& surfacePosition,
                         const Quaternionf& surfaceRotation, float agentHeight, float agentRadius, float weldDistance)
{
    *outData = nullptr;
    *outSize = 0;
    if (shapeCount <= 0)
        return kCarveTileUnchanged;
    NavMeshTile tile = {};
    if (NavStatusFailed(ReadTileBlob(tileData, tileSize, tile)))
        return kCarveTileBadData;
    const NavMeshTileHeader& h = *tile.header;
    const Vector3f bmin(h.bmin[0], h.bmin[1], h.bmin[2]), bmax(h.bmax[0], h.bmax[1], h.bmax[2]);
    const Vector3f center = (bmin + bmax) * 0.5f;
    const float e = weldDistance;

    DetailMesh detail;
    detail.Build(tile, center);
    dynamic_array<MinMaxAABB> polyBoxes(kMemTempAlloc);
    polyBoxes.reserve(size_t(h.polyCount));
    for (const DetailMeshPoly& poly : detail.polygons)
    {
        // The box starts inverted, so the first vertex sets both ends and a polygon without detail
        // vertices overlaps nothing. The boxes must stay in polygon order, because
        // GroupAffectedPolygons looks them up by polygon index.
        MinMaxAABB box(Vector3f(FLT_MAX, FLT_MAX, FLT_MAX), Vector3f(-FLT_MAX, -FLT_MAX, -FLT_MAX));
        for (int32_t v = 0; v < poly.vertexCount; ++v)
            box.Encapsulate(detail.vertices[size_t(poly.vertexBase + v)]);
        polyBoxes.push_back(box);
    }

    Matrix4x4f toSurface;
    toSurface.SetTRInverse(surfacePosition, surfaceRotation);
    const Quaternionf inverse = Conjugate(surfaceRotation);
    dynamic_array<DynamicMesh::DetailHull> hulls(kMemTempAlloc), groups(kMemTempAlloc);
    ObstacleHull hull;
    for (int32_t s = 0; s < shapeCount; ++s)
    {
        ObstacleCarveShape local = shapes[s];
        local.center = toSurface.MultiplyPoint3(shapes[s].center);
        // Axes are directions, so they are rotated but not moved. The conjugate is the inverse
        // only for a unit rotation.
        local.xAxis = RotateVectorByQuat(inverse, shapes[s].xAxis);
        local.yAxis = RotateVectorByQuat(inverse, shapes[s].yAxis);
        local.zAxis = RotateVectorByQuat(inverse, shapes[s].zAxis);
        const MinMaxAABB bounds = TransformAABBSlow(MinMaxAABB(shapes[s].boundsMin, shapes[s].boundsMax), toSurface);
        local.boundsMin = bounds.m_Min;
        local.boundsMax = bounds.m_Max;
        // A shape without a hull is skipped and the others still carve.
        if (!BuildObstacleHull(hull, local, center, agentHeight, agentRadius))
            continue;
        hull.bounds.m_Min -= Vector3f(e, e, e);
        hull.bounds.m_Max += Vector3f(e, e, e);
        groups.clear();
        GroupAffectedPolygons(groups, tile, polyBoxes, hull.bounds);
        BuildDetailHulls(groups, hull.planes, hull.bounds, detail, h, center, e);
        for (DynamicMesh::DetailHull& group : groups)
            hulls.push_back(std::move(group));
    }

    DynamicMesh mesh(e, e);
    mesh.Reserve(size_t(h.vertCount), size_t(h.polyCount));
    // Vertices go in by tile order, since the polygons name them by index. Each polygon passes p
    // as its source, through which its area and detail mesh are found after the cut.
    for (int32_t v = 0; v < h.vertCount; ++v)
        mesh.AddVertex(tile.verts[v] - center);
    for (int32_t p = 0; p < h.polyCount; ++p)
        mesh.AddPolygon(tile.polys[p].verts, tile.polys[p].vertCount, p);
    if (!mesh.ClipPolys(hulls))
        return kCarveTileUnchanged;
    if (mesh.GetPolygonCount() == 0 || mesh.Overflowed())
        return kCarveTileCarved;

    // New vertices take the height of their source's detail surface; a shared vertex goes by the later polygon.
    dynamic_array<int32_t> repick(kMemTempAlloc);
    // A vertex left at -1 keeps its height. Corners of carved polygons are picked again, including
    // those shared with uncarved ones.
    repick.resize_initialized(mesh.GetVertexCount(), -1);
    for (size_t p = 0; p < mesh.GetPolygonCount(); ++p)
    {
        const DynamicMesh::Poly& poly = mesh.GetPolygon(p);
        if (poly.carved)
            for (int k = 0; k < poly.vertexCount; ++k)
                repick[poly.vertices[k]] = mesh.GetSource(p);
    }
    for (size_t v = 0; v < repick.size(); ++v)
        if (repick[v] != -1)
            mesh.GetVertexMutable(v).y = PickDetailPolyHeight(detail, repick[v], mesh.GetVertex(v));

    // Comes after the heights, because repick is indexed by the vertex numbers from before this
    // call. The polygon count is then tested once more before anything is written.
    mesh.Finish();
    if (mesh.GetPolygonCount() == 0)
        return kCarveTileCarved;
    dynamic_array<ClippedDetailMesh*> clipped(kMemTempAlloc);
    ClipDetailMeshes(clipped, mesh, detail, center, e);
    // The blob takes copies of the clipped vertices and indices, so the clipped meshes are freed
    // right after, with or without a blob.
    const int32_t code = WriteCarvedTile(outData, outSize, tile, mesh, clipped, center);
    DeleteClippedDetailMeshes(clipped);
    return code;
}
