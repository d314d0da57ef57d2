#pragma once
// The scene queries of the 3D physics: rays and sphere casts against one physics scene, filtered by layer mask
// and trigger interaction, with hits converted to the records scripts read. Queries never log; an unknown scene
// answers no hit. They may run off the main thread while the scene does not step, with the automatic transform
// synchronisation off.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Collider;
class OverlapColliderCallback;
class PhysicsScene;
class Quaternionf;

namespace physx
{
struct PxLocationHit;
struct PxRaycastHit;
}

// One hit, in the field order of the script record.
struct RaycastHit
{
    Vector3f point = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f normal = Vector3f(0.0f, 0.0f, 0.0f);
    // All bits set for primitive shapes.
    uint32_t faceID = 0xFFFFFFFFu;
    float distance = 0.0f;
    Vector2f uv = Vector2f(0.0f, 0.0f);
    // Null for a shape without a collider.
    Collider* collider = nullptr;
};

// Which triggers a query sees: the physics settings' "m_QueriesHitTriggers", none, or all.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2
};


namespace PhysicsQuery
{
// The number of touching hits a query hands over at a time.
constexpr uint32_t kTouchBufferSize = 128;

// Whether a shape with the query filter word 0 passes a query's layer mask and trigger interaction.
bool PassesFilter(uint32_t shapeWord0, bool isTrigger, uint32_t layerMask, QueryTriggerInteraction triggers);
// The kit hit as a record: the collider from the shape's user data; the texture coordinate is (0, 0).
void ConvertHit(const physx::PxLocationHit& kitHit, RaycastHit& out);
// The same, with the ray hit's barycentric coordinates as the texture coordinate.
void ConvertHitWithUV(const physx::PxRaycastHit& kitHit, RaycastHit& out);

// Any hit along the ray (direction normalised by the caller).
bool RaycastTest(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                 uint32_t layerMask, QueryTriggerInteraction triggers);
// The nearest hit; the record is left as it was on a miss.
bool RaycastClosest(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit& hit);
// Every hit, in no promised order; the array is cleared first and grows from kTouchBufferSize records.
void RaycastAll(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction triggers, dynamic_array<RaycastHit>& hits);
// Hits into the fixed array; the kit query stops once it is full. Answers the count written.
int RaycastNonAlloc(PhysicsScene* scene, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                    uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit* hits, int capacity);
// The nearest hit of a sphere of the radius swept along the ray; the distance reaches the kit unchanged.
bool SphereCastClosest(PhysicsScene* scene, const Vector3f& origin, float radius, const Vector3f& direction,
                       float maxDistance, uint32_t layerMask, QueryTriggerInteraction triggers, RaycastHit& hit);
// Hands every collider that the box (centre, half extents, rotation) overlaps to the callback. The layer mask
// and trigger interaction are kept by the collector but do not restrict it: every overlapping shape is reported.
void OverlapBoxWithCallback(PhysicsScene* scene, const Vector3f& centre, const Vector3f& halfExtents,
                            const Quaternionf& rotation, uint32_t layerMask, QueryTriggerInteraction triggers,
                            OverlapColliderCallback& callback);
// The texture coordinate at a hit of a mesh collider, interpolated over the source triangle with the hit's
// barycentric coordinate (channel 1 when asked for and present, else 0); (0, 0) for a null collider, a face
// that cannot be read, a mesh without texture coordinates and the primitives.
Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  uint32_t faceIndex, int textureChannel);
} // namespace PhysicsQuery
