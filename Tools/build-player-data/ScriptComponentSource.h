#pragma once
// Script components of the sample data: a script component of a listed script's class added to a game object,
// with an instance of the class made at once, so that the builder can set its serialized fields before the
// object is written.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Object.h"

#include <string>
#include <vector>

// The component goes to `objects`; the instance as T (null when the class is none), or null with `error`.
template <class T>
T* AddScript(GameObject& gameObject, MonoScript& script, std::vector<Object*>& objects, std::string& error)
{
    Component* behaviour = AddComponent(gameObject, TypeOf<MonoBehaviour>(), nullptr, nullptr);
    if (behaviour == nullptr)
    {
        error = "cannot add a script component";
        return nullptr;
    }
    MonoBehaviour& host = *static_cast<MonoBehaviour*>(behaviour);
    host.GetManagedMonoReference().SetScriptInstanceIDInternal(script.GetInstanceID());
    script.Rebuild();
    ScriptingClassPtr klass = script.GetScriptClass();
    ScriptingObjectPtr instance = klass != nullptr ? NewObjectConstructedLogged(klass) : nullptr;
    if (instance == nullptr)
    {
        error = "no script class " + std::string(script.GetFullClassName().c_str());
        return nullptr;
    }
    host.GetManagedMonoReference().RebuildInstanceBase(host, klass, instance);
    objects.push_back(behaviour);
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(instance));
}
