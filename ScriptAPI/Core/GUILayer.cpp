#include "ScriptAPI/Core/GUILayer.h"

#include "Runtime/Export/Camera/GUILayerBindings.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<GUILayer_HitTest_Injected_Function>
    s_HitTest("ZorvaEngine.GUILayer::HitTest_Injected(ZorvaEngine.Vector2&)");
} // namespace

GUIElement* GUILayer::HitTest(Vector2 screenPosition)
{
    return FromScriptingObject<GUIElement>(
        s_HitTest(ToScriptingObject(this), reinterpret_cast<const Vector2f*>(&screenPosition)));
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::GUIElement, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "GUIElement")
{
}

TARVIK_REGISTER(ZorvaEngine::GUILayer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "GUILayer")
{
    using ZorvaEngine::GUILayer;
    r.Method("HitTest", static_cast<ZorvaEngine::GUIElement* (GUILayer::*)(ZorvaEngine::Vector3)>(&GUILayer::HitTest));
    r.Method("HitTest", static_cast<ZorvaEngine::GUIElement* (GUILayer::*)(ZorvaEngine::Vector2)>(&GUILayer::HitTest));
}
