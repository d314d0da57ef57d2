/*
 * Runs 2D physics queries for scripts, against either a given scene or the default one.
 * Physics2D's static overloads fill in missing arguments and hand over to PhysicsScene2D, whose
 * _Internal statics make the engine calls; GetRayIntersectionAll_Internal makes its own. Casts
 * that take a layer mask build a ContactFilter2D from it first, while ray intersections pass the
 * mask straight through. Structs cross by pointer without conversion, so the script ones must keep
 * the engine's layout. Results come back as one hit by value, in an array or list the caller
 * supplies, or in an array the engine returns.
 */
#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/FormatText.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Physics2D_get_queriesHitTriggers_Function>
    s_GetQueriesHitTriggers("ZorvaEngine.Physics2D::get_queriesHitTriggers()");
InternalCall<Physics2D_IgnoreCollision_Function> s_IgnoreCollision(
    "ZorvaEngine.Physics2D::IgnoreCollision(ZorvaEngine.Collider2D,ZorvaEngine.Collider2D,System.Boolean)");
// Long signatures are split over adjacent string literals, which the language joins with nothing
// between them, so a stray space at a break would become part of the name.
InternalCall<Physics2D_GetRayIntersectionAll_Internal_Injected_Function> s_GetRayIntersectionAll(
    "ZorvaEngine.Physics2D::GetRayIntersectionAll_Internal_Injected(ZorvaEngine.PhysicsScene2D&,"
    "ZorvaEngine.Vector3&,ZorvaEngine.Vector3&,System.Single,System.Int32)");
// The three raycast entries share their inputs and differ in the last parameter: one hit by
// reference, an array, or a List.
InternalCall<PhysicsScene2D_Raycast_Internal_Injected_Function> s_Raycast(
    "ZorvaEngine.PhysicsScene2D::Raycast_Internal_Injected(ZorvaEngine.PhysicsScene2D&,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector2&,System.Single,ZorvaEngine.ContactFilter2D&,ZorvaEngine.RaycastHit2D&)");
InternalCall<PhysicsScene2D_RaycastArray_Internal_Injected_Function> s_RaycastArray(
    "ZorvaEngine.PhysicsScene2D::RaycastArray_Internal_Injected(ZorvaEngine.PhysicsScene2D&,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector2&,System.Single,ZorvaEngine.ContactFilter2D&,ZorvaEngine.RaycastHit2D[])");
InternalCall<PhysicsScene2D_RaycastList_Internal_Injected_Function> s_RaycastList(
    "ZorvaEngine.PhysicsScene2D::RaycastList_Internal_Injected(ZorvaEngine.PhysicsScene2D&,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector2&,System.Single,ZorvaEngine.ContactFilter2D&,"
    "System.Collections.Generic.List`1<ZorvaEngine.RaycastHit2D>)");
InternalCall<PhysicsScene2D_CircleCast_Internal_Injected_Function> s_CircleCast(
    "ZorvaEngine.PhysicsScene2D::CircleCast_Internal_Injected(ZorvaEngine.PhysicsScene2D&,ZorvaEngine.Vector2&,"
    "System.Single,ZorvaEngine.Vector2&,System.Single,ZorvaEngine.ContactFilter2D&,ZorvaEngine.RaycastHit2D&)");
InternalCall<PhysicsScene2D_BoxCastArray_Internal_Injected_Function> s_BoxCastArray(
    "ZorvaEngine.PhysicsScene2D::BoxCastArray_Internal_Injected(ZorvaEngine.PhysicsScene2D&,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector2&,System.Single,ZorvaEngine.Vector2&,System.Single,ZorvaEngine.ContactFilter2D&,"
    "ZorvaEngine.RaycastHit2D[])");
InternalCall<PhysicsScene2D_GetRayIntersectionArray_Internal_Injected_Function> s_GetRayIntersectionArray(
    "ZorvaEngine.PhysicsScene2D::GetRayIntersectionArray_Internal_Injected(ZorvaEngine.PhysicsScene2D&,"
    "ZorvaEngine.Vector3&,ZorvaEngine.Vector3&,System.Single,System.Int32,ZorvaEngine.RaycastHit2D[])");

// A scene is passed by reinterpreting its address, so its size must equal the engine handle's;
// another data field in PhysicsScene2D would stop the build here.
static_assert(sizeof(PhysicsScene2D) == sizeof(PhysicsScene2DHandle), "the handle crosses as it is");
// Array elements are written at this stride, so a size change would shift every hit after the
// first.
static_assert(sizeof(RaycastHit2D) == 36, "the engine writes hits in place");

// The struct forms of In relabel an address as the engine's type without copying. The result
// points into the argument, so it is valid only as long as that argument lives; the callers pass
// their own by-value parameters, which last until the call returns.
const PhysicsScene2DHandle* In(const PhysicsScene2D& scene)
{
    return reinterpret_cast<const PhysicsScene2DHandle*>(&scene);
}
const Vector2f* In(const Vector2& v)
{
    return reinterpret_cast<const Vector2f*>(&v);
}
const Vector3f* In(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}
const ContactFilter* In(const ContactFilter2D& filter)
{
    return reinterpret_cast<const ContactFilter*>(&filter);
}
// Arrays are objects already, so the pointer itself is passed: first converted to ArrayBase by
// static_cast, then relabelled as the engine's array pointer.
ScriptingArrayPtr In(Tarvik::Array<RaycastHit2D>* results)
{
    return reinterpret_cast<ScriptingArrayPtr>(static_cast<Tarvik::ArrayBase*>(results));
}

// Builds the filter for queries that give layers but no depth. Depth filtering is still switched
// on, and ClampRanges turns bounds that are not finite into the lowest and largest finite floats.
ContactFilter2D AnyDepth(int32_t layerMask)
{
    return ContactFilter2D::FilterFromLayerAndDepth(layerMask, -Physics2D::kInfinity, Physics2D::kInfinity);
}
} // namespace

// PhysicsScene2D

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask) const
{
    // The mask becomes a filter here, so the trigger setting is read anew for each cast.
    return Raycast_Internal(*this, origin, direction, distance, AnyDepth(layerMask));
}

RaycastHit2D PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                     ContactFilter2D contactFilter) const
{
    // Takes the caller's filter as it stands: the project's trigger setting and ClampRanges are
    // not applied on this path.
    return Raycast_Internal(*this, origin, direction, distance, contactFilter);
}

// Hits go to the caller's array rather than the return value; the integer is the engine's own
// result, passed back untouched.
int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                Tarvik::Array<RaycastHit2D>* results) const
{
    return RaycastArray_Internal(*this, origin, direction, distance, contactFilter, results);
}

int32_t PhysicsScene2D::Raycast(Vector2 origin, Vector2 direction, float distance, ContactFilter2D contactFilter,
                                Tarvik::List<RaycastHit2D>* results) const
{
    return RaycastList_Internal(*this, origin, direction, distance, contactFilter, results);
}

RaycastHit2D PhysicsScene2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                        ContactFilter2D contactFilter) const
{
    return CircleCast_Internal(*this, origin, radius, direction, distance, contactFilter);
}

int32_t PhysicsScene2D::BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction, float distance,
                                ContactFilter2D contactFilter, Tarvik::Array<RaycastHit2D>* results) const
{
    return BoxCastArray_Internal(*this, origin, size, angle, direction, distance, contactFilter, results);
}

int32_t PhysicsScene2D::GetRayIntersectionArray(Ray ray, float distance, Tarvik::Array<RaycastHit2D>* results,
                                                int32_t layerMask) const
{
    // The ray is split into origin and direction, and the order changes: results comes before
    // layerMask in this method but after it in the internal one.
    return GetRayIntersectionArray_Internal(*this, ray.get_origin(), ray.get_direction(), distance, layerMask,
                                            results);
}

Tarvik::String* PhysicsScene2D::ToString() const
{
    return FormatValues("(handle {0})", m_Handle);
}

bool PhysicsScene2D::Equals(Tarvik::Object* other) const
{
    // The null test must come first, as GetClass is called on other. The exact class match then
    // guards Unbox, which reads the object as a PhysicsScene2D.
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    // Unboxing yields a PhysicsScene2D, so this picks the by-value overload and does not call
    // itself.
    return Equals(Tarvik::Unbox<PhysicsScene2D>(other));
}

RaycastHit2D PhysicsScene2D::Raycast_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction,
                                              float distance, ContactFilter2D contactFilter)
{
    // Zeroed first, so whatever the engine leaves unwritten reads as zero rather than as stray
    // stack contents.
    RaycastHit2D hit{};
    // The :: type is the engine's hit, written straight into the script struct of the same name;
    // this relies on the two layouts matching.
    s_Raycast(In(scene), In(origin), In(direction), distance, In(contactFilter),
              reinterpret_cast<::RaycastHit2D*>(&hit));
    return hit;
}

int32_t PhysicsScene2D::RaycastArray_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction,
                                              float distance, ContactFilter2D contactFilter,
                                              Tarvik::Array<RaycastHit2D>* results)
{
    return s_RaycastArray(In(scene), In(origin), In(direction), distance, In(contactFilter), In(results));
}

int32_t PhysicsScene2D::RaycastList_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 direction,
                                             float distance, ContactFilter2D contactFilter,
                                             Tarvik::List<RaycastHit2D>* results)
{
    // The list is handed over as an object, not through In, which has no overload for it.
    return s_RaycastList(In(scene), In(origin), In(direction), distance, In(contactFilter),
                         ToScriptingObject(results));
}

RaycastHit2D PhysicsScene2D::CircleCast_Internal(PhysicsScene2D scene, Vector2 origin, float radius,
                                                 Vector2 direction, float distance, ContactFilter2D contactFilter)
{
    RaycastHit2D hit{};
    s_CircleCast(In(scene), In(origin), radius, In(direction), distance, In(contactFilter),
                 reinterpret_cast<::RaycastHit2D*>(&hit));
    return hit;
}

int32_t PhysicsScene2D::BoxCastArray_Internal(PhysicsScene2D scene, Vector2 origin, Vector2 size, float angle,
                                              Vector2 direction, float distance, ContactFilter2D contactFilter,
                                              Tarvik::Array<RaycastHit2D>* results)
{
    // Angle and distance are both floats, so only their position tells them apart: angle follows
    // size, distance follows direction.
    return s_BoxCastArray(In(scene), In(origin), In(size), angle, In(direction), distance, In(contactFilter),
                          In(results));
}

int32_t PhysicsScene2D::GetRayIntersectionArray_Internal(PhysicsScene2D scene, Vector3 origin, Vector3 direction,
                                                         float distance, int32_t layerMask,
                                                         Tarvik::Array<RaycastHit2D>* results)
{
    // No ContactFilter2D is built on this path, so no depth range or trigger setting is sent
    // along.
    return s_GetRayIntersectionArray(In(scene), In(origin), In(direction), distance, layerMask, In(results));
}

// Physics2D

bool Physics2D::get_queriesHitTriggers()
{
    // FilterFromLayerAndDepth reads this each time it builds a filter, so a filter kept by a
    // script holds the setting from when it was built.
    return s_GetQueriesHitTriggers();
}

void Physics2D::IgnoreCollision(Collider2D* collider1, Collider2D* collider2)
{
    // Without a flag the pair is set to be ignored; passing false to the longer overload is how a
    // script asks for the opposite.
    IgnoreCollision(collider1, collider2, true);
}

void Physics2D::IgnoreCollision(Collider2D* collider1, Collider2D* collider2, bool ignore)
{
    s_IgnoreCollision(ToScriptingObject(collider1), ToScriptingObject(collider2), ignore);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction)
{
    return get_defaultPhysicsScene().Raycast(origin, direction, kInfinity, DefaultRaycastLayers);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance)
{
    return get_defaultPhysicsScene().Raycast(origin, direction, distance, DefaultRaycastLayers);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask)
{
    // Takes the longer route through the depth overloads, yet ends with the same filter AnyDepth
    // would build for this mask.
    return Raycast(origin, direction, distance, layerMask, -kInfinity, kInfinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth)
{
    // Only the lower bound is given, so a minDepth of 2 makes the bounds 2 and kInfinity before
    // clamping.
    return Raycast(origin, direction, distance, layerMask, minDepth, kInfinity);
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, int32_t layerMask,
                                float minDepth, float maxDepth)
{
    // Bounds may come in either order: 5 and -1 leave FilterFromLayerAndDepth as -1 and 5. The
    // scene's internal method is called directly, with no member overload in between.
    return PhysicsScene2D::Raycast_Internal(get_defaultPhysicsScene(), origin, direction, distance,
                                            ContactFilter2D::FilterFromLayerAndDepth(layerMask, minDepth, maxDepth));
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::Array<RaycastHit2D>* results)
{
    return Raycast(origin, direction, contactFilter, results, kInfinity);
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::Array<RaycastHit2D>* results, float distance)
{
    // Distance comes last in this overload but moves ahead of the filter here, the order the
    // internal method expects.
    return PhysicsScene2D::RaycastArray_Internal(get_defaultPhysicsScene(), origin, direction, distance,
                                                 contactFilter, results);
}

int32_t Physics2D::Raycast(Vector2 origin, Vector2 direction, ContactFilter2D contactFilter,
                           Tarvik::List<RaycastHit2D>* results, float distance)
{
    return PhysicsScene2D::RaycastList_Internal(get_defaultPhysicsScene(), origin, direction, distance,
                                                contactFilter, results);
}

RaycastHit2D Physics2D::CircleCast(Vector2 origin, float radius, Vector2 direction, float distance,
                                   int32_t layerMask)
{
    // The mask is turned into a filter as in the scene's mask raycast, since the engine's circle
    // cast takes only a filter.
    return PhysicsScene2D::CircleCast_Internal(get_defaultPhysicsScene(), origin, radius, direction, distance,
                                               AnyDepth(layerMask));
}

int32_t Physics2D::BoxCast(Vector2 origin, Vector2 size, float angle, Vector2 direction,
                           ContactFilter2D contactFilter, Tarvik::Array<RaycastHit2D>* results)
{
    // This form has no distance parameter; a script that needs a limit calls BoxCast on the scene
    // instead.
    return PhysicsScene2D::BoxCastArray_Internal(get_defaultPhysicsScene(), origin, size, angle, direction,
                                                 kInfinity, contactFilter, results);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray)
{
    return GetRayIntersectionAll(ray, kInfinity, DefaultRaycastLayers);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance)
{
    return GetRayIntersectionAll(ray, distance, DefaultRaycastLayers);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll(Ray ray, float distance, int32_t layerMask)
{
    // The engine call for this belongs to Physics2D itself, so it does not pass through a
    // PhysicsScene2D method as the array form does.
    return GetRayIntersectionAll_Internal(get_defaultPhysicsScene(), ray.get_origin(), ray.get_direction(), distance,
                                          layerMask);
}

int32_t Physics2D::GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results)
{
    return GetRayIntersectionArray(ray, results, kInfinity, DefaultRaycastLayers);
}

int32_t Physics2D::GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results, float distance)
{
    return GetRayIntersectionArray(ray, results, distance, DefaultRaycastLayers);
}

int32_t Physics2D::GetRayIntersectionArray(Ray ray, Tarvik::Array<RaycastHit2D>* results, float distance,
                                           int32_t layerMask)
{
    // The results and distance arguments swap places on the way to the scene method.
    return get_defaultPhysicsScene().GetRayIntersectionArray(ray, distance, results, layerMask);
}

Tarvik::Array<RaycastHit2D>* Physics2D::GetRayIntersectionAll_Internal(PhysicsScene2D scene, Vector3 origin,
                                                                       Vector3 direction, float distance,
                                                                       int32_t layerMask)
{
    // The engine's array pointer is relabelled, not copied, so the script gets the very array the
    // engine returned.
    return reinterpret_cast<Tarvik::Array<RaycastHit2D>*>(
        s_GetRayIntersectionAll(In(scene), In(origin), In(direction), distance, layerMask));
}
} // namespace ZorvaEngine

// Raycast and Equals are overloaded, so a static_cast names the signature to publish; names with
// one C++ method are registered by plain address. The RaycastHit2D alias hides the engine type of
// that name in the global scope, where this body stands.
TARVIK_REGISTER(ZorvaEngine::PhysicsScene2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "PhysicsScene2D")
{
    using ZorvaEngine::ContactFilter2D;
    using ZorvaEngine::PhysicsScene2D;
    using ZorvaEngine::Ray;
    using ZorvaEngine::Vector2;
    using RaycastHit2D = ZorvaEngine::RaycastHit2D;
    using Hits = Tarvik::Array<RaycastHit2D>;
    using HitList = Tarvik::List<RaycastHit2D>;
    r.Field("m_Handle", &PhysicsScene2D::m_Handle).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Raycast", static_cast<RaycastHit2D (PhysicsScene2D::*)(Vector2, Vector2, float, int32_t) const>(
                            &PhysicsScene2D::Raycast));
    r.Method("Raycast",
             static_cast<RaycastHit2D (PhysicsScene2D::*)(Vector2, Vector2, float, ContactFilter2D) const>(
                 &PhysicsScene2D::Raycast));
    r.Method("Raycast",
             static_cast<int32_t (PhysicsScene2D::*)(Vector2, Vector2, float, ContactFilter2D, Hits*) const>(
                 &PhysicsScene2D::Raycast));
    r.Method("Raycast",
             static_cast<int32_t (PhysicsScene2D::*)(Vector2, Vector2, float, ContactFilter2D, HitList*) const>(
                 &PhysicsScene2D::Raycast));
    r.Method("CircleCast", &PhysicsScene2D::CircleCast);
    r.Method("BoxCast", &PhysicsScene2D::BoxCast);
    r.Method("GetRayIntersectionArray", &PhysicsScene2D::GetRayIntersectionArray);
    r.Method("ToString", &PhysicsScene2D::ToString);
    r.Method("GetHashCode", &PhysicsScene2D::GetHashCode);
    r.Method("Equals", static_cast<bool (PhysicsScene2D::*)(PhysicsScene2D) const>(&PhysicsScene2D::Equals));
    r.Method("Equals", static_cast<bool (PhysicsScene2D::*)(Tarvik::Object*) const>(&PhysicsScene2D::Equals));
}

// Same overload selection as for the scene, but the casts use plain function pointers because
// these methods are static. A new overload needs its own line here, as one entry publishes one
// signature.
TARVIK_REGISTER(ZorvaEngine::Physics2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Physics2D")
{
    using ZorvaEngine::Collider2D;
    using ZorvaEngine::ContactFilter2D;
    using ZorvaEngine::Physics2D;
    using ZorvaEngine::Ray;
    using ZorvaEngine::Vector2;
    using RaycastHit2D = ZorvaEngine::RaycastHit2D;
    using Hits = Tarvik::Array<RaycastHit2D>;
    using HitList = Tarvik::List<RaycastHit2D>;
    r.Method("get_queriesHitTriggers", &Physics2D::get_queriesHitTriggers);
    r.Method("get_defaultPhysicsScene", &Physics2D::get_defaultPhysicsScene);
    // The two-argument form is a function of its own, since C++ default arguments do not carry
    // over to a function pointer.
    r.Method("IgnoreCollision", static_cast<void (*)(Collider2D*, Collider2D*)>(&Physics2D::IgnoreCollision));
    r.Method("IgnoreCollision",
             static_cast<void (*)(Collider2D*, Collider2D*, bool)>(&Physics2D::IgnoreCollision));
    r.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2)>(&Physics2D::Raycast));
    r.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float)>(&Physics2D::Raycast));
    r.Method("Raycast", static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t)>(&Physics2D::Raycast));
    r.Method("Raycast",
             static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float)>(&Physics2D::Raycast));
    r.Method("Raycast",
             static_cast<RaycastHit2D (*)(Vector2, Vector2, float, int32_t, float, float)>(&Physics2D::Raycast));
    // This entry and the next two return an integer and write to the caller's array or list; the
    // Raycast entries above return a single hit.
    r.Method("Raycast", static_cast<int32_t (*)(Vector2, Vector2, ContactFilter2D, Hits*)>(&Physics2D::Raycast));
    r.Method("Raycast",
             static_cast<int32_t (*)(Vector2, Vector2, ContactFilter2D, Hits*, float)>(&Physics2D::Raycast));
    r.Method("Raycast",
             static_cast<int32_t (*)(Vector2, Vector2, ContactFilter2D, HitList*, float)>(&Physics2D::Raycast));
    r.Method("CircleCast", &Physics2D::CircleCast);
    r.Method("BoxCast", &Physics2D::BoxCast);
    r.Method("GetRayIntersectionAll", static_cast<Hits* (*)(Ray)>(&Physics2D::GetRayIntersectionAll));
    r.Method("GetRayIntersectionAll", static_cast<Hits* (*)(Ray, float)>(&Physics2D::GetRayIntersectionAll));
    r.Method("GetRayIntersectionAll",
             static_cast<Hits* (*)(Ray, float, int32_t)>(&Physics2D::GetRayIntersectionAll));
    r.Method("GetRayIntersectionArray", static_cast<int32_t (*)(Ray, Hits*)>(&Physics2D::GetRayIntersectionArray));
    r.Method("GetRayIntersectionArray",
             static_cast<int32_t (*)(Ray, Hits*, float)>(&Physics2D::GetRayIntersectionArray));
    r.Method("GetRayIntersectionArray",
             static_cast<int32_t (*)(Ray, Hits*, float, int32_t)>(&Physics2D::GetRayIntersectionArray));
}
