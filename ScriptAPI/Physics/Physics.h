/*
 * Declares the types a 3D physics query passes through. Physics holds only constants and static
 * functions: its shorter overloads leave out trailing arguments, and its raycasts take either a
 * separate origin and direction or a Ray. PhysicsScene is a small value naming the scene by one
 * integer handle, and its query methods take every argument explicitly. Beneath those sit the
 * static Internal_ and Query_ functions, which take the scene as their first parameter. Results
 * come back as a bool with a RaycastHit filled by reference, as a count with a caller's array, or
 * as a new array.
 */
#pragma once
// ZorvaEngine.Physics and ZorvaEngine.PhysicsScene ("ZorvaEngine.PhysicsModule.dll"): the 3D physics queries
// scripts call. Physics asks the engine for the default scene on every query and runs the scene's query with the
// defaults filled in: every layer but the one that ignores rays, an endless distance, the project's trigger
// setting. Every scene query checks its direction first: one of no length answers no hit without asking the
// engine. Array forms write into the caller's array and never allocate; the "All" form returns a new array.

#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Physics/RaycastHit.h"

#include "Tarvik/Array.h"

#include <cstdint>
#include <limits>

namespace ZorvaEngine
{
class Collider;

// The numbers are part of the script-visible enum, so they must stay as they are. Zero is
// UseGlobal, which means a zero-initialised value defers to the project setting.
enum class QueryTriggerInteraction : int32_t
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2
};

// A plain value holding just the handle, so passing it by value copies one integer and two copies
// name the same scene.
struct PhysicsScene
{
    TARVIK_STRUCT(PhysicsScene)

    int32_t m_Handle;

    // The yes-or-no form: it reports whether something was hit and gives no details. The mask has
    // one bit per layer, so 1 << 3, which is 8, selects layer 3 alone.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction queryTriggerInteraction) const;
    // The hit is cleared first.
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                 QueryTriggerInteraction queryTriggerInteraction) const;
    // At most the array's length of hits from index 0; the count written.
    int32_t Raycast(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* raycastHits, float maxDistance,
                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const;
    // The sweep of a sphere of the given radius from origin along direction. Radius stands between
    // the two vectors here, unlike in the raycasts.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const;

    Tarvik::String* ToString() const;
    // The hash is the handle itself, the same value Equals compares, so equal scenes have equal
    // hashes. A change to one has to be made to the other.
    int32_t GetHashCode() const { return m_Handle; }
    bool Equals(PhysicsScene other) const { return m_Handle == other.m_Handle; }
    bool Equals(Tarvik::Object* other) const;

    // The static functions take a Ray where the methods above take an origin and a direction. This
    // one has no hit parameter and serves the yes-or-no form.
    static bool Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                     QueryTriggerInteraction queryTriggerInteraction);
    // The distance comes before the hit here, while the public Raycast has the hit before the
    // distance.
    static bool Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit,
                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static int32_t Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray, Tarvik::Array<RaycastHit>* raycastHits,
                                            float maxDistance, int32_t mask,
                                            QueryTriggerInteraction queryTriggerInteraction);
    // The order of hitInfo and maxDistance is the reverse of Internal_SphereCast below, so
    // arguments cannot be forwarded in place from one to the other.
    static bool Query_SphereCast(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                 float maxDistance, RaycastHit& hitInfo, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction);
    // The direction check of the sphere cast before the engine is asked.
    static bool Internal_SphereCast(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                    RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction);
};

class Physics final : public Tarvik::Object
{
    TARVIK_CLASS(Physics, Tarvik::Object)

public:
    // Every layer except layer 2, the one that ignores rays.
    static constexpr int32_t DefaultRaycastLayers = -5;
    // Positive infinity compares greater than every finite distance, so as a limit it cuts off no
    // hit.
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    static constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;

    static Vector3 get_gravity();
    static PhysicsScene get_defaultPhysicsScene();

    // The pair is given as two colliders, not as objects or layers, so an object with several
    // colliders needs one call for each pair.
    static void IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore);
    static void IgnoreCollision(Collider* collider1, Collider* collider2);

    // The full form. The ones below drop arguments from the right, so a trigger setting can be
    // given only together with a distance and a mask.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask);
    // The third argument is a distance even when a caller passes an integer. Raycast(origin,
    // direction, 1 << 8) compiles, converts 256 to float and searches 256 units, without
    // restricting the query to layer 8. A mask needs the four-argument form.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction);
    // The hit is a non-const reference, so the caller must pass a RaycastHit variable. That also
    // keeps this family apart from the forms whose third argument is a number.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo);
    // With a Ray the distance is the second argument, and an integer mask passed there converts to
    // a distance in the same way.
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, float maxDistance);
    static bool Raycast(Ray ray);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                        QueryTriggerInteraction queryTriggerInteraction);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask);
    static bool Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance);
    static bool Raycast(Ray ray, RaycastHit& hitInfo);

    // Distance and mask have no shorter form here, so a caller wanting the usual values passes
    // kInfinity and DefaultRaycastLayers.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                           int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                           int32_t layerMask);

    // A new array of exactly the hits, empty (never null) for a direction of no length.
    static Tarvik::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction);
    // The array is as long as the number of hits, so its length is the count. Use RaycastNonAlloc
    // where a new array on each call would cost too much.
    static Tarvik::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                 int32_t layerMask);
    static Tarvik::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction, float maxDistance);
    static Tarvik::Array<RaycastHit>* RaycastAll(Vector3 origin, Vector3 direction);
    static Tarvik::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                                 QueryTriggerInteraction queryTriggerInteraction);
    static Tarvik::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance, int32_t layerMask);
    static Tarvik::Array<RaycastHit>* RaycastAll(Ray ray, float maxDistance);
    static Tarvik::Array<RaycastHit>* RaycastAll(Ray ray);

    // The array's length caps the result: with room for 4, at most 4 hits are returned, and a
    // return of 4 cannot tell exactly four hits from more. Read entries below the returned count
    // only, since later ones are not part of this result.
    static int32_t RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance, int32_t layerMask);
    static int32_t RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance);
    static int32_t RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results);
    // The results array follows the direction, ahead of the distance, as it follows the ray in the
    // forms above.
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                   float maxDistance, int32_t layerMask,
                                   QueryTriggerInteraction queryTriggerInteraction);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                   float maxDistance, int32_t layerMask);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                   float maxDistance);
    static int32_t RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results);

private:
    // PhysicsScene has no query that returns an array, so this step belongs to Physics and takes
    // the scene as an argument.
    static Tarvik::Array<RaycastHit>* Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance,
                                                          int32_t mask,
                                                          QueryTriggerInteraction queryTriggerInteraction);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::QueryTriggerInteraction)
