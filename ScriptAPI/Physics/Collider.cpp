/*
 * Passes the collider calls of scripts on to the engine and registers the collider classes with
 * the scripting runtime. Each method converts this to a scripting handle, reinterprets script
 * vectors, rays and hits as their native counterparts, and makes one internal call. Those casts
 * copy nothing, so the script and native structs must keep the same layout.
 */
#include "ScriptAPI/Physics/Collider.h"

#include "Runtime/Export/Physics/PhysicsBindings.h"
#include "Runtime/Geometry/Ray.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Collider_get_attachedRigidbody_Function>
    s_ColliderGetAttachedRigidbody("ZorvaEngine.Collider::get_attachedRigidbody()");
// The last two parameters are outputs: whether the ray hit, and the hit itself.
InternalCall<Collider_Raycast_Injected_Function> s_ColliderRaycast(
    "ZorvaEngine.Collider::Raycast_Injected(ZorvaEngine.Ray&,System.Single,System.Boolean&,ZorvaEngine.RaycastHit&)");
InternalCall<BoxCollider_set_center_Injected_Function>
    s_BoxSetCenter("ZorvaEngine.BoxCollider::set_center_Injected(ZorvaEngine.Vector3&)");
InternalCall<BoxCollider_set_size_Injected_Function>
    s_BoxSetSize("ZorvaEngine.BoxCollider::set_size_Injected(ZorvaEngine.Vector3&)");
InternalCall<SphereCollider_set_radius_Function>
    s_SphereSetRadius("ZorvaEngine.SphereCollider::set_radius(System.Single)");

// Returns the address of v itself, so v must outlive the engine call; the setters pass their own
// by-value parameter, which does.
const Vector3f* ColliderVectorIn(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}
} // namespace

Rigidbody* Collider::get_attachedRigidbody()
{
    // The engine returns a handle, which is first turned into a general object and then narrowed
    // to Rigidbody.
    return Tarvik::As<Rigidbody>(
        FromScriptingObject<Tarvik::Object>(s_ColliderGetAttachedRigidbody(ToScriptingObject(this))));
}

bool Collider::Raycast(Ray ray, RaycastHit& hitInfo, float maxDistance)
{
    bool hasHit = false;
    // The engine fills a local record, and the caller's is assigned from it afterwards. hitInfo is
    // therefore overwritten on a miss too, so callers must go by the returned bool.
    RaycastHit hit{};
    s_ColliderRaycast(ToScriptingObject(this), reinterpret_cast<const ::Ray*>(&ray), maxDistance, &hasHit,
                      reinterpret_cast<RaycastHitScriptRecord*>(&hit));
    hitInfo = hit;
    return hasHit;
}

void BoxCollider::set_center(Vector3 value)
{
    s_BoxSetCenter(ToScriptingObject(this), ColliderVectorIn(value));
}

void BoxCollider::set_size(Vector3 value)
{
    s_BoxSetSize(ToScriptingObject(this), ColliderVectorIn(value));
}

void SphereCollider::set_radius(float value)
{
    s_SphereSetRadius(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Collider, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "Collider")
{
    using ZorvaEngine::Collider;
    r.Method("get_attachedRigidbody", &Collider::get_attachedRigidbody);
    r.Method("Raycast", &Collider::Raycast);
}

TARVIK_REGISTER(ZorvaEngine::BoxCollider, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "BoxCollider")
{
    using ZorvaEngine::BoxCollider;
    r.Method("set_center", &BoxCollider::set_center);
    r.Method("set_size", &BoxCollider::set_size);
}

TARVIK_REGISTER(ZorvaEngine::SphereCollider, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "SphereCollider")
{
    r.Method("set_radius", &ZorvaEngine::SphereCollider::set_radius);
}

// Registers the type with no methods of its own, as for MeshCollider below.
TARVIK_REGISTER(ZorvaEngine::CapsuleCollider, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "CapsuleCollider") {}

TARVIK_REGISTER(ZorvaEngine::MeshCollider, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "MeshCollider") {}
