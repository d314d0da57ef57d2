/*
 * Keeps the records of the program's scenes and takes them from a load request to their removal. A
 * load resolves a name or build index to file names, creates a record in state loading and queues
 * an operation; the integration steps at the end of the file later mark it loaded and may make it
 * active. An unload either queues an operation or runs at once, destroying the scene's content
 * first and dropping the record from the list last. The scene list and the loading list own one
 * reference per entry, while the integration stack and the active-scene pointer own none, so those
 * two must be cleared before a record dies. Scene events travel through the engine's global
 * callbacks, and static handlers here pass them on to the script side.
 */
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
UnloadUnusedAssetsFunction s_UnloadUnusedAssets = nullptr;
// Starts with null members, so each use tests its function pointer first. The load event is called
// straight from CompleteSceneLoad; the other two arrive through the global callbacks.
SceneScriptCallbacks s_ScriptCallbacks;

// The 3D physics module's manager; null while the module is not in the program or its manager not loaded.
GlobalGameManager* PhysicsManagerSlot()
{
    return static_cast<GlobalGameManager*>(GetManagerPtrFromContext(ManagerContext::kPhysicsManager));
}

void CreateSceneManagerCallback(void*)
{
    CreateSceneManager();
}

void DestroySceneManagerCallback(void*)
{
    DestroySceneManager();
}

// A static object does the registering, so the manager's creation and destruction need no explicit
// call from start-up or shutdown code.
RuntimeInitCallbackRegistration s_SceneManagerLifetime(&CreateSceneManagerCallback, &DestroySceneManagerCallback, 0);

bool Contains(const dynamic_array<ZorvaScene*>& list, const ZorvaScene* scene)
{
    return std::find(list.begin(), list.end(), scene) != list.end();
}

// Removes the first match and leaves the reference count alone: a caller whose list owns a
// reference must also call Release. Does nothing when the scene is not in the list.
void Erase(dynamic_array<ZorvaScene*>& list, ZorvaScene* scene)
{
    ZorvaScene** found = std::find(list.begin(), list.end(), scene);
    if (found != list.end())
        list.erase(found);
}

// Does not climb the hierarchy: it answers the object itself or the game object its component sits
// on, and null for anything else. DontDestroyOnLoad checks for a parent itself.
GameObject* RootGameObjectOf(Object& object)
{
    GameObject* gameObject = object_cast<GameObject>(&object);
    if (gameObject == nullptr)
        if (Component* component = object_cast<Component>(&object))
            gameObject = component->GetGameObjectPtr();
    return gameObject;
}

// Collects every instance ID an object's persistent references reach.
class ReachableCollector : public GenerateIDFunctor
{
public:
    explicit ReachableCollector(std::unordered_set<InstanceID>& found) : m_Found(found), m_Pending(kMemTempAlloc) {}

    void Add(InstanceID id)
    {
        // Insertion succeeds only for an ID not seen before, so each object is queued once and
        // reference cycles end. With A referring to B and B back to A, the second Add(A) does
        // nothing.
        if (id != kInstanceIDNone && m_Found.insert(id).second)
            m_Pending.push_back(id);
    }
    InstanceID GenerateInstanceID(InstanceID id, TransferMetaFlags) override
    {
        Add(id);
        // Answering the same ID makes the remap pass a plain walk: the references are visited and
        // keep their values.
        return id;
    }
    void Run()
    {
        while (!m_Pending.empty())
        {
            // Copied and popped before the transfer, because the transfer calls back into Add,
            // which may push to this same array and move its storage.
            const InstanceID id = m_Pending.back();
            m_Pending.pop_back();
            // An ID with no object behind it stays in the found set but leads no further.
            if (Object* object = Object::IDToPointer(id))
            {
                ReferenceRemapTransfer transfer(kNoTransferInstructionFlags, *this, false);
                object->TransferRemapPPtr(transfer);
            }
        }
    }

private:
    std::unordered_set<InstanceID>& m_Found;
    dynamic_array<InstanceID> m_Pending;
};

// Tests the link in both directions. False for a transform without a game object and for one whose
// game object names a different transform; destroying the game object cannot be relied on to clean
// up such a transform's children.
bool HeldByItsGameObject(const Transform& transform)
{
    const GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject != nullptr && gameObject->GetTransformPtr() == &transform;
}

// A transform whose game object was lost on load, or whose game object holds another transform, is destroyed
// alone, and its destruction cuts its children loose: they would outlive the unload with neither a parent nor a
// hierarchy. The game objects below it (through any chain of such transforms) go first, then the transforms of that
// chain, deepest first.
void DestroyGameObjectsBelowLoneTransform(Transform& lone)
{
    // Instance IDs are kept instead of pointers, since destroying one entry may destroy others; a
    // later lookup then gives null where a pointer would dangle.
    dynamic_array<InstanceID> chain(kMemTempAlloc), gameObjects(kMemTempAlloc);
    chain.push_back(lone.GetInstanceID());
    // The chain grows while it is walked, so the loop uses an index and reads the size again on
    // each pass. Take a lone transform L with child A, which has no game object, and child G,
    // which has one, and let A have a child H with a game object: the chain becomes L, A and the
    // game objects are those of G and H.
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const Transform* transform = object_cast<Transform>(Object::IDToPointer(chain[i]));
        if (transform == nullptr)
            continue;
        for (Transform* child : transform->GetChildrenInternal())
        {
            if (child == nullptr)
                continue;
            if (GameObject* gameObject = child->GetGameObjectPtr())
                gameObjects.push_back(gameObject->GetInstanceID());
            else
                chain.push_back(child->GetInstanceID());
        }
    }
    for (InstanceID id : gameObjects)
        if (Object* gameObject = Object::IDToPointer(id))
            DestroyObjectWithChecks(gameObject, false);
    // Runs from the last entry down to index 1 and leaves index 0, the lone transform itself, to
    // the caller. With two entries it destroys chain[1] and stops; with one entry it does nothing.
    for (size_t i = chain.size(); i-- > 1;)
        if (Object* transform = Object::IDToPointer(chain[i]))
            DestroyObjectWithChecks(transform, false);
}
} // namespace

// For code that runs while the manager is known to exist. Code that may run before start-up or
// after shutdown should use GetSceneManagerPtr and test for null.
RuntimeSceneManager& GetSceneManager()
{
    AssertMsg(s_SceneManager != nullptr, "The scene manager is used outside the engine's start-up and shutdown");
    return *s_SceneManager;
}

RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager;
}

void CreateSceneManager()
{
    if (s_SceneManager == nullptr)
        s_SceneManager = ZORVA_NEW(RuntimeSceneManager, kMemManager)();
}

void DestroySceneManager()
{
    ZORVA_DELETE(s_SceneManager, kMemManager);
    // Null marks the manager as gone: MarkLevelManagerRoots returns early on it, and
    // CreateSceneManager can build a new one.
    s_SceneManager = nullptr;
}

void SetSceneScriptCallbacks(const SceneScriptCallbacks& callbacks)
{
    // Replaces the whole set, so a member left null in the new set silences that event even if an
    // earlier set had it.
    s_ScriptCallbacks = callbacks;
}

void SetUnloadUnusedAssetsFunction(UnloadUnusedAssetsFunction function)
{
    s_UnloadUnusedAssets = function;
}

void UnloadUnusedAssets(bool first, bool second)
{
    if (s_UnloadUnusedAssets != nullptr)
        s_UnloadUnusedAssets(first, second);
}

// Call this after the move: both callers here have already given the transform its new scene, so
// listeners, which are passed the old scene only, can ask the object for the new one.
void NotifyGameObjectChangedScene(GameObject& gameObject, ZorvaScene* oldScene, ZorvaScene* newScene)
{
    if (oldScene == newScene)
        return;
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.gameObjectChangedScene.Invoke(&gameObject, oldScene);
    // A null scene counts as having no physics scene of its own. Moving between two scenes without
    // local physics therefore compares equal and skips the deactivation below, while a change in
    // either the 2D or the 3D handle is enough to cause it.
    const int32_t old3D = oldScene != nullptr ? oldScene->GetPhysicsSceneHandle() : ZorvaScene::kNoPhysicsScene;
    const int32_t old2D = oldScene != nullptr ? oldScene->GetPhysicsScene2DHandle() : ZorvaScene::kNoPhysicsScene;
    const int32_t new3D = newScene != nullptr ? newScene->GetPhysicsSceneHandle() : ZorvaScene::kNoPhysicsScene;
    const int32_t new2D = newScene != nullptr ? newScene->GetPhysicsScene2DHandle() : ZorvaScene::kNoPhysicsScene;
    // Physics objects live in their scene's physics world; a round of deactivation moves them.
    if (gameObject.IsActive() && (old3D != new3D || old2D != new2D))
    {
        // Deactivation must come first, so that the physics objects leave the old world before
        // activation creates them in the new one.
        gameObject.Deactivate(0);
        gameObject.Activate();
    }
    const uint64_t oldStamp = oldScene != nullptr ? oldScene->GetRootsChangeStamp() : 0;
    const uint64_t newStamp = newScene != nullptr ? newScene->GetRootsChangeStamp() : 0;
    if (oldStamp != newStamp)
        callbacks.hierarchyChanged.Invoke(&gameObject);
}

RuntimeSceneManager::RuntimeSceneManager()
{
    // Never pushed to m_Scenes, so CanUnloadScene refuses it, and of the lookups only the one by
    // handle can find it. No operation loads it, hence the loaded state is set by hand.
    m_DontDestroyOnLoad =
        SharedObjectFactory<ZorvaScene>::Create(kMemSceneManager, "DontDestroyOnLoad", "", GUID(), -1);
    m_DontDestroyOnLoad->SetLoadingState(ZorvaScene::kLoaded);
    // The registered handlers are static and get no instance pointer; they reach their state
    // through the file's globals. The destructor must unregister the same three, or the callbacks
    // would outlive the manager.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.garbageCollectionRoots.Register(&MarkLevelManagerRoots);
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(&OnActiveSceneChanged);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.garbageCollectionRoots.Unregister(&MarkLevelManagerRoots);
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(&OnActiveSceneChanged);
    // One release per owned reference: a listed scene that is still loading sits in both lists and
    // is released twice. The integration stack and the active pointer own nothing and are left
    // out.
    m_DontDestroyOnLoad->Release();
    for (ZorvaScene* scene : m_Loading)
        scene->Release();
    for (ZorvaScene* scene : m_Scenes)
        scene->Release();
}

// The records name their per-scene managers by ID, so a collection has to be told that these
// objects are in use. Goes through the whole scene list, including scenes that are not active.
void RuntimeSceneManager::MarkLevelManagerRoots(GenericSlowGarbageCollector* collector)
{
    if (s_SceneManager == nullptr)
        return;
    for (ZorvaScene* scene : s_SceneManager->m_Scenes)
        for (int index = 0; index < ZorvaScene::kLevelManagerCount; ++index)
            MarkGarbageCollectionRoot(*collector, scene->GetLevelManagerID(index));
}

// In the unload paths here the event fires before the scene leaves the list, so a script can still
// look up a listed scene by this handle during the call.
void RuntimeSceneManager::OnSceneUnloaded(ZorvaScene* scene)
{
    if (s_ScriptCallbacks.sceneUnloaded != nullptr && scene != nullptr)
        s_ScriptCallbacks.sceneUnloaded(scene->GetHandle());
}

// Handle 0 stands for no scene, as for the previous one when the first scene becomes active.
// Clearing the active scene in RemoveScene or UnloadAllScenes does not pass through here.
void RuntimeSceneManager::OnActiveSceneChanged(ZorvaScene* previous, ZorvaScene* next)
{
    if (s_ScriptCallbacks.activeSceneChanged != nullptr)
        s_ScriptCallbacks.activeSceneChanged(previous != nullptr ? previous->GetHandle() : 0,
                                             next != nullptr ? next->GetHandle() : 0);
}

// Loading ---------------------------------------------------------------------------------------------------

bool RuntimeSceneManager::ResolveSceneToLoad(const core::string& name, int32_t buildIndex, SceneLoadSource& out) const
{
    // Reset first, so that no field from an earlier resolution survives. A scene found in a bundle
    // keeps build index -1, which marks it as not coming from the build settings.
    out = SceneLoadSource();
    // A scene of a loaded asset bundle comes before the build settings' scenes.
    if (buildIndex == -1)
        if (IAssetBundle* bundles = GetIAssetBundle();
            bundles != nullptr &&
            bundles->ResolveScene(name, out.scenePath, out.levelFileName, out.sharedAssetsFileName))
            return true;
    BuildSettings* settings = GetBuildSettingsPtr();
    // The name counts only when the index is -1; with any other index it is ignored.
    if (buildIndex == -1)
        buildIndex = settings != nullptr ? settings->GetSceneIndex(name.c_str()) : -1;
    // Only -1 stops here. An index of -2 goes on to the range check, where it becomes 4294967294
    // as an unsigned number and is refused.
    if (buildIndex == -1)
        return false;
    // Compared unsigned: every negative index is refused as well.
    if (settings == nullptr || static_cast<uint32_t>(buildIndex) >= static_cast<uint32_t>(settings->GetSceneCount()) ||
        static_cast<size_t>(buildIndex) >= settings->GetLevelFileNames().size())
        return false;
    out.buildIndex = buildIndex;
    out.scenePath = settings->GetScenePathAt(buildIndex);
    out.levelFileName = settings->GetLevelFileName(buildIndex);
    if (out.scenePath.empty() && out.levelFileName.empty())
        return false;
    // The shared assets file is named after the index: build index 3 gives "sharedassets3.assets".
    out.sharedAssetsFileName = Format("sharedassets%d.assets", buildIndex);
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& name, int32_t buildIndex,
                                                        const LoadSceneParameters& parameters,
                                                        bool mustCompleteNextFrame)
{
    SceneLoadSource source;
    if (!ResolveSceneToLoad(name, buildIndex, source))
    {
        // The message follows what the caller supplied: an index of 0 or more is reported as an
        // index, otherwise a non-empty name is reported, and an empty name with a negative index
        // gets the last message.
        if (buildIndex >= 0)
            ErrorStringMsg("Scene with build index: %d couldn't be loaded because it has not been added to the "
                           "build settings.\nTo add a scene to the build settings use the menu File->Build "
                           "Settings...",
                           buildIndex);
        else if (!name.empty())
            ErrorStringMsg("Scene '%s' couldn't be loaded because it has not been added to the build settings or "
                           "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str());
        else
            ErrorStringMsg("Cannot load scene: Invalid scene name (empty string) and invalid build index %d",
                           buildIndex);
        return nullptr;
    }
    // Any value other than 1 means single, so an unknown mode replaces the loaded scenes. The
    // other internal modes can be reached only by calling StartSceneLoad directly.
    const int32_t mode = parameters.loadSceneMode == 1 ? kLoadAdditive : kLoadSingle;
    return StartSceneLoad(source, mode, parameters.localPhysicsMode, mustCompleteNextFrame);
}

ZorvaScene* RuntimeSceneManager::LoadSceneSync(const core::string& name, int32_t buildIndex,
                                               const LoadSceneParameters& parameters)
{
    LoadSceneOperation* operation = LoadSceneAsync(name, buildIndex, parameters, true);
    if (operation == nullptr)
        return nullptr;
    // Waits for the entire queue and not just for this load, so operations queued earlier are
    // completed here too.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    ZorvaScene* scene = &operation->GetScene();
    // Read while the operation still holds the scene. After the release the record may be gone, so
    // the lookup compares handles and does not touch this pointer.
    const int32_t handle = scene->GetHandle();
    operation->Release();
    // The operation's reference is gone: answer the scene only while it is still listed.
    return GetSceneByHandle(handle);
}

// Bit 0: a 2D physics scene of its own; bit 1: a 3D one.
void RuntimeSceneManager::CreateLocalPhysicsScenes(ZorvaScene& scene, int32_t physicsMode)
{
    // The setter takes both handles at once, so each step passes the other one back unchanged.
    // Mode 3 creates both worlds; mode 1 creates the 2D one and leaves the 3D handle as it was.
    // When a module is absent, its bit has no effect.
    if ((physicsMode & 1) != 0)
        if (IPhysics2D* physics2D = GetIPhysics2D())
            scene.SetPhysicsSceneHandles(scene.GetPhysicsSceneHandle(), physics2D->CreatePhysicsScene());
    if ((physicsMode & 2) != 0)
        if (GlobalGameManager* physics = PhysicsManagerSlot())
            scene.SetPhysicsSceneHandles(physics->CreatePhysicsScene(), scene.GetPhysicsScene2DHandle());
}

LoadSceneOperation* RuntimeSceneManager::StartSceneLoad(const SceneLoadSource& source, int32_t internalMode,
                                                        int32_t physicsMode, bool mustCompleteNextFrame)
{
    // The scene list keeps the creator's reference, the loading list and the operation one each.
    ZorvaScene* scene = SharedObjectFactory<ZorvaScene>::Create(kMemSceneManager, source.scenePath,
                                                                source.sharedAssetsFileName, source.guid,
                                                                source.buildIndex);
    // A listed scene ends up with three references: the scene list's, the operation's and the
    // loading list's. An unlisted one has the last two, because the creator's is released below.
    if (internalMode != kLoadUnlisted)
        m_Scenes.push_back(scene);
    CreateLocalPhysicsScenes(*scene, physicsMode);

    LoadSceneOperation* operation = SharedObjectFactory<AsyncOperation>::Create<LoadSceneOperation>(
        kMemFile, *scene, source.levelFileName, internalMode, mustCompleteNextFrame);
    // Set before the operation is queued. While it lasts, CanUnloadScene refuses the scene and
    // UnloadAllScenes keeps it listed, so clearing out the old scenes does not take the incoming
    // one with them.
    scene->SetLoadingState(ZorvaScene::kLoading);
    scene->AddRef();
    m_Loading.push_back(scene);
    if (internalMode == kLoadUnlisted)
        scene->Release(); // the creator's reference, which no list took
    PreloadManager& preload = GetPreloadManager();
    preload.AddToQueue(operation);
    if (internalMode == kLoadSingle || internalMode == 3)
    {
        UnloadUnusedAssetsOperation* unused =
            SharedObjectFactory<AsyncOperation>::Create<UnloadUnusedAssetsOperation>(kMemDefault, true, false);
        preload.AddToQueue(unused);
        // Nobody here keeps this operation, so the creator's reference is dropped once it is
        // queued. The load operation is not released, because its reference passes to the caller.
        unused->Release();
    }
    return operation;
}

ZorvaScene* RuntimeSceneManager::CreateScene(int32_t physicsFlags)
{
    // With an empty path and build index -1, the scene can be found by handle but not by a path or
    // build position of its own. The list takes the creator's reference; the returned pointer is
    // borrowed and must not be released.
    ZorvaScene* scene =
        SharedObjectFactory<ZorvaScene>::Create(kMemSceneManager, core::string(), core::string(), GUID(), -1);
    m_Scenes.push_back(scene);
    CreateLocalPhysicsScenes(*scene, physicsFlags);
    scene->SetLoadingState(ZorvaScene::kLoaded);
    // An empty list of loaded objects leaves nothing to take managers from, so the scene gets
    // default ones.
    AssignLevelManagers(*scene, dynamic_array<Object*>(kMemTempAlloc));
    return scene;
}

ZorvaScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    // CreateScene returns the scene already in state loaded, which SetActiveScene requires;
    // otherwise it would be refused.
    ZorvaScene* scene = CreateScene(0);
    SetActiveScene(*scene);
    return scene;
}

// Lookups ---------------------------------------------------------------------------------------------------

ZorvaScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) const
{
    for (ZorvaScene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    if (m_DontDestroyOnLoad->GetHandle() == handle)
        return m_DontDestroyOnLoad;
    return nullptr;
}

ZorvaScene* RuntimeSceneManager::GetSceneByPath(const char* path) const
{
    // The comparison is exact, letter case included, and the first match in list order wins when
    // the same scene is loaded more than once. The path must not be null.
    for (ZorvaScene* scene : m_Scenes)
        if (std::strcmp(scene->GetPath().c_str(), path) == 0)
            return scene;
    return nullptr;
}

ZorvaScene* RuntimeSceneManager::GetSceneByName(const char* name) const
{
    // Without a '/' the name is a last path component; with one the whole text must equal the scene's
    // name, so a folder-qualified name never matches.
    for (ZorvaScene* scene : m_Scenes)
        if (StrICmp(scene->GetName().c_str(), name) == 0)
            return scene;
    return nullptr;
}

ZorvaScene* RuntimeSceneManager::GetSceneByBuildIndex(int32_t buildIndex) const
{
    // Passing -1 matches the first scene that has no place in the build settings, such as one made
    // by CreateScene, and is not treated as invalid.
    for (ZorvaScene* scene : m_Scenes)
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    return nullptr;
}

void RuntimeSceneManager::GetLoadedScenes(dynamic_array<ZorvaScene*>& out) const
{
    // Appends to the array without clearing it, and includes scenes that are still loading or
    // unloading.
    for (ZorvaScene* scene : m_Scenes)
        if (scene->GetLoadingState() != ZorvaScene::kNotLoaded)
            out.push_back(scene);
}

ZorvaScene* RuntimeSceneManager::GetActiveScene() const
{
    // Null when no scene is active and none is being integrated.
    return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene();
}

bool RuntimeSceneManager::SetActiveScene(ZorvaScene& scene)
{
    // The kept scene is in state loaded, so it needs a test of its own to stay out of the active
    // role.
    if (scene.GetLoadingState() != ZorvaScene::kLoaded || m_ActiveScene == &scene || &scene == m_DontDestroyOnLoad)
        return false;
    ZorvaScene* previous = m_ActiveScene;
    // The pointer and the manager slots change before the event goes out, so listeners already see
    // the new scene as active. No reference is taken: whoever removes a scene must replace or
    // clear this pointer.
    m_ActiveScene = &scene;
    ActivateLevelManagers(scene);
    GetModuleCallbackRecord().activeSceneChanged.Invoke(previous, &scene);
    return true;
}

void RuntimeSceneManager::ActivateLevelManagers(ZorvaScene& scene)
{
    // Index 2 goes to slot 22, as the first slot is 20. Where the scene has no manager, the slot
    // keeps what the previous scene put there.
    for (int index = 0; index < ZorvaScene::kLevelManagerCount; ++index)
        if (Object* manager = Object::IDToPointer(scene.GetLevelManagerID(index)))
            SetManagerInSlot(ZorvaScene::kFirstLevelManagerSlot + index, manager);
}

Object* RuntimeSceneManager::GetLevelManager(ZorvaScene& scene, int slot) const
{
    // Slot 21 gives index 1; slots 19 and 24 give -1 and 4, both outside the range, and are
    // answered with null.
    const int index = slot - ZorvaScene::kFirstLevelManagerSlot;
    if (index < 0 || index >= ZorvaScene::kLevelManagerCount)
        return nullptr;
    return Object::IDToPointer(scene.GetLevelManagerID(index));
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = RootGameObjectOf(object);
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    ZorvaScene* oldScene = transform->GetRootScene();
    // Already kept: this counts as success, and no event is sent.
    if (oldScene == m_DontDestroyOnLoad)
        return true;
    // The root must leave its old scene's list before it joins another, because the list is
    // intrusive and its links belong to the transform. oldScene was read earlier, since the
    // notification needs it after the move.
    ZorvaScene::RemoveRootFromScene(*transform);
    m_DontDestroyOnLoad->AddRootToScene(*transform);
    NotifyGameObjectChangedScene(*gameObject, oldScene, m_DontDestroyOnLoad);
    return true;
}

void RuntimeSceneManager::MergeScenes(ZorvaScene& source, ZorvaScene& destination)
{
    // Merging a scene into itself would go on to unload it.
    if (source.GetHandle() == destination.GetHandle())
        return;
    // The roots change scene one by one (listeners see each move), then the list is handed over whole.
    dynamic_array<Transform*> roots(kMemTempAlloc);
    // The pointers are copied first, so that a listener changing the list during the notifications
    // cannot upset the walk.
    IntrusiveList<Transform>& list = source.GetRoots();
    for (IntrusiveListNode<Transform>* node = list.front(); node != nullptr && node != list.end();
         node = node->GetNext())
        roots.push_back(node->GetData());
    for (Transform* root : roots)
    {
        // Changes only the root's own scene pointer. Its list node stays with the source until
        // TakeRootsFrom moves them all.
        root->SetRootScene(&destination);
        if (GameObject* gameObject = root->GetGameObjectPtr())
            NotifyGameObjectChangedScene(*gameObject, &source, &destination);
    }
    destination.TakeRootsFrom(source);
    GetModuleCallbackRecord().scenesMerged.Invoke(&source, &destination);
    // The roots have left, so this unload does not destroy them. Option 0 also leaves the source's
    // owned objects alive, as moved roots may use them. CanUnloadScene still has its say: the
    // source goes only while another listed scene is loaded.
    UnloadSceneSync(source, 0);
}

// Unloading -------------------------------------------------------------------------------------------------

bool RuntimeSceneManager::CanUnloadScene(ZorvaScene& scene) const
{
    if (!Contains(m_Scenes, &scene))
        return false;
    switch (scene.GetLoadingState())
    {
    // Such a scene has no loaded content to lose, so it may go even when no other scene is loaded.
    case ZorvaScene::kNotLoaded:
        return true;
    case ZorvaScene::kLoading:
    case ZorvaScene::kUnloading:
        return false;
    default:
        break;
    }
    // The other scene must be fully loaded; one still loading does not count. With A loaded and B
    // loading, unloading A is refused with the warning below.
    for (ZorvaScene* other : m_Scenes)
        if (other != &scene && other->GetLoadingState() == ZorvaScene::kLoaded)
            return true;
    WarningStringMsg("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                     scene.GetPath().c_str(), scene.GetBuildIndex());
    return false;
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(ZorvaScene& scene, int32_t options)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    // The operation gets the handle, not the record, so it keeps no pointer that could dangle if
    // the scene goes before its turn.
    UnloadSceneOperation* operation =
        SharedObjectFactory<AsyncOperation>::Create<UnloadSceneOperation>(kMemDefault, scene.GetHandle(), options);
    // Set at once, not when the operation runs: a second unload of this scene is refused, and it
    // no longer counts as a remaining scene. With A and B loaded, an unload of B right after this
    // one for A is refused.
    scene.SetLoadingState(ZorvaScene::kUnloading);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

bool RuntimeSceneManager::UnloadSceneSync(ZorvaScene& scene, int32_t options)
{
    if (!CanUnloadScene(scene))
        return false;
    scene.SetLoadingState(ZorvaScene::kUnloading);
    UnloadSceneInternal(scene, options);
    // Drops the list's reference, which may be the last one, so it comes after all other use of
    // the scene.
    RemoveScene(scene);
    return true;
}

void RuntimeSceneManager::UnloadSceneInternal(ZorvaScene& scene, int32_t options)
{
    // Keep the record alive through the callbacks, whoever drops a reference meanwhile.
    scene.AddRef();
    // The handover comes before any destruction, so the new scene's managers are in the slots
    // before this scene's are destroyed below. The first other loaded scene in list order is
    // chosen. If there is none, the pointer stays on this scene until RemoveScene clears it.
    if (m_ActiveScene == &scene)
        for (ZorvaScene* other : m_Scenes)
            if (other != &scene && other->GetLoadingState() == ZorvaScene::kLoaded)
            {
                SetActiveScene(*other);
                break;
            }

    // A root whose destruction is refused (its activation is running, for example) is unlinked from the
    // scene and left alive, so that the loop always ends; the refusal itself was logged.
    IntrusiveList<Transform>& roots = scene.GetRoots();
    // Roots that their game objects do not hold as their transform go alone (possibly with another root's game
    // object): the game objects below each go first.
    dynamic_array<InstanceID> lone(kMemTempAlloc);
    for (IntrusiveListNode<Transform>* node = roots.front(); node != nullptr && node != roots.end();
         node = node->GetNext())
        if (!HeldByItsGameObject(*node->GetData()))
            lone.push_back(node->GetData()->GetInstanceID());
    // Looked up again for each entry, because handling one lone root may already have destroyed a
    // later one.
    for (InstanceID id : lone)
        if (Transform* root = object_cast<Transform>(Object::IDToPointer(id)))
            DestroyGameObjectsBelowLoneTransform(*root);
    // The front is read afresh on each pass, since destroying one root can unlink others and make
    // a saved next node invalid.
    while (IntrusiveListNode<Transform>* node = roots.front())
    {
        Transform* root = node->GetData();
        GameObject* gameObject = root->GetGameObjectPtr();
        // Repeats the first pass's test for roots that joined the list or lost their game object
        // while others were being destroyed.
        if (!HeldByItsGameObject(*root))
            DestroyGameObjectsBelowLoneTransform(*root);
        // The game object is preferred because its components go with it; a transform without one
        // is destroyed by itself.
        Object* target = gameObject != nullptr ? static_cast<Object*>(gameObject) : static_cast<Object*>(root);
        const bool destroyed = DestroyObjectWithChecks(target, false);
        // A destroyed root has left the list; one still at the front is alive.
        if (!destroyed || roots.front() == node)
            ZorvaScene::RemoveRootFromScene(*root);
    }

    // Only bit 0 matters: options 1 and 3 destroy the owned objects, while 0 and 2 leave them
    // alive. The list is emptied either way.
    DestroyOwnedObjects(scene, (options & 1) != 0 ? kAllOwnedObjects : kNoOwnedObjects);

    // Listeners run when the roots are gone but the record still has its physics handles and its
    // managers.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(&scene);
    // The physics worlds go after the roots, whose physics objects live in them. The handle is
    // reset even when the module is absent, so it cannot be used for a second destruction.
    if (const int32_t handle2D = scene.GetPhysicsScene2DHandle(); handle2D != ZorvaScene::kNoPhysicsScene)
    {
        if (IPhysics2D* physics2D = GetIPhysics2D())
            physics2D->DestroyPhysicsScene(handle2D);
        scene.SetPhysicsSceneHandles(scene.GetPhysicsSceneHandle(), ZorvaScene::kNoPhysicsScene);
    }
    if (const int32_t handle3D = scene.GetPhysicsSceneHandle(); handle3D != ZorvaScene::kNoPhysicsScene)
    {
        if (GlobalGameManager* physics = PhysicsManagerSlot())
            physics->DestroyPhysicsScene(handle3D);
        scene.SetPhysicsSceneHandles(ZorvaScene::kNoPhysicsScene, scene.GetPhysicsScene2DHandle());
    }
    scene.DestroyLevelManagers();
    scene.SetLoadingState(ZorvaScene::kNotLoaded);
    // Balances the AddRef at the top. The record may die here if its other references went during
    // the callbacks.
    scene.Release();
}

void RuntimeSceneManager::DestroyOwnedObjects(ZorvaScene& scene, OwnedObjectsToDestroy which)
{
    if (which != kNoOwnedObjects)
        for (InstanceID id : scene.GetOwnedObjects())
        {
            Object* object = Object::IDToPointer(id);
            if (object == nullptr)
                continue;
            if (which == kOwnedComponentsWithoutGameObject)
            {
                // Objects kept across the load (or for the engine's life) and objects of a file stay.
                const Component* component = object_cast<Component>(object);
                // A component with a game object is left out because it goes with that object.
                // What remains is, for example, a component whose game object was lost on load and
                // which belongs to no file.
                if (component == nullptr || component->GetGameObjectPtr() != nullptr || object->IsPersistent() ||
                    object->GetTemporaryFlag())
                    continue;
            }
            if (Transform* transform = object_cast<Transform>(object);
                transform != nullptr && !HeldByItsGameObject(*transform))
                DestroyGameObjectsBelowLoneTransform(*transform);
            // Asked again, because clearing the hierarchy below a lone transform may have
            // destroyed the object already.
            if (Object::IDToPointer(id) != nullptr)
                DestroyObjectByInstanceID(id, false);
        }
    // Runs for each choice, kNoOwnedObjects included, so the record never keeps IDs of objects it
    // no longer answers for.
    scene.GetOwnedObjects().clear();
}

void RuntimeSceneManager::RemoveScene(ZorvaScene& scene)
{
    // An unlisted scene is ignored, which lets ReleaseLoadingScenes call this for listed and
    // unlisted scenes alike.
    if (!Contains(m_Scenes, &scene))
        return;
    if (m_ActiveScene == &scene)
        m_ActiveScene = nullptr;
    // The entry goes before the reference, so the list never holds a dead pointer. The caller must
    // not use the scene afterwards unless it holds a reference of its own.
    Erase(m_Scenes, &scene);
    scene.Release();
}

void RuntimeSceneManager::UnloadAllScenes()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    // Callbacks may look at the list; iterate over a copy.
    dynamic_array<ZorvaScene*> scenes(kMemTempAlloc);
    for (ZorvaScene* scene : m_Scenes)
        scenes.push_back(scene);
    for (ZorvaScene* scene : scenes)
    {
        // The events go out in a first round, while all records are still listed. Scenes that are
        // loading or not loaded get none.
        const ZorvaScene::LoadingState state = scene->GetLoadingState();
        if (state == ZorvaScene::kLoaded || state == ZorvaScene::kUnloading)
        {
            scene->SetLoadingState(ZorvaScene::kUnloading);
            callbacks.sceneUnloaded.Invoke(scene);
        }
    }
    // For A loaded, B loading and C not loaded, A alone was announced above; A and C are released
    // here, and B remains as the whole list.
    dynamic_array<ZorvaScene*> kept(kMemDynamicArray);
    for (ZorvaScene* scene : m_Scenes)
    {
        const ZorvaScene::LoadingState state = scene->GetLoadingState();
        if (state == ZorvaScene::kLoading)
        {
            // The list's reference moves along with the pointer, so there is no Release on this
            // path.
            kept.push_back(scene);
            continue;
        }
        if (state == ZorvaScene::kUnloading)
        {
            // The game objects went before; what the unused-asset unload keeps as a root goes here.
            DestroyOwnedObjects(*scene, kOwnedComponentsWithoutGameObject);
            scene->DestroyLevelManagers();
            // Roots that still exist are cut loose before the record may go, or they would be left
            // linked to a dead scene.
            scene->DetachAllRoots();
            scene->SetLoadingState(ZorvaScene::kNotLoaded);
        }
        scene->Release();
    }
    m_Scenes.swap(kept);
    // With no active scene, the next CompleteSceneLoad makes its own scene active. No change event
    // is sent from here.
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::ReleaseLoadingScenes()
{
    dynamic_array<ZorvaScene*> loading(kMemTempAlloc);
    // The member is emptied before the first unload, so a callback that asks for the loading count
    // gets 0 and cannot disturb the loop.
    loading.swap(m_Loading);
    for (ZorvaScene* scene : loading)
    {
        // The loading list's reference goes last, so that an unlisted scene lives through its unload.
        Erase(m_Integrating, scene);
        // Called directly, because UnloadSceneSync would refuse a scene that is still in state
        // loading.
        UnloadSceneInternal(*scene, 0);
        RemoveScene(*scene);
        scene->Release();
    }
}

// Integration -----------------------------------------------------------------------------------------------

void RuntimeSceneManager::PushLoadingScene(ZorvaScene& scene)
{
    // Works as a stack whose last entry is the scene being integrated. It takes no reference: the
    // loading list's one keeps the scene alive meanwhile.
    m_Integrating.push_back(&scene);
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::unordered_set<InstanceID>& objects) const
{
    objects.clear();
    ReachableCollector collector(objects);
    IntrusiveList<Transform>& roots = m_DontDestroyOnLoad->GetRoots();
    // Only root game objects are added as starting points; components, children and assets are
    // found by following references from them. IDs of objects not in memory can be in the result
    // too.
    for (IntrusiveListNode<Transform>* node = roots.front(); node != nullptr && node != roots.end();
         node = node->GetNext())
        if (GameObject* gameObject = node->GetData()->GetGameObjectPtr())
            collector.Add(gameObject->GetInstanceID());
    collector.Run();
}

void RuntimeSceneManager::AssignLevelManagers(ZorvaScene& scene, const dynamic_array<Object*>& loadedObjects)
{
    scene.AssignLevelManagers(loadedObjects);
}

void RuntimeSceneManager::CompleteSceneLoad(ZorvaScene& scene, int32_t mode)
{
    // The innermost scene on the stack is the one marked loaded. When nothing was pushed, the
    // scene passed in takes its place.
    ZorvaScene* integrated = GetIntegratingScene();
    if (integrated == nullptr)
        integrated = &scene;
    integrated->SetLoadingState(ZorvaScene::kLoaded);
    if (Contains(m_Loading, &scene))
    {
        Erase(m_Loading, &scene);
        // Gives back the loading list's reference. The scene is still used below, so an unlisted
        // one needs the caller to hold another, as its operation does.
        scene.Release();
    }
    if (!m_Integrating.empty())
        m_Integrating.pop_back();
    // Must follow the change to state loaded, since SetActiveScene refuses any other state. An
    // additive load next to an active scene leaves that one active.
    if (m_ActiveScene == nullptr)
        SetActiveScene(*integrated);
    // Comes last, so a script hears of the load when the state, the lists and the active scene are
    // already settled.
    if (s_ScriptCallbacks.sceneLoaded != nullptr)
        s_ScriptCallbacks.sceneLoaded(scene.GetHandle(), mode);
}
