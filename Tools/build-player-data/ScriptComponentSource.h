#pragma once
// Script components of the sample data: a script component of a listed script's class added to a game object,
// with an instance of the class made at once, so that the builder can set its serialized fields before the
// object is written.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include "Tarvik/Object.h"

#include <string>
#include <vector>

// The script object of a native object, as T (null when it is none).
template <class T> T* ScriptOf(Object& native)
{
    return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
}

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

// A scriptable object of a listed script's class, its instance made as a scriptable object's creation makes it,
// named; it goes to `objects` (written) and `made` (the caller destroys it). T (null when the class is none),
// or null with `error`.
template <class T>
T* AddScriptableObject(MonoScript& script, const char* name, std::vector<Object*>& objects, std::vector<Object*>& made,
                       std::string& error)
{
    script.Rebuild();
    MonoBehaviour* host = CreateObjectFromCode<MonoBehaviour>();
    made.push_back(host);
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script.GetInstanceID());
    host->GetManagedMonoReference().RebuildInstanceBase(*host, script.GetScriptClass(), nullptr);
    T* instance = Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(host->GetInstance()));
    if (instance == nullptr)
    {
        error = "no scriptable object of " + std::string(script.GetFullClassName().c_str());
        return nullptr;
    }
    host->SetName(name);
    objects.push_back(host);
    return instance;
}
