#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"

#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <unordered_set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
CallbackArray<const SceneLoadTimings&, const char*>& SceneLoadTimingCallbacks()
{
    static CallbackArray<const SceneLoadTimings&, const char*> callbacks;
    return callbacks;
}

bool DerivesFromAny(const RuntimeType* type, const RuntimeType* const* bases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (bases[i] != nullptr && type != nullptr && type->IsDerivedFrom(bases[i]))
            return true;
    return false;
}

// The scene's own objects split by class, all in file order: every object but global managers (A), the
// positions in A of objects the scene owns directly (C: no game object, component or level manager) and
// of objects awakened with the scene (B: none of the asset classes integrated frame by frame).
void ListSceneObjects(PersistentManager& manager, const core::string& path, dynamic_array<int64_t>& all,
                      dynamic_array<size_t>& owned, dynamic_array<size_t>& awakened)
{
    TypeManager& types = TypeManager::Get();
    const RuntimeType* const structural[] = {TypeOf<GameObject>(), TypeOf<Component>(), TypeOf<LevelGameManager>()};
    const RuntimeType* const assets[] = {types.FindTypeByName("Material"),  types.FindTypeByName("Sprite"),
                                         types.FindTypeByName("AnimationClip"), types.FindTypeByName("Texture"),
                                         types.FindTypeByName("AudioClip"), types.FindTypeByName("Mesh")};
    dynamic_array<int64_t> listed(kMemTempAlloc);
    manager.ListLocalIDs(path, listed, kMutexLock);
    for (int64_t localID : listed)
    {
        const RuntimeType* type = manager.GetStoredClassAtPath(path, localID);
        if (type != nullptr && type->IsDerivedFrom(TypeOf<GlobalGameManager>()))
            continue;
        if (!DerivesFromAny(type, structural, 3))
            owned.push_back(all.size());
        if (!DerivesFromAny(type, assets, 6))
            awakened.push_back(all.size());
        all.push_back(localID);
    }
}
} // namespace

bool RegisterSceneLoadTimingCallback(SceneLoadTimingCallback callback)
{
    return SceneLoadTimingCallbacks().Register(callback);
}

void UnregisterSceneLoadTimingCallback(SceneLoadTimingCallback callback)
{
    SceneLoadTimingCallbacks().Unregister(callback);
}

LoadSceneOperation::LoadSceneOperation(MemLabelId label, ZorvaScene& scene, const core::string& levelFileName,
                                       int32_t loadMode, bool mustCompleteNextFrame)
    : LoadOperation(label),
      m_Scene(&scene),
      m_ScenePath(levelFileName),
      m_AwakeFromLoadQueue(label),
      m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
    m_Scene->AddRef();
}

LoadSceneOperation::~LoadSceneOperation()
{
    m_Scene->Release();
}

void LoadSceneOperation::ReportTimings(float backgroundMs, float integrateMs, float timeSlicedIntegrateMs,
                                       float totalMs)
{
    const SceneLoadTimings timings = {m_Scene->GetBuildIndex(), backgroundMs, integrateMs, timeSlicedIntegrateMs,
                                      totalMs};
    SceneLoadTimingCallbacks().Invoke(timings, m_Scene->GetName().c_str());
}

void LoadSceneOperation::Perform()
{
    PersistentManager& manager = GetPersistentManager();
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();

    // The assets to load before the scene: the preload data of the shared-assets file.
    dynamic_array<InstanceID> preload(kMemTempAlloc);
    if (!sharedAssets.empty())
    {
        const InstanceID preloadID = manager.InstanceIDForPathAndLocalID(sharedAssets, 1);
        Object* object = Object::IDToPointerLocked(preloadID);
        if (object == nullptr)
            object = manager.ReadByInstanceID(preloadID, kLockFlagNone);
        if (PreloadData* data = object_cast<PreloadData>(object))
        {
            for (const PPtr<Object>& asset : data->m_Assets)
                preload.push_back(asset.GetInstanceID());
            // A bundle scene's list is completed from the preload tables of the bundles it names.
            IAssetBundle* bundles = GetIAssetBundle();
            if (!data->m_ExplicitDataLayout && bundles != nullptr)
            {
                std::vector<core::string> dependencies(data->m_Dependencies.begin(), data->m_Dependencies.end());
                bundles->CollectPreloadData(dependencies, preload, false);
            }
        }
    }

    dynamic_array<int64_t> all(kMemTempAlloc);
    dynamic_array<size_t> owned(kMemTempAlloc);
    dynamic_array<size_t> awakened(kMemTempAlloc);
    manager.Lock(kMutexLock);
    ListSceneObjects(manager, m_ScenePath, all, owned, awakened);
    manager.Unlock(kMutexLock);

    LoadProgress progress;
    progress.progressOut = GetProgressOut();
    progress.maxProgress = 0.9f;
    progress.total = static_cast<float>(all.size() + preload.size());
    progress.objectLoadedCallbacks.push_back({&TimeSliceAwakeFromLoadQueue::OnObjectLoaded, &m_AwakeQueue});

    manager.ReadObjectList(preload.data(), preload.size(), progress, false, kLockFlagNone);
    if (!sharedAssets.empty())
        manager.ReadWholeFile(sharedAssets, nullptr, nullptr, -1, 0, progress, kLockFlagNone);
    manager.QueueForTimeSlicedIntegration(m_AwakeQueue.GetObjectQueue(), kLockFlagNone);

    // The scene's objects get one contiguous block of IDs; level 1 stays held to the end.
    manager.Lock(kMutexLock);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.resize_initialized(all.size(), kInstanceIDNone);
    if (!all.empty())
        manager.ReadWholeFile(m_ScenePath, all.data(), ids.data(), static_cast<int32_t>(all.size()), 1, progress,
                              kMutexLock);

    dynamic_array<InstanceID> withScene(kMemTempAlloc);
    for (size_t position : awakened)
        withScene.push_back(ids[position]);
    manager.MoveToQueue(withScene.data(), withScene.size(), m_AwakeFromLoadQueue, kMutexLock);
    // Taken while level 1 is still held, so that no other load's integration sweeps them up unpublished.
    m_DeferredReferences = TakeDeferredScriptReferences();
    dynamic_array<InstanceID>& sceneOwned = m_Scene->GetOwnedObjects();
    for (size_t position : owned)
        if (ids[position] != kInstanceIDNone)
            sceneOwned.push_back(ids[position]);
    manager.QueueForTimeSlicedIntegration(m_AwakeQueue.GetObjectQueue(), kMutexLock);

    // Bundle files stay open; plain scene files are closed, their objects stay.
    const core::string* const paths[] = {&m_ScenePath, &sharedAssets};
    for (const core::string* path : paths)
        if (!path->empty() && !manager.IsExternalStreamPath(*path))
            manager.CloseStreamAtPath(*path, false);
    SetProgress(0.9f);
    manager.Unlock(kMutexLock);
}

bool LoadSceneOperation::IntegrateTimeSliced(int budgetMs)
{
    if (!m_AwakeQueue.IntegrateTimeSliced(budgetMs))
        return false;
    // Activation comes one frame after everything was loaded and integrated.
    if (!m_IntegrationDeferred && GetState() == kPerformed)
    {
        m_IntegrationDeferred = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::LoadSceneGIData(IEnlighten& enlighten)
{
    const LightmapSettings* own = nullptr;
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues && own == nullptr; ++kind)
        for (const AwakeQueueItem& item : m_AwakeFromLoadQueue.GetItems(kind))
            if ((own = object_cast<LightmapSettings>(Object::IDToPointer(item.instanceID))) != nullptr)
                break;
    if (own == nullptr)
        return;
    const int32_t handle = m_Scene->GetHandle();
    core::string folder;
    enlighten.GetGIDataFolder(handle, folder);
    enlighten.LoadSceneData(handle, folder, own->GetEnlightenSceneMapping());
    if (IsRealtimeGIEnabled(own->GetGISettings()))
    {
        enlighten.RequestAlbedoUpdateAll();
        enlighten.InvalidateEnvironment();
    }
}

void LoadSceneOperation::IntegrateMainThread()
{
    // The GI kit solves nothing while the scene's objects come in.
    if (IEnlighten* enlighten = GetIEnlighten())
        enlighten->SuspendUpdates();
    RuntimeSceneManager& scenes = GetSceneManager();
    scenes.PushLoadingScene(*m_Scene);
    m_AwakeQueue.Clear();
    if (m_LoadMode == RuntimeSceneManager::kLoadSingle || m_LoadMode == RuntimeSceneManager::kLoadFirstScene)
    {
        // What the kept scene reaches survives; the new scene's objects are not published yet.
        std::unordered_set<InstanceID> kept;
        scenes.CollectDontDestroyOnLoadObjects(kept);
        dynamic_array<Object*> protectedObjects(kMemTempAlloc);
        for (InstanceID id : kept)
            if (Object* object = Object::IDToPointer(id); object != nullptr && !object->GetTemporaryFlag())
            {
                object->SetTemporaryFlag(true);
                protectedObjects.push_back(object);
            }
        UnloadGameScene();
        for (Object* object : protectedObjects)
            if (Object::IDToPointer(object->GetInstanceID()) == object)
                object->SetTemporaryFlag(false);
    }

    m_AwakeFromLoadQueue.PublishInstanceIDs();
    // A script field naming a script component stored later in the file gets it now, before anything awakes.
    StoreDeferredScriptReferences(m_DeferredReferences);
    m_DeferredReferences.clear();
    // The scene's own objects belong to the scene from now on, not to its (closed) file: they are scene
    // roots, unloaded with the scene and never reloaded from the file.
    PersistentManager& persistent = GetPersistentManager();
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues; ++kind)
        for (const AwakeQueueItem& item : m_AwakeFromLoadQueue.GetItems(kind))
            persistent.DetachObject(item.instanceID, 0);
    // The same load repair as every other load: references that did not resolve are dropped and broken
    // links mended before anything walks the scene's hierarchy.
    m_AwakeFromLoadQueue.CheckConsistencyAll();
    // The scene's GI data is read with the scene's own GI mapping, to be applied once its lighting is merged.
    IEnlighten* enlighten = GetIEnlighten();
    if (enlighten != nullptr)
        LoadSceneGIData(*enlighten);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.beforeLoadedSceneAwake.Invoke(m_Scene, &m_AwakeFromLoadQueue, m_LoadMode);
    // Roots join the scene as their transforms awake: the scene is on the integration stack.
    m_AwakeFromLoadQueue.AwakeFromLoadAll(kDidLoadFromDisk);
    callbacks.sceneLoadedAfterAwake.Invoke(m_Scene, m_LoadMode);
    if (RuntimeInitializeOnLoadManager::RunsScenePhases(m_LoadMode))
        if (RuntimeInitializeOnLoadManager* initializeOnLoad = GetRuntimeInitializeOnLoadManager())
            initializeOnLoad->ExecuteInitializeOnLoad(kAfterSceneLoad);

    dynamic_array<Object*> loaded(kMemTempAlloc);
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues; ++kind)
        for (const AwakeQueueItem& item : m_AwakeFromLoadQueue.GetItems(kind))
            if (Object* object = Object::IDToPointer(item.instanceID))
                loaded.push_back(object);
    scenes.AssignLevelManagers(*m_Scene, loaded);
    // What the repair left outside every root (a component without its game object, a game object without a
    // transform) is reached by no root's destruction: the scene owns it, so that its unload takes it too.
    dynamic_array<InstanceID>& sceneOwned = m_Scene->GetOwnedObjects();
    for (Object* object : loaded)
    {
        const Component* component = object_cast<Component>(object);
        const GameObject* gameObject = object_cast<GameObject>(object);
        if ((component != nullptr && component->GetGameObjectPtr() == nullptr) ||
            (gameObject != nullptr && gameObject->GetTransformPtr() == nullptr))
            sceneOwned.push_back(object->GetInstanceID());
    }

    // A scene that replaces the others, the first one too: the level-loaded callbacks (the quality level is
    // applied again, now that the device is there for the first scene), and the time manager takes the next
    // frame as a first one, so that the time spent loading is not played.
    if (m_LoadMode == RuntimeSceneManager::kLoadSingle || m_LoadMode == RuntimeSceneManager::kLoadFirstScene)
    {
        callbacks.levelLoaded.Invoke();
        if (TimeManager* time = GetTimeManagerPtr())
            time->DidLoadScene();
    }
    scenes.CompleteSceneLoad(*m_Scene, m_LoadMode);
    // A scene loaded alone is the active one now: its lightmap settings are those its GI data is applied with.
    if (enlighten != nullptr &&
        (m_LoadMode == RuntimeSceneManager::kLoadSingle || m_LoadMode == RuntimeSceneManager::kLoadFirstScene))
        enlighten->ApplyCurrentSceneData(m_Scene->GetHandle());
    SetProgress(1.0f);
}
