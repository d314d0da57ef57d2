#pragma once
// For each renderer type, the callbacks that bring renderer data up to date after transforms changed, tied to
// a system of the transform change dispatch. This is the manager's storage and lifetime: one global instance
// made at start-up before any renderer type registers, destroyed at shutdown after the renderers are gone.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <cstdint>

class RendererScene;

// A changed transform of a renderer of the type, with the job data the create callback made.
typedef void (*RendererUpdateFunction)(void* jobData, const TransformAccess& transform, uint64_t changedBits);
typedef void* (*RendererUpdateCreateJobDataFunction)(RendererScene& scene, MemLabelId label);
// The job data for bringing one renderer up to date at once.
typedef void* (*RendererUpdateOneFunction)(BaseRenderer& renderer, RendererScene& scene, MemLabelId label);
typedef void (*RendererUpdateFinishFunction)(void* jobData);

class RendererUpdateManager
{
public:
    struct Slot
    {
        bool registered = false;
        RendererUpdateFunction update = nullptr;
        TransformChangeSystemHandle system = -1;
        uint64_t interestMask = 0;
        RendererUpdateCreateJobDataFunction createJobData = nullptr;
        RendererUpdateOneFunction updateOne = nullptr;
        RendererUpdateFinishFunction finish = nullptr;
    };

    RendererUpdateManager() = default;
    // Takes every registered type's system out of the transform change dispatch.
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    Slot& GetSlot(uint32_t type) { return m_Slots[type & (kRendererTypeCount - 1)]; }
    const Slot& GetSlot(uint32_t type) const { return m_Slots[type & (kRendererTypeCount - 1)]; }
    // The transform-change systems the manager listens to.
    uint64_t GetSystemMask() const { return m_SystemMask; }
    void SetSystemMask(uint64_t mask) { m_SystemMask = mask; }
    uint64_t GetSecondMask() const { return m_SecondMask; }
    void SetSecondMask(uint64_t mask) { m_SecondMask = mask; }

private:
    Slot m_Slots[kRendererTypeCount];
    uint64_t m_SystemMask = 0;
    uint64_t m_SecondMask = 0;
};

// Null before start-up and after shutdown.
RendererUpdateManager* GetRendererUpdateManagerPtr();
