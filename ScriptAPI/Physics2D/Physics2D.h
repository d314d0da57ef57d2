/*
 * Offers the same 2D queries at two levels: static calls on Physics2D, and member calls on a
 * PhysicsScene2D value that names the scene to search. A scene is only an integer handle, so it is
 * cheap to pass by value, and it is the first argument of the static _Internal forms. Those
 * raycast and cast forms take a ContactFilter2D and no layer mask, so a mask given by a caller has
 * to become a filter before they can run. Overloads are told apart by argument type and count, and
 * the order of arguments differs between the two levels.
 */
#pragma once
// ZorvaEngine.Physics2D and ZorvaEngine.PhysicsScene2D ("ZorvaEngine.Physics2DModule.dll"): the 2D physics
// queries scripts call. Every query of Physics2D runs on the default scene (handle 0) with its defaults: every
// layer but the one that ignores rays, an endless distance and any depth. Array forms write into the caller's
// array and never allocate; the list form replaces the list's contents.

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Physics2D/ContactFilter2D.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

#include <cstdint>
#include <limits>

namespace ZorvaEngine
{
// A forward declaration is enough here, because colliders appear only as pointers.
class Collider2D;

// Two values with the same handle are the same scene, and a zeroed value equals the default scene.
// The queries are const because they need nothing but the handle.
struct PhysicsScene2D
{
    TARVIK_STRUCT(PhysicsScene2D)

    int32_t m_Handle;

    // The type of the fourth argument selects the overload: an integer is a layer mask, a
    // ContactFilter2D is a complete filter.
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const;
    RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter) const;
    // The array cannot grow, so its length caps how many hits can be written.
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                    Tarvik::Array<RaycastHit2D>* results) const;
    // A bare nullptr for results would be ambiguous between this form and the array form.
    int32_t Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                    Tarvik::List<RaycastHit2D>* results) const;
    RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                            ContactFilter2D contactFilter) const;
    int32_t BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance,
                    ContactFilter2D contactFilter, Tarvik::Array<RaycastHit2D>* results) const;
    // Distance comes before results here, while Physics2D puts results before distance.
    int32_t GetRayIntersectionArray(Ray ray, float distance, Tarvik::Array<RaycastHit2D>* results,
                                    int32_t layerMask) const;

    Tarvik::String* ToString() const;
    // Equal scenes have equal handles and so equal hashes, which hashed collections require.
    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene2D other) const { return m_Handle == other.m_Handle; }
    bool Equals(Tarvik::Object* other) const;

    static RaycastHit2D Raycast_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction, float distance,
                                         ContactFilter2D contactFilter);
    static int32_t RaycastArray_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction, float distance,
                                         ContactFilter2D contactFilter, Tarvik::Array<RaycastHit2D>* results);
    static int32_t RaycastList_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction, float distance,
                                        ContactFilter2D contactFilter, Tarvik::List<RaycastHit2D>* results);
    static RaycastHit2D CircleCast_Internal(PhysicsScene2D scene, Vector2 origin, float radius, Vector2 direction,
                                            float distance, ContactFilter2D contactFilter);
    static int32_t BoxCastArray_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 size, float angle,
                                         Vector2 direction, float distance, ContactFilter2D contactFilter,
                                         Tarvik::Array<RaycastHit2D>* results);
    // The ray arrives split into a 3D origin and direction, unlike the other queries, which work
    // with Vector2. The depth part is what lets it cross colliders at different depths.
    static int32_t GetRayIntersectionArray_Internal(PhysicsScene2D scene, Vector3 origin, Vector3 direction,
                                                    float distance, int32_t layerMask,
                                                    Tarvik::Array<RaycastHit2D>* results);
};

class Physics2D final : public Tarvik::Object
{
    TARVIK_CLASS(Physics2D, Tarvik::Object)

public:
    // Every layer except layer 2, the one that ignores rays.
    static constexpr int32_t DefaultRaycastLayers = -5;
    // Pass this to keep the endless distance when a later argument has to be given.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static bool get_queriesHitTriggers();
    // Builds a new value on each call; the results compare equal because the handle is 0 each
    // time.
    static PhysicsScene2D get_defaultPhysicsScene() { return PhysicsScene2D{0}; }

    static void IgnoreCollision(Collider2D* collider1, Collider2D* collider2);
    static void IgnoreCollision(Collider2D* collider1, Collider2D* collider2, bool ignore);

    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction);
    // A third argument is a distance, even when an integer is passed. Raycast(origin, direction,
    // 256) casts 256 units on the default layers; it does not select layer 8. To give a mask, pass
    // the distance too.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask);
    // A depth bound can be given only after a distance and a mask. Raycast(origin, direction,
    // kInfinity, DefaultRaycastLayers, 1.0f) keeps both defaults and sets only the minimum depth.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth);
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth);
    // There is no mask parameter beside the filter, so any layer limit has to be part of
    // contactFilter.
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::Array<RaycastHit2D>* results);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::Array<RaycastHit2D>* results, float distance);
    static int32_t Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::List<RaycastHit2D>* results, float distance);
    // Takes a mask where the scene's CircleCast takes a ContactFilter2D.
    static RaycastHit2D CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask);
    // Has no distance parameter, so the sweep is endless; the scene's BoxCast is the form that
    // accepts a limit.
    static int32_t BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                           ContactFilter2D contactFilter, Tarvik::Array<RaycastHit2D>* results);

    // The colliders the ray meets in the order it reaches their depths, as a new array (empty when none).
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray);
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance);
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask);
    // Suits repeated calls, since one array can be reused where GetRayIntersectionAll makes a new
    // one each time.
    static int32_t GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results);
    static int32_t GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results, float distance);
    static int32_t GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results, float distance,
                                           int32_t layerMask);

private:
    static Tarvik::Array<RaycastHit2D>* GetRayIntersectionAll_Internal(PhysicsScene2D scene, Vector3 origin,
                                                                       Vector3 direction, float distance,
                                                                       int32_t layerMask);
};
} // namespace ZorvaEngine
