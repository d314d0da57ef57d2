/*
 * Pairs script objects with their native hosts from two starting points. AfterConstruction hands
 * the engine an object that already exists, while CreateInstance hands it a type and gets the
 * object back. The registrations at the end publish the class and the menu attribute to scripts.
 */
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Runtime/Export/Scripting/MonoBehaviourBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<ScriptableObject_CreateScriptableObject_Function>
    s_CreateScriptableObject("ZorvaEngine.ScriptableObject::CreateScriptableObject(ZorvaEngine.ScriptableObject)");
Tarvik::InternalCall<ScriptableObject_CreateScriptableObjectInstanceFromType_Function> s_CreateFromType(
    "ZorvaEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");
} // namespace

void ScriptableObject::AfterConstruction(ScriptableObject* self)
{
    // The object itself is the argument, so the engine attaches a host to this instance and no
    // second script object is asked for here.
    s_CreateScriptableObject(ToScriptingObject(self));
}

ScriptableObject* ScriptableObject::CreateInstance(Tarvik::SystemType* type)
{
    // The result is typed as the base class; the template overload in the header casts it down to
    // T.
    return FromScriptingObject<ScriptableObject>(s_CreateFromType(ToScriptingObject(type), true));
}
} // namespace ZorvaEngine

using ZorvaEngine::AssetCreationMenuAttribute;
using ZorvaEngine::ScriptableObject;

TARVIK_REGISTER(ScriptableObject, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ScriptableObject")
{
    // The cast selects the overload that takes a type, since the template of the same name has no
    // single address to register.
    r.Method("CreateInstance",
             static_cast<ScriptableObject* (*)(Tarvik::SystemType*)>(&ScriptableObject::CreateInstance));
}
TARVIK_REGISTER(AssetCreationMenuAttribute, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "AssetCreationMenuAttribute")
{
    // The fields are private to scripts, which go through the accessors registered below.
    r.Field("m_MenuName", &AssetCreationMenuAttribute::m_MenuName).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_FileName", &AssetCreationMenuAttribute::m_FileName).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Order", &AssetCreationMenuAttribute::m_Order).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_menuName", &AssetCreationMenuAttribute::get_menuName);
    r.Method("set_menuName", &AssetCreationMenuAttribute::set_menuName);
    r.Method("get_fileName", &AssetCreationMenuAttribute::get_fileName);
    r.Method("set_fileName", &AssetCreationMenuAttribute::set_fileName);
    r.Method("get_order", &AssetCreationMenuAttribute::get_order);
    r.Method("set_order", &AssetCreationMenuAttribute::set_order);
}
