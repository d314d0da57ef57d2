/*
 * Script-facing setters and getters for 2D colliders that keep no values of their own: each method
 * converts its wrapper with ToScriptingObject and forwards the value through an internal call. The
 * call handles sit at the top, bound by signature text. The registrations at the end publish the
 * methods under their script names, so a method needs its call handle, its body and its
 * registration to agree.
 */
#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Exception.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace
{
// The text names the script method and its parameter types, while the template argument gives the
// C++ signature used to call it; change the two together.
Tarvik::InternalCall<Collider2D_set_isTrigger_Function>
    s_SetIsTrigger("ZorvaEngine.Collider2D::set_isTrigger(System.Boolean)");
Tarvik::InternalCall<Collider2D_set_offset_Injected_Function>
    s_SetOffset("ZorvaEngine.Collider2D::set_offset_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<CircleCollider2D_set_radius_Function>
    s_SetRadius("ZorvaEngine.CircleCollider2D::set_radius(System.Single)");
Tarvik::InternalCall<BoxCollider2D_set_size_Injected_Function>
    s_SetSize("ZorvaEngine.BoxCollider2D::set_size_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<Collider2D_get_attachedRigidbody_Function>
    s_GetAttachedRigidbody("ZorvaEngine.Collider2D::get_attachedRigidbody()");
Tarvik::InternalCall<PolygonCollider2D_SetPath_Internal_Function>
    s_SetPath("ZorvaEngine.PolygonCollider2D::SetPath_Internal(System.Int32,ZorvaEngine.Vector2[])");
} // namespace

void Collider2D::set_isTrigger(bool value)
{
    s_SetIsTrigger(ToScriptingObject(this), value);
}

// Vectors go to the engine through a local copy.
void Collider2D::set_offset(Vector2 value)
{
    s_SetOffset(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&value));
}

Rigidbody2D* Collider2D::get_attachedRigidbody()
{
    // The result is first taken as a plain object, and As then narrows it to Rigidbody2D.
    return Tarvik::As<Rigidbody2D>(
        FromScriptingObject<Tarvik::Object>(s_GetAttachedRigidbody(ToScriptingObject(this))));
}

void BoxCollider2D::set_size(Vector2 value)
{
    // Points at the by-value parameter, which lives until the call returns.
    s_SetSize(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&value));
}

void CircleCollider2D::set_radius(float value)
{
    s_SetRadius(ToScriptingObject(this), value);
}
void PolygonCollider2D::SetPath(int32_t index, Tarvik::Array<Vector2>* points)
{
    // Index 0 passes and -1 raises before the engine is reached; no upper bound is tested here.
    if (index < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("index", "Negative path index is invalid.");
    // The step to ArrayBase is a real base-class conversion; the reinterpret_cast after it only
    // relabels the pointer, so the order matters.
    s_SetPath(ToScriptingObject(this), index,
              reinterpret_cast<ScriptingArrayPtr>(static_cast<Tarvik::ArrayBase*>(points)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Collider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Collider2D")
{
    using ZorvaEngine::Collider2D;
    r.Method("set_isTrigger", &Collider2D::set_isTrigger);
    r.Method("set_offset", &Collider2D::set_offset);
    r.Method("get_attachedRigidbody", &Collider2D::get_attachedRigidbody);
}

TARVIK_REGISTER(ZorvaEngine::BoxCollider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "BoxCollider2D")
{
    r.Method("set_size", &ZorvaEngine::BoxCollider2D::set_size);
}

TARVIK_REGISTER(ZorvaEngine::CircleCollider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "CircleCollider2D")
{
    r.Method("set_radius", &ZorvaEngine::CircleCollider2D::set_radius);
}

// SetPath is the only method published here; the shared collider methods are registered with
// Collider2D.
TARVIK_REGISTER(ZorvaEngine::PolygonCollider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine",
                "PolygonCollider2D")
{
    r.Method("SetPath", &ZorvaEngine::PolygonCollider2D::SetPath);
}
