#pragma once
// The 2D ray queries the engine answers against its colliders. A 3D ray (a camera's ray through the pointer)
// meets the 2D colliders where it pierces the plane each one stands in.

#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

namespace Query2D
{
// Every layer except layer 2, the one that ignores rays.
constexpr int32_t kDefaultRaycastLayers = -5;
// The length an endless ray is measured over.
constexpr float kEndlessRayLength = 100000.0f;

// The enabled colliders on the layers of the mask that the ray from origin along direction meets within the
// distance (+infinity for no limit), in the order the ray reaches their depths (nearest first for a ray that
// goes deeper). Each hit's point is where the ray pierces the collider's plane, its distance the ray's length
// to there and its fraction that length over the distance (the length itself for an endless ray). A ray that
// does not change depth meets nothing. The hits replace the contents of `hits`; the count is returned.
int32_t GetRayIntersection(const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                           dynamic_array<RaycastHit2D>& hits);
} // namespace Query2D
