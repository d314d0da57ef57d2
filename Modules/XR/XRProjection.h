#pragma once
// Turns a display provider's view projection (the tangents of the four half angles of the frustum, or a whole
// matrix) into the projection matrix the engine's cameras use, and compares records of four floats.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// Kind 0: the tangents of the left, right, top and bottom half angles in the first four floats; kind 1: a
// column-major 4x4 matrix. Any other kind converts to the identity.
struct XRViewProjection
{
    int32_t kind = 0;
    float data[16] = {};
};
static_assert(sizeof(XRViewProjection) == 68, "providers pass the kind and 64 bytes");

Matrix4x4f ProjectionToMatrix(const XRViewProjection& projection, float nearPlane, float farPlane);
void ProjectionToMatrix(const XRViewProjection& projection, float nearPlane, float farPlane, Matrix4x4f* result);
// |a[i] - b[i]| <= tolerance for all four; a NaN answers false.
bool NearlyEqual4(const float* a, const float* b, float tolerance);
