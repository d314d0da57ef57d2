#pragma once
// A controller asset that plays another controller with some of its clips replaced. It forwards the
// controller queries to the underlying controller, except the clip list and the binding tables, which it works
// out from its override pairs; it keeps what it worked out until the underlying controller or one of its
// override clips changes, and then tells its own users that the controller changed.

#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"

class AnimatorOverrideController : public RuntimeAnimatorController
{
    ZORVA_DECLARE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    kestrane::ControllerConstant* GetControllerConstant() override;
    AnimationSetBindings* GetAnimationSetBindings() override;
    // The underlying controller's clip list with the overrides in place, duplicates kept.
    AnimationClipVector& GetAnimationClipReferences() override;
    core::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override;
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;
    bool GetMultiThreadedStateMachine() const override;
    const AnimationClipOverrideVector* GetAnimationClipOverrides() const override { return &m_Clips; }
    // Per distinct clip of the underlying controller (ascending): the first matching pair's override clip as
    // stored, 0 where no pair matches.
    AnimationClipVector GetAnimationClips() override;

    // The caches dropped; with an underlying controller that has data, the clip links and the binding tables
    // made again, else the override pairs emptied.
    void BuildSetBindings();
    void ClearCaches();

    RuntimeAnimatorController* GetController() const { return m_Controller.Dereference(); }
    void SetController(RuntimeAnimatorController* controller);
    AnimationClipOverrideVector& GetClips() { return m_Clips; }
    // The underlying controller's distinct clips, ascending.
    const dynamic_array<InstanceID>& GetUnderlyingClipIDs();

private:
    void OnInvalidate();
    // Null when no clip list can be made.
    const AnimationClipVector* UnderlyingClips() const;
    // The pair whose original clip resolves and is this clip; null for none.
    const AnimationClipOverride* FindOverride(InstanceID clip) const;

    PPtr<RuntimeAnimatorController> m_Controller;
    AnimationClipOverrideVector m_Clips;
    dynamic_array<InstanceID> m_UnderlyingClipIDs;
    AnimationClipVector m_EffectiveClipIDs;
    kestrane::memory::HeapAllocator m_Allocator;
    AnimationSetBindings* m_SetBindings = nullptr;
    // This object's entry in the underlying controller's users.
    UserList m_ControllerLink;
    mutable bool m_Forwarding = false;
};
