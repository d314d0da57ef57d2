#pragma once
// Plays one AnimationClip: keeps the previous and the current time, samples the clip's data block at both
// once per frame (the previous time only when root motion is wanted), writes values, root motion and the human
// pose into the passes' output and reports the span of clip time the frame covered for its events.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"

#include <cstdint>

namespace kestrane
{
struct ClipCache;
struct ClipMotionFrames;
struct ClipMuscleConstant;
struct ClipOutputBuffer;
struct ClipRootXforms;
struct ClipTimeInput;
} // namespace kestrane

// The transition a state machine runs out of the clip's state, for the fade-out span of a looping clip.
struct ClipStateInfo
{
    float speed = 1.0f;
    bool inTransition = false;
    // Normalized state time at which the transition started, and its length.
    float transitionStart = 0.0f;
    float transitionDuration = 0.0f;
    bool transitionInSeconds = false;
};

// The clip's value maps of the set binding as the sampler reads them; counts gives the value counts per kind.
void FillClipValueIndexMap(const AnimationSetClip& clip, const kestrane::ValueArray& counts,
                           kestrane::ClipValueIndexMap& map);

class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // The bind-time blocks.
    struct Memory
    {
        virtual ~Memory() = default;
        const kestrane::ClipMuscleConstant* constant = nullptr;
        const AnimationSetClip* binding = nullptr;
        kestrane::ClipValueIndexMap map;
        kestrane::ClipCache* cache = nullptr;
        kestrane::ClipOutputBuffer* output = nullptr;
        kestrane::ClipRootXforms* rootWorkspace = nullptr;
        kestrane::ClipCache* previousCache = nullptr;
        kestrane::ClipOutputBuffer* previousOutput = nullptr;
        // The motion frames of the last motion pass, which the human pose is placed in.
        kestrane::ClipMotionFrames* frames = nullptr;
        // The clip's human pose at the current time, and the pose at a matched target's time.
        kestrane::HumanPose* humanPoses[2] = {nullptr, nullptr};
    };

    explicit AnimationClipPlayable(AnimationClip* clip = nullptr, bool passThrough = false);
    ~AnimationClipPlayable() override;

    Object* GetAsset() const override;
    int32_t ScriptClassPlace() const override;
    void SetTime(double time) override;
    void AdvanceTime(double delta) override;
    void Destroy() override;

    void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight) override;
    void CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void Bind(const EvalConstant& constant) override;
    void Unbind() override;
    void SetEventWeight(float weight) override { m_EventWeight = weight; }

    AnimationClip* GetClip() const { return m_Clip; }
    // A different clip asks for a rebind; the same one does nothing.
    void SetClip(AnimationClip* clip);
    // Replaces the clip's loop setting from the next bind on.
    void SetLoopOverride(bool on, bool loop)
    {
        m_LoopOverride = on;
        m_LoopOverrideValue = loop;
    }
    bool IsLooping() const { return m_Loop != 0; }
    bool HasBoundConstant() const { return m_Memory.constant != nullptr; }
    float GetPreviousTime() const { return m_PreviousTime; }
    float GetCycle() const { return m_Cycle; }

    // Hooks of the blend-tree playable.
    void SetIKOnFeet(bool on) { m_IKOnFeet = on; }
    void SetWriteDefaults(bool on) { m_WriteDefaults = on; }
    void SetSpeed(float speed) { m_Speed = speed; }
    float GetSpeed() const { return m_Speed; }
    void SetMirror(bool on) { m_Mirror = on; }
    void SetCycleOffset(float offset) { m_CycleOffset = offset; }
    void SetStateInfo(const ClipStateInfo* info) { m_StateInfo = info; }
    void SetParameterTimes(float previous, float current)
    {
        m_PreviousParameterTime = previous;
        m_CurrentParameterTime = current;
    }
    float GetCurrentParameterTime() const { return m_CurrentParameterTime; }
    void SetStateRecord(const void* record, size_t size);
    void SetPreviousTime(float time) { m_PreviousTime = time; }
    void SetIKPass(bool on) { m_IKPass = on; }

private:
    float Length() const;
    kestrane::ClipTimeInput TimeInput() const;
    // The loop cycle of the sample.
    float Sample(float normalizedTime, kestrane::ClipCache& cache, kestrane::ClipOutputBuffer& output) const;
    const kestrane::ValueArray* Defaults(const EvalConstant& constant, const EvalInput& input) const;
    void WriteDefaultsOnly(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) const;
    float GravityWeight(const EvalConstant& constant, const EvalOutput& output) const;
    void SampleHumanPose(const kestrane::ClipTimeInput& time);
    void WriteHumanPose(kestrane::HumanPose& destination) const;
    void MatchTarget(const EvalConstant& constant, const EvalInput& input, const kestrane::ClipTimeInput& time,
                     EvalOutput& output);
    void FreeMemory();

    Memory m_Memory;
    float m_Cycle = 0.0f;
    float m_PreviousTime = 0.0f;
    float m_EventWeight = 0.0f;
    float m_Speed = 1.0f;
    uint8_t m_Mirror = 0;
    float m_CycleOffset = 0.0f;
    uint8_t m_WriteDefaults = 1;
    float m_PreviousParameterTime = -1.0f;
    float m_CurrentParameterTime = -1.0f;
    uint8_t m_Loop = 0;
    const ClipStateInfo* m_StateInfo = nullptr;
    uint8_t m_StateRecord[32] = {};
    AnimationClip* m_Clip = nullptr;
    uint8_t m_IKOnFeet = 1;
    uint8_t m_HasMotionCurves = 0;
    uint8_t m_RootFromTransforms = 0;
    uint8_t m_HumanoidPose = 0;
    // The clip has hand goal curves: only then are the hand goals written.
    uint8_t m_HasHandGoals = 0;
    // The human pose of this frame is sampled.
    uint8_t m_PoseSampled = 0;
    uint8_t m_IKPass = 0;
    uint8_t m_LoopOverride = 0;
    uint8_t m_LoopOverrideValue = 0;
    uint8_t m_Sampled = 0;
};
