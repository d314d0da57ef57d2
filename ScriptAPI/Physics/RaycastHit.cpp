/*
 * Turns the raw record of a ray hit into the script objects it refers to, and registers the record
 * with the script runtime. The record stores its collider as an instance ID, so get_collider looks
 * the object up on each call, get_rigidbody builds on that, and get_transform builds on both.
 * Texture coordinates are worked out by the engine through an internal call. Nothing is cached, so
 * a collider or body destroyed after the query is noticed at the next access.
 */
#include "ScriptAPI/Physics/RaycastHit.h"

#include "Runtime/Export/Physics/PhysicsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Rigidbody.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
// The text lists the parameter types in call order, and the last Vector2& receives the result. It
// has to agree with the function type and with the call below.
Tarvik::InternalCall<RaycastHit_CalculateRaycastTexCoord_Injected_Function> s_CalculateRaycastTexCoord(
    "ZorvaEngine.RaycastHit::CalculateRaycastTexCoord_Injected(ZorvaEngine.Collider,ZorvaEngine.Vector2&,"
    "ZorvaEngine.Vector3&,System.UInt32,System.Int32,ZorvaEngine.Vector2&)");
} // namespace

Collider* RaycastHit::get_collider() const
{
    return Tarvik::As<Collider>(Object::FindObjectFromInstanceID(m_Collider));
}

Rigidbody* RaycastHit::get_rigidbody() const
{
    // The collider may be missing or already destroyed by the time a script asks, so it is tested
    // before it is used.
    Collider* collider = get_collider();
    return Alive(collider) ? collider->get_attachedRigidbody() : nullptr;
}

Transform* RaycastHit::get_transform() const
{
    // The body goes first: for a collider on a child object whose body sits on the parent, this
    // yields the parent's transform, not the child's.
    if (Rigidbody* body = get_rigidbody(); Alive(body))
        return body->get_transform();
    // Reached for a collider without a live body. The lookup is repeated because get_rigidbody
    // returns only the body.
    if (Collider* collider = get_collider(); Alive(collider))
        return collider->get_transform();
    return nullptr;
}

Vector2 RaycastHit::get_texCoord() const
{
    return CalculateRaycastTexCoord(get_collider(), m_UV, m_Point, m_FaceID, 0);
}

Vector2 RaycastHit::CalculateRaycastTexCoord(Collider* collider, Vector2 uv, Vector3 pos, uint32_t face,
                                             int32_t textcoord)
{
    // The engine writes its answer through the pointer, so the result starts at zero and is
    // returned as the call leaves it.
    Vector2 result{};
    // The casts rely on the script vectors having the same memory layout as the engine's. uv and
    // pos are by-value parameters, so their addresses stay valid for the whole call.
    s_CalculateRaycastTexCoord(ToScriptingObject(collider), reinterpret_cast<const Vector2f*>(&uv),
                               reinterpret_cast<const Vector3f*>(&pos), face, textcoord,
                               reinterpret_cast<Vector2f*>(&result));
    return result;
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RaycastHit, ZorvaEngine::kPhysicsModuleImage, "ZorvaEngine", "RaycastHit")
{
    using ZorvaEngine::RaycastHit;
    // The fields are public in C++ but are registered as private, so scripts see the properties
    // below as the public way in.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Field("m_Point", &RaycastHit::m_Point).Flags(kPrivate);
    r.Field("m_Normal", &RaycastHit::m_Normal).Flags(kPrivate);
    r.Field("m_FaceID", &RaycastHit::m_FaceID).Flags(kPrivate);
    r.Field("m_Distance", &RaycastHit::m_Distance).Flags(kPrivate);
    r.Field("m_UV", &RaycastHit::m_UV).Flags(kPrivate);
    r.Field("m_Collider", &RaycastHit::m_Collider).Flags(kPrivate);
    r.Method("get_point", &RaycastHit::get_point);
    r.Method("get_normal", &RaycastHit::get_normal);
    r.Method("get_distance", &RaycastHit::get_distance);
    r.Method("get_collider", &RaycastHit::get_collider);
    r.Method("get_rigidbody", &RaycastHit::get_rigidbody);
    r.Method("get_transform", &RaycastHit::get_transform);
    r.Method("get_texCoord", &RaycastHit::get_texCoord);
    r.Method("CalculateRaycastTexCoord", &RaycastHit::CalculateRaycastTexCoord);
}
