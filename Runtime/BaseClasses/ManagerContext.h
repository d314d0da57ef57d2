#pragma once
// The 24 fixed manager slots. Each slot expects one class, looked up by name at start-up; a slot whose
// class is not part of the program stays empty. Slots 0-19 hold global managers, 20-23 the managers of
// the loaded scene.

#include <cstdint>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Core/Containers/String.h"

class Object;

struct ManagerContext
{
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNavMeshProjectSettings = 13,
        kPhysics2DSettings = 14,
        kClusterInputManager = 15,
        kRuntimeInitializeOnLoadManager = 16,
        kZorvaConnectSettings = 17,
        kStreamingManager = 18,
        kVFXManager = 19,
        kOcclusionCullingSettings = 20,
        kRenderSettings = 21,
        kLightmapSettings = 22,
        kNavMeshSettings = 23,
        kManagerCount = 24,
        kGlobalManagerCount = 20,
    };

    Object* managers[kManagerCount];
    const RuntimeType* classes[kManagerCount];

    // Fills the expected class of every slot by exact class name.
    static void InitializeClasses();
    static const char* GetSlotClassName(int slot);
};

ManagerContext& GetManagerContext();
Object* GetManagerBySlot(int slot);
Object* GetManagerPtrFromContext(int slot);
bool HasManagerInSlot(int slot);
void SetManagerInSlot(int slot, Object* manager);
// Clears every slot that holds the manager.
void RemoveFromManagerContext(const Object* manager);
// Empties all slots (shutdown).
void ClearManagerContext();

// The global managers are stored in their file under local identifier slot + 1. Both loaders answer an
// empty text on success, else the error text that start-up treats as fatal.
// The settings managers (slots 0, 1, 10, 6, 11, 16 in this order), each checked against its slot's class.
core::string LoadGlobalManagersEarly(const core::string& managersPath);
// Every global slot of the mask (bit i for slot i), then the preload data (local identifier 1 of the
// preload file) and the assets it lists.
core::string LoadGlobalManagers(const core::string& managersPath, const core::string& preloadPath, uint32_t slotMask);

// The scripting manager; non-null means that the script runtime is up.
inline Object* GetScriptingManagerStub()
{
    return GetManagerBySlot(ManagerContext::kMonoManager);
}
