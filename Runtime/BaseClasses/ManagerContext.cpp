#include "Runtime/BaseClasses/ManagerContext.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
ManagerContext s_Context = {};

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

void SetManagerInSlot(int slot, Object* manager)
{
    s_Context.managers[slot] = manager;
}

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
