#pragma once
// The queries a 2D physics scene answers: 2D rays, points, circle and box casts against its world's
// fixtures, and 3D rays (a camera's ray through the pointer) that meet the 2D colliders where they pierce the
// plane each one stands in. A handle the manager does not hold, an empty world or no room for hits answers
// nothing without touching the world. An endless distance (+infinity) measures rays and sweeps over 100000
// units and reports each fraction as the length along them.

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class PhysicsScene2D;

namespace Query2D
{
// Every layer except layer 2, the one that ignores rays.
constexpr int32_t kDefaultRaycastLayers = -5;
// The length an endless ray or sweep is measured over.
constexpr float kEndlessRayLength = 100000.0f;
// The time-of-impact solver multiplies up to four coordinates together; positions and extents beyond this
// would overflow it (the library then stops on an assertion), so sweeps that reach past it are not made.
constexpr float kMaxSweepCoordinate = 1e8f;
inline bool IsSweepable(float value)
{
    return value <= kMaxSweepCoordinate && value >= -kMaxSweepCoordinate;
}

// ---- Entry points: the scene by its handle ----

// The nearest hit of the ray; all zero when nothing is hit.
RaycastHit2D Raycast(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                     const ContactFilter& filter);
// The nearest hits, as many as `capacity` holds; the count written.
int32_t RaycastArray(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                     const ContactFilter& filter, RaycastHit2D* hits, int32_t capacity);
// Every hit, nearest first.
int32_t RaycastAll(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& direction, float distance,
                   const ContactFilter& filter, dynamic_array<RaycastHit2D>& results);
int32_t GetRayIntersectionArray(PhysicsSceneHandle2D scene, const Vector3f& origin, const Vector3f& direction,
                                float distance, int32_t layerMask, RaycastHit2D* hits, int32_t capacity);
int32_t GetRayIntersectionAll(PhysicsSceneHandle2D scene, const Vector3f& origin, const Vector3f& direction,
                              float distance, int32_t layerMask, dynamic_array<RaycastHit2D>& results);
// The colliders containing the point, by the world z of their transforms, lowest first.
int32_t OverlapPoint(PhysicsSceneHandle2D scene, const Vector2f& point, const ContactFilter& filter,
                     dynamic_array<Collider2D*>& results);
// The earliest hit of a circle swept along the direction; all zero when nothing is hit.
RaycastHit2D CircleCast(PhysicsSceneHandle2D scene, const Vector2f& origin, float radius, const Vector2f& direction,
                        float distance, const ContactFilter& filter);
// The earliest hits of a box (size, turned by `angle` degrees) swept along the direction.
int32_t BoxCastArray(PhysicsSceneHandle2D scene, const Vector2f& origin, const Vector2f& size, float angle,
                     const Vector2f& direction, float distance, const ContactFilter& filter, RaycastHit2D* hits,
                     int32_t capacity);

// ---- Workers: the scene itself (null answers nothing) ----

// `forcedStart` reports colliders containing the origin as hits at fraction 0 even with the settings'
// m_QueriesStartInColliders off.
int32_t RaycastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                        const ContactFilter& filter, bool forcedStart, RaycastHit2D* hits, int32_t capacity,
                        float distance);
int32_t RaycastAll(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                   const ContactFilter& filter, bool forcedStart, dynamic_array<RaycastHit2D>& results,
                   float distance);
// The 3D ray's hits in the order the ray reaches the colliders' depths. Each hit's point is where the ray
// pierces the collider's plane, its distance the ray's length to there and its fraction that length over the
// distance. A ray that does not change depth meets nothing.
int32_t GetRayIntersection(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction,
                           int32_t layerMask, dynamic_array<RaycastHit2D>& results, float distance);
int32_t GetRayIntersectionNonAlloc(PhysicsScene2D* scene, const Vector3f& origin, const Vector3f& direction,
                                   int32_t layerMask, RaycastHit2D* hits, int32_t capacity, float distance);
int32_t OverlapPoint(PhysicsScene2D* scene, const Vector2f& point, const ContactFilter& filter,
                     dynamic_array<Collider2D*>& results);
// Nothing for a radius or a size side of 0.0001 or less, or for a sweep whose start, end or size is not
// sweepable.
int32_t CircleCastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& direction,
                           const ContactFilter& filter, RaycastHit2D* hits, int32_t capacity, float radius,
                           float distance);
int32_t BoxCastNonAlloc(PhysicsScene2D* scene, const Vector2f& origin, const Vector2f& size,
                        const Vector2f& direction, const ContactFilter& filter, RaycastHit2D* hits, float angle,
                        float distance, int32_t capacity);
} // namespace Query2D
