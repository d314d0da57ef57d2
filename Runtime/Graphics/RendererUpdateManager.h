#pragma once
// For each renderer type, the callbacks that bring renderer data up to date after transforms changed, tied to
// a system of the transform change dispatch. This is the manager's storage and lifetime: one global instance
// made at start-up before any renderer type registers, destroyed at shutdown after the renderers are gone.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <cstdint>

class RendererScene;
struct SceneNode;

// A changed transform of a renderer of the type, with the job data the create callback made.
typedef void (*RendererUpdateFunction)(void* jobData, const TransformAccess& transform, uint64_t changedBits);
typedef void* (*RendererUpdateCreateJobDataFunction)(RendererScene& scene, MemLabelId label);
// The job data for bringing one renderer up to date at once.
typedef void* (*RendererUpdateOneFunction)(BaseRenderer& renderer, RendererScene& scene, MemLabelId label);
typedef void (*RendererUpdateFinishFunction)(void* jobData);
// Once per bulk update, before the visits (the skinned-mesh renderer's).
typedef void (*RendererPreUpdateFunction)(RendererScene& scene);

// Whether a bulk update makes and finishes a type's job data when none of the transforms it listens to changed.
// Types whose create and finish callbacks do nothing but allocate and free their job data leave it out: a still
// scene then costs each camera no allocations.
enum RendererUpdateJobDataUse
{
    kRendererUpdateJobDataEveryPass,
    kRendererUpdateJobDataOnlyWithChanges,
};

// The start of every type's job data: the renderer scene's node array (null for one renderer outside the
// scene), a field the manager hands out as 0, and the bit of the type's change system, which the manager
// stores. Most types use this record alone.
struct RendererUpdateJobData
{
    SceneNode* nodes;
    uint32_t reserved;
    uint64_t systemBit;
};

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
        RendererPreUpdateFunction preUpdate = nullptr;
        RendererUpdateJobDataUse jobDataUse = kRendererUpdateJobDataEveryPass;
    };

    // Registers the type's change system with the transform change dispatch (translation, rotation, scale and
    // owner marks) under the type's name; its update mask is the extra mask and the system's bit. Null job-data
    // callbacks take the plain RendererUpdateJobData, which is made only for passes with changes.
    void RegisterRendererType(uint32_t type, uint64_t extraMask, RendererUpdateFunction update,
                              RendererUpdateCreateJobDataFunction createJobData = nullptr,
                              RendererUpdateOneFunction updateOne = nullptr,
                              RendererUpdateFinishFunction finish = nullptr,
                              RendererUpdateJobDataUse jobDataUse = kRendererUpdateJobDataEveryPass);
    void SetPreUpdateHook(uint32_t type, RendererPreUpdateFunction hook) { GetSlot(type).preUpdate = hook; }
    void RunPreUpdateHooks(RendererScene& scene);
    // Visits every registered type's changed transforms (possibly as jobs), each type with its own job data.
    // Before camera culling, shadow culling and the per-frame renderer update.
    void UpdateAll(RendererScene& scene);
    void UpdateType(RendererScene& scene, uint32_t type);
    // Brings one renderer up to date at once, when its transform has changes the type listens to (or is not
    // registered with the type's system). Used when a renderer's bounds are asked for.
    void UpdateOne(BaseRenderer& renderer, const TransformAccess& transform, RendererScene& scene);
    // Marks every renderer system's bit the transform is interested in as changed and queues its block.
    void MarkRendererDirty(const TransformAccess& transform);
    // The transform starts or stops listening to the renderer type's system.
    void AddRenderer(const BaseRenderer& renderer, const TransformAccess& transform);
    void RemoveRenderer(const BaseRenderer& renderer, const TransformAccess& transform);

    // The name of a renderer type, as its change system is called.
    static const char* GetRendererTypeName(uint32_t type);

    RendererUpdateManager() = default;
    // Takes every registered type's system out of the transform change dispatch.
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    Slot& GetSlot(uint32_t type) { return m_Slots[type & (kRendererTypeCount - 1)]; }
    const Slot& GetSlot(uint32_t type) const { return m_Slots[type & (kRendererTypeCount - 1)]; }
    // The transform-change systems the manager listens to: every system registered for owner marks.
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
