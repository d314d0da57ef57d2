#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Collider2D_set_isTrigger_Function>
    s_SetIsTrigger("ZorvaEngine.Collider2D::set_isTrigger(System.Boolean)");
Tarvik::InternalCall<Collider2D_set_offset_Injected_Function>
    s_SetOffset("ZorvaEngine.Collider2D::set_offset_Injected(ZorvaEngine.Vector2&)");
Tarvik::InternalCall<CircleCollider2D_set_radius_Function>
    s_SetRadius("ZorvaEngine.CircleCollider2D::set_radius(System.Single)");
Tarvik::InternalCall<BoxCollider2D_set_size_Injected_Function>
    s_SetSize("ZorvaEngine.BoxCollider2D::set_size_Injected(ZorvaEngine.Vector2&)");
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

void BoxCollider2D::set_size(Vector2 value)
{
    s_SetSize(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&value));
}

void CircleCollider2D::set_radius(float value)
{
    s_SetRadius(ToScriptingObject(this), value);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Collider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "Collider2D")
{
    using ZorvaEngine::Collider2D;
    r.Method("set_isTrigger", &Collider2D::set_isTrigger);
    r.Method("set_offset", &Collider2D::set_offset);
}

TARVIK_REGISTER(ZorvaEngine::BoxCollider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "BoxCollider2D")
{
    r.Method("set_size", &ZorvaEngine::BoxCollider2D::set_size);
}

TARVIK_REGISTER(ZorvaEngine::CircleCollider2D, ZorvaEngine::kPhysics2DModuleImage, "ZorvaEngine", "CircleCollider2D")
{
    r.Method("set_radius", &ZorvaEngine::CircleCollider2D::set_radius);
}
