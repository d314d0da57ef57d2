// Ray and bounds questions about one geometry, worked out exactly from the geometry's own description: the
// answers of single-collider queries must not carry the collision margins of the simulated shapes.

#include "PhysX/PxPhysics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace physx
{
namespace
{
// The conjugate undoes a rotation only for a unit quaternion, so raycast relies on a normalised
// pose.q when it brings the ray into the geometry's frame.
PxQuat Conjugate(const PxQuat& q)
{
    return PxQuat(-q.x, -q.y, -q.z, q.w);
}

PxReal Component(const PxVec3& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// The ray's entry into a sphere about `centre`; false when it misses. Starting inside gives 0.
bool RaySphere(const PxVec3& origin, const PxVec3& dir, const PxVec3& centre, PxReal radius, PxReal& t)
{
    // With dir of unit length the entry solves t*t + 2*b*t + c = 0, so nothing is divided by dir's
    // length. For an origin at (-5, 0, 0), dir (1, 0, 0) and a sphere of radius 1 about zero, c =
    // 24, b = -5, the discriminant is 1 and t = 4.
    const PxVec3 m = origin - centre;
    const PxReal c = m.dot(m) - radius * radius;
    if (c <= 0)
    {
        t = 0;
        return true;
    }
    const PxReal b = m.dot(dir);
    const PxReal discriminant = b * b - c;
    // From outside, b > 0 means that both roots lie behind the ray; a negative discriminant means
    // that its line passes the sphere by.
    if (b > 0 || discriminant < 0)
        return false;
    t = -b - std::sqrt(discriminant);
    return true;
}

// Slab test in the box's frame; the entry axis gives the normal.
bool RayBox(const PxVec3& origin, const PxVec3& dir, const PxVec3& half, PxReal& t, PxVec3& normal)
{
    // Starting at zero makes a box behind the ray a miss, since leave then falls below enter. An
    // origin inside keeps t at 0 and the normal zero, which raycast replaces.
    PxReal enter = 0, leave = FLT_MAX;
    int enterAxis = -1;
    PxReal enterSign = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal o = Component(origin, axis), d = Component(dir, axis), h = Component(half, axis);
        // A ray along the slab meets neither face, and dividing by its component would give
        // infinities or NaN: the axis either rules the ray out or sets no bound.
        if (std::fabs(d) < 1e-12f)
        {
            if (o < -h || o > h)
                return false;
            continue;
        }
        // With h = 1, o = 3 and d = -1 the faces lie at t0 = 4 and t1 = 2; the swap makes the
        // entry 2 and the sign +1, the outward normal of the high face.
        PxReal t0 = (-h - o) / d, t1 = (h - o) / d;
        PxReal sign = -1;
        if (t0 > t1)
        {
            std::swap(t0, t1);
            sign = 1;
        }
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    t = enter;
    normal = PxVec3(enterAxis == 0 ? enterSign : 0, enterAxis == 1 ? enterSign : 0, enterAxis == 2 ? enterSign : 0);
    return true;
}

// A capsule along x from -halfHeight to +halfHeight: the nearest entry into its cylinder or either cap.
bool RayCapsule(const PxVec3& origin, const PxVec3& dir, PxReal radius, PxReal halfHeight, PxReal& t, PxVec3& normal)
{
    // An origin within the radius of the axis segment is inside. The normal is then left unset,
    // which works because raycast does not read it when t is 0.
    const PxReal clampedX = std::clamp(origin.x, -halfHeight, halfHeight);
    const PxVec3 nearestOnAxis(clampedX, 0, 0);
    if ((origin - nearestOnAxis).dot(origin - nearestOnAxis) <= radius * radius)
    {
        t = 0;
        return true;
    }
    bool hit = false;
    PxReal best = FLT_MAX;
    // The squared speed across the axis leads the cylinder's quadratic. Near zero the ray runs
    // along the axis, and from outside it can enter through a cap alone.
    const PxReal a = dir.y * dir.y + dir.z * dir.z;
    if (a > 1e-12f)
    {
        const PxReal b = origin.y * dir.y + origin.z * dir.z;
        const PxReal c = origin.y * origin.y + origin.z * origin.z - radius * radius;
        const PxReal discriminant = b * b - a * c;
        if (discriminant >= 0)
        {
            const PxReal side = (-b - std::sqrt(discriminant)) / a;
            const PxReal x = origin.x + dir.x * side;
            if (side >= 0 && x >= -halfHeight && x <= halfHeight)
            {
                hit = true;
                best = side;
            }
        }
    }
    // Whole spheres can stand for the half caps, because their inner halves lie within the
    // cylinder: the nearest entry of the three is the capsule's.
    for (PxReal end : {-halfHeight, halfHeight})
    {
        PxReal cap;
        if (RaySphere(origin, dir, PxVec3(end, 0, 0), radius, cap) && cap < best)
        {
            hit = true;
            best = cap;
        }
    }
    if (!hit)
        return false;
    t = best;
    const PxVec3 point = origin + dir * t;
    // The vector from the nearest point of the axis segment is the outward normal on the cylinder
    // and on both caps, so it does not matter which gave the entry.
    PxVec3 out = point - PxVec3(std::clamp(point.x, -halfHeight, halfHeight), 0, 0);
    const PxReal length = out.magnitude();
    normal = length > 0 ? out * (1.0f / length) : PxVec3(0, 1, 0);
    return true;
}
// A ray against one triangle, both faces (Moller and Trumbore); the normal faces the ray.
bool RayTriangle(const PxVec3& origin, const PxVec3& dir, const PxVec3& a, const PxVec3& b, const PxVec3& c,
                 PxReal& t, PxVec3& normal)
{
    const PxVec3 e1 = b - a, e2 = c - a;
    const PxVec3 p = dir.cross(e2);
    // Near zero the ray is parallel to the triangle or the triangle has no area; both count as
    // misses.
    const PxReal det = e1.dot(p);
    if (std::fabs(det) < 1e-12f)
        return false;
    const PxReal inverse = 1.0f / det;
    const PxVec3 s = origin - a;
    // u and v are the weights of b and c, and the rest belongs to a; the point lies inside when
    // none of the three is negative.
    const PxReal u = s.dot(p) * inverse;
    if (u < 0 || u > 1)
        return false;
    const PxVec3 q = s.cross(e1);
    const PxReal v = dir.dot(q) * inverse;
    if (v < 0 || u + v > 1)
        return false;
    t = e2.dot(q) * inverse;
    if (t < 0)
        return false;
    normal = e1.cross(e2);
    if (normal.dot(dir) > 0)
        normal = -normal;
    normal = normal * (1.0f / normal.magnitude());
    return true;
}

// A ray against the field's triangles, cell by cell along its path over the grid, within the field's box.
bool RayHeightField(const PxVec3& origin, const PxVec3& dir, const PxHeightFieldGeometry& geometry, PxReal maxDist,
                    PxReal& t, PxVec3& normal)
{
    const PxHeightField* field = geometry.heightField;
    if (!geometry.isValid() || !field)
        return false;
    const PxU32 rows = field->getNbRows(), columns = field->getNbColumns();
    const PxReal rs = geometry.rowScale, cs = geometry.columnScale, hs = geometry.heightScale;
    // In the field's frame rows run along x, heights along y and columns along z. Five rows at a
    // scale of 2 span x from 0 to 8.
    const PxReal low[3] = {0, field->getMinHeight() * hs, 0};
    const PxReal high[3] = {(rows - 1) * rs, field->getMaxHeight() * hs, (columns - 1) * cs};
    const PxReal o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
    PxReal enter = 0, exit = maxDist;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (d[axis] == 0)
        {
            if (o[axis] < low[axis] || o[axis] > high[axis])
                return false;
            continue;
        }
        PxReal a = (low[axis] - o[axis]) / d[axis], b = (high[axis] - o[axis]) / d[axis];
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        exit = std::min(exit, b);
    }
    // Equal ends go on, because a flat field's box has no height and is entered and left at one
    // distance.
    if (enter > exit)
        return false;
    auto vertex = [&](PxU32 row, PxU32 column) {
        return PxVec3(row * rs, field->getSampleHeight(row, column) * hs, column * cs);
    };
    // There is one cell fewer than samples: with 5 samples a start on the far edge gives 4 and is
    // brought back to cell 3.
    auto clampCell = [](PxReal value, PxU32 count) {
        return PxI32(std::min<PxReal>(std::max<PxReal>(std::floor(value), 0), PxReal(count - 2)));
    };
    const PxVec3 start = origin + dir * enter;
    PxI32 row = clampCell(start.x / rs, rows), column = clampCell(start.z / cs, columns);
    const PxI32 stepRow = dir.x > 0 ? 1 : -1, stepColumn = dir.z > 0 ? 1 : -1;
    const PxReal deltaRow = dir.x != 0 ? rs / std::fabs(dir.x) : FLT_MAX;
    const PxReal deltaColumn = dir.z != 0 ? cs / std::fabs(dir.z) : FLT_MAX;
    // Both values are distances from the ray's own origin to the next grid line. With rs = 2,
    // start.x = 3 and dir.x = 1 the row is 1, the line lies at x = 4 and nextRow is enter + 1.
    PxReal nextRow = dir.x != 0 ? enter + ((row + (dir.x > 0 ? 1 : 0)) * rs - start.x) / dir.x : FLT_MAX;
    PxReal nextColumn = dir.z != 0 ? enter + ((column + (dir.z > 0 ? 1 : 0)) * cs - start.z) / dir.z : FLT_MAX;
    while (row >= 0 && column >= 0 && row <= PxI32(rows) - 2 && column <= PxI32(columns) - 2)
    {
        const PxU32 r = PxU32(row), c = PxU32(column);
        const PxVec3 v00 = vertex(r, c), v01 = vertex(r, c + 1), v10 = vertex(r + 1, c), v11 = vertex(r + 1, c + 1);
        PxVec3 triangles[2][3];
        if (field->isCellSplitAlongMainDiagonal(r, c))
        {
            triangles[0][0] = v00, triangles[0][1] = v01, triangles[0][2] = v11;
            triangles[1][0] = v00, triangles[1][1] = v11, triangles[1][2] = v10;
        }
        else
        {
            triangles[0][0] = v00, triangles[0][1] = v01, triangles[0][2] = v10;
            triangles[1][0] = v10, triangles[1][1] = v01, triangles[1][2] = v11;
        }
        bool hit = false;
        for (const PxVec3* triangle : triangles)
        {
            PxReal at;
            PxVec3 n;
            if (RayTriangle(origin, dir, triangle[0], triangle[1], triangle[2], at, n) && at <= maxDist &&
                (!hit || at < t))
            {
                hit = true;
                t = at;
                normal = n;
            }
        }
        // Cells come in the order in which the ray passes over them, so no later cell can hold a
        // nearer hit.
        if (hit)
            return true;
        const PxReal leave = std::min(nextRow, nextColumn);
        if (leave > exit)
            return false;
        if (nextRow < nextColumn)
        {
            row += stepRow;
            nextRow += deltaRow;
        }
        else
        {
            column += stepColumn;
            nextColumn += deltaColumn;
        }
    }
    return false;
}
} // namespace


PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* rayHits)
{
    // The negated comparison also turns away a distance that is NaN.
    if (maxHits == 0 || rayHits == nullptr || !(maxDist >= 0))
        return 0;
    // A rotation keeps lengths, so the t found in the geometry's frame is the world distance and
    // can be compared with maxDist and used on the world ray.
    const PxQuat inverse = Conjugate(pose.q);
    const PxVec3 localOrigin = inverse.rotate(origin - pose.p);
    const PxVec3 localDir = inverse.rotate(unitDir);
    PxReal t = 0;
    PxVec3 localNormal;
    bool hit = false;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX: {
        const PxBoxGeometry& box = static_cast<const PxBoxGeometry&>(geometry);
        hit = box.isValid() && RayBox(localOrigin, localDir, box.halfExtents, t, localNormal);
        break;
    }
    case PxGeometryType::eSPHERE: {
        const PxSphereGeometry& sphere = static_cast<const PxSphereGeometry&>(geometry);
        hit = sphere.isValid() && RaySphere(localOrigin, localDir, PxVec3(), sphere.radius, t);
        if (hit)
        {
            const PxVec3 point = localOrigin + localDir * t;
            const PxReal length = point.magnitude();
            localNormal = length > 0 ? point * (1.0f / length) : PxVec3(0, 1, 0);
        }
        break;
    }
    case PxGeometryType::eCAPSULE: {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        hit = capsule.isValid() && RayCapsule(localOrigin, localDir, capsule.radius, capsule.halfHeight, t, localNormal);
        break;
    }
    case PxGeometryType::eHEIGHTFIELD:
        hit = RayHeightField(localOrigin, localDir, static_cast<const PxHeightFieldGeometry&>(geometry), maxDist, t,
                             localNormal);
        break;
    default:
        return 0;
    }
    if (!hit || t > maxDist)
        return 0;
    PxRaycastHit& out = rayHits[0];
    out.distance = t;
    out.position = origin + unitDir * t;
    // At t = 0 the origin is inside or on the surface and the local normal may be unset, so the
    // normal points back along the ray instead.
    out.normal = t == 0 ? -unitDir : pose.q.rotate(localNormal);
    out.faceIndex = 0xFFFFFFFFu;
    out.flags = hitFlags;
    return 1;
}

PxBounds3 PxGeometryQuery::getWorldBounds(const PxGeometry& geometry, const PxTransform& pose, PxReal inflation)
{
    // The three world axes of the geometry's frame.
    const PxVec3 ax = pose.q.rotate(PxVec3(1, 0, 0)), ay = pose.q.rotate(PxVec3(0, 1, 0)),
                 az = pose.q.rotate(PxVec3(0, 0, 1));
    PxVec3 extent;
    switch (geometry.getType())
    {
    case PxGeometryType::eBOX: {
        const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        // Each world axis sums what the three half extents reach along it. Half extents (2, 1, 1)
        // turned by 45 degrees about z reach 0.707 * 2 + 0.707 * 1 = 2.121 along x and along y.
        extent = PxVec3(std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                        std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                        std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z);
        break;
    }
    case PxGeometryType::eSPHERE: {
        const PxReal r = static_cast<const PxSphereGeometry&>(geometry).radius;
        extent = PxVec3(r, r, r);
        break;
    }
    case PxGeometryType::eCAPSULE: {
        const PxCapsuleGeometry& capsule = static_cast<const PxCapsuleGeometry&>(geometry);
        const PxReal r = capsule.radius, h = capsule.halfHeight;
        // The axis segment's reach plus the radius: with h = 2 and r = 0.5, a capsule whose axis
        // points up world y has the extent (0.5, 2.5, 0.5).
        extent = PxVec3(std::fabs(ax.x) * h + r, std::fabs(ax.y) * h + r, std::fabs(ax.z) * h + r);
        break;
    }
    case PxGeometryType::eHEIGHTFIELD: {
        // The field's box starts at the pose's origin: its centre moves with the pose's rotation.
        const PxHeightFieldGeometry& field = static_cast<const PxHeightFieldGeometry&>(geometry);
        const PxHeightField* data = field.heightField;
        if (!data)
            break;
        const PxVec3 low(0, data->getMinHeight() * field.heightScale, 0);
        const PxVec3 high((data->getNbRows() - 1) * field.rowScale, data->getMaxHeight() * field.heightScale,
                          (data->getNbColumns() - 1) * field.columnScale);
        const PxVec3 h = (high - low) * 0.5f;
        const PxVec3 centre = pose.transform((low + high) * 0.5f);
        extent = PxVec3(std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y + std::fabs(az.x) * h.z,
                        std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y + std::fabs(az.y) * h.z,
                        std::fabs(ax.z) * h.x + std::fabs(ay.z) * h.y + std::fabs(az.z) * h.z) *
                 inflation;
        // Returned from here because the box lies about its own centre, while the common end below
        // uses pose.p and would inflate the extent a second time.
        return PxBounds3{centre - extent, centre + extent};
    }
    default:
        break;
    }
    extent = extent * inflation;
    return PxBounds3{pose.p - extent, pose.p + extent};
}

// mType names the member that holds the geometry. A holder marked invalid falls to the default and
// gives its sphere, so the type has to be checked first.
const PxGeometry& PxGeometryHolder::any() const
{
    switch (mType)
    {
    case PxGeometryType::eBOX:
        return mBox;
    case PxGeometryType::eCAPSULE:
        return mCapsule;
    case PxGeometryType::eHEIGHTFIELD:
        return mHeightField;
    case PxGeometryType::eTRIANGLEMESH:
        return mTriangleMesh;
    case PxGeometryType::eCONVEXMESH:
        return mConvexMesh;
    default:
        return mSphere;
    }
}

void PxGeometryHolder::storeAny(const PxGeometry& geometry)
{
    // The type is stored first and picks both the member and the cast. A type without a member
    // here turns into eINVALID, and the members keep what they held.
    mType = geometry.getType();
    switch (mType)
    {
    case PxGeometryType::eBOX:
        mBox = static_cast<const PxBoxGeometry&>(geometry);
        break;
    case PxGeometryType::eSPHERE:
        mSphere = static_cast<const PxSphereGeometry&>(geometry);
        break;
    case PxGeometryType::eCAPSULE:
        mCapsule = static_cast<const PxCapsuleGeometry&>(geometry);
        break;
    case PxGeometryType::eHEIGHTFIELD:
        mHeightField = static_cast<const PxHeightFieldGeometry&>(geometry);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        mTriangleMesh = static_cast<const PxTriangleMeshGeometry&>(geometry);
        break;
    case PxGeometryType::eCONVEXMESH:
        mConvexMesh = static_cast<const PxConvexMeshGeometry&>(geometry);
        break;
    default:
        mType = PxGeometryType::eINVALID;
        break;
    }
}
} // namespace physx
