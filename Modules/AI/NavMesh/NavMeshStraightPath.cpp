// Corner points of a corridor: a funnel over the portals between consecutive polygons on x and z, restarted
// from each corner found, in the frame of the apex polygon's tile; every off-mesh connection's end segments
// get a point of their own between corners.

#include "Modules/AI/NavMesh/NavMeshQuery.h"

#include <utility>

namespace
{
// Positive when b lies on the one side of a seen from above, negative on the other.
float CrossXZ(const Vector3f& a, const Vector3f& b)
{
    return a.z * b.x - a.x * b.z;
}

struct TileFrame
{
    const NavMeshTile* tile;
    Vector3f ToFrame(const Vector3f& p) const { return tile != nullptr ? WorldToTile(*tile, p) : p; }
    Vector3f ToWorld(const Vector3f& p) const { return tile != nullptr ? TileToWorld(*tile, p) : p; }
};
} // namespace

namespace
{
// The crossings of off-mesh connection ends on the portals from path[fromIndex] up to path[endIndex].
int AppendCrossings(const NavMeshQuery& query, int fromIndex, int endIndex, const NavMeshPolyRef* path, int count,
                    const Vector3f& corner, Vector3f* points, uint8_t* pointFlags, NavMeshPolyRef* pointRefs,
                    int maxPoints)
{
    if (count >= maxPoints)
        return count;
    for (int j = fromIndex; j < endIndex; ++j)
    {
        if (IsOffMeshConnectionRef(path[j]) == IsOffMeshConnectionRef(path[j + 1]))
            continue;
        Vector3f left, right;
        if (NavStatusFailed(query.GetCrossingSegment(path[j], path[j + 1], &left, &right)))
            continue;
        // Where the portal's line comes nearest to the line from the last point to the corner.
        const Vector3f prev = count > 0 ? points[count - 1] : corner;
        const Vector3f A = right - left;
        const Vector3f B = corner - prev;
        const Vector3f w = left - prev;
        const float a = Dot(A, A);
        const float b = Dot(A, B);
        const float e = Dot(B, B);
        const float den = a * e - b * b;
        Vector3f point;
        if (den == 0.0f)
            point = (left + right) * 0.5f;
        else
        {
            float s = (b * Dot(B, w) - e * Dot(A, w)) / den;
            s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
            point = left + A * s;
        }
        points[count] = point;
        pointRefs[count] = path[j + 1];
        pointFlags[count] = IsOffMeshConnectionRef(path[j + 1]) ? kCornerOffMeshConnection : 0;
        ++count;
        if (count >= maxPoints)
            return count;
    }
    return count;
}

int AppendPoint(int count, const Vector3f& point, NavMeshPolyRef ref, Vector3f* points, uint8_t* pointFlags,
                NavMeshPolyRef* pointRefs)
{
    points[count] = point;
    pointRefs[count] = ref;
    pointFlags[count] = IsOffMeshConnectionRef(ref) ? kCornerOffMeshConnection : 0;
    return count + 1;
}
} // namespace

int AppendCrossingPoints(const NavMeshQuery& query, int fromIndex, int toIndex, const NavMeshPolyRef* path, int count,
                         const Vector3f& corner, Vector3f* points, uint8_t* pointFlags, NavMeshPolyRef* pointRefs,
                         int maxPoints)
{
    // A corner lies on the portal into path[toIndex]; that portal's crossing is the corner itself.
    count = AppendCrossings(query, fromIndex, toIndex - 1, path, count, corner, points, pointFlags, pointRefs,
                            maxPoints);
    if (count >= maxPoints)
        return count;
    return AppendPoint(count, corner, path[toIndex], points, pointFlags, pointRefs);
}

NavStatus NavMeshQuery::StraightenPath(const Vector3f& startPos, const Vector3f& endPos, const NavMeshPolyRef* path,
                                       int pathSize, Vector3f* points, uint8_t* pointFlags, NavMeshPolyRef* pointRefs,
                                       int* pointCount, int maxPoints) const
{
    if (path == nullptr || pathSize < 1 || maxPoints < 2 || path[0] == 0 || !m_NavMesh->IsValidPolyRef(path[0]))
    {
        *pointCount = 0;
        return kNavStatusFailure | kNavStatusBadArgument;
    }
    points[0] = startPos;
    pointRefs[0] = path[0];
    pointFlags[0] = kCornerStart;
    int count = 1;
    int apexIndex = 0;

    if (pathSize > 1)
    {
        TileFrame frame{m_NavMesh->GetTileByRef(path[0])};
        Vector3f apex = frame.ToFrame(startPos);
        Vector3f side1(0, 0, 0), side2(0, 0, 0);
        int index1 = -1, index2 = -1;
        for (int i = 1; i <= pathSize; ++i)
        {
            Vector3f first, second;
            if (i < pathSize)
            {
                if (NavStatusFailed(GetCrossingSegment(path[i - 1], path[i], &first, &second)))
                    return kNavStatusFailure | kNavStatusBadArgument;
                first = frame.ToFrame(first);
                second = frame.ToFrame(second);
            }
            else
                first = second = frame.ToFrame(endPos);

            Vector3f p = first - apex;
            Vector3f q = second - apex;
            if (CrossXZ(p, q) < 0.0f)
                std::swap(p, q);

            int cornerIndex = -1;
            Vector3f corner;
            if (CrossXZ(side1, q) < 0.0f)
            {
                corner = apex + side1;
                cornerIndex = index1;
            }
            else if (CrossXZ(side2, p) > 0.0f)
            {
                corner = apex + side2;
                cornerIndex = index2;
            }
            // A side is set by the time the funnel can close on it, so cornerIndex is a path index here.
            if (cornerIndex >= 0)
            {
                count = AppendCrossingPoints(*this, apexIndex, cornerIndex, path, count, frame.ToWorld(corner), points,
                                             pointFlags, pointRefs, maxPoints);
                if (count >= maxPoints)
                {
                    *pointCount = count;
                    return kNavStatusSuccess | kNavStatusResultFull;
                }
                // The corner is kept in the old frame's coordinates, then taken into the new apex's frame.
                const Vector3f cornerWorld = frame.ToWorld(corner);
                apexIndex = cornerIndex;
                frame = TileFrame{m_NavMesh->GetTileByRef(path[apexIndex])};
                apex = frame.ToFrame(cornerWorld);
                side1 = side2 = Vector3f(0, 0, 0);
                index1 = index2 = -1;
                i = cornerIndex;
                continue;
            }
            if (CrossXZ(side1, p) >= 0.0f)
            {
                side1 = p;
                index1 = i;
            }
            if (CrossXZ(side2, q) <= 0.0f)
            {
                side2 = q;
                index2 = i;
            }
        }
    }

    if (count >= 1 && points[count - 1] == endPos)
        --count;
    // The end lies inside the last polygon, not on a portal: every portal after the apex is crossed, the
    // last one included, so a connection just before the end gets its exit point.
    count = AppendCrossings(*this, apexIndex, pathSize - 1, path, count, endPos, points, pointFlags, pointRefs,
                            maxPoints);
    if (count < maxPoints)
        count = AppendPoint(count, endPos, path[pathSize - 1], points, pointFlags, pointRefs);
    if (count >= maxPoints)
    {
        *pointCount = count;
        return kNavStatusSuccess | kNavStatusResultFull;
    }
    pointFlags[count - 1] = kCornerEnd;
    *pointCount = count;
    return kNavStatusSuccess;
}
