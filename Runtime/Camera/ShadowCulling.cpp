/*
 * Finds the planes that bound a light's useful shadow casters and sorts caster boxes into the
 * splits that draw them. CalculateShadowCasterCullingPlanes keeps the view planes able to reject
 * casters, then has CasterPlaneBuilder add planes through the view's silhouette edges and the
 * light. CullCastersByCascades runs it on a directional light's cascade slices, builds one bit
 * mask per box and clears bits with the slice planes. CombineSplitCasterLists turns such masks
 * into index lists. Nothing is kept between calls.
 */
#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
enum
{
    kPlaneLeft,
    kPlaneRight,
    kPlaneBottom,
    kPlaneTop,
    kPlaneNear,
    kPlaneFar
};

const Vector3f kPlaneClipDirections[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
// The side planes in ring order: neighbours share a frustum edge.
const int kSidePlaneRing[4] = {kPlaneLeft, kPlaneBottom, kPlaneRight, kPlaneTop};

// Holds one call's inputs and its growing output. It is filled by position, so the field order
// must match the initialiser in CalculateShadowCasterCullingPlanes.
struct CasterPlaneBuilder
{
    bool orthographic;
    const Plane* planes;
    const Matrix4x4f* inverseCullingMatrix;
    Vector3f cameraPosition;
    bool directional;
    Vector3f lightVector;
    float nearScale;
    float farScale;
    Plane* out;
    int count;

    Vector3f ClipToWorld(const Vector3f& clip) const
    {
        Vector3f p = ProjectHomogeneous(MultiplyPoint4(*inverseCullingMatrix, clip));
        // A perspective corner slides along its camera ray to the wanted depth: with the matrix's
        // far plane at 1000 and a slice ending at 50, farScale 0.05 brings it to depth 50.
        if (!orthographic)
            p = cameraPosition + (p - cameraPosition) * (clip.z < 0.0f ? nearScale : farScale);
        return p;
    }

    // The plane through the frustum edge shared by planes a and b (its ends along plane c) and the light.
    void AddEdgePlane(int a, int b, int c)
    {
        // A full array drops the plane, which only lets more casters through.
        if (count >= kMaxShadowCasterCullingPlanes)
            return;
        const Vector3f edge = kPlaneClipDirections[a] + kPlaneClipDirections[b];
        // For left and bottom with far as c, the ends are the clip corners (-1, -1, -1) and (-1,
        // -1, 1).
        const Vector3f p0 = ClipToWorld(edge - kPlaneClipDirections[c]);
        const Vector3f p1 = ClipToWorld(edge + kPlaneClipDirections[c]);
        Vector3f normal;
        if (directional)
        {
            Vector3f direction = p1 - p0;
            const float length = Magnitude(direction);
            // A collapsed edge gets a zero direction instead of a division by zero; the length
            // test below then drops it, as it does an edge parallel to the light.
            direction = length > 1e-5f ? direction / length : Vector3f(0, 0, 0);
            normal = Cross(direction, lightVector);
            if (Magnitude(normal) < 0.001f)
                return;
        }
        else
        {
            normal = Cross(p1 - p0, lightVector - p0);
            if (Magnitude(normal) < 1e-5f)
                return;
        }
        normal = Normalize(normal);
        // The cross product's sign depends on the edge's direction, so the two inward normals
        // decide which side is inside.
        if (Dot(normal, planes[a].normal + planes[b].normal) < 0.0f)
            normal = -normal;
        out[count++] = Plane(normal, -Dot(normal, p0));
    }
};
} // namespace

int CalculateShadowCasterCullingPlanes(bool orthographic, const Plane planes[6], const Matrix4x4f& inverseCullingMatrix,
                                       const Vector3f& cameraPosition, int32_t lightType, const Vector3f& lightVector,
                                       Plane outPlanes[kMaxShadowCasterCullingPlanes], const bool planeExcluded[6],
                                       float nearScale, float farScale)
{
    CasterPlaneBuilder builder{orthographic,
                               planes,
                               &inverseCullingMatrix,
                               cameraPosition,
                               lightType == kLightDirectional,
                               lightVector,
                               nearScale,
                               farScale,
                               outPlanes,
                               0};
    bool facing[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = planes[i];
        usable[i] = true;
        if (builder.directional)
        {
            // A caster outside a plane whose inward normal meets the light's travel can never shadow the inside.
            facing[i] = Dot(lightVector, plane.normal) < 0.0f;
        }
        else
        {
            const float s = plane.GetDistanceToPoint(lightVector);
            // With the light on the inner side, a caster beyond the plane throws its shadow still
            // farther out, so the plane can reject it. Within 0.01 of the plane the side is too
            // uncertain for silhouette edges.
            facing[i] = s > -0.01f;
            usable[i] = s <= -0.01f || s >= 0.01f;
            // A light just outside keeps the plane, moved through the light.
            if (facing[i] && s < 0.0f)
                plane.distance -= s;
        }
        if (facing[i] && !planeExcluded[i] && builder.count < kMaxShadowCasterCullingPlanes)
            outPlanes[builder.count++] = plane;
    }

    // The light faces just one of a silhouette edge's two planes. Only a's exclusion counts, so a
    // slice with all sides excluded can still get edges between its near or far plane and the
    // sides.
    auto isSilhouette = [&](int a, int b)
    { return !planeExcluded[a] && facing[a] != facing[b] && usable[a] && usable[b]; };
    for (int k = 0; k < 4; ++k)
    {
        const int a = kSidePlaneRing[k];
        const int b = kSidePlaneRing[(k + 1) % 4];
        if (isSilhouette(a, b))
            builder.AddEdgePlane(a, b, kPlaneFar);
    }
    for (int capPlane : {int(kPlaneNear), int(kPlaneFar)})
    {
        for (int k = 0; k < 4; ++k)
        {
            const int side = kSidePlaneRing[k];
            if (isSilhouette(capPlane, side))
                builder.AddEdgePlane(capPlane, side, kSidePlaneRing[(k + 1) % 4]);
        }
    }
    return builder.count;
}

namespace
{
// The distance a caster at p travels along the light before it leaves the view's shadow range, stretched by
// its radius for the slant at which it leaves.
float CasterSweepLength(const Plane planes[6], const Vector3f& p, const Vector3f& forward, float radius)
{
    float nearest = std::numeric_limits<float>::infinity();
    const Plane* exit = nullptr;
    for (int i = 0; i < 6; ++i)
    {
        const float along = Dot(planes[i].normal, forward);
        if (!(along < 0.0f && std::fabs(along) > 1e-6f))
            continue;
        // A plane the caster is already beyond gives a negative t and is passed over.
        const float t = -planes[i].GetDistanceToPoint(p) / along;
        if (t > 0.0f && t < nearest)
        {
            nearest = t;
            exit = &planes[i];
        }
    }
    if (exit == nullptr)
        return 0.0f;
    // For a unit forward, s is about the cosine between light and plane normal. At distance 10
    // with along -0.5, nearest is 20, s about 0.5 and slant about 0.577, so radius 1 adds about
    // 1.73; a grazing light adds far more.
    const float s = std::fabs(exit->GetDistanceToPoint(p)) / (nearest + 1e-4f);
    const float slant = s / std::sqrt(std::max(0.0f, 1.0f - s * s));
    return nearest + radius / (slant + 1e-4f);
}

// The extents projected on the normal give the box's reach: against x >= 0, centre -3 with extent
// 2 gives -1 and is outside, while extent 3 gives 0 and stays. A count of 0 rejects nothing.
bool BoxOutsideAPlane(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach =
            std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
        if (Dot(n, box.m_Center) + reach + planes[i].distance < 0.0f)
            return true;
    }
    return false;
}
} // namespace

void CullCastersByCascades(const CascadeCasterCullInput& in, const DirectionalCascadeFit& fit, int32_t cascadeCount,
                           const AABB* boxes, int32_t count, uint8_t* masks, CascadeCasterPlanes& splitPlanes)
{
    cascadeCount = std::min<int32_t>(std::min<int32_t>(cascadeCount, fit.cascadesUsed), 4);
    const bool stable = in.shadowProjection == 1;
    int enabledCount = 0;
    for (int j = 0; j < cascadeCount; ++j)
    {
        splitPlanes.counts[j] = 0;
        enabledCount += fit.cascades[j].enabled ? 1 : 0;
    }
    if (cascadeCount > 1 || stable)
    {
        for (int j = 0; j < cascadeCount; ++j)
        {
            const ShadowCascadeInfo& cascade = fit.cascades[j];
            if (!cascade.enabled)
                continue;
            // The shadow range's near and far planes moved to the slice's own.
            Plane planes[6];
            std::copy(in.shadowCullingPlanes, in.shadowCullingPlanes + 6, planes);
            // Normals point inward, so lowering the near distance moves that plane forward. A
            // splitFar of 20 with shadowDistance 50 changes the far distance by -30, pulling that
            // plane towards the camera.
            planes[4].distance -= cascade.splitNear - in.nearPlane;
            planes[5].distance += cascade.splitFar - in.shadowDistance;
            // The sides and the outer ends belong to the whole range, not to one slice. A lone
            // cascade therefore excludes all six and gets no planes.
            const bool excluded[6] = {true, true, true, true, j == 0, j == cascadeCount - 1};
            splitPlanes.counts[j] = CalculateShadowCasterCullingPlanes(
                in.orthographic, planes, in.inverseCullingMatrix, in.cameraPosition, kLightDirectional, in.lightForward,
                splitPlanes.planes[j], excluded, cascade.splitNear / in.nearPlane, cascade.splitFar / in.farPlane);
        }
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const AABB& box = boxes[i];
        uint8_t mask = uint8_t((1u << cascadeCount) - 1u);
        if (stable)
        {
            mask = 0;
            const Vector3f& p = box.m_Center;
            const float r = Magnitude(box.m_Extent);
            const Vector3f swept =
                p + in.lightForward * CasterSweepLength(in.shadowCullingPlanes, p, in.lightForward, r);
            for (int j = 0; j < cascadeCount; ++j)
            {
                const ShadowCascadeInfo& cascade = fit.cascades[j];
                if (!cascade.enabled)
                    continue;
                const Vector3f& c = cascade.sphereCentre;
                const float radius = cascade.sphereRadius;
                const float g = Dot(p, in.lightRight) - Dot(c, in.lightRight);
                const float h = Dot(p, in.lightUp) - Dot(c, in.lightUp);
                const float f = (r + radius) * (r + radius);
                // Seen along the light, the two spheres must overlap, which also keeps the root
                // real. The caster may lie any distance towards the light but not wholly past the
                // cascade: r 1, radius 4, g 3 and h 0 give f 25, a limit of 4 beyond the centre.
                if (g * g + h * h <= f &&
                    Dot(p, in.lightForward) <= Dot(c, in.lightForward) + std::sqrt(f - g * g - h * h))
                    mask |= uint8_t(1u << j);
                // Wholly inside this sphere, swept path and all: the later cascades need not draw it.
                const float r2 = radius * radius;
                if (r2 > r * r + SqrMagnitude(p - c) && r2 > r * r + SqrMagnitude(swept - c))
                    break;
            }
        }
        if (enabledCount >= 2)
            for (int j = 0; j < cascadeCount; ++j)
                if ((mask & (1u << j)) != 0 && BoxOutsideAPlane(box, splitPlanes.planes[j], splitPlanes.counts[j]))
                    mask &= uint8_t(~(1u << j));
        masks[i] = mask;
    }
}

// Input order is kept and an index can land in several lists: mask 5 puts it in lists 0 and 2. The
// caller provides splitCount lists, at most eight being useful with byte masks.
void CombineSplitCasterLists(const uint8_t* masks, const int32_t* indices, int32_t count, int32_t splitCount,
                             dynamic_array<int32_t>* lists)
{
    for (int32_t split = 0; split < splitCount; ++split)
    {
        lists[split].clear();
        for (int32_t i = 0; i < count; ++i)
            if ((masks[i] & (1u << split)) != 0)
                lists[split].push_back(indices[i]);
    }
}
