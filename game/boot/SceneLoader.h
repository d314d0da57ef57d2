#pragma once
// How the game states load, unload and activate their scenes: by the members of SceneId, whose names are the
// scenes' names, always through the engine's asynchronous operations. A caller may pass a callback; there is
// one slot for it, so of two operations started before either completes, the first completion calls the
// later caller's callback and the second finds the slot empty. The callback is stored before the completion
// handler is attached, so an operation the engine has already finished calls its own caller's callback.
// Main thread only.

#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Scene.h"
#include "ScriptAPI/Core/SceneManager.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// Scenes of the game; each member's name is its scene's name.
enum class SceneId : int32_t
{
    Menu = 1,
    Battle = 2,
    Startup = 3,
};

class SceneLoader final : public Tarvik::Object
{
    TARVIK_CLASS(SceneLoader, Tarvik::Object)

public:
    using Mode = ZorvaEngine::SceneManagement::LoadSceneMode;
    using Scene = ZorvaEngine::SceneManagement::Scene;

    // The member's name; null for a value that names no member.
    static Tarvik::String* NameOf(SceneId id);

    static bool IsLoaded(SceneId id) { return IsLoaded(NameOf(id)); }
    static bool IsLoaded(Tarvik::String* name);
    // Null when the engine cannot resolve the scene (it logs why).
    static ZorvaEngine::AsyncOperation* LoadAsync(SceneId id, Mode mode) { return LoadAsync(NameOf(id), mode); }
    static ZorvaEngine::AsyncOperation* LoadAsync(Tarvik::String* name, Mode mode);
    // NullReferenceException when the engine refuses the load, as the script API answers a missing operation.
    static void Load(SceneId id, Tarvik::Action<>* callback, Mode mode) { Load(NameOf(id), callback, mode); }
    static void Load(Tarvik::String* name, Tarvik::Action<>* callback, Mode mode);
    // Null when the scene is not loaded.
    static ZorvaEngine::AsyncOperation* Unload(SceneId id) { return Unload(NameOf(id)); }
    static ZorvaEngine::AsyncOperation* Unload(Tarvik::String* name);
    // False (and nothing stored) when the scene is not loaded.
    static bool Unload(SceneId id, Tarvik::Action<>* callback) { return Unload(NameOf(id), callback); }
    static bool Unload(Tarvik::String* name, Tarvik::Action<>* callback);
    // Nothing unless the scene is loaded.
    static void SetActive(SceneId id);
    static void SetActive(Scene scene);
    // The loaded scenes, boxed, 0 up to the scene count read at the first step; Reset raises.
    static Tarvik::Enumerator LoadedScenes();

    // Stores the callback, then follows the operation (at once when it is already done).
    static void Follow(ZorvaEngine::AsyncOperation* operation, Tarvik::Action<>* callback);
    static void OnOperationCompleted(ZorvaEngine::AsyncOperation* operation);

    static Tarvik::Action<>* pendingCallback;

private:
    static ZorvaEngine::AsyncOperation::CompletedHandler* CompletionHandler();
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::SceneId)
