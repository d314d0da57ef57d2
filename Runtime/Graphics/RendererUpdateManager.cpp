/*
 * Keeps renderers in step with transform changes by giving a renderer type its own slot, which
 * holds a set of callbacks and a system in the transform change dispatch. Registration fills the
 * slot, and adding a renderer turns on its transform's interest in that system and marks it
 * changed. An update pass then creates job data, lets the dispatch hand over the changed
 * transforms in batches, and ends with the type's finish callback. A single renderer can also be
 * brought up to date outside a pass, which consumes its pending change bits. Without a dispatch,
 * registration and the passes do nothing.
 */
#include "Runtime/Graphics/RendererUpdateManager.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<RendererUpdateManager> s_RendererUpdateManager(kMemRenderer, 16, "Rendering", "RendererUpdateManager");

// Indexed by renderer type number, so the order here must follow the type values. Registration
// also passes these strings to the dispatch as system names.
const char* const kRendererTypeNames[kRendererTypeCount] = {"Unknown",
                                                            "MeshRenderer",
                                                            "SkinnedMeshRenderer",
                                                            "SpriteRenderer",
                                                            "TilemapRenderer",
                                                            "TrailRenderer",
                                                            "LineRenderer",
                                                            "ParticleSystemRenderer",
                                                            "BillboardRenderer",
                                                            "SpriteMask",
                                                            "SpriteShapeRenderer",
                                                            "VFXRenderer",
                                                            "IntermediateRenderer",
                                                            "BatchRendererGroup",
                                                            "QuadTreeBatchedNodeRenderer",
                                                            "IntermediateInstancedBatched"};

// The plain job data most types use.
void* CreateDefaultJobData(RendererScene& scene, MemLabelId label)
{
    // systemBit stays 0 here because the creator does not know the slot; the update methods fill
    // it in afterwards.
    RendererUpdateJobData* data = ZORVA_NEW(RendererUpdateJobData, label)();
    data->nodes = scene.GetNodes();
    data->reserved = 0;
    data->systemBit = 0;
    return data;
}

// Null nodes tell the update function that there is no scene node to write to, either because the
// object is not a Renderer or because it is not in a scene.
void* CreateDefaultJobDataForOne(BaseRenderer& renderer, RendererScene& scene, MemLabelId label)
{
    RendererUpdateJobData* data = static_cast<RendererUpdateJobData*>(CreateDefaultJobData(scene, label));
    const Renderer* component = dynamic_cast<const Renderer*>(&renderer);
    if (component == nullptr || !component->IsInScene())
        data->nodes = nullptr;
    return data;
}

// The label is fixed, so the default creators may only be called with kMemTempAlloc, as the three
// update methods here do.
void DestroyDefaultJobData(void* data)
{
    ZORVA_DELETE(static_cast<RendererUpdateJobData*>(data), kMemTempAlloc);
}

// Carries the callback and its job data through the dispatch's single user pointer. It lives on
// the stack of the method that starts the visit.
struct VisitContext
{
    RendererUpdateFunction update;
    void* jobData;
};

void VisitBatch(void* userData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    const VisitContext& context = *static_cast<const VisitContext*>(userData);
    for (uint32_t i = 0; i < count; ++i)
        context.update(context.jobData, accesses[i], masks[i]);
}
} // namespace

// Gives null while the manager does not exist, so callers have to test the result.
RendererUpdateManager* GetRendererUpdateManagerPtr()
{
    return s_RendererUpdateManager.GetIfExists();
}

// The dispatch may already be gone at this point, in which case there is nothing left to
// unregister from.
RendererUpdateManager::~RendererUpdateManager()
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    for (Slot& slot : m_Slots)
    {
        if (slot.registered && dispatch != nullptr)
            dispatch->UnregisterSystem(slot.system);
    }
}

const char* RendererUpdateManager::GetRendererTypeName(uint32_t type)
{
    // The mask wraps an out-of-range type instead of reading past the table, which works only
    // while the count is a power of two. With a count of 16, type 18 gives index 2.
    return kRendererTypeNames[type & (kRendererTypeCount - 1)];
}

// The first registration of a type wins; a later one returns without touching the slot. Job data
// made by a custom creator must begin with a RendererUpdateJobData, because the update methods
// cast the pointer to that type to store the system bit.
void RendererUpdateManager::RegisterRendererType(uint32_t type, uint64_t extraMask, RendererUpdateFunction update,
                                                 RendererUpdateCreateJobDataFunction createJobData,
                                                 RendererUpdateOneFunction updateOne,
                                                 RendererUpdateFinishFunction finish,
                                                 RendererUpdateJobDataUse jobDataUse)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    Slot& slot = GetSlot(type);
    if (dispatch == nullptr || slot.registered)
        return;
    slot.update = update;
    // The creator decides for the whole group: if it is null, the updateOne, finish and jobDataUse
    // arguments are ignored and the defaults are used, so that creation and deletion always match.
    const bool ownJobData = createJobData != nullptr;
    slot.createJobData = ownJobData ? createJobData : &CreateDefaultJobData;
    slot.updateOne = ownJobData ? updateOne : &CreateDefaultJobDataForOne;
    slot.finish = ownJobData ? finish : &DestroyDefaultJobData;
    slot.jobDataUse = ownJobData ? jobDataUse : kRendererUpdateJobDataOnlyWithChanges;
    using Kinds = TransformChangeDispatch;
    slot.system = dispatch->RegisterSystem(GetRendererTypeName(type),
                                           Kinds::KindBit(Kinds::kTranslation) | Kinds::KindBit(Kinds::kRotation) |
                                               Kinds::KindBit(Kinds::kScale) | Kinds::KindBit(Kinds::kOwnerMarked));
    // With system 5 and an extraMask of 0 the mask is 0x20. If no system was obtained, only
    // extraMask remains.
    slot.interestMask = extraMask | (slot.system >= 0 ? uint64_t(1) << slot.system : 0);
    slot.registered = true;
    // MarkRendererDirty marks transforms with this mask, so it is fetched again after a new system
    // joins.
    SetSystemMask(dispatch->GetChangeKindMask(Kinds::KindBit(Kinds::kOwnerMarked)));
}

// UpdateAll does not run these hooks itself; they need this separate call.
void RendererUpdateManager::RunPreUpdateHooks(RendererScene& scene)
{
    for (Slot& slot : m_Slots)
        if (slot.preUpdate != nullptr)
            slot.preUpdate(scene);
}

void RendererUpdateManager::UpdateAll(RendererScene& scene)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    void* jobData[kRendererTypeCount] = {};
    const auto create = [&](uint32_t type)
    {
        Slot& slot = m_Slots[type];
        jobData[type] = slot.createJobData(scene, kMemTempAlloc);
        if (jobData[type] != nullptr && slot.system >= 0)
            static_cast<RendererUpdateJobData*>(jobData[type])->systemBit = uint64_t(1) << slot.system;
    };
    // Types that want data on every pass get it before the first visit, even if no transform
    // changed.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        const Slot& slot = m_Slots[type];
        if (slot.registered && slot.createJobData != nullptr && slot.jobDataUse == kRendererUpdateJobDataEveryPass)
            create(type);
    }
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
    {
        Slot& slot = m_Slots[type];
        // Asked just before the visit: an earlier type's visit may have changed what this one listens to. A
        // visit finds nothing exactly when this answers no.
        if (slot.registered && slot.createJobData != nullptr && slot.jobDataUse == kRendererUpdateJobDataOnlyWithChanges &&
            dispatch->GetQueueSize() != 0 && (dispatch->GetCombinedChanged() & slot.interestMask) != 0)
            create(type);
        // The entry is null if the type is unregistered, nothing it listens to changed, or its
        // creator returned null.
        if (jobData[type] == nullptr || slot.update == nullptr)
            continue;
        VisitContext context{slot.update, jobData[type]};
        dispatch->VisitChangedTransforms(slot.interestMask, &VisitBatch, &context);
    }
    // Finishing waits until the visits of the other types are over too. Data whose slot has no
    // update function is still finished here.
    for (uint32_t type = 0; type < kRendererTypeCount; ++type)
        if (jobData[type] != nullptr && m_Slots[type].finish != nullptr)
            m_Slots[type].finish(jobData[type]);
}

// Unlike UpdateAll, this creates job data without asking whether anything changed, ignores
// jobDataUse, and finishes right after the visit.
void RendererUpdateManager::UpdateType(RendererScene& scene, uint32_t type)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    Slot& slot = GetSlot(type);
    if (dispatch == nullptr || !slot.registered || slot.createJobData == nullptr || slot.update == nullptr)
        return;
    void* jobData = slot.createJobData(scene, kMemTempAlloc);
    if (jobData == nullptr)
        return;
    if (slot.system >= 0)
        static_cast<RendererUpdateJobData*>(jobData)->systemBit = uint64_t(1) << slot.system;
    VisitContext context{slot.update, jobData};
    dispatch->VisitChangedTransforms(slot.interestMask, &VisitBatch, &context);
    if (slot.finish != nullptr)
        slot.finish(jobData);
}

void RendererUpdateManager::UpdateOne(BaseRenderer& renderer, const TransformAccess& transform, RendererScene& scene)
{
    Slot& slot = GetSlot(renderer.GetRendererType());
    if (!slot.registered || transform.hierarchy == nullptr)
        return;
    TransformHierarchy& h = *transform.hierarchy;
    const uint64_t pending = h.systemChanged[transform.index] & slot.interestMask;
    // An interested transform with no pending bits is already up to date. One that is not
    // interested goes on regardless, since the lack of pending bits proves nothing for it.
    if (TransformChangeDispatch::IsSystemInterested(h, transform.index, slot.system) && pending == 0)
        return;
    if (slot.updateOne == nullptr || slot.update == nullptr)
        return;
    // Created before any bit is cleared, so a null result leaves the pending changes for a later
    // pass.
    void* jobData = slot.updateOne(renderer, scene, kMemTempAlloc);
    if (jobData == nullptr)
        return;
    const uint64_t systemBit = slot.system >= 0 ? uint64_t(1) << slot.system : 0;
    static_cast<RendererUpdateJobData*>(jobData)->systemBit = systemBit;
    // The system's own bit is added even if it was not pending. With system 5 and nothing pending,
    // the update function still receives 0x20.
    const uint64_t bits = systemBit | pending;
    // Cleared before the callback runs, so a mark made during the update survives, while the
    // changes handled here are not reported again.
    h.systemChanged[transform.index] &= ~bits;
    slot.update(jobData, transform, bits);
    if (slot.finish != nullptr)
        slot.finish(jobData);
}

void RendererUpdateManager::MarkRendererDirty(const TransformAccess& transform)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr || transform.hierarchy == nullptr)
        return;
    MarkChanged(*transform.hierarchy, transform.index, GetSystemMask());
    // The mark alone is not enough: UpdateAll skips on-demand types while the dispatch queue is
    // empty.
    dispatch->QueueHierarchy(*transform.hierarchy);
}

void RendererUpdateManager::AddRenderer(const BaseRenderer& renderer, const TransformAccess& transform)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const Slot& slot = GetSlot(renderer.GetRendererType());
    if (dispatch == nullptr || transform.hierarchy == nullptr || slot.system < 0)
        return;
    // The mark that follows gets a new renderer its first update even if its transform never
    // moves.
    dispatch->SetSystemInterested(*transform.hierarchy, transform.index, slot.system, true);
    MarkRendererDirty(transform);
}

void RendererUpdateManager::RemoveRenderer(const BaseRenderer& renderer, const TransformAccess& transform)
{
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    const Slot& slot = GetSlot(renderer.GetRendererType());
    if (dispatch == nullptr || transform.hierarchy == nullptr || slot.system < 0)
        return;
    // Only the interest is dropped; change bits already pending on the transform are not cleared
    // here.
    dispatch->SetSystemInterested(*transform.hierarchy, transform.index, slot.system, false);
}
