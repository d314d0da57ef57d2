/*
 * Forwards script gizmo drawing to the engine. Vectors and colours go to the internal calls by
 * address, because the engine's functions take them by reference, and no state is kept here. The
 * registration at the end makes the four methods available under their script names.
 */
#include "ScriptAPI/Core/Gizmos.h"

#include "Runtime/Export/Debug/GizmoBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<Gizmos_DrawLine_Injected_Function>
    s_DrawLine("ZorvaEngine.Gizmos::DrawLine_Injected(ZorvaEngine.Vector3&,ZorvaEngine.Vector3&)");
Tarvik::InternalCall<Gizmos_DrawWireSphere_Injected_Function>
    s_DrawWireSphere("ZorvaEngine.Gizmos::DrawWireSphere_Injected(ZorvaEngine.Vector3&,System.Single)");
Tarvik::InternalCall<Gizmos_DrawSphere_Injected_Function>
    s_DrawSphere("ZorvaEngine.Gizmos::DrawSphere_Injected(ZorvaEngine.Vector3&,System.Single)");
Tarvik::InternalCall<Gizmos_set_color_Injected_Function>
    s_SetColor("ZorvaEngine.Gizmos::set_color_Injected(ZorvaEngine.Color&)");

// Views a script vector as the engine's type without copying it, so the two must share one layout.
// The pointer refers to the caller's argument and is good only while that argument lives, which
// covers the call.
const Vector3f* V(const Vector3& value)
{
    return reinterpret_cast<const Vector3f*>(&value);
}
} // namespace

void Gizmos::DrawLine(Vector3 from, Vector3 to)
{
    s_DrawLine(V(from), V(to));
}

void Gizmos::DrawWireSphere(Vector3 center, float radius)
{
    s_DrawWireSphere(V(center), radius);
}

void Gizmos::DrawSphere(Vector3 center, float radius)
{
    s_DrawSphere(V(center), radius);
}

void Gizmos::set_color(Color value)
{
    // The colour gets the same in-place view, written out because V takes only a Vector3.
    s_SetColor(reinterpret_cast<const ColorRGBAf*>(&value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Gizmos, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Gizmos")
{
    using ZorvaEngine::Gizmos;
    r.Method("DrawLine", &Gizmos::DrawLine);
    r.Method("DrawWireSphere", &Gizmos::DrawWireSphere);
    r.Method("DrawSphere", &Gizmos::DrawSphere);
    r.Method("set_color", &Gizmos::set_color);
}
