#pragma once
// The project-wide container. It is made on first use: the container, the signal bus registered in it, then
// every installer the game listed (in listing order) runs its binding step, then the container starts its
// lifecycle, and the start is logged with the number of registrations. The context keeps a game object
// across scenes whose kernel component ticks the container once per player-loop frame and disposes of it
// when the engine destroys it at shutdown. Main thread only.

#include "Platform/Kits/Injection/DiContainer.h"

#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Zorva::Kits
{
class ProjectContext final : public Tarvik::Object
{
    TARVIK_CLASS(ProjectContext, Tarvik::Object)

public:
    ProjectContext() = default;

    // Lists an installer class (a plain, component or settings-asset installer) for the context to run
    // when it is made; the game lists its installers at start-up, before any scene object asks.
    static void AddInstaller(Tarvik::SystemType* installerType);
    static ProjectContext* Get();
    static bool HasInstance() { return s_Instance != nullptr; }
    // Disposes of the container and forgets the context (and the installer list).
    static void Shutdown();

    DiContainer* get_Container() { return m_container; }
    ZorvaEngine::GameObject* get_GameObject() { return m_gameObject; }
    void Tick() { m_container->Tick(); }
    // Injects every script component of the loaded scenes whose class asks for services.
    void InjectSceneComponents();

private:
    static ProjectContext* s_Instance;
    DiContainer* m_container = nullptr;
    ZorvaEngine::GameObject* m_gameObject = nullptr;
    // Settings-asset installers made for the context, destroyed with it.
    Tarvik::List<ZorvaEngine::Object*>* m_madeAssets = nullptr;
};

// The component on the context's game object that drives the container's lifecycle.
class ProjectKernel final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(ProjectKernel, ZorvaEngine::MonoBehaviour)

public:
    ProjectKernel() = default;
    void Update();
    void OnDestroy();

private:
    bool DrivesContext();
};

// Put first in a scene: on its awakening, every script component of the loaded scenes that asks for
// services receives them before the scene's start messages run.
class SceneInjector final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(SceneInjector, ZorvaEngine::MonoBehaviour)

public:
    SceneInjector() = default;
    void Awake();
};
} // namespace Zorva::Kits
