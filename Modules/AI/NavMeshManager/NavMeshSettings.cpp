/*
 * Ties the life of the one navigation manager to the settings class and feeds it with scene data.
 * Class start-up creates the manager, fills its two player loop slots and registers four
 * callbacks; clean-up undoes this. In between, a loading scene places its data under the scene's
 * handle, a merge moves that ownership and an unload drops it. The file-static pointer is the
 * state they share.
 */
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"

#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(NavMeshSettings, 196, kTypeNoFlags, &NavMeshSettings::InitializeClass, nullptr,
                                      &NavMeshSettings::CleanupClass)

namespace
{
// Owned here as a raw pointer. The callbacks and loop functions test it, so a call outside the
// class's lifetime does nothing.
NavMeshManager* s_Manager = nullptr;
// A loaded scene's data is placed before its objects awake, so that the agents standing in the scene find
// the mesh when they join the crowd.
void OnSceneLoading(ZorvaScene* scene, AwakeFromLoadQueue* queue, int)
{
    if (s_Manager == nullptr || scene == nullptr || queue == nullptr)
        return;
    // The first settings object in the queues ends the search, even when its data is null, so a
    // load places at most one data for the scene.
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues; ++kind)
        for (const AwakeQueueItem& item : queue->GetItems(kind))
            if (const NavMeshSettings* settings = object_cast<NavMeshSettings>(Object::IDToPointer(item.instanceID)))
            {
                s_Manager->AddOwnedData(scene->GetHandle(), settings->GetNavMeshData());
                return;
            }
}

void OnSceneUnloaded(ZorvaScene* scene)
{
    if (s_Manager != nullptr && scene != nullptr)
        s_Manager->RemoveOwner(scene->GetHandle());
}

void OnScenesMerged(ZorvaScene* source, ZorvaScene* destination)
{
    if (s_Manager != nullptr && source != nullptr && destination != nullptr)
        s_Manager->MoveOwners(source->GetHandle(), destination->GetHandle());
}

void AIUpdate()
{
    if (s_Manager != nullptr)
        s_Manager->Update();
}

void AIUpdatePostScript()
{
    if (s_Manager != nullptr)
        s_Manager->UpdatePostScript();
}

void SetPlayerLoopSlots(bool on)
{
    auto& systems = GetPlayerLoopCallbacks().systems;
    systems[kPlayerLoop_PreUpdate_AIUpdate] = on ? &AIUpdate : nullptr;
    systems[kPlayerLoop_PreLateUpdate_AIUpdatePostScript] = on ? &AIUpdatePostScript : nullptr;
}

// Placed data stays loaded while it stands in the mesh.
void MarkNavMeshDataInUse(GenericSlowGarbageCollector* collector)
{
    if (s_Manager == nullptr || collector == nullptr)
        return;
    // Surfaces hold raw data pointers, so each one is reported by instance ID as a root.
    for (const NavMeshManager::SurfaceEntry& surface : s_Manager->GetSurfaces())
        MarkGarbageCollectionRoot(*collector, surface.data->GetInstanceID());
}
} // namespace

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

template <class TransferFunction> void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMeshData, "m_NavMeshData");
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(NavMeshSettings)

NavMeshData* NavMeshSettings::GetNavMeshData() const
{
    // A live object is answered without a load. Otherwise the instance ID is loaded, and an object
    // of another type becomes null through the cast.
    if (NavMeshData* live = m_NavMeshData.Dereference())
        return live;
    return object_cast<NavMeshData>(LoadObjectByInstanceID(m_NavMeshData.GetInstanceID()));
}

void NavMeshSettings::InitializeClass()
{
    s_Manager = new NavMeshManager();
    SetPlayerLoopSlots(true);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.sceneUnloaded.Register(&OnSceneUnloaded);
    callbacks.beforeLoadedSceneAwake.Register(&OnSceneLoading);
    callbacks.garbageCollectionRoots.Register(&MarkNavMeshDataInUse);
    callbacks.scenesMerged.Register(&OnScenesMerged);
}

void NavMeshSettings::CleanupClass()
{
    // Callbacks and loop slots go before the manager, so that none of them runs into a
    // half-destroyed one. The pointer is cleared only after the delete: code run by the destructor
    // still gets the manager from GetNavMeshManager.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.sceneUnloaded.Unregister(&OnSceneUnloaded);
    callbacks.beforeLoadedSceneAwake.Unregister(&OnSceneLoading);
    callbacks.garbageCollectionRoots.Unregister(&MarkNavMeshDataInUse);
    callbacks.scenesMerged.Unregister(&OnScenesMerged);
    SetPlayerLoopSlots(false);
    delete s_Manager;
    s_Manager = nullptr;
}

NavMeshManager* GetNavMeshManager()
{
    return s_Manager;
}
