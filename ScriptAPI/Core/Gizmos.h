#pragma once
// ZorvaEngine.Gizmos: editor drawing aids; the player draws none, the calls only reach the engine.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace ZorvaEngine
{
class Gizmos final : public Tarvik::Object
{
    TARVIK_CLASS(Gizmos, Tarvik::Object)

public:
    static void DrawLine(Vector3 from, Vector3 to);
    static void DrawWireSphere(Vector3 center, float radius);
    static void DrawSphere(Vector3 center, float radius);
    static void set_color(Color value);
};
} // namespace ZorvaEngine
