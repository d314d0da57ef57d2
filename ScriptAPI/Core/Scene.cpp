/*
 * Implements Scene as a thin value around m_SceneHandle: queries pass the integer to the engine,
 * so copies of a Scene refer to the same scene and see its current state. Listing root objects is
 * the one operation with logic of its own: it sizes and empties a list, checks the scene, and lets
 * the engine fill the list. Equality compares handles alone.
 */
#include "ScriptAPI/Core/Scene.h"

#include "Runtime/Export/Application/ApplicationBindings.h"
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::SceneManagement
{
namespace
{
using Tarvik::InternalCall;

// Unlike the usual instance call, these signatures take the handle as a System.Int32, so no Scene
// object crosses to the engine.
#define ZORVA_SCENE_CALL(Type, slot, name)                                                                             \
    InternalCall<Type##_Function> slot("ZorvaEngine.SceneManagement.Scene::" name)
ZORVA_SCENE_CALL(Scene_HandleBool, s_IsValid, "IsValidInternal(System.Int32)");
ZORVA_SCENE_CALL(Scene_GetNameInternal, s_GetName, "GetNameInternal(System.Int32)");
ZORVA_SCENE_CALL(Scene_HandleBool, s_GetIsLoaded, "GetIsLoadedInternal(System.Int32)");
ZORVA_SCENE_CALL(Scene_HandleInt, s_GetBuildIndex, "GetBuildIndexInternal(System.Int32)");
ZORVA_SCENE_CALL(Scene_HandleInt, s_GetRootCount, "GetRootCountInternal(System.Int32)");
ZORVA_SCENE_CALL(Scene_GetRootGameObjectsInternal, s_GetRootGameObjects,
                 "GetRootGameObjectsInternal(System.Int32,System.Object)");
#undef ZORVA_SCENE_CALL
InternalCall<Application_get_isPlaying_Function> s_IsPlaying("ZorvaEngine.Application::get_isPlaying()");
} // namespace

bool Scene::IsValid() const
{
    return s_IsValid(m_SceneHandle);
}

Tarvik::String* Scene::get_name() const
{
    return FromScriptingObject<Tarvik::String>(s_GetName(m_SceneHandle));
}

bool Scene::get_isLoaded() const
{
    return s_GetIsLoaded(m_SceneHandle);
}

int32_t Scene::get_buildIndex() const
{
    return s_GetBuildIndex(m_SceneHandle);
}

int32_t Scene::get_rootCount() const
{
    return s_GetRootCount(m_SceneHandle);
}

// Creates the list with room for the current root count, so the overload below has no need to
// replace its storage, then copies the filled part to an array. Exceptions from that overload pass
// through to the caller.
Tarvik::Array<GameObject*>* Scene::GetRootGameObjects() const
{
    auto* roots = Tarvik::New<Tarvik::List<GameObject*>>(get_rootCount());
    GetRootGameObjects(roots);
    return roots->ToArray();
}

void Scene::GetRootGameObjects(Tarvik::List<GameObject*>* rootGameObjects) const
{
    Tarvik::Ref<Tarvik::List<GameObject*>> roots(rootGameObjects);
    const int32_t rootCount = get_rootCount();
    // Grows the storage before the engine writes to it. A list with capacity 4 and a scene with 10
    // roots gets a new 10-slot array; a list with capacity 16 keeps its own. The old items are not
    // copied, as Clear discards them next.
    if (roots->Capacity() < rootCount)
        roots->m_items = Tarvik::Array<GameObject*>::New(rootCount);
    // Emptying comes before the checks, so the caller's list has lost its former contents even
    // when an exception follows.
    roots->Clear();
    if (!IsValid())
        Tarvik::Throw<Tarvik::ArgumentException>("The scene is invalid.");
    // The loaded test applies just outside play mode; while playing, a valid scene that is not yet
    // loaded gets past this point.
    if (!s_IsPlaying() && !get_isLoaded())
        Tarvik::Throw<Tarvik::ArgumentException>("The scene is not loaded.");
    // With no roots the cleared list is already the answer, and the engine call is skipped.
    if (rootCount == 0)
        return;
    s_GetRootGameObjects(m_SceneHandle, ToScriptingObject(rootGameObjects));
}

// Null or a boxed value of another class gives false. The class test must come first, because the
// unboxed memory is then read as a Scene without further checking.
bool Scene::Equals(Tarvik::Object* other) const
{
    if (other == nullptr || other->GetClass() != StaticClass())
        return false;
    return static_cast<const Scene*>(Tarvik::Unbox(other))->m_SceneHandle == m_SceneHandle;
}
} // namespace ZorvaEngine::SceneManagement

TARVIK_REGISTER(ZorvaEngine::SceneManagement::Scene, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.SceneManagement",
                "Scene")
{
    using ZorvaEngine::SceneManagement::Scene;
    // Marked private for scripts, which read the value through get_handle.
    r.Field("m_SceneHandle", &Scene::m_SceneHandle).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_handle", &Scene::get_handle);
    r.Method("IsValid", &Scene::IsValid);
    r.Method("get_name", &Scene::get_name);
    r.Method("get_isLoaded", &Scene::get_isLoaded);
    r.Method("get_buildIndex", &Scene::get_buildIndex);
    r.Method("get_rootCount", &Scene::get_rootCount);
    r.Method("GetRootGameObjects",
             static_cast<Tarvik::Array<ZorvaEngine::GameObject*>* (Scene::*)() const>(&Scene::GetRootGameObjects));
    r.Method("GetRootGameObjects",
             static_cast<void (Scene::*)(Tarvik::List<ZorvaEngine::GameObject*>*) const>(&Scene::GetRootGameObjects));
    r.Method("op_Equality", &Scene::op_Equality);
    r.Method("op_Inequality", &Scene::op_Inequality);
    r.Method("GetHashCode", &Scene::GetHashCode);
    r.Method("Equals", &Scene::Equals);
}
