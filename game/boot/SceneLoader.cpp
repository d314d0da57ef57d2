/*
 * Starts scene loads and unloads by name and reports their completion through one shared callback
 * slot. Load and the two-argument Unload pass their operation to Follow, which fills the slot and
 * attaches OnOperationCompleted; that handler detaches itself, empties the slot and calls what it
 * held. LoadAsync and the one-argument Unload hand the operation to the caller and leave the slot
 * alone.
 */
#include "game/boot/SceneLoader.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace SM = ZorvaEngine::SceneManagement;

Tarvik::Action<>* SceneLoader::pendingCallback = nullptr;

Tarvik::String* SceneLoader::NameOf(SceneId id)
{
    switch (id)
    {
    case SceneId::Menu:
        return Tarvik::String::New("Menu");
    case SceneId::Battle:
        return Tarvik::String::New("Battle");
    case SceneId::Startup:
        return Tarvik::String::New("Startup");
    }
    // Reached for a number cast to SceneId that matches no member, such as 0; the enum starts at
    // 1.
    return nullptr;
}

bool SceneLoader::IsLoaded(Tarvik::String* name)
{
    Tarvik::CoroutineEnumerator* scenes = LoadedScenes().Get();
    while (scenes->MoveNext())
        if (Tarvik::String::Equals(Tarvik::Unbox<Scene>(scenes->get_Current()).get_name(), name))
            return true;
    return false;
}

ZorvaEngine::AsyncOperation* SceneLoader::LoadAsync(Tarvik::String* name, Mode mode)
{
    return SM::SceneManager::LoadSceneAsyncNameIndexInternal(name, -1, SM::LoadSceneParameters::FromMode(mode), false);
}

void SceneLoader::Load(Tarvik::String* name, Tarvik::Action<>* callback, Mode mode)
{
    Follow(LoadAsync(name, mode), callback);
}

ZorvaEngine::AsyncOperation* SceneLoader::Unload(Tarvik::String* name)
{
    if (!IsLoaded(name))
        return nullptr;
    // The engine call needs somewhere to write its success flag; callers judge by the returned
    // operation instead.
    bool succeeded = false;
    return SM::SceneManager::UnloadSceneNameIndexInternal(name, -1, false, SM::UnloadSceneOptions::None, succeeded);
}

bool SceneLoader::Unload(Tarvik::String* name, Tarvik::Action<>* callback)
{
    ZorvaEngine::AsyncOperation* operation = Unload(name);
    // Returning before Follow keeps a callback that is still waiting for another operation in the
    // slot.
    if (operation == nullptr)
        return false;
    Follow(operation, callback);
    return true;
}

void SceneLoader::SetActive(SceneId id)
{
    const Scene scene = SM::SceneManager::GetSceneByName(NameOf(id));
    if (scene.get_isLoaded())
        SM::SceneManager::SetActiveScene(scene);
}

void SceneLoader::SetActive(Scene scene)
{
    if (scene.get_isLoaded())
        SM::SceneManager::SetActiveScene(scene);
}

Tarvik::Enumerator SceneLoader::LoadedScenes()
{
    // Read once, so the walk keeps its bound even if the caller loads or unloads scenes between
    // two steps.
    const int32_t count = SM::SceneManager::get_sceneCount();
    for (int32_t i = 0; i < count; ++i)
        co_yield Tarvik::Box(SM::SceneManager::GetSceneAt(i));
}

void SceneLoader::Follow(ZorvaEngine::AsyncOperation* operation, Tarvik::Action<>* callback)
{
    // Checked before the slot is written, so a refused operation does not replace a callback that
    // is already pending.
    if (operation == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Stored first: an operation already done calls the handler inside add_completed.
    pendingCallback = callback;
    operation->add_completed(CompletionHandler());
}

void SceneLoader::OnOperationCompleted(ZorvaEngine::AsyncOperation* operation)
{
    operation->remove_completed(CompletionHandler());
    Tarvik::Action<>* callback = pendingCallback;
    // Emptied before the call: the callback may start the next load, and clearing afterwards would
    // wipe the callback which that load has just stored.
    pendingCallback = nullptr;
    if (callback != nullptr)
        callback->Invoke();
}

ZorvaEngine::AsyncOperation::CompletedHandler* SceneLoader::CompletionHandler()
{
    // Equal delegates of the same static method: removal finds the one added.
    return ZorvaEngine::AsyncOperation::CompletedHandler::Create(&SceneLoader::OnOperationCompleted);
}
} // namespace Game

TARVIK_REGISTER_ENUM(Game::SceneId, Game::kGameImage, "Game", "SceneId");
TARVIK_REGISTER(Game::SceneLoader, Game::kGameImage, "Game", "SceneLoader")
{
    // The casts pick one overload each; the bare name would be ambiguous between the SceneId and
    // the name versions.
    r.Method("IsLoaded", static_cast<bool (*)(Tarvik::String*)>(&Game::SceneLoader::IsLoaded));
    r.Method("LoadAsync", static_cast<ZorvaEngine::AsyncOperation* (*)(Tarvik::String*, Game::SceneLoader::Mode)>(
                              &Game::SceneLoader::LoadAsync));
    r.Method("Load", static_cast<void (*)(Tarvik::String*, Tarvik::Action<>*, Game::SceneLoader::Mode)>(
                         &Game::SceneLoader::Load));
    r.Method("Unload", static_cast<ZorvaEngine::AsyncOperation* (*)(Tarvik::String*)>(&Game::SceneLoader::Unload));
    r.Method("OnOperationCompleted", &Game::SceneLoader::OnOperationCompleted);
}
