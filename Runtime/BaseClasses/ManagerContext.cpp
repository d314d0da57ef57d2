/*
 * Holds one static table that pairs each slot's manager object with the class expected there, and
 * fills it from the managers file. InitializeClasses has to run before the loaders, because both
 * skip a slot whose class is null. The early loader stops at the first manager that fails, while
 * the later one takes a mask of slots and goes on to the preload assets. The manager accessors
 * index the table without a range check, so callers must pass a slot from 0 to 23.
 */
#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ManagerContext s_Context = {};

// The position is the slot number, so the order has to follow ManagerContext::Slot: entry 10 is
// BuildSettings because kBuildSettings is 10.
const char* const kSlotClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "MonoManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NavMeshProjectSettings",
    "Physics2DSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "ZorvaConnectSettings",
    "StreamingManager",
    "VFXManager",
    "OcclusionCullingSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};
} // namespace

void ManagerContext::InitializeClasses()
{
    for (int slot = 0; slot < kManagerCount; ++slot)
        s_Context.classes[slot] = TypeManager::Get().FindTypeByName(kSlotClassNames[slot]);
}

const char* ManagerContext::GetSlotClassName(int slot)
{
    return slot >= 0 && slot < kManagerCount ? kSlotClassNames[slot] : nullptr;
}

ManagerContext& GetManagerContext()
{
    return s_Context;
}

Object* GetManagerBySlot(int slot)
{
    return s_Context.managers[slot];
}

Object* GetManagerPtrFromContext(int slot)
{
    return s_Context.managers[slot];
}

bool HasManagerInSlot(int slot)
{
    return s_Context.managers[slot] != nullptr;
}

// Overwrites the slot without a class check and without destroying the manager that was there;
// null empties it.
void SetManagerInSlot(int slot, Object* manager)
{
    s_Context.managers[slot] = manager;
}

// Compares addresses only and does not stop at the first match, so no slot keeps a pointer to the
// manager.
void RemoveFromManagerContext(const Object* manager)
{
    for (Object*& slot : s_Context.managers)
        if (slot == manager)
            slot = nullptr;
}

void ClearManagerContext()
{
    for (Object*& slot : s_Context.managers)
        slot = nullptr;
}

namespace
{
// Slots count from 0 and local identifiers from 1: kBuildSettings, slot 10, is object 11 of the
// file.
Object* LoadManagerOfSlot(const core::string& managersPath, int slot)
{
    return LoadObjectByInstanceID(GetPersistentManager().InstanceIDForPathAndLocalID(managersPath, slot + 1));
}
} // namespace

core::string LoadGlobalManagersEarly(const core::string& managersPath)
{
    static const int kEarlySlots[] = {
        ManagerContext::kPlayerSettings,  ManagerContext::kInputManager,
        ManagerContext::kBuildSettings,   ManagerContext::kGraphicsSettings,
        ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager};
    for (int slot : kEarlySlots)
    {
        // A slot whose class is not part of the program stays empty and is never loaded.
        const RuntimeType* type = s_Context.classes[slot];
        if (type == nullptr)
            continue;
        Object* manager = LoadManagerOfSlot(managersPath, slot);
        // An object of another class never sits in the slot: the typed accessors cast without checking.
        const bool matches = manager != nullptr && manager->IsDerivedFrom(type);
        // Stored before the failure return, so a failing slot ends up null while those loaded
        // before it keep their managers.
        SetManagerInSlot(slot, matches ? manager : nullptr);
        if (!matches)
            return Format("Failed to load %s (internal index #%i).\r\nMost likely data file is corrupted, or built "
                          "with mismatching\r\neditor and platform support versions.",
                          kSlotClassNames[slot], slot);
    }
    return core::string();
}

core::string LoadGlobalManagers(const core::string& managersPath, const core::string& preloadPath, uint32_t slotMask)
{
    // A mask of 0xA0 loads slots 5 and 7, lowest first; bits 20 to 31 have no effect. A null
    // result does not end the loop, unlike in the early loader.
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if ((slotMask & (1u << slot)) != 0 && s_Context.classes[slot] != nullptr)
            SetManagerInSlot(slot, LoadManagerOfSlot(managersPath, slot));

    PersistentManager& persistent = GetPersistentManager();
    PreloadData* preload =
        object_cast<PreloadData>(LoadObjectByInstanceID(persistent.InstanceIDForPathAndLocalID(preloadPath, 1)));
    if (preload == nullptr)
        return core::string("PreloadData is missing. It should always be there.");
    // Gathers the identifiers first so that the listed assets are requested in one call, in list
    // order.
    dynamic_array<InstanceID> assets(kMemTempAlloc);
    assets.reserve(preload->m_Assets.size());
    for (const PPtr<Object>& asset : preload->m_Assets)
        assets.push_back(asset.GetInstanceID());
    persistent.LoadObjectList(assets.data(), assets.size());
    if (persistent.LoadWholeFile(preloadPath) != 0)
        return core::string("PlayerInitEngineGraphics: Loading game manager assets failed");
    return core::string();
}
