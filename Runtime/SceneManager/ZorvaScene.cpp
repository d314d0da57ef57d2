/*
 * Keeps a scene's identity, its root transforms and its level managers. The root list is
 * intrusive: the link node lives in the transform, so a transform sits in at most one scene's
 * list, and linking and unlinking also maintain the scene recorded on the transform, the root
 * count and the change stamp. Managers are held by instance ID, filled from the loaded objects and
 * topped up with defaults; DestroyLevelManagers removes them, while the destructor only detaches
 * the roots.
 */
#include "Runtime/SceneManager/ZorvaScene.h"

#include <atomic>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Load operations create scenes on the main thread but hold them on the loading thread; the counter is
// atomic so that a handle is never handed out twice.
std::atomic<uint64_t> s_NextSceneHandle{0};

int32_t NewSceneHandle()
{
    // fetch_add returns the value before the increment, so the first handle is 1. The 64-bit count
    // is cut to 32 bits: at 4294967296 the low bits are all zero and the loop takes the next
    // number.
    int32_t handle;
    do
        handle = static_cast<int32_t>(s_NextSceneHandle.fetch_add(1, std::memory_order_relaxed) + 1);
    while (handle == 0); // 0 names no scene, also after the counter wraps
    return handle;
}
} // namespace

ZorvaScene::ZorvaScene(MemLabelId label, const core::string& path, const core::string& sharedAssetsPath,
                       const GUID& guid, int32_t buildIndex)
    : ThreadSharedObject<ZorvaScene>(label),
      m_Label(label),
      m_Handle(NewSceneHandle()),
      m_Path(path),
      m_SharedAssetsPath(sharedAssetsPath),
      m_GUID(guid),
      m_BuildIndex(buildIndex),
      m_OwnedObjects(label)
{
    // The folder goes first, so a dot in a folder name cannot shorten the result:
    // "Levels.v2/Cave.Night.scene" gives "Cave.Night.scene", then "Cave.Night".
    const size_t slash = path.rfind('/');
    m_Name = path.substr(slash == core::string::npos ? 0 : slash + 1);
    const size_t dot = m_Name.rfind('.');
    if (dot != core::string::npos)
        m_Name = m_Name.substr(0, dot);
}

ZorvaScene::~ZorvaScene()
{
    // Roots that outlive their scene must not point at freed memory.
    DetachAllRoots();
}

void ZorvaScene::AddRootToScene(Transform& transform)
{
    IntrusiveListNode<Transform>& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    m_Roots.push_back(node);
    transform.SetRootScene(this);
    ++m_RootCount;
    ++m_RootsChangeStamp;
}

void ZorvaScene::RemoveRootFromScene(Transform& transform)
{
    IntrusiveListNode<Transform>& node = transform.GetSceneRootNode();
    if (!node.IsInList())
    {
        transform.SetRootScene(nullptr);
        return;
    }
    // The method is static, so the owner comes from the transform. It must be read before
    // SetRootScene clears it, or that scene's count and stamp could not be updated.
    ZorvaScene* scene = transform.GetRootScene();
    node.RemoveFromList();
    transform.SetRootScene(nullptr);
    if (scene != nullptr)
    {
        --scene->m_RootCount;
        ++scene->m_RootsChangeStamp;
    }
}

void ZorvaScene::TakeRootsFrom(ZorvaScene& source)
{
    if (&source == this || source.m_Roots.empty())
        return;
    // The roots are re-pointed while still in the source list; after the splice they could not be
    // told apart from the roots already here.
    for (IntrusiveListNode<Transform>* node = source.m_Roots.front(); node != source.m_Roots.end();
         node = node->GetNext())
        node->GetData()->SetRootScene(this);
    m_Roots.splice_back(source.m_Roots);
    m_RootCount += source.m_RootCount;
    source.m_RootCount = 0;
    ++m_RootsChangeStamp;
    ++source.m_RootsChangeStamp;
}

void ZorvaScene::DetachAllRoots()
{
    while (IntrusiveListNode<Transform>* node = m_Roots.front())
        RemoveRootFromScene(*node->GetData());
}

void ZorvaScene::AssignLevelManagers(const dynamic_array<Object*>& loadedObjects)
{
    const ManagerContext& context = GetManagerContext();
    for (int index = 0; index < kLevelManagerCount; ++index)
    {
        m_LevelManagers[index] = kInstanceIDNone;
        const RuntimeType* type = context.classes[kFirstLevelManagerSlot + index];
        if (type == nullptr)
            continue;
        bool found = false;
        for (Object* object : loadedObjects)
        {
            // Types are compared exactly, so an object of a derived class does not fill the slot.
            if (object == nullptr || object->GetType() != type)
                continue;
            if (found)
            {
                ErrorStringMsg("Multiple managers are loaded of type: %s", type->className);
                continue;
            }
            found = true;
            if (object->Is<LevelGameManager>())
                m_LevelManagers[index] = object->GetInstanceID();
        }
    }

    for (int index = 0; index < kLevelManagerCount; ++index)
    {
        const RuntimeType* type = context.classes[kFirstLevelManagerSlot + index];
        if (type == nullptr || m_LevelManagers[index] != kInstanceIDNone)
            continue;
        Object* manager = Object::Produce(type, type, kInstanceIDNone, kMemManager, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        manager->SetName(type->className);
        m_LevelManagers[index] = manager->GetInstanceID();
    }
}

void ZorvaScene::DestroyLevelManagers()
{
    for (InstanceID& id : m_LevelManagers)
    {
        if (Object* manager = Object::IDToPointer(id))
        {
            // The manager leaves the context before it is destroyed, so that the context does not
            // go on referring to a destroyed object.
            RemoveFromManagerContext(manager);
            DestroyObjectHighLevel(manager);
        }
        id = kInstanceIDNone;
    }
}
