/*
 * Runs a script's ray and sphere queries through the engine, and reads gravity and the default
 * scene. Shorter Physics overloads fill in missing arguments and call the longest one, which asks
 * the default scene; PhysicsScene then checks the direction's length, scales the direction and
 * passes it to a static helper. RaycastAll makes that check in Physics itself. The helpers
 * reinterpret script structs as engine structs and call through the handles at the top, so the
 * layouts have to agree. No query state is kept between calls.
 */
#include "ScriptAPI/Physics/Physics.h"

#include "Runtime/Export/Physics/PhysicsBindings.h"
#include "Runtime/Geometry/Ray.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics/Collider.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// Each handle pairs an engine function type with the signature text of the script call. The
// compiler checks arguments against the type only, so parameter order and types in the text have
// to be kept equal by hand. Structs appear with & because they cross by address.
InternalCall<Physics_get_gravity_Injected_Function>
    s_GetGravity("ZorvaEngine.Physics::get_gravity_Injected(ZorvaEngine.Vector3&)");
InternalCall<Physics_get_defaultPhysicsScene_Injected_Function>
    s_GetDefaultScene("ZorvaEngine.Physics::get_defaultPhysicsScene_Injected(ZorvaEngine.PhysicsScene&)");
InternalCall<Physics_IgnoreCollision_Function>
    s_IgnoreCollision("ZorvaEngine.Physics::IgnoreCollision(ZorvaEngine.Collider,ZorvaEngine.Collider,System.Boolean)");
// Among the queries, this one is named under Physics and the others under PhysicsScene; its
// wrapper, Internal_RaycastAll, is a member of Physics to match.
InternalCall<Physics_Internal_RaycastAll_Injected_Function> s_RaycastAll(
    "ZorvaEngine.Physics::Internal_RaycastAll_Injected(ZorvaEngine.PhysicsScene&,ZorvaEngine.Ray&,System.Single,"
    "System.Int32,ZorvaEngine.QueryTriggerInteraction)");
InternalCall<PhysicsScene_Internal_RaycastTest_Injected_Function>
    s_RaycastTest("ZorvaEngine.PhysicsScene::Internal_RaycastTest_Injected(ZorvaEngine.PhysicsScene&,ZorvaEngine.Ray&,"
                  "System.Single,System.Int32,ZorvaEngine.QueryTriggerInteraction)");
InternalCall<PhysicsScene_Internal_Raycast_Injected_Function> s_Raycast(
    "ZorvaEngine.PhysicsScene::Internal_Raycast_Injected(ZorvaEngine.PhysicsScene&,ZorvaEngine.Ray&,System.Single,"
    "ZorvaEngine.RaycastHit&,System.Int32,ZorvaEngine.QueryTriggerInteraction)");
// The array stands before the distance here, whereas the single-hit call above takes its hit after
// the distance.
InternalCall<PhysicsScene_Internal_RaycastNonAlloc_Injected_Function> s_RaycastNonAlloc(
    "ZorvaEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected(ZorvaEngine.PhysicsScene&,ZorvaEngine.Ray&,"
    "ZorvaEngine.RaycastHit[],System.Single,System.Int32,ZorvaEngine.QueryTriggerInteraction)");
InternalCall<PhysicsScene_Query_SphereCast_Injected_Function>
    s_SphereCast("ZorvaEngine.PhysicsScene::Query_SphereCast_Injected(ZorvaEngine.PhysicsScene&,ZorvaEngine.Vector3&,"
                 "System.Single,ZorvaEngine.Vector3&,System.Single,ZorvaEngine.RaycastHit&,System.Int32,"
                 "ZorvaEngine.QueryTriggerInteraction)");

// These three checks back the reinterpret_casts in the helpers below. They compare sizes only; the
// order of the fields has to match as well and must be kept so when either side changes.
static_assert(sizeof(PhysicsScene) == sizeof(PhysicsSceneScriptHandle), "the handle crosses as it is");
// The size matters doubly for hit arrays: with a different element size, entries after the first
// would land at the wrong offset.
static_assert(sizeof(RaycastHit) == sizeof(RaycastHitScriptRecord), "the engine writes hits in place");
static_assert(sizeof(Ray) == sizeof(::Ray), "the ray crosses as it is");

// The shorter Physics overloads draw their missing arguments from these three constants, so a
// change to one shifts the behaviour of all the overloads that use it.
constexpr float kEndlessDistance = Physics::kInfinity;
constexpr int32_t kDefaultQueryLayers = Physics::DefaultRaycastLayers;
constexpr QueryTriggerInteraction kQueryUseGlobal = Physics::kUseGlobal;

// The pointer refers to the caller's own object and must not outlive it. In the wrappers below
// that object is a by-value parameter, which lasts until the engine call has returned.
const PhysicsSceneScriptHandle* SceneIn(const PhysicsScene& scene)
{
    return reinterpret_cast<const PhysicsSceneScriptHandle*>(&scene);
}
const ::Ray* RayIn(const Ray& ray)
{
    return reinterpret_cast<const ::Ray*>(&ray);
}
const Vector3f* VectorIn(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}
// Not const, unlike the converters above: the engine writes through this pointer straight into the
// caller's hit, with no copying back afterwards.
RaycastHitScriptRecord* HitOut(RaycastHit& hit)
{
    return reinterpret_cast<RaycastHitScriptRecord*>(&hit);
}
// The static_cast to the array base comes first so that the compiler adjusts the address if the
// base does not sit at the start; reinterpret_cast alone would not. A null array stays null
// through both casts.
ScriptingArrayPtr HitsIn(Tarvik::Array<RaycastHit>* hits)
{
    return reinterpret_cast<ScriptingArrayPtr>(static_cast<Tarvik::ArrayBase*>(hits));
}
// The mode crosses as a 32-bit number and is passed on whatever its value.
int32_t TriggerMode(QueryTriggerInteraction mode)
{
    return int32_t(mode);
}

// A direction no longer than the smallest denormal cannot be cast: the query is not made.
bool CanCastAlong(float length)
{
    // A length of 0 fails and 1e-30 passes. A NaN length fails too, because comparisons with NaN
    // are false; turning the test round to a negated "less or equal" would let it through.
    return length > std::numeric_limits<float>::denorm_min();
}
} // namespace

// PhysicsScene

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction) const
{
    // The length is measured once, tested, and then used as the divisor; dividing before the test
    // could produce infinities or NaN. A direction of (0, 0, 4) has length 4 and goes on as (0, 0,
    // 1), so maxDistance is not scaled by how long the direction was.
    const float length = direction.get_magnitude();
    if (!CanCastAlong(length))
        return false;
    return Internal_RaycastTest(*this, Ray(origin, direction / length), maxDistance, layerMask,
                                queryTriggerInteraction);
}

bool PhysicsScene::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction queryTriggerInteraction) const
{
    // Cleared before the length test, so that a query that is not made leaves an empty hit rather
    // than the result of an earlier call in the same variable.
    hitInfo = RaycastHit{};
    const float length = direction.get_magnitude();
    if (!CanCastAlong(length))
        return false;
    // The hit and the distance change places here: the public method takes the hit first, the
    // helper the distance.
    return Internal_Raycast(*this, Ray(origin, direction / length), maxDistance, hitInfo, layerMask,
                            queryTriggerInteraction);
}

int32_t PhysicsScene::Raycast(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* raycastHits,
                              float maxDistance, int32_t layerMask,
                              QueryTriggerInteraction queryTriggerInteraction) const
{
    // With an unusable direction the result is 0 and the array keeps its old contents. A caller
    // that reuses one array should go by the returned count and not by what the entries hold.
    if (!CanCastAlong(direction.get_magnitude()))
        return 0;
    // Normalised rather than divided: a direction of 1e-5 or less reaches the engine as the zero vector.
    return Internal_RaycastNonAlloc(*this, Ray(origin, direction.get_normalized()), raycastHits, maxDistance, layerMask,
                                    queryTriggerInteraction);
}

bool PhysicsScene::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                              int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction) const
{
    // Clearing the hit and testing the direction are left to Internal_SphereCast, so they also
    // happen when that helper is called directly.
    return Internal_SphereCast(*this, origin, radius, direction, hitInfo, maxDistance, layerMask,
                               queryTriggerInteraction);
}

Tarvik::String* PhysicsScene::ToString() const
{
    // The handle is the only thing shown: a scene with handle 3 prints as "(handle 3)".
    return FormatValues("(handle {0})", m_Handle);
}

bool PhysicsScene::Equals(Tarvik::Object* other) const
{
    // The null test has to come first, since the class is read through the pointer. The class must
    // match exactly before unboxing, because Unbox is told to treat the object as a PhysicsScene.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    // Unboxing gives a PhysicsScene, so this picks the overload that takes a scene and does not
    // call itself again.
    return Equals(Tarvik::Unbox<PhysicsScene>(other));
}

// The static helpers such as this one do no checking of the ray: whoever calls them has to supply
// a direction that is already scaled.
bool PhysicsScene::Internal_RaycastTest(PhysicsScene physicsScene, Ray ray, float maxDistance, int32_t layerMask,
                                        QueryTriggerInteraction queryTriggerInteraction)
{
    return s_RaycastTest(SceneIn(physicsScene), RayIn(ray), maxDistance, layerMask,
                         TriggerMode(queryTriggerInteraction));
}

bool PhysicsScene::Internal_Raycast(PhysicsScene physicsScene, Ray ray, float maxDistance, RaycastHit& hit,
                                    int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // hit is written in place and is not cleared here; PhysicsScene::Raycast does that beforehand.
    return s_Raycast(SceneIn(physicsScene), RayIn(ray), maxDistance, HitOut(hit), layerMask,
                     TriggerMode(queryTriggerInteraction));
}

int32_t PhysicsScene::Internal_RaycastNonAlloc(PhysicsScene physicsScene, Ray ray,
                                               Tarvik::Array<RaycastHit>* raycastHits, float maxDistance, int32_t mask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    // The array is the caller's, and the engine fills it directly. The number returned tells how
    // much of it belongs to this query.
    return s_RaycastNonAlloc(SceneIn(physicsScene), RayIn(ray), HitsIn(raycastHits), maxDistance, mask,
                             TriggerMode(queryTriggerInteraction));
}

bool PhysicsScene::Query_SphereCast(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                    float maxDistance, RaycastHit& hitInfo, int32_t layerMask,
                                    QueryTriggerInteraction queryTriggerInteraction)
{
    // radius and maxDistance are both floats, so swapping them would still compile; the radius
    // goes between the origin and the direction, the distance after the direction.
    return s_SphereCast(SceneIn(physicsScene), VectorIn(origin), radius, VectorIn(direction), maxDistance,
                        HitOut(hitInfo), layerMask, TriggerMode(queryTriggerInteraction));
}

bool PhysicsScene::Internal_SphereCast(PhysicsScene physicsScene, Vector3 origin, float radius, Vector3 direction,
                                       RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                                       QueryTriggerInteraction queryTriggerInteraction)
{
    // Same order as in the single-hit Raycast: clear, measure, test, and only then divide. The
    // early return therefore leaves a cleared hit.
    hitInfo = RaycastHit{};
    const float length = direction.get_magnitude();
    if (!CanCastAlong(length))
        return false;
    // From here on the distance precedes the hit, the reverse of this method's own parameters. The
    // radius is not scaled along with the direction: radius 0.5 and direction (0, 3, 0) go on as
    // 0.5 and (0, 1, 0).
    return Query_SphereCast(physicsScene, origin, radius, direction / length, maxDistance, hitInfo, layerMask,
                            queryTriggerInteraction);
}

// Physics

Vector3 Physics::get_gravity()
{
    // The engine fills the local through its address. The value is fetched anew on each call, so a
    // script that reads it often in one loop can keep it in a variable.
    Vector3 gravity{};
    s_GetGravity(reinterpret_cast<Vector3f*>(&gravity));
    return gravity;
}

PhysicsScene Physics::get_defaultPhysicsScene()
{
    // Only a handle is filled in, not a scene object; the Physics queries fetch it again for each
    // call instead of storing it.
    PhysicsScene scene{};
    s_GetDefaultScene(reinterpret_cast<PhysicsSceneScriptHandle*>(&scene));
    return scene;
}

void Physics::IgnoreCollision(Collider* collider1, Collider* collider2, bool ignore)
{
    // Both colliders are converted to engine objects, and the flag works in two directions: true
    // sets the pair to be ignored, false takes that back.
    s_IgnoreCollision(ToScriptingObject(collider1), ToScriptingObject(collider2), ignore);
}

void Physics::IgnoreCollision(Collider* collider1, Collider* collider2)
{
    // The short form can only switch ignoring on; undoing it takes the three-argument form with
    // false.
    IgnoreCollision(collider1, collider2, true);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // This is where the distance-only Raycast overloads end up, those taking a Ray included. The
    // length test and the scaling happen in the scene's method, so none of them repeats it.
    return get_defaultPhysicsScene().Raycast(origin, direction, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return Raycast(origin, direction, maxDistance, layerMask, kQueryUseGlobal);
}

// A number in third place is a distance, even when it is an integer meant as a layer mask:
// Raycast(origin, direction, 256) looks 256 units far on the default layers. To give a mask, give
// the distance before it.
bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance)
{
    return Raycast(origin, direction, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction)
{
    return Raycast(origin, direction, kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // The end point of the overloads that report a hit. Whatever hitInfo held before is lost, even
    // when the result is false.
    return get_defaultPhysicsScene().Raycast(origin, direction, hitInfo, maxDistance, layerMask,
                                             queryTriggerInteraction);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(origin, direction, hitInfo, maxDistance, layerMask, kQueryUseGlobal);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo, float maxDistance)
{
    return Raycast(origin, direction, hitInfo, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

// Only the type of the third argument separates this from the distance form: a RaycastHit variable
// lands here, a number there.
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hitInfo)
{
    return Raycast(origin, direction, hitInfo, kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The ray is taken apart and its direction goes through the same test and scaling as a
    // separate one, so the result does not depend on the direction's length.
    return Raycast(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, float maxDistance, int32_t layerMask)
{
    return Raycast(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray, float maxDistance)
{
    return Raycast(ray.get_origin(), ray.get_direction(), maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray)
{
    // With the distance, the layers and the trigger mode all filled in, this is the widest form of
    // the plain test.
    return Raycast(ray.get_origin(), ray.get_direction(), kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction queryTriggerInteraction)
{
    // Same route as for a separate origin and direction, which means that hitInfo is cleared for
    // rays as well.
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, queryTriggerInteraction);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance, int32_t layerMask)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

bool Physics::Raycast(Ray ray, RaycastHit& hitInfo)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, kEndlessDistance, kDefaultQueryLayers,
                   kQueryUseGlobal);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Passes through the scene's SphereCast to Internal_SphereCast, where the hit is cleared and
    // the direction scaled.
    return get_defaultPhysicsScene().SphereCast(origin, radius, direction, hitInfo, maxDistance, layerMask,
                                                queryTriggerInteraction);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hitInfo, float maxDistance,
                         int32_t layerMask)
{
    // There is no shorter form than this one: distance and layer mask have to be given, and only
    // the trigger mode is filled in.
    return SphereCast(origin, radius, direction, hitInfo, maxDistance, layerMask, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    // PhysicsScene has no counterpart to this query, so the length test and the division are made
    // here instead of in the scene's method. A change to the rule in PhysicsScene::Raycast has to
    // be repeated here.
    const float length = direction.get_magnitude();
    // An unusable direction gives an array of length 0, not null, so the caller can loop over the
    // result without a separate test.
    if (!CanCastAlong(length))
        return Tarvik::Array<RaycastHit>::New(0);
    return Internal_RaycastAll(get_defaultPhysicsScene(), Ray(origin, direction / length), maxDistance, layerMask,
                               queryTriggerInteraction);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask)
{
    return RaycastAll(origin, direction, maxDistance, layerMask, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance)
{
    return RaycastAll(origin, direction, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Vector3 origin, Vector3 direction)
{
    // With no distance limit the number of hits is open, and the result is an array for each call;
    // RaycastNonAlloc fills one that the caller keeps.
    return RaycastAll(origin, direction, kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask,
                                               QueryTriggerInteraction queryTriggerInteraction)
{
    // Goes by way of the origin and direction form, so a ray with a zero direction also yields the
    // empty array.
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, queryTriggerInteraction);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance, int32_t layerMask)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Ray ray, float maxDistance)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::RaycastAll(Ray ray)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance, int32_t layerMask,
                                 QueryTriggerInteraction queryTriggerInteraction)
{
    // Passing an array pointer selects the scene's Raycast overload that returns a count; with a
    // RaycastHit in that place it would be the one that returns bool.
    return get_defaultPhysicsScene().Raycast(ray.get_origin(), ray.get_direction(), results, maxDistance, layerMask,
                                             queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance, int32_t layerMask)
{
    // The shorter forms hand the same array on without looking at it, so the direction test in the
    // scene's method still comes before any use of the array.
    return RaycastNonAlloc(ray, results, maxDistance, layerMask, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results, float maxDistance)
{
    return RaycastNonAlloc(ray, results, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Ray ray, Tarvik::Array<RaycastHit>* results)
{
    return RaycastNonAlloc(ray, results, kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                 float maxDistance, int32_t layerMask, QueryTriggerInteraction queryTriggerInteraction)
{
    // Does not go through the Ray form, so the direction reaches the scene's method exactly as the
    // caller gave it.
    return get_defaultPhysicsScene().Raycast(origin, direction, results, maxDistance, layerMask,
                                             queryTriggerInteraction);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                 float maxDistance, int32_t layerMask)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results,
                                 float maxDistance)
{
    return RaycastNonAlloc(origin, direction, results, maxDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

int32_t Physics::RaycastNonAlloc(Vector3 origin, Vector3 direction, Tarvik::Array<RaycastHit>* results)
{
    // The limits on what comes back are the array and the default layers, since the distance is
    // endless here.
    return RaycastNonAlloc(origin, direction, results, kEndlessDistance, kDefaultQueryLayers, kQueryUseGlobal);
}

Tarvik::Array<RaycastHit>* Physics::Internal_RaycastAll(PhysicsScene physicsScene, Ray ray, float maxDistance,
                                                        int32_t mask, QueryTriggerInteraction queryTriggerInteraction)
{
    // The engine's return type is a general array handle; the cast states that its elements are
    // RaycastHit, which holds only while the size check at the top does.
    return reinterpret_cast<Tarvik::Array<RaycastHit>*>(
        s_RaycastAll(SceneIn(physicsScene), RayIn(ray), maxDistance, mask, TriggerMode(queryTriggerInteraction)));
}
} // namespace ZorvaEngine

// The signature texts of the query handles refer to the enum by this namespace and name, so a
// rename has to reach them too.
TARVIK_REGISTER_ENUM(ZorvaEngine::QueryTriggerInteraction, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine",
                     "QueryTriggerInteraction");

TARVIK_REGISTER(ZorvaEngine::PhysicsScene, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "PhysicsScene")
{
    using ZorvaEngine::PhysicsScene;
    using ZorvaEngine::QueryTriggerInteraction;
    using ZorvaEngine::Ray;
    using ZorvaEngine::RaycastHit;
    using ZorvaEngine::Vector3;
    using Hits = Tarvik::Array<RaycastHit>;
    using Mode = QueryTriggerInteraction;
    // These flags replace the defaults for the static helpers below, so Static has to be named
    // along with Private.
    constexpr uint32_t kPrivate =
        Tarvik::MethodAttributes::Private | Tarvik::MethodAttributes::Static | Tarvik::MethodAttributes::HideBySig;
    r.Field("m_Handle", &PhysicsScene::m_Handle).Flags(Tarvik::FieldAttributes::Private);
    // The three Raycast methods share one name, and the cast picks the one meant. The const
    // belongs to the type: without it no overload would match.
    r.Method("Raycast",
             static_cast<bool (PhysicsScene::*)(Vector3, Vector3, float, int32_t, Mode) const>(&PhysicsScene::Raycast));
    r.Method("Raycast", static_cast<bool (PhysicsScene::*)(Vector3, Vector3, RaycastHit&, float, int32_t, Mode) const>(
                            &PhysicsScene::Raycast));
    r.Method("Raycast", static_cast<int32_t (PhysicsScene::*)(Vector3, Vector3, Hits*, float, int32_t, Mode) const>(
                            &PhysicsScene::Raycast));
    // No cast is needed while SphereCast has a single form; a second overload would make this line
    // ambiguous.
    r.Method("SphereCast", &PhysicsScene::SphereCast);
    r.Method("ToString", &PhysicsScene::ToString);
    r.Method("GetHashCode", &PhysicsScene::GetHashCode);
    // Two entries under one name: the first compares scene with scene, the second takes a boxed
    // object and ends in the first once the class has matched.
    r.Method("Equals", static_cast<bool (PhysicsScene::*)(PhysicsScene) const>(&PhysicsScene::Equals));
    r.Method("Equals", static_cast<bool (PhysicsScene::*)(Tarvik::Object*) const>(&PhysicsScene::Equals));
    r.Method("Internal_RaycastTest", &PhysicsScene::Internal_RaycastTest).Flags(kPrivate);
    r.Method("Internal_Raycast", &PhysicsScene::Internal_Raycast).Flags(kPrivate);
    r.Method("Internal_RaycastNonAlloc", &PhysicsScene::Internal_RaycastNonAlloc).Flags(kPrivate);
    r.Method("Query_SphereCast", &PhysicsScene::Query_SphereCast).Flags(kPrivate);
    r.Method("Internal_SphereCast", &PhysicsScene::Internal_SphereCast).Flags(kPrivate);
}

TARVIK_REGISTER(ZorvaEngine::Physics, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "Physics")
{
    using ZorvaEngine::Collider;
    using ZorvaEngine::Physics;
    using ZorvaEngine::QueryTriggerInteraction;
    using ZorvaEngine::Ray;
    using ZorvaEngine::RaycastHit;
    using ZorvaEngine::Vector3;
    using Hits = Tarvik::Array<RaycastHit>;
    using Mode = QueryTriggerInteraction;
    using V = Vector3;
    // Physics has only static methods in this table, so the casts below name plain function
    // pointers rather than member pointers.
    r.Method("get_gravity", &Physics::get_gravity);
    r.Method("get_defaultPhysicsScene", &Physics::get_defaultPhysicsScene);
    r.Method("IgnoreCollision", static_cast<void (*)(Collider*, Collider*, bool)>(&Physics::IgnoreCollision));
    r.Method("IgnoreCollision", static_cast<void (*)(Collider*, Collider*)>(&Physics::IgnoreCollision));

    // Sixteen entries: with and without a hit, from an origin and direction or from a Ray, each in
    // four lengths. A new overload needs its own line here, since a cast selects exactly one.
    r.Method("Raycast", static_cast<bool (*)(V, V, float, int32_t, Mode)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, float, int32_t)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, float)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float, int32_t, Mode)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&, float)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(V, V, RaycastHit&)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t, Mode)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, float, int32_t)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, float)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t, Mode)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float, int32_t)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&, float)>(&Physics::Raycast));
    r.Method("Raycast", static_cast<bool (*)(Ray, RaycastHit&)>(&Physics::Raycast));

    r.Method("SphereCast", static_cast<bool (*)(V, float, V, RaycastHit&, float, int32_t, Mode)>(&Physics::SphereCast));
    r.Method("SphereCast", static_cast<bool (*)(V, float, V, RaycastHit&, float, int32_t)>(&Physics::SphereCast));

    // The eight forms differ only in their parameters; all return the array itself, where the
    // RaycastNonAlloc entries return a count.
    r.Method("RaycastAll", static_cast<Hits* (*)(V, V, float, int32_t, Mode)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(V, V, float, int32_t)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(V, V, float)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(V, V)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(Ray, float, int32_t, Mode)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(Ray, float, int32_t)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(Ray, float)>(&Physics::RaycastAll));
    r.Method("RaycastAll", static_cast<Hits* (*)(Ray)>(&Physics::RaycastAll));

    // Here the array follows the ray or the direction directly and the optional arguments come
    // after it, so each shorter form simply drops arguments from the end.
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, Hits*, float, int32_t, Mode)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, Hits*, float, int32_t)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, Hits*, float)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(Ray, Hits*)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, Hits*, float, int32_t, Mode)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, Hits*, float, int32_t)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, Hits*, float)>(&Physics::RaycastNonAlloc));
    r.Method("RaycastNonAlloc", static_cast<int32_t (*)(V, V, Hits*)>(&Physics::RaycastNonAlloc));
}
