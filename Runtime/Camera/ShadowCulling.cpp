#include "Runtime/Camera/ShadowCulling.h"

#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Geometry/FrustumGeometry.h"

#include <cmath>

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
        if (!orthographic)
            p = cameraPosition + (p - cameraPosition) * (clip.z < 0.0f ? nearScale : farScale);
        return p;
    }

    // The plane through the frustum edge shared by planes a and b (its ends along plane c) and the light.
    void AddEdgePlane(int a, int b, int c)
    {
        if (count >= kMaxShadowCasterCullingPlanes)
            return;
        const Vector3f edge = kPlaneClipDirections[a] + kPlaneClipDirections[b];
        const Vector3f p0 = ClipToWorld(edge - kPlaneClipDirections[c]);
        const Vector3f p1 = ClipToWorld(edge + kPlaneClipDirections[c]);
        Vector3f normal;
        if (directional)
        {
            Vector3f direction = p1 - p0;
            const float length = Magnitude(direction);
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
            facing[i] = s > -0.01f;
            usable[i] = s <= -0.01f || s >= 0.01f;
            // A light just outside keeps the plane, moved through the light.
            if (facing[i] && s < 0.0f)
                plane.distance -= s;
        }
        if (facing[i] && !planeExcluded[i] && builder.count < kMaxShadowCasterCullingPlanes)
            outPlanes[builder.count++] = plane;
    }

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
