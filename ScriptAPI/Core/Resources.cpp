/*
 * Loads and finds assets by forwarding to static engine calls, with paths and types passed as
 * scripting handles. The overloads without a type supply one and continue in the typed overload,
 * so both forms share a single slot. Results come back either as one object or as an array that
 * passes through ObjectArray. Nothing is cached or checked here.
 */
#include "ScriptAPI/Core/Resources.h"

#include "Runtime/Export/SceneManager/ResourcesBindings.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<Resources_FindObjectsOfTypeAll_Function>
    s_FindObjectsOfTypeAll("ZorvaEngine.Resources::FindObjectsOfTypeAll(System.Type)");
InternalCall<Resources_Load_Function> s_Load("ZorvaEngine.Resources::Load(System.String,System.Type)");
InternalCall<Resources_LoadAll_Function> s_LoadAll("ZorvaEngine.Resources::LoadAll(System.String,System.Type)");
InternalCall<Resources_GetBuiltinResource_Function>
    s_GetBuiltinResource("ZorvaEngine.Resources::GetBuiltinResource(System.Type,System.String)");
InternalCall<Resources_UnloadUnusedAssets_Function>
    s_UnloadUnusedAssets("ZorvaEngine.Resources::UnloadUnusedAssets()");

// Common exit for the calls that return several objects. StaticClass() is called for its effect
// and its result is dropped, so it must stay ahead of the conversion.
Tarvik::Array<Object*>* ObjectArray(ScriptingArrayPtr array)
{
    Tarvik::Array<Object*>::StaticClass(); // the typed view of the engine's array is known before it is returned
    return FromScriptingObject<Tarvik::Array<Object*>>(array);
}
} // namespace

Tarvik::Array<Object*>* Resources::FindObjectsOfTypeAll(Tarvik::SystemType* type)
{
    return ObjectArray(s_FindObjectsOfTypeAll(ToScriptingObject(type)));
}

Object* Resources::Load(Tarvik::String* path)
{
    return Load(path, Tarvik::TypeOf<Object>());
}

Object* Resources::Load(Tarvik::String* path, Tarvik::SystemType* systemTypeInstance)
{
    // The qualified name is needed: inside a Resources member, plain Object finds the base class
    // Tarvik::Object before the engine's Object.
    return FromScriptingObject<ZorvaEngine::Object>(s_Load(ToScriptingObject(path), ToScriptingObject(systemTypeInstance)));
}

Tarvik::Array<Object*>* Resources::LoadAll(Tarvik::String* path)
{
    return LoadAll(path, Tarvik::TypeOf<Object>());
}

Tarvik::Array<Object*>* Resources::LoadAll(Tarvik::String* path, Tarvik::SystemType* systemTypeInstance)
{
    return ObjectArray(s_LoadAll(ToScriptingObject(path), ToScriptingObject(systemTypeInstance)));
}

// Takes the type first and the path second, the reverse of Load, and the signature string of its
// slot has the same order.
Object* Resources::GetBuiltinResource(Tarvik::SystemType* type, Tarvik::String* path)
{
    return FromScriptingObject<ZorvaEngine::Object>(s_GetBuiltinResource(ToScriptingObject(type), ToScriptingObject(path)));
}

// Returns the engine's operation object at once instead of a result, so the caller follows the
// unload through it.
AsyncOperation* Resources::UnloadUnusedAssets()
{
    return FromScriptingObject<AsyncOperation>(s_UnloadUnusedAssets());
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::Resources, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Resources")
{
    using ZorvaEngine::Object;
    using ZorvaEngine::Resources;
    r.Method("FindObjectsOfTypeAll", &Resources::FindObjectsOfTypeAll);
    // Load and LoadAll are overloaded, so a bare `&Resources::Load` would be ambiguous; the cast
    // selects the overload. Both go in under one script name and differ by parameter list.
    r.Method("Load", static_cast<Object* (*)(Tarvik::String*)>(&Resources::Load));
    r.Method("Load", static_cast<Object* (*)(Tarvik::String*, Tarvik::SystemType*)>(&Resources::Load));
    r.Method("LoadAll", static_cast<Tarvik::Array<Object*>* (*)(Tarvik::String*)>(&Resources::LoadAll));
    r.Method("LoadAll",
             static_cast<Tarvik::Array<Object*>* (*)(Tarvik::String*, Tarvik::SystemType*)>(&Resources::LoadAll));
    r.Method("GetBuiltinResource", &Resources::GetBuiltinResource);
    r.Method("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}
