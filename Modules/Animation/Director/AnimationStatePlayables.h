#pragma once
// The playables a state machine plays its layer through. A blend-tree playable plays one state's motion (its
// clip inputs are the leaves of the state's blend tree, its last input a pose playable used when no clip
// weighs); a pose playable replays a pose it captured, or the defaults; a state-machine mixer holds the current
// state (input 0), the next one during a transition (input 1) and a parked playable (input 2), and rearranges
// them when transitions start, finish or are interrupted. PlayableStateMachineMixers is the state-machine
// step's view of the mixers of one state machine.

#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"

#include <cstdint>

class PlayableGraph;
class AnimationPosePlayable;
namespace kestrane
{
struct BlendTreeConstant;
struct StateConstant;
} // namespace kestrane

class AnimationBlendTreePlayable final : public AnimationMixerPlayable
{
public:
    AnimationBlendTreePlayable() = default;
    // leafCount clip inputs and the pose input, in the graph.
    static AnimationBlendTreePlayable* Create(PlayableGraph& graph, int leafCount);

    int ClipInputCount() const { return GetInputCount() > 0 ? GetInputCount() - 1 : 0; }
    AnimationClipPlayable* GetClipInput(int index) const;
    AnimationPosePlayable* GetPoseInput() const;

    // Fills the clip inputs from the leaves of the tree that have a clip, in node order; the rest lose theirs.
    void SetState(const kestrane::BlendTreeConstant* tree, const kestrane::StateConstant* state,
                  AnimationClip* const* clips, uint32_t clipCount);
    // Every clip input weighted 0, then each weighted leaf's weight, speed, mirror and cycle offset applied.
    void SetLeafWeights(const kestrane::BlendTreeOutput* leaves, bool mirror, float cycleOffset);
    // Whether some clip input weighs.
    bool SetTimes(const kestrane::SlotMotionTimes& times);
    void SetPoseFallback(bool on);
    // Each clip input playing a leaf takes the clip its leaf names in clips (by clip index) now.
    void RefreshClips(AnimationClip* const* clips, uint32_t clipCount);
    // Clip inputs with a weight other than 0.
    uint32_t CountWeightedClips() const;

    uint8_t m_IKOnFeet = 0;
    uint8_t m_WriteDefaults = 0;
    float m_Speed = 1.0f;
    uint32_t m_ActiveLeafCount = 0;
    // The state's record as its clips report it for their event spans.
    ClipStateInfo m_StateOutput;

private:
    // Per leaf node in node order: its clip input, -1 for a leaf without a clip.
    dynamic_array<int32_t> m_LeafInputs{kMemAnimation};
    // Per clip input: the clip index of its leaf, -1 for none.
    dynamic_array<int32_t> m_InputClipIDs{kMemAnimation};
};

class AnimationPosePlayable final : public AnimationPlayable
{
public:
    AnimationPosePlayable() = default;
    ~AnimationPosePlayable() override;

    int32_t ScriptClassPlace() const override;
    void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void AfterBind(const EvalConstant& constant, const EvalOutput* pose) override;
    void Bind(const EvalConstant& constant) override;
    void Unbind() override;

    const EvalOutput* GetStoredPose() const { return m_Pose; }

    uint8_t m_CapturePending = 0;
    uint8_t m_UseDefaults = 0;
    uint8_t m_IKOnFeet = 0;

private:
    EvalOutput* m_Pose = nullptr;
};

class AnimationStateMachineMixerPlayable final : public AnimationMixerPlayable
{
public:
    enum Mode : int32_t
    {
        kInterrupted = 0,
        kNormal = 2,
    };
    AnimationStateMachineMixerPlayable() = default;
    // The mixer with two blend-tree playables of leafCount clips and a pose playable at input 2.
    static AnimationStateMachineMixerPlayable* Create(PlayableGraph& graph, int leafCount);

    void SetMode(int32_t mode) { m_Mode = ((mode % 3) + 3) % 3; }
    int32_t GetMode() const { return m_Mode; }
    bool NoCurrentMotion() const { return m_NoCurrentMotion != 0; }
    AnimationPlayable* GetSlot(int index) const;

    void StartInterruption(bool ikOnFeet, bool noCurrentMotion);
    void EndTransition();
    void SyncToRecordedTransition(bool inTransition, bool ikOnFeet);

private:
    void Reconnect(AnimationPlayable* source, int index);

    int32_t m_Mode = kNormal;
    int32_t m_NoCurrentMotion = 0;
};

// The state-machine step's slots on the mixers of one state machine, one mixer per motion set.
class PlayableStateMachineMixers final : public kestrane::StateMachineMixers
{
public:
    // clips: the controller's clips by clip ID.
    PlayableStateMachineMixers(AnimationStateMachineMixerPlayable* const* mixers, uint32_t count,
                               AnimationClip* const* clips, uint32_t clipCount)
        : m_Mixers(mixers), m_Count(count), m_Clips(clips), m_ClipCount(clipCount)
    {
    }
    virtual ~PlayableStateMachineMixers() = default;

    void SetSlotWeight(uint32_t motionSet, kestrane::StateSlot slot, float weight) override;
    float GetSlotWeight(uint32_t motionSet, kestrane::StateSlot slot) const override;
    uint32_t CountWeightedInputs(uint32_t motionSet, kestrane::StateSlot slot) const override;
    void BindBlendTree(uint32_t motionSet, kestrane::StateSlot slot, const kestrane::StateConstant& state,
                       const kestrane::BlendTreeConstant* tree, const kestrane::ControllerClipList& clips) override;
    void EvaluateIntoSlot(uint32_t motionSet, kestrane::StateSlot slot, const kestrane::BlendTreeOutput* leaves,
                          bool mirror, float cycleOffset) override;
    bool SetMotionTimes(uint32_t motionSet, kestrane::StateSlot slot, const kestrane::SlotMotionTimes& times) override;
    void WeightPoseInput(uint32_t motionSet, kestrane::StateSlot slot, float weight) override;
    void Promote(uint32_t motionSet) override;
    void Freeze(uint32_t motionSet, bool ikOnFeet, bool currentSlotEmpty) override;
    void MarkFrozen(uint32_t motionSet) override;
    bool FrozeEmptySlot(uint32_t motionSet) const override;

private:
    AnimationStateMachineMixerPlayable* Mixer(uint32_t motionSet) const
    {
        return motionSet < m_Count ? m_Mixers[motionSet] : nullptr;
    }
    AnimationBlendTreePlayable* Tree(uint32_t motionSet, kestrane::StateSlot slot) const;

    AnimationStateMachineMixerPlayable* const* m_Mixers;
    uint32_t m_Count;
    AnimationClip* const* m_Clips;
    uint32_t m_ClipCount;
};
