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
    const PxVec3 m = origin - centre;
    const PxReal c = m.dot(m) - radius * radius;
    if (c <= 0)
    {
        t = 0;
        return true;
    }
    const PxReal b = m.dot(dir);
    const PxReal discriminant = b * b - c;
    if (b > 0 || discriminant < 0)
        return false;
    t = -b - std::sqrt(discriminant);
    return true;
}

// Slab test in the box's frame; the entry axis gives the normal.
bool RayBox(const PxVec3& origin, const PxVec3& dir, const PxVec3& half, PxReal& t, PxVec3& normal)
{
    PxReal enter = 0, leave = FLT_MAX;
    int enterAxis = -1;
    PxReal enterSign = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const PxReal o = Component(origin, axis), d = Component(dir, axis), h = Component(half, axis);
        if (std::fabs(d) < 1e-12f)
        {
            if (o < -h || o > h)
                return false;
            continue;
        }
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
    const PxReal clampedX = std::clamp(origin.x, -halfHeight, halfHeight);
    const PxVec3 nearestOnAxis(clampedX, 0, 0);
    if ((origin - nearestOnAxis).dot(origin - nearestOnAxis) <= radius * radius)
    {
        t = 0;
        return true;
    }
    bool hit = false;
    PxReal best = FLT_MAX;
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
    PxVec3 out = point - PxVec3(std::clamp(point.x, -halfHeight, halfHeight), 0, 0);
    const PxReal length = out.magnitude();
    normal = length > 0 ? out * (1.0f / length) : PxVec3(0, 1, 0);
    return true;
}
} // namespace

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* rayHits)
{
    if (maxHits == 0 || rayHits == nullptr || !(maxDist >= 0))
        return 0;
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
    default:
        return 0;
    }
    if (!hit || t > maxDist)
        return 0;
    PxRaycastHit& out = rayHits[0];
    out.distance = t;
    out.position = origin + unitDir * t;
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
        extent = PxVec3(std::fabs(ax.x) * h + r, std::fabs(ax.y) * h + r, std::fabs(ax.z) * h + r);
        break;
    }
    default:
        break;
    }
    extent = extent * inflation;
    return PxBounds3{pose.p - extent, pose.p + extent};
}

const PxGeometry& PxGeometryHolder::any() const
{
    switch (mType)
    {
    case PxGeometryType::eBOX:
        return mBox;
    case PxGeometryType::eCAPSULE:
        return mCapsule;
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
