#pragma once
// The legacy clip player: one state per attached legacy clip, made on first need. States play at once or
// cross-fade, queue behind the states of their layer, and blend by layer and weight (additive states on
// top) into the transforms and properties the curve binder bound below the game object. The animation
// manager advances them once per frame, or once per fixed step with "m_AnimatePhysics"; with culling type 1
// the component rests while no renderer below it is visible.

#include "Modules/Animation/AnimationBinder.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Renderer;

class Animation : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Animation, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // Play modes: every layer, or (any other value) the target's layer only.
    static constexpr int32_t kPlayAllLayers = 4;
    static constexpr int32_t kStopSameLayer = 0;
    // Play by name with this mode queues behind the layer's states.
    static constexpr int32_t kPlayQueued = 1;
    // Queue modes.
    static constexpr int32_t kCompleteOthers = 0;
    static constexpr int32_t kPlayNow = 1;
    static constexpr int32_t kMaxActiveStates = 32;
    enum CullingType : int32_t
    {
        kCullingAlwaysAnimate = 0,
        kCullingBasedOnRenderers = 1,
    };

    Animation(MemLabelId label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Every state stops, the queue empties and the bindings are dropped.
    void Deactivate(int operation) override;
    void PrepareDestroy() override;

    // True while a state plays.
    bool IsPlaying() const;
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool physics);
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type);
    // The default clip; null for none or a clip that is gone.
    AnimationClip* GetClip() const { return m_Animation; }
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    // The clip gets its state when the states are made next.
    void AddClip(AnimationClip* clip);
    int32_t GetClipCount() const { return int32_t(m_Animations.size()); }

    // The first state of that exact name, or null.
    AnimationState* GetState(const core::string& name);
    int32_t GetStateCount();
    AnimationState* GetStateAtIndex(int32_t index);
    // Mode 1 queues the state behind its layer; any other plays it at once. Logs a missing name.
    bool Play(const core::string& name, int32_t mode);
    // Plays the state of the default clip at once; false without a default clip or its state.
    bool PlayDefaultAnimation(int32_t mode);
    // Starts the target (fading in over `fade` seconds) and stops or fades out the others of its layer, or of
    // every layer with kPlayAllLayers.
    void PlayState(AnimationState& target, int32_t mode, bool removeQueued = true, float fade = 0.0f);
    // Plays a clone of the state now (kPlayNow) or once its layer's states are within `fade` of their end.
    AnimationState* QueueState(AnimationState& state, int32_t queueMode, int32_t mode, float fade);
    // Every state stops and rewinds; the queue empties.
    void Stop();
    // The layer's states keep one normalised time.
    void SyncLayer(int32_t layer);
    // Advances every playing state to the game time and writes the blended curves.
    void UpdateAnimation(double time);

    // Destroyed with the component.
    void AddOwnedObject(InstanceID object) { m_OwnedObjects.push_back(object); }
    bool IsVisible() const { return m_Visible; }
    size_t GetQueueLength() const { return m_Queue.size(); }
    const dynamic_array<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const dynamic_array<Transform*>& GetAffectedTransforms() const { return m_AffectedTransforms; }
    IntrusiveListNode<Animation>& GetManagerNode() { return m_ManagerNode; }

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct QueuedEntry
    {
        int32_t mode;
        float fade;
        AnimationState* state;
    };

    void BuildStatesIfNeeded();
    void DestroyStates();
    void DestroyState(AnimationState* state);
    bool OwnsState(const AnimationState* state) const;
    void ReportNotAttached(const AnimationState& state) const;
    void ClearQueue();
    void ProcessQueue(double time, bool& sample);
    // A state started by the queue starts at the update's time.
    void PlayStateAt(AnimationState& target, int32_t mode, bool removeQueued, float fade, double now);
    void Sample();
    void RebindIfNeeded();
    void CollectActiveStates(bool& slowPath);
    // The plan of a sample in which every curve drives a transform, made with the curve masks.
    void MakeSamplePlan();
    void SampleByPlan(const bool* opens);
    void BlendCurve(size_t curve, AnimationState* const* states, size_t count, const float* weights,
                    Object*& lastTarget);
    void ApplyAdditive();
    void WriteTransform(Transform& transform, uint32_t kind, const Vector3f& vector, const Quaternionf& rotation);
    void ClearBindings();
    // Listed with the manager while active, enabled, not culled and with states.
    void UpdateManagerMembership();

    // Culling by the visibility of the renderers below.
    void CollectCullingRenderers();
    void ClearCullingRenderers();
    void RecomputeVisibility();
    static void OnRendererEvent(void* userData, Object* sender, int eventKind);
    // The bound targets tell of their destruction, so that a frame need not look each one up: the bindings
    // go at the next sample, as a target that went is found then.
    void WatchBoundTargets();
    void OrderSampleByTarget();
    // The animation change kind when the player animates physics, else 0.
    uint64_t PhysicsChangeMask() const;
    void ReleaseBoundTargets();
    static void OnBoundTargetEvent(void* userData, Object* sender, int eventKind);

    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = kCullingAlwaysAnimate;

    dynamic_array<AnimationState*> m_States;
    dynamic_array<QueuedEntry> m_Queue;
    CurveIDLookup m_CurveIDs;
    dynamic_array<LegacyBoundCurve> m_BoundCurves;
    dynamic_array<uint32_t> m_CurveMasks;
    dynamic_array<Transform*> m_AffectedTransforms;
    dynamic_array<Object*> m_WatchedTargets;
    // The bound curves in the order a sample writes them when every curve drives a transform: each
    // transform's curves one after another, written together; empty for the binding's own order.
    dynamic_array<uint32_t> m_SampleOrder;
    // The plan of a sample by target, made whenever the active states or the bindings change: each sampled
    // curve a step (its transform where a new writer begins, its kind, its weights' place in the frame's
    // weight table), its terms the active states' curves of it in order, and each mask of states whose
    // weights a frame works out. A frame then walks these arrays alone.
    struct SampleStep
    {
        Transform* newTarget;
        uint32_t kind;
        uint32_t weights;
        uint32_t terms;
    };
    struct SampleTerm
    {
        const void* curve;
        uint32_t state;
    };
    struct SampleWeightSet
    {
        uint32_t mask;
        uint32_t first;
    };
    dynamic_array<SampleStep> m_SampleSteps;
    dynamic_array<SampleTerm> m_SampleTerms;
    dynamic_array<SampleWeightSet> m_SampleWeightSets;
    dynamic_array<float> m_SampleWeights;
    bool m_BoundTargetLost = false;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int32_t m_ActiveStateCount = 0;
    int32_t m_DirtyFlags = AnimationState::kRebindDirty | AnimationState::kResortDirty;
    bool m_Visible = false;
    dynamic_array<Renderer*> m_CullingRenderers;
    dynamic_array<int32_t> m_SyncedLayers;
    dynamic_array<InstanceID> m_OwnedObjects;
    IntrusiveListNode<Animation> m_ManagerNode;
    bool m_ListedPhysics = false;
};
