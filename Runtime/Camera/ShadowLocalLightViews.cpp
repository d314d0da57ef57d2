/*
 * Builds the shadow views of point and spot lights and sorts casters among a point light's cube
 * faces. CalculatePointLightShadowFaces fills the six views and projections that
 * CullCastersByCubeFaces later turns into planes, so it must run first. Spot lights get a single
 * view and a world-to-shadow matrix, with the near plane chosen by the same helper.
 */
#include "Runtime/Camera/ShadowLocalLightViews.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>

namespace
{
// The rows of each face's rotation, in the cube-map face order +x, -x, +y, -y, +z, -z.
const float kCubeFaceRows[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};
} // namespace

// One percent of the range, capped at 0.1 and never below the light's own near plane: range 5
// gives 0.05 and range 50 gives 0.1, unless the light asks for more.
float GetLocalShadowNearPlane(float lightNearPlane, float range)
{
    return std::max(lightNearPlane, std::min(range * 0.01f, 0.1f));
}

void CalculatePointLightShadowFaces(const Vector3f& lightPosition, float range, float lightNearPlane,
                                    PointLightShadowFaces& faces)
{
    const float nearPlane = GetLocalShadowNearPlane(lightNearPlane, range);
    const float farPlane = range * 1.01f;
    Matrix4x4f translate;
    translate.SetTranslate(-lightPosition);
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f rotation;
        rotation.SetIdentity();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                rotation.Get(row, column) = kCubeFaceRows[face][row][column];
        faces.view[face] = rotation;
        faces.view[face] *= translate;
        // A view looks down its negative z axis, so the negated third row is the face's world
        // direction: (-1, 0, 0) for face 0 becomes +x.
        const float* back = kCubeFaceRows[face][2];
        faces.direction[face] = Vector3f(-back[0], -back[1], -back[2]);
        faces.projection[face].SetPerspective(90.0f, 1.0f, nearPlane, farPlane);
    }
}

Matrix4x4f CalculateSpotLightShadowMatrices(const Matrix4x4f& worldToLocal, float spotCotangent, float range,
                                            float lightNearPlane, bool reversedZ, Matrix4x4f& view,
                                            Matrix4x4f& projection)
{
    view.SetScale(Vector3f(1, 1, -1));
    view *= worldToLocal;
    projection.SetPerspectiveCotan(spotCotangent, GetLocalShadowNearPlane(lightNearPlane, range), range);
    // The flip is made on a copy, so the caller's projection keeps its unreversed depth.
    Matrix4x4f deviceProjection = projection;
    if (reversedZ)
        for (int column = 0; column < 4; ++column)
            deviceProjection.Get(2, column) = -deviceProjection.Get(2, column);
    Matrix4x4f worldToShadow;
    worldToShadow.SetIdentity();
    for (int i = 0; i < 3; ++i)
    {
        // Scale and offset of one half take clip -1 to 0 and 1 to 1 after the divide by w, which
        // is left to the user of the matrix.
        worldToShadow.Get(i, i) = 0.5f;
        worldToShadow.Get(i, 3) = 0.5f;
    }
    worldToShadow *= deviceProjection;
    worldToShadow *= view;
    return worldToShadow;
}

// A box across a border gets a bit for each face it touches: +x and +z give 1 + 16 = 17.
void CullCastersByCubeFaces(const PointLightShadowFaces& faces, const AABB* boxes, int32_t count, uint8_t* masks)
{
    Plane planes[6][6];
    for (int face = 0; face < 6; ++face)
    {
        Matrix4x4f viewProjection = faces.projection[face];
        viewProjection *= faces.view[face];
        ExtractProjectionPlanes(viewProjection, planes[face]);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t mask = 0;
        // Only the side planes: the light's own near and far are no reason to leave a caster out.
        for (int face = 0; face < 6; ++face)
            if (IntersectAABBPlanes(boxes[i], planes[face], 4))
                mask |= uint8_t(1u << face);
        masks[i] = mask;
    }
}
