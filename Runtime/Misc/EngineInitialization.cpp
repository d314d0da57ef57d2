#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Misc/BatchDelete.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Callbacks/EngineEventCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool s_GraphicsInitialized = false;

bool IsRootOrUnparented(GameObject& gameObject)
{
    Transform* transform = gameObject.GetTransformPtr();
    return transform == nullptr || transform->GetParent() == nullptr;
}

// The live objects of a class, by instance ID, taken before a pass deletes any of them.
void LiveObjectIDs(const RuntimeType* type, dynamic_array<InstanceID>& ids)
{
    ids.clear();
    FindObjectIDsOfType(type, ids, true);
}

void DestroyRootGameObjects(bool includeMarked)
{
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    LiveObjectIDs(TypeOf<GameObject>(), ids);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(Object::IDToPointer(id));
        if (gameObject == nullptr || gameObject->IsPersistent() || (!includeMarked && gameObject->GetTemporaryFlag()))
            continue;
        if (IsRootOrUnparented(*gameObject))
            DestroyObjectWithChecks(gameObject, false);
    }
}

} // namespace

// Deletes a batch of objects under the registry lock held by the caller. Transforms are unlinked first:
// a hierarchy left to these passes (assets) would otherwise be torn down parent before child. The other
// components go before the transforms and the game objects, since their teardown may still reach their game
// object and its transform (a canvas renderer that damaged data left registered outside every scene root).
void DeleteObjects(dynamic_array<Object*>& objects)
{
    for (Object* object : objects)
        if (Transform* transform = object_cast<Transform>(object))
        {
            transform->SetGameObjectInternal(nullptr);
            transform->SetParent(nullptr);
        }
    const auto rank = [](Object* object) { return object->Is<Transform>() ? 1 : object->Is<Component>() ? 0 : 2; };
    std::stable_sort(objects.begin(), objects.end(), [&](Object* a, Object* b) { return rank(a) < rank(b); });
    for (Object* object : objects)
    {
        Object::Unregister(object);
        Object::DestroyUnregistered(object);
    }
}

namespace
{
// The live objects that are not game managers (kept ones only when asked).
void DeleteObjectsExceptManagers(bool includeMarked)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Object>(), objects, true);
    dynamic_array<Object*> doomed(kMemTempAlloc);
    for (Object* object : objects)
        if (!object->Is<GameManager>() && (includeMarked || !object->GetTemporaryFlag()))
            doomed.push_back(object);
    DeleteObjects(doomed);
}

// The collections are warmed up once the device works and before the first scene needs their variants.
void WarmupPreloadedShadersBeforeFirstScene()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmupPreloadedShaders();
}
} // namespace

bool InitializeEngine()
{
    // The main thread was recorded at runtime start. The execution-order and managed-attribute managers and
    // the class-ID alias table join these steps as they are built; the batch-delete and asynchronous-read
    // threads are started by the player.
    (void)Thread::GetMainThreadID();
    if (GetJobQueue() == nullptr)
        CreateJobSystem();
    ShellInitScreenManager();
    RegisterAllClasses();
    TypeManager::Get().InitializeDerivedFromInfo();
    MessageHandler::Get().Initialize(TypeOf<Object>());
    ManagerContext::InitializeClasses();

    EngineEventCallbacks& events = GetEngineEventCallbacks();
    EngineEventCallbacks::Initialize(events);
    events.moduleInitialize.Invoke();

    TypeManager::Get().CallInitializeClass();
    InitPlayerLoopCallbacks();
    InitializeRenderBufferManager();
    CreateAsyncGPUReadbackManager();
    return true;
}

bool InitializeEngineGraphics()
{
    if (s_GraphicsInitialized)
        return true;
    // "Initialize engine version: %s" is printed here once the engine carries its version text.
    // The render-settings class builds the built-in textures in its post-initialise step.
    TypeManager::Get().CallPostInitializeClass();
    MessageHandler::Get().ResolveCallbacks();
    InitBuiltinResources();
    CreateGlobalPassContext();
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        GlobalCallbacks& callbacks = GetModuleCallbackRecord();
        if (!callbacks.beforeFirstSceneLoad.IsRegistered(&WarmupPreloadedShadersBeforeFirstScene))
            callbacks.beforeFirstSceneLoad.Register(&WarmupPreloadedShadersBeforeFirstScene);
        settings->SelectPlatformShaderDefines();
    }
    // The built-in shader property names join here with graphics.
    Shader::GetErrorShader();
    s_GraphicsInitialized = true;
    GetModuleCallbackRecord().initializedEngineGraphics.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return s_GraphicsInitialized;
}

void CleanupEngine()
{
    // Loading operations finish and integrate before the objects go.
    DestroyPreloadManager();
    // The temporary textures and readbacks go while the device that holds their surfaces and buffers is
    // still there.
    DestroyAsyncGPUReadbackManager();
    CleanupRenderBufferManager();
    // Draw requests of the last frame go before the pool that holds them.
    GetRendererScene().ClearIntermediateRenderers();
    ClearAllCameraIntermediateRenderers();
    MeshIntermediateRenderer::CleanupPool();
    DestroyAllObjectsAtShutdown();
    MessageHandler::Get().Cleanup();
    // The render-settings class releases the built-in textures.
    TypeManager::Get().CallCleanupClass();
    GetEngineEventCallbacks().moduleCleanup.Invoke();
    CleanupPlayerLoopCallbacks();
    ShellReleaseScreenManager();
    // Graphics clean-up: forget what InitializeEngineGraphics made.
    if (s_GraphicsInitialized)
    {
        Material::ClearPropertiesOfAllMaterials();
        Shader::UnloadBuiltinShaders();
        GetBuiltinResourceStore().UnloadAll();
        DestroyGlobalPassContext();
    }
    s_GraphicsInitialized = false;
    // No thread may still read engine state (boot options, objects) once the clean-up has returned.
    StopBatchDeleteThread();
    StopJobSystemWorkers();
}

void ExitProcessAfterStartup(int status)
{
    StopJobSystemWorkers();
    StopBatchDeleteThread();
    DestroyAsyncReadManager();
    std::exit(status);
}

void DestroyAllObjectsAtShutdown()
{
    // Modules release what objects still hold outside the object registry (asset bundles their archives).
    // The after-objects-destroyed and shutdown-end notifications join the module callback record with the
    // modules that listen to them.
    GetModuleCallbackRecord().shutdownBegin.Invoke();
    DestroyRootGameObjects(false);
    DestroyRootGameObjects(true);
    ReleaseScriptHostsAtShutdown();

    LockObjectRegistry();
    DeleteObjectsExceptManagers(false);
    DeleteObjectsExceptManagers(true);

    // Global managers from the last slot down; slot 0, the player settings, stays.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        SetManagerInSlot(slot, nullptr);
        Object::Unregister(manager);
        Object::DestroyUnregistered(manager);
    }

    dynamic_array<Object*> remaining(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Object>(), remaining, true);
    for (Object* object : remaining)
        RemoveFromManagerContext(object);
    DeleteObjects(remaining);
    UnlockObjectRegistry();
}

void CollectSceneGameObjectIDs(dynamic_array<InstanceID>& ids)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(TypeOf<GameObject>(), objects, true);
    for (Object* object : objects)
        if (!object->IsPersistent() && !object->GetTemporaryFlag())
            ids.push_back(object->GetInstanceID());
}
