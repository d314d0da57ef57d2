#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <algorithm>

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/UnloadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;
UnloadUnusedAssetsFunction s_UnloadUnusedAssets = nullptr;

void Erase(dynamic_array<Scene*>& list, Scene* scene)
{
    Scene** found = std::find(list.begin(), list.end(), scene);
    if (found != list.end())
        list.erase(found);
}
} // namespace

RuntimeSceneManager& GetSceneManager()
{
    if (s_SceneManager == nullptr)
        s_SceneManager = ZORVA_NEW(RuntimeSceneManager, kMemManager)();
    return *s_SceneManager;
}

void DestroySceneManager()
{
    ZORVA_DELETE(s_SceneManager, kMemManager);
    s_SceneManager = nullptr;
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

RuntimeSceneManager::RuntimeSceneManager()
{
    m_DontDestroyOnLoad =
        SharedObjectFactory<Scene>::Create(kMemDefault, m_NextHandle++, "DontDestroyOnLoad", "", -1);
    m_DontDestroyOnLoad->SetLoadingState(Scene::kLoaded);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    m_DontDestroyOnLoad->Release();
    for (Scene* scene : m_Loading)
        scene->Release();
    for (Scene* scene : m_Scenes)
        scene->Release();
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const core::string& path, const core::string& sharedAssetsPath,
                                                        int32_t buildIndex, int32_t mode, bool mustCompleteNextFrame)
{
    // The scene list keeps the creator's reference, the loading list and the operation one each.
    Scene* scene = SharedObjectFactory<Scene>::Create(kMemDefault, m_NextHandle++, path, sharedAssetsPath, buildIndex);
    scene->SetLoadingState(Scene::kLoading);
    m_Scenes.push_back(scene);
    scene->AddRef();
    m_Loading.push_back(scene);

    LoadSceneOperation* operation =
        SharedObjectFactory<AsyncOperation>::Create<LoadSceneOperation>(kMemFile, *scene, mode, mustCompleteNextFrame);
    PreloadManager& preload = GetPreloadManager();
    preload.AddToQueue(operation);
    if (mode == kLoadSingle)
    {
        UnloadUnusedAssetsOperation* unused =
            SharedObjectFactory<AsyncOperation>::Create<UnloadUnusedAssetsOperation>(kMemDefault, true, false);
        preload.AddToQueue(unused);
        unused->Release();
    }
    return operation;
}

LoadSceneOperation* RuntimeSceneManager::LoadBuildSceneAsync(int32_t buildIndex, int32_t mode,
                                                             bool mustCompleteNextFrame)
{
    BuildSettings* settings = GetBuildSettingsPtr();
    // Compared unsigned: every negative index is refused as well.
    if (settings == nullptr ||
        static_cast<uint32_t>(buildIndex) >= static_cast<uint32_t>(settings->GetLevelFileNames().size()))
    {
        ErrorStringMsg("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                       "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                       buildIndex);
        return nullptr;
    }
    return LoadSceneAsync(settings->GetLevelFileName(buildIndex), Format("sharedassets%d.assets", buildIndex),
                          buildIndex, mode, mustCompleteNextFrame);
}

UnloadSceneOperation* RuntimeSceneManager::UnloadSceneAsync(Scene& scene, int32_t options)
{
    if (scene.GetLoadingState() != Scene::kLoaded)
        return nullptr;
    scene.SetLoadingState(Scene::kUnloading);
    UnloadSceneOperation* operation =
        SharedObjectFactory<AsyncOperation>::Create<UnloadSceneOperation>(kMemDefault, scene.GetHandle(), options);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}

Scene* RuntimeSceneManager::FindSceneByHandle(int32_t handle) const
{
    for (Scene* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

Scene* RuntimeSceneManager::GetSceneByPath(const char* path) const
{
    for (Scene* scene : m_Scenes)
        if (std::strcmp(scene->GetPath().c_str(), path) == 0)
            return scene;
    return nullptr;
}

Scene* RuntimeSceneManager::GetSceneByName(const char* name) const
{
    const bool wholeName = std::strchr(name, '/') != nullptr;
    const char* slash = std::strrchr(name, '/');
    const char* last = slash != nullptr ? slash + 1 : name;
    for (Scene* scene : m_Scenes)
    {
        const char* compared = wholeName ? name : last;
        if (StrICmp(scene->GetName().c_str(), compared) == 0)
            return scene;
    }
    return nullptr;
}

Scene* RuntimeSceneManager::GetSceneByBuildIndex(int32_t buildIndex) const
{
    for (Scene* scene : m_Scenes)
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    return nullptr;
}

bool RuntimeSceneManager::SetActiveScene(Scene& scene)
{
    if (scene.GetLoadingState() != Scene::kLoaded || m_ActiveScene == &scene || &scene == m_DontDestroyOnLoad)
        return false;
    m_ActiveScene = &scene;
    return true;
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object& object)
{
    GameObject* gameObject = object_cast<GameObject>(&object);
    if (gameObject == nullptr)
        if (Component* component = object_cast<Component>(&object))
            gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
    {
        WarningString("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    Transform* transform = gameObject->QueryComponent<Transform>();
    if (transform != nullptr && transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return false;
    }
    const InstanceID id = gameObject->GetInstanceID();
    dynamic_array<InstanceID>& kept = m_DontDestroyOnLoad->GetRootGameObjects();
    if (std::find(kept.begin(), kept.end(), id) != kept.end())
        return true;
    for (Scene* scene : m_Scenes)
    {
        dynamic_array<InstanceID>& roots = scene->GetRootGameObjects();
        InstanceID* found = std::find(roots.begin(), roots.end(), id);
        if (found != roots.end())
            roots.erase(found);
    }
    kept.push_back(id);
    return true;
}

bool RuntimeSceneManager::CanUnloadScene(Scene& scene) const
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), &scene) == m_Scenes.end())
        return false;
    switch (scene.GetLoadingState())
    {
    case Scene::kNotLoaded:
        return true;
    case Scene::kLoading:
    case Scene::kUnloading:
        return false;
    default:
        break;
    }
    for (Scene* other : m_Scenes)
        if (other != &scene && other->GetLoadingState() == Scene::kLoaded)
            return true;
    WarningStringMsg("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                     "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                     scene.GetPath().c_str(), scene.GetBuildIndex());
    return false;
}

bool RuntimeSceneManager::UnloadSceneSync(Scene& scene, int32_t options)
{
    if (!CanUnloadScene(scene))
        return false;
    scene.SetLoadingState(Scene::kUnloading);
    UnloadScene(scene, options);
    RemoveScene(scene);
    return true;
}

void RuntimeSceneManager::MergeScenes(Scene& source, Scene& destination)
{
    if (source.GetHandle() == destination.GetHandle())
        return;
    dynamic_array<InstanceID>& roots = source.GetRootGameObjects();
    for (InstanceID id : roots)
        destination.GetRootGameObjects().push_back(id);
    roots.clear();
    UnloadSceneSync(source, 0);
}

void RuntimeSceneManager::PushIntegratingScene(Scene& scene)
{
    m_Integrating.push_back(&scene);
}

void RuntimeSceneManager::SceneLoaded(Scene& scene)
{
    Erase(m_Integrating, &scene);
    scene.SetLoadingState(Scene::kLoaded);
    if (std::find(m_Loading.begin(), m_Loading.end(), &scene) != m_Loading.end())
    {
        Erase(m_Loading, &scene);
        scene.Release();
    }
    if (m_ActiveScene == nullptr)
        m_ActiveScene = &scene;
}

void RuntimeSceneManager::UnloadScenesForSingleLoad(Scene& keep)
{
    const uint64_t start = ReadTimerTicks();
    dynamic_array<Scene*> replaced(kMemTempAlloc);
    for (Scene* scene : m_Scenes)
        if (scene != &keep && scene->GetLoadingState() == Scene::kLoaded)
            replaced.push_back(scene);
    for (Scene* scene : replaced)
    {
        scene->SetLoadingState(Scene::kUnloading);
        UnloadScene(*scene, 0);
        RemoveScene(*scene);
    }
    PrintConsole("UnloadTime: %f ms\n", TicksToMilliseconds(ReadTimerTicks() - start));
}

void RuntimeSceneManager::UnloadScene(Scene& scene, int32_t options)
{
    (void)options;
    if (m_ActiveScene == &scene)
    {
        m_ActiveScene = nullptr;
        for (Scene* other : m_Scenes)
            if (other != &scene && other->GetLoadingState() == Scene::kLoaded)
            {
                m_ActiveScene = other;
                break;
            }
    }
    for (InstanceID id : scene.GetRootGameObjects())
        if (Object* root = Object::IDToPointer(id))
            DestroyObjectHighLevel(root);
    for (InstanceID id : scene.GetOwnedObjects())
        if (Object::IDToPointer(id) != nullptr)
            DestroyObjectByInstanceID(id, false);
    scene.GetRootGameObjects().clear();
    scene.GetOwnedObjects().clear();
    scene.SetLoadingState(Scene::kNotLoaded);
}

void RuntimeSceneManager::RemoveScene(Scene& scene)
{
    if (std::find(m_Scenes.begin(), m_Scenes.end(), &scene) == m_Scenes.end())
        return;
    if (m_ActiveScene == &scene)
        m_ActiveScene = nullptr;
    Erase(m_Scenes, &scene);
    scene.Release();
}
