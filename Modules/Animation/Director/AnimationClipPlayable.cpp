/*
 * Plays one clip in the Animator's playable graph: it samples the clip's curves at the playable's
 * time, copies them into the value array through the set's index maps, and derives root motion, a
 * human pose and event spans. Bind finds the clip in the set and allocates the sampling memory;
 * when the clip cannot be used, m_Memory.constant stays null and both passes fall back to default
 * values. MotionPass samples and leaves its results in m_Memory, and PosePass reuses them, running
 * MotionPass itself if it has not run. The flags m_Sampled and m_PoseSampled carry that handover
 * and are spent by PosePass. CollectClipEvents works from the times alone and needs no sample.
 */
#include "Modules/Animation/Director/AnimationClipPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/clip/ClipRootMotion.h"
#include "Modules/Animation/kestrane/clip/ClipRootValues.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
namespace clipplayable
{
// Clip time by which a fade-in's event span starts early.
constexpr float kFadeInLead = 1e-6f;
// Largest distance from the stop time at which a transition's end is taken to be the stop time.
constexpr float kStopSnap = 1e-6f;

// One past the last clip curve the maps read.
uint32_t MappedCurveEnd(const kestrane::ClipValueIndexMap& map)
{
    // Stays 0 when no slot is mapped, which fits a clip of any size.
    uint32_t end = 0;
    // Each mapped slot reads width consecutive curves from its index; a negative index is unmapped
    // and a null array is skipped. A position at curve 6 gives 6 + 3 = 9, and a float at curve 9
    // then raises the end to 10.
    const auto reach = [&end](const int16_t* indices, uint32_t count, uint32_t width)
    {
        for (uint32_t i = 0; indices != nullptr && i < count; ++i)
            if (indices[i] >= 0 && (uint32_t)indices[i] + width > end)
                end = (uint32_t)indices[i] + width;
    };
    reach(map.m_PositionIndex, map.m_PositionCount, 3);
    reach(map.m_QuaternionIndex, map.m_QuaternionCount, 4);
    // The Euler map is indexed by the same rotation slots as the quaternion map, so it shares that
    // count, but an Euler rotation takes three curves instead of four.
    reach(map.m_EulerIndex, map.m_QuaternionCount, 3);
    reach(map.m_ScaleIndex, map.m_ScaleCount, 3);
    reach(map.m_FloatIndex, map.m_FloatCount, 1);
    reach(map.m_IntIndex, map.m_IntCount, 1);
    return end;
}

// Takes b as given in a's frame; Relative goes the other way.
kestrane::xform Compose(const kestrane::xform& a, const kestrane::xform& b)
{
    kestrane::xform r;
    kestrane::math::XformMul(a, b, r);
    return r;
}

// b relative to a.
kestrane::xform Relative(const kestrane::xform& a, const kestrane::xform& b)
{
    kestrane::xform r;
    kestrane::math::XformInvMul(a, b, r);
    return r;
}

// Skips the curves of the first two goals and looks at those of the next two, the hands. An entry
// of -1 means no curve, and a single present curve is enough for true.
bool HasHandGoalCurves(const kestrane::ClipMuscleConstant& c)
{
    const int32_t first = kestrane::kGoalCurveIndex + 2 * kestrane::kCurvesPerTransform;
    for (int32_t i = first; i < first + 2 * kestrane::kCurvesPerTransform; ++i)
        if (c.m_IndexArray[i] != -1)
            return true;
    return false;
}

// Every kind with values has its map: a clip the set could not play has none.
bool MapsComplete(const kestrane::ClipValueIndexMap& map)
{
    // A null map passes when its count is zero. Rotation slots need the quaternion, Euler and
    // order maps together, and integer slots need the reference flags beside their indices.
    return (map.m_PositionCount == 0 || map.m_PositionIndex != nullptr) &&
           (map.m_QuaternionCount == 0 ||
            (map.m_QuaternionIndex != nullptr && map.m_EulerIndex != nullptr && map.m_EulerOrder != nullptr)) &&
           (map.m_ScaleCount == 0 || map.m_ScaleIndex != nullptr) &&
           (map.m_FloatCount == 0 || map.m_FloatIndex != nullptr) &&
           (map.m_IntCount == 0 || (map.m_IntIndex != nullptr && map.m_IntIsReference != nullptr));
}
} // namespace clipplayable
} // namespace

// Builds a view and owns nothing: the pointers are the set entry's own, so the map is usable only
// while that entry lives. The counts come from the value array because the maps are indexed by
// value slot, not by clip curve.
void FillClipValueIndexMap(const AnimationSetClip& clip, const kestrane::ValueArray& counts,
                           kestrane::ClipValueIndexMap& map)
{
    // Starts from the default state because the reference table below is assigned only when the
    // clip has one; a reused map would otherwise keep the table of an earlier clip.
    map = kestrane::ClipValueIndexMap();
    map.m_PositionCount = counts.m_PositionCount;
    map.m_PositionIndex = clip.positionMap;
    map.m_QuaternionCount = counts.m_QuaternionCount;
    map.m_QuaternionIndex = clip.rotationMap;
    map.m_EulerIndex = clip.eulerMap;
    map.m_EulerOrder = clip.eulerOrderMap;
    map.m_ScaleCount = counts.m_ScaleCount;
    map.m_ScaleIndex = clip.scaleMap;
    map.m_FloatCount = counts.m_FloatCount;
    map.m_FloatIndex = clip.floatMap;
    map.m_IntCount = counts.m_IntCount;
    map.m_IntIndex = clip.intMap;
    map.m_IntIsReference = reinterpret_cast<uint16_t*>(clip.pptrFlagMap);
    if (clip.pptrCurveMapping != nullptr && !clip.pptrCurveMapping->empty())
    {
        // The table is passed on as bytes while its count is in entries, so a reader needs the
        // entry size as well: the passes hand constant.referenceStride to CopyClipValues next to
        // this map. The pointer goes stale if the mapping's storage is reallocated.
        map.m_ReferenceTable = reinterpret_cast<const uint8_t*>(clip.pptrCurveMapping->data());
        map.m_ReferenceCount = (uint32_t)clip.pptrCurveMapping->size();
    }
}

AnimationClipPlayable::AnimationClipPlayable(AnimationClip* clip, bool passThrough) : AnimationPlayable(passThrough)
{
    m_KindWord = 3;
    m_Clip = clip;
}

// Frees without asking m_Bound. After an Unbind the pointers are already reset, so nothing is
// released twice.
AnimationClipPlayable::~AnimationClipPlayable()
{
    FreeMemory();
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

int32_t AnimationClipPlayable::ScriptClassPlace() const
{
    return AnimationScriptingClasses::kPlace_animationClipPlayable;
}

// Setting the same clip again keeps the binding. For another clip only the pointer changes here;
// m_Memory keeps the old clip's constant and maps until the playable is unbound and bound again.
void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    RequestRebind(*this);
}

// Clears first so that a record shorter than the field leaves zeros behind it instead of bytes of
// the previous one; a longer record is cut off. CollectClipEvents copies these bytes into each
// span.
void AnimationClipPlayable::SetStateRecord(const void* record, size_t size)
{
    std::memset(m_StateRecord, 0, sizeof(m_StateRecord));
    std::memcpy(m_StateRecord, record, size < sizeof(m_StateRecord) ? size : sizeof(m_StateRecord));
}

// The old time must be saved before the base call replaces it: root motion and events cover the
// stretch from the previous time to the current one.
void AnimationClipPlayable::SetTime(double time)
{
    m_PreviousTime = (float)m_Time;
    Playable::SetTime(time);
}

// While kPlayableTimeSet is up, the previous time is left as it stands. After a SetTime from 1 to
// 3, the stretch thus still begins at 1; saving here again would make it begin at 3 and lose the
// jump.
void AnimationClipPlayable::AdvanceTime(double delta)
{
    if ((m_Flags & kPlayableTimeSet) == 0)
        m_PreviousTime = (float)m_Time;
    Playable::AdvanceTime(delta);
}

// The clip is not owned, so only the pointer is dropped. The sampling memory is left to Unbind or
// the destructor.
void AnimationClipPlayable::Destroy()
{
    AnimationPlayable::Destroy();
    m_Clip = nullptr;
}

void AnimationClipPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
    {
        // A clip made in code builds its block on demand, and a set made from a clip without one gives it no
        // maps: the Animator makes its set from the clips collected here.
        m_Clip->EnsureMuscleClip();
        clips.push_back(m_Clip);
    }
    AnimationPlayable::CollectClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    playables.push_back(this);
    AnimationPlayable::CollectClipPlayables(playables);
}

// A bound clip uses the range it is sampled over, so a start of 0.5 and a stop of 2.5 give 2; an
// unbound one asks the asset. The result can be 0, and those who divide by it test for that first.
float AnimationClipPlayable::Length() const
{
    if (const kestrane::ClipMuscleConstant* c = m_Memory.constant)
        return c->m_StopTime - c->m_StartTime;
    return m_Clip != nullptr ? m_Clip->GetLength() : 0.0f;
}

// Needs a bound clip, as m_Memory.constant is dereferenced unchecked. The clip's cycle offset and
// the playable's own are added, and a negative time is passed on as reverse. Returns the cycle
// count of the time. The cache and output go in as a pair, so the current and the previous time
// each keep their own.
float AnimationClipPlayable::Sample(float normalizedTime, kestrane::ClipCache& cache,
                                    kestrane::ClipOutputBuffer& output) const
{
    const kestrane::ClipMuscleConstant& c = *m_Memory.constant;
    float u = 0.0f, cycles = 0.0f;
    const float clipTime =
        kestrane::ComputeClipTime(m_Loop != 0, u, cycles, normalizedTime < 0.0f, normalizedTime, c.m_StartTime,
                                  c.m_StopTime, c.m_CycleOffset + m_CycleOffset, m_Speed, 0.0f);
    kestrane::EvaluateClip(*c.m_Clip.Get(), cache, clipTime, output);
    return cycles;
}

// Picks the values for slots the clip does not animate. A state that does not write defaults keeps
// the current values, so those properties hold still, but an additive layer does not take them.
// The callers dereference the result, so the input or the constant must supply defaults.
const kestrane::ValueArray* AnimationClipPlayable::Defaults(const EvalConstant& constant, const EvalInput& input) const
{
    if (!input.additiveLayer && !m_WriteDefaults && input.currentValues != nullptr)
        return input.currentValues;
    return input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues;
}

// Used when there is no clip data. With write defaults on, the cleared mask is the whole result:
// no slot counts as written. Otherwise the default values are copied and marked, for the root
// slots alone or for the whole array when values are wanted.
void AnimationClipPlayable::WriteDefaultsOnly(const EvalConstant& constant, const EvalInput& input,
                                              EvalOutput& output) const
{
    kestrane::ValueArrayMaskClear(output.mask);
    if (m_WriteDefaults)
        return;
    const kestrane::ValueArray* defaults =
        input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues;
    if (constant.hasRootValues)
    {
        kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                      output.mask, true);
        kestrane::ValueArrayCopyAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                   defaults, output.values);
    }
    if (input.valuesWanted)
    {
        kestrane::ValueArrayCopy(defaults, output.values);
        kestrane::ValueArrayMaskFill(output.mask, true);
    }
}

// Turns seconds into clip lengths: with a length of 2, a time of 3 becomes 1.5 and a previous time
// of 2.5 becomes 1.25. A clip of zero length stays at 0 instead of dividing by it. Only the
// playable's own cycle offset goes in; the evaluators get the clip constant separately.
kestrane::ClipTimeInput AnimationClipPlayable::TimeInput() const
{
    const float length = Length();
    kestrane::ClipTimeInput time;
    time.time = length != 0.0f ? (float)m_Time / length : 0.0f;
    time.previousTime = length != 0.0f ? m_PreviousTime / length : 0.0f;
    time.speed = m_Speed;
    time.mirror = m_Mirror != 0;
    time.cycleOffset = m_CycleOffset;
    return time;
}

// A gravity weight value written this frame wins, which is read from the output's mask, so the
// clip values must be copied before this is called. Without one, a humanoid takes the w entry of
// the clip's average speed, and so does a generic clip with root curves or a root motion bone.
// Only a generic clip with neither gets 1.
float AnimationClipPlayable::GravityWeight(const EvalConstant& constant, const EvalOutput& output) const
{
    const kestrane::ClipMuscleConstant& c = *m_Memory.constant;
    const int32_t gravity = constant.gravityWeightIndex;
    const bool gravityWritten = gravity >= 0 && output.mask != nullptr &&
                                (uint32_t)gravity < output.mask->m_FloatCount && output.mask->m_FloatValues[gravity];
    const float averageEntry = c.m_AverageSpeed.w;
    const bool plainRoot = !kestrane::HasRootCurves(c) && constant.rootMotionBoneIndex < 0;
    return gravityWritten      ? output.values->m_FloatValues[gravity]
           : constant.humanoid ? averageEntry
           : plainRoot         ? 1.0f
                               : averageEntry;
}

// Reads the curve output and the motion frames in m_Memory, so MotionPass must have filled both
// for the same time. The callers check that the pose exists, which it does only for a humanoid.
// Setting m_PoseSampled lets PosePass skip this work.
void AnimationClipPlayable::SampleHumanPose(const kestrane::ClipTimeInput& time)
{
    kestrane::HumanPose& pose = *m_Memory.humanPoses[0];
    kestrane::HumanPoseInit(pose);
    kestrane::EvaluateClipHumanPose(*m_Memory.constant, time, m_Memory.output->values, *m_Memory.frames, pose,
                                    m_Loop != 0);
    m_PoseSampled = 1;
}

void AnimationClipPlayable::WriteHumanPose(kestrane::HumanPose& destination) const
{
    using namespace kestrane;
    // Without hand goal curves the clip's hand goals are only the body's placement: the output keeps its own.
    HumanGoal hands[2] = {destination.m_GoalArray[kLeftHandGoal], destination.m_GoalArray[kRightHandGoal]};
    // The copy replaces the goals along with the rest, which is why the hands are saved before it.
    HumanPoseCopy(destination, *m_Memory.humanPoses[0]);
    if (!m_HasHandGoals)
    {
        destination.m_GoalArray[kLeftHandGoal] = hands[0];
        destination.m_GoalArray[kRightHandGoal] = hands[1];
    }
}

// Finds where the target will be at the wanted clip time and stores that relative to the current
// root frame, which MotionPass must already have put in m_Memory.frames. An unusable target
// returns early and leaves targetWritten false, as MotionPass set it.
void AnimationClipPlayable::MatchTarget(const EvalConstant& constant, const EvalInput& input,
                                        const kestrane::ClipTimeInput& time, EvalOutput& output)
{
    using namespace clipplayable;
    const kestrane::ClipMuscleConstant& c = *m_Memory.constant;
    // 0 is the root, 1 the body, and 2 to 5 are the human pose's goals 0 to 3.
    const int32_t target = input.targetIndex;
    // Goals are a humanoid's.
    if (target < 0 || target > 5 || (target >= 2 && (!constant.humanoid || m_Memory.humanPoses[1] == nullptr)))
        return;
    // The delta is taken: the previous-time buffers are free for the target's sample.
    kestrane::ClipTimeInput at = time;
    // With both times equal there is no motion between them; the evaluation yields the placement
    // at the target time rather than a delta.
    at.time = at.previousTime = input.targetNormalizedTime;
    kestrane::ClearClipOutputBuffer(m_Memory.previousOutput, m_Memory.binding->curveCount);
    Sample(at.time, *m_Memory.previousCache, *m_Memory.previousOutput);
    const kestrane::ClipRootXforms* rootXforms = nullptr;
    // The same choice of root source as in MotionPass; another one would put the target and the
    // current root in different frames. One sample stands for both times here.
    if (m_RootFromTransforms && !m_HasMotionCurves)
    {
        kestrane::GetClipRootXforms(constant.rootPositionIndex, constant.rootRotationIndex, c, *m_Memory.previousOutput,
                                    *m_Memory.previousOutput, m_Memory.map, *m_Memory.rootWorkspace);
        rootXforms = m_Memory.rootWorkspace;
    }
    const uint32_t loopOption = (m_Loop ? 1u : 0u) << kestrane::kClipMotionLoopShift;
    // Locals, so that the frame's own motion and frames survive: the last step still needs the
    // current relativeX.
    kestrane::RootMotionOutput motion;
    kestrane::ClipMotionFrames frames;
    kestrane::EvaluateClipRootMotion(c, at, m_Memory.previousOutput->values, m_Memory.previousOutput->values,
                                     rootXforms, motion, frames, constant.humanoid, loopOption);
    kestrane::xform placed = frames.relativeX;
    if (target == 1)
        placed = Compose(placed, frames.bodyX);
    else if (target >= 2)
    {
        // Uses the second pose because the first holds this frame's pose, which PosePass may still
        // write out.
        kestrane::HumanPose& pose = *m_Memory.humanPoses[1];
        kestrane::HumanPoseInit(pose);
        kestrane::EvaluateClipHumanPose(c, at, m_Memory.previousOutput->values, frames, pose, m_Loop != 0);
        placed = Compose(placed, pose.m_GoalArray[target - 2].m_X);
    }
    // A target in a later cycle of a looping clip lies past the whole cycles between.
    if (m_Loop)
    {
        const float offset = c.m_CycleOffset + m_CycleOffset;
        float u = 0.0f, targetCycles = 0.0f, currentCycles = 0.0f;
        kestrane::ComputeClipTime(true, u, targetCycles, at.time < 0.0f, at.time, c.m_StartTime, c.m_StopTime, offset,
                                  m_Speed, 0.0f);
        kestrane::ComputeClipTime(true, u, currentCycles, time.time < 0.0f, time.time, c.m_StartTime, c.m_StopTime,
                                  offset, m_Speed, 0.0f);
        // Cycle counts of 2 at the target and 0 now pass 2 on, moving the target by two passes
        // from startX to stopX. Without this it would seem to lie in the current cycle.
        placed = kestrane::AddLoopCycles(placed, frames.startX, frames.stopX, int32_t(targetCycles - currentCycles),
                                         m_Speed);
    }
    output.target = Relative(m_Memory.frames->relativeX, placed);
    output.targetWritten = true;
}

// The steps depend on each other: sampling first, then the value copies, then root motion, whose
// gravity weight reads the copied mask, then the human pose, which needs the motion frames, and
// the target match last.
void AnimationClipPlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    // A leaf's output holds a target only when it matched one this frame.
    output.targetWritten = false;
    // Adds to the flag instead of setting it, so a true already in the output stays. Motion curves
    // count even when root motion is not wanted.
    output.rootMotionWritten |= m_HasMotionCurves || (input.rootMotionWanted && m_RootFromTransforms);
    const kestrane::ClipMuscleConstant* c = m_Memory.constant;
    if (c == nullptr)
    {
        // Without clip data there is no motion to report. The pass still counts as done, so
        // PosePass does not run it again.
        kestrane::RootMotionOutputReset(output.motion);
        if (constant.hasRootValues || input.valuesWanted)
            WriteDefaultsOnly(constant, input, output);
        m_Sampled = 1;
        return;
    }
    const kestrane::ClipTimeInput time = TimeInput();

    const uint32_t curves = m_Memory.binding->curveCount;
    // Root motion is the difference between two times, so the previous one is sampled only when
    // motion is wanted.
    if (input.rootMotionWanted)
    {
        kestrane::ClearClipOutputBuffer(m_Memory.previousOutput, curves);
        Sample(time.previousTime, *m_Memory.previousCache, *m_Memory.previousOutput);
    }
    m_Cycle = Sample(time.time, *m_Memory.cache, *m_Memory.output);

    const kestrane::ValueArray* defaults = Defaults(constant, input);
    if (constant.hasRootValues || input.valuesWanted)
    {
        // Cleared once, ahead of both copies: clearing between them would lose the marks of the
        // root values.
        kestrane::ValueArrayMaskClear(output.mask);
        if (constant.hasRootValues)
            kestrane::CopyClipRootValues(constant.rootPositionIndex, constant.rootRotationIndex,
                                         constant.rootScaleIndex, *defaults, *m_Memory.output, m_Memory.map,
                                         *output.values, *output.mask, m_WriteDefaults != 0);
        if (input.valuesWanted)
            kestrane::CopyClipValues(*defaults, *m_Memory.output, m_Memory.map, constant.referenceStride,
                                     *output.values, *output.mask, m_WriteDefaults != 0, input.valueMask);
    }

    kestrane::ClipMotionFrames& frames = *m_Memory.frames;
    // A frame that takes neither branch below must not see the hasPosition and hasRotation of an
    // earlier one.
    frames = kestrane::ClipMotionFrames();
    const uint32_t loopOption = (m_Loop ? 1u : 0u) << kestrane::kClipMotionLoopShift;
    if (input.rootMotionWanted)
    {
        const kestrane::ClipRootXforms* rootXforms = nullptr;
        // Motion curves take precedence; the animated root transform is the source only when the
        // clip has none. The two samples are the two ends of the move.
        if (m_RootFromTransforms && !m_HasMotionCurves)
        {
            kestrane::GetClipRootXforms(constant.rootPositionIndex, constant.rootRotationIndex, *c,
                                        *m_Memory.previousOutput, *m_Memory.output, m_Memory.map,
                                        *m_Memory.rootWorkspace);
            rootXforms = m_Memory.rootWorkspace;
        }
        kestrane::EvaluateClipRootMotion(*c, time, m_Memory.previousOutput->values, m_Memory.output->values, rootXforms,
                                         output.motion, frames, constant.humanoid, loopOption);
        // Set after the evaluation, which fills output.motion.
        output.motion.gravityWeight = GravityWeight(constant, output);
        // On an additive layer the delta is replaced by a default transform, while the other
        // motion values stay.
        if (input.additiveLayer)
            kestrane::SetDeltaX(output.motion, kestrane::xform());
    }
    else if (constant.humanoid || input.humanPoseWanted)
    {
        // The root pose at the current time, with no motion since a previous one.
        kestrane::ClipTimeInput still = time;
        still.previousTime = still.time;
        kestrane::EvaluateClipRootMotion(*c, still, m_Memory.output->values, m_Memory.output->values, nullptr,
                                         output.motion, frames, constant.humanoid, loopOption);
    }

    // A humanoid's root values follow the clip's motion transform; without root motion its height keeps the
    // gravity weight's share.
    if (input.humanPoseWanted && constant.humanoid && frames.hasPosition)
    {
        // The factor applies to all three components: a weight of 0.5 turns a root at (2, 1, 4)
        // into (1, 0.5, 2). With root motion wanted the position is kept whole. The rotation below
        // is not scaled.
        const float gravity = input.rootMotionWanted ? 1.0f : GravityWeight(constant, output);
        const kestrane::xform& root = frames.relativeX;
        if (constant.rootPositionIndex >= 0)
        {
            // Comes after the value copies and so replaces what they put in the root slots. The
            // mask is set as well, so that the slot counts as written even if the clip has no
            // curve for it.
            output.values->m_PositionValues[constant.rootPositionIndex] =
                kestrane::float3(root.t.x * gravity, root.t.y * gravity, root.t.z * gravity);
            output.mask->m_PositionValues[constant.rootPositionIndex] = true;
        }
        if (frames.hasRotation && constant.rootRotationIndex >= 0)
        {
            output.values->m_QuaternionValues[constant.rootRotationIndex] = root.q;
            output.mask->m_QuaternionValues[constant.rootRotationIndex] = true;
        }
    }

    // Drops a pose that an earlier MotionPass sampled without a PosePass following it.
    m_PoseSampled = 0;
    if (constant.humanoid && m_HumanoidPose && m_Memory.humanPoses[0] != nullptr &&
        (input.valuesWanted || input.humanPoseWanted))
    {
        // Also sampled when only the values are wanted: nothing is written out then, but PosePass
        // finds the pose ready.
        SampleHumanPose(time);
        if (input.humanPoseWanted && output.humanPose != nullptr)
        {
            WriteHumanPose(*output.humanPose);
            output.humanPoseWritten = true;
        }
    }
    // Last, because it samples into the previous-time buffers that the root motion above reads.
    if (input.targetIndex >= 0 && input.rootMotionWanted)
        MatchTarget(constant, input, time, output);
    m_Sampled = 1;
}

// Writes the clip's values and human pose from what MotionPass sampled, without sampling the
// curves again when that pass has already run.
void AnimationClipPlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    if (!m_Sampled)
        MotionPass(constant, input, output);
    // Spent here, so the next update samples anew at its own time.
    m_Sampled = 0;
    if (m_Memory.constant == nullptr)
    {
        // Without clip data a state that writes defaults writes nothing; one that does not keeps the defaults.
        if (m_WriteDefaults)
            kestrane::ValueArrayMaskClear(output.mask);
        else
        {
            kestrane::ValueArrayCopy(input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues,
                                     output.values);
            kestrane::ValueArrayMaskFill(output.mask, true);
        }
        return;
    }
    kestrane::CopyClipValues(*Defaults(constant, input), *m_Memory.output, m_Memory.map, constant.referenceStride,
                             *output.values, *output.mask, m_WriteDefaults != 0, input.valueMask);
    if (constant.humanoid)
    {
        if (m_HumanoidPose && output.humanPose != nullptr && m_Memory.humanPoses[0] != nullptr)
        {
            // Sampling late gives the matching pose only if the playable's time has not moved
            // since MotionPass, as the curve output in m_Memory is from then.
            if (!m_PoseSampled)
                SampleHumanPose(TimeInput());
            WriteHumanPose(*output.humanPose);
        }
        // Or-ed in, so a true already in the output is kept.
        output.footIK |= m_IKOnFeet != 0;
        output.ikPass |= m_IKPass != 0;
        output.humanPoseWritten |= m_HumanoidPose != 0;
    }
    m_PoseSampled = 0;
}

// Adds at most one span, from the previous clip time to the current one, with wrapped cycles
// unrolled so that it runs in one direction. A clip that is unbound or has no events adds none and
// leaves the stored weight alone.
void AnimationClipPlayable::CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight)
{
    using namespace clipplayable;
    const kestrane::ClipMuscleConstant* c = m_Memory.constant;
    if (m_Clip == nullptr || c == nullptr || m_Clip->GetEvents().empty())
        return;
    // Compares with the weight of the last call, so m_EventWeight may be updated only after both
    // tests. Weights of 0, 0.3, 1, 0 and 0 give a fade-in at 0.3, a plain span at 1, one closing
    // span of weight 0, and then nothing.
    const bool fadeIn = weight > 0.0f && m_EventWeight == 0.0f;
    const bool fadeOut = weight == 0.0f && m_EventWeight > 0.0f;
    m_EventWeight = weight;
    if (!(weight > 0.0f || fadeIn || fadeOut))
        return;

    ClipEventSpan span;
    span.clip = m_Clip;
    span.clipInstanceID = m_Clip->GetInstanceID();
    span.weight = weight;
    span.speed = m_StateInfo != nullptr ? m_StateInfo->speed * m_Speed : m_Speed;
    // Copies as many bytes as the span's field holds, so m_StateRecord must be at least that
    // large.
    std::memcpy(span.stateRecord, m_StateRecord, sizeof(span.stateRecord));

    const float length = Length();
    float previous, current;
    // A parameter time of zero or more drives the clip in place of the playable's time and is
    // taken as normalised already. A negative one means there is no such time.
    if (m_PreviousParameterTime >= 0.0f)
    {
        previous = m_PreviousParameterTime;
        current = m_CurrentParameterTime;
    }
    else
    {
        previous = length != 0.0f ? m_PreviousTime / length : 0.0f;
        current = length != 0.0f ? (float)m_Time / length : 0.0f;
    }
    const bool reverse = m_Time < 0.0;
    const float offset = c->m_CycleOffset + m_CycleOffset;
    float u = 0.0f, previousCycles = 0.0f, currentCycles = 0.0f;
    float previousClipTime = kestrane::ComputeClipTime(m_Loop != 0, u, previousCycles, reverse, previous,
                                                       c->m_StartTime, c->m_StopTime, offset, span.speed, 0.0f);
    float currentClipTime = kestrane::ComputeClipTime(m_Loop != 0, u, currentCycles, reverse, current, c->m_StartTime,
                                                      c->m_StopTime, offset, span.speed, 0.0f);
    // Undoes the wrap of a loop. With a clip from 0 to 2 played forward, going from 1.8 in cycle 0
    // to 0.2 in cycle 1 makes the current time 0.2 + 2 = 2.2, so the span crosses the stop time
    // instead of running backwards. Backward play goes below the start time in the same way.
    if (currentCycles > previousCycles && span.speed > 0.0f)
        currentClipTime += length * (currentCycles - previousCycles);
    else if (currentCycles < previousCycles && span.speed < 0.0f)
        currentClipTime -= length * (previousCycles - currentCycles);

    // Moves the start against the direction of play, earlier for forward and later for backward,
    // so an event exactly at the starting time lies inside the span and not on its edge.
    if (fadeIn)
        previousClipTime -= span.speed < 0.0f ? -kFadeInLead : kFadeInLead;

    // The last span of a looping clip that fades out in a transition may reach past the
    // transition's end. This works out that end in clip time and cuts the span there.
    if (fadeOut && m_Loop && m_StateInfo != nullptr && m_StateInfo->inTransition)
    {
        float startU = 0.0f, startCycles = 0.0f;
        float end = kestrane::ComputeClipTime(true, startU, startCycles, reverse, m_StateInfo->transitionStart,
                                              c->m_StartTime, c->m_StopTime, offset, span.speed, 0.0f);
        // A start exactly on a cycle boundary is taken as the stop end of the range, not its
        // beginning: for a clip from 0 to 2, the end moves from 0 to 2 before the duration is
        // added.
        if (startU == 0.0f)
            end += length;
        // The duration is in seconds or in clip lengths: 0.25 of a clip of length 2 adds 0.5.
        end += m_StateInfo->transitionInSeconds ? m_StateInfo->transitionDuration
                                                : m_StateInfo->transitionDuration * length;
        // Rounding in the sums can leave the end a hair off the stop time, and the exact fmod test
        // below would then miss it.
        if (std::fabs(end - c->m_StopTime) <= kStopSnap)
            end = c->m_StopTime;
        if (currentClipTime >= end)
        {
            currentClipTime = end;
            // An end on a whole multiple of the length, such as 2 or 4 for a length of 2, switches
            // off firing at the end point itself.
            if (length != 0.0f && std::fmod(end, length) == 0.0f)
                span.fireAtEndPoint = false;
            // If the span began beyond the end already, it shrinks to a single point instead of
            // running backwards.
            if (previousClipTime > currentClipTime)
                previousClipTime = currentClipTime;
        }
    }
    span.previousTime = previousClipTime;
    span.time = currentClipTime;
    spans.push_back(span);
}

// The cycle count restarts even when the playable is already bound; the rest is skipped then, as
// allocating again would lose the memory held. A clip that is missing from the set or fails the
// checks leaves m_Memory empty, and the base Bind runs all the same.
void AnimationClipPlayable::Bind(const EvalConstant& constant)
{
    m_Cycle = 0.0f;
    if (m_Bound)
        return;
    const AnimationSetClip* entry = nullptr;
    for (uint32_t i = 0; m_Clip != nullptr && i < constant.clipCount && entry == nullptr; ++i)
        if (constant.clips[i].clip == m_Clip)
            entry = &constant.clips[i];
    const kestrane::ClipMuscleConstant* c = entry != nullptr ? m_Clip->GetMuscleClip() : nullptr;
    const kestrane::Clip* data = c != nullptr ? c->m_Clip.Get() : nullptr;
    const kestrane::ValueArray* counts = constant.defaultValues;
    kestrane::ClipValueIndexMap map;
    // Fills a local map, so m_Memory is not touched until every check has passed.
    if (data != nullptr && counts != nullptr)
        FillClipValueIndexMap(*entry, *counts, map);
    // A file's clip can name more curves in its bindings than its block holds: such a clip plays nothing.
    if (data != nullptr && counts != nullptr && clipplayable::MapsComplete(map) &&
        clipplayable::MappedCurveEnd(map) <= kestrane::ClipCurveCount(*data) &&
        entry->curveCount <= kestrane::ClipCurveCount(*data))
    {
        RuntimeBaseAllocator& allocator = m_Allocator;
        m_Memory.constant = c;
        m_Memory.binding = entry;
        m_Memory.map = map;
        m_HasMotionCurves = kestrane::HasMotionCurves(*c);
        m_HumanoidPose = kestrane::HasHumanCurves(*c);
        m_HasHandGoals = clipplayable::HasHandGoalCurves(*c);
        // True when the clip drives the slot: a null map, a negative slot and an entry of -1 all
        // mean it does not. The root rotation can come from quaternion or Euler curves, so both
        // maps are asked.
        const auto maps = [](const int16_t* indices, int32_t slot)
        { return indices != nullptr && slot >= 0 && indices[slot] != -1; };
        m_RootFromTransforms = maps(entry->positionMap, constant.rootPositionIndex) ||
                               maps(entry->rotationMap, constant.rootRotationIndex) ||
                               maps(entry->eulerMap, constant.rootRotationIndex);
        const uint32_t curves =
            entry->curveCount < kestrane::ClipCurveCount(*data) ? entry->curveCount : kestrane::ClipCurveCount(*data);
        // Two pairs of cache and output, one for the current time and one for the previous, which
        // MatchTarget borrows.
        m_Memory.cache = kestrane::CreateClipCacheForCurves(*data, curves, allocator);
        m_Memory.output = kestrane::CreateClipOutputBuffer(*data, allocator);
        m_Memory.previousCache = kestrane::CreateClipCacheForCurves(*data, curves, allocator);
        m_Memory.previousOutput = kestrane::CreateClipOutputBuffer(*data, allocator);
        m_Memory.rootWorkspace =
            new (allocator.Allocate(sizeof(kestrane::ClipRootXforms), alignof(kestrane::ClipRootXforms)))
                kestrane::ClipRootXforms();
        m_Memory.frames =
            new (allocator.Allocate(sizeof(kestrane::ClipMotionFrames), alignof(kestrane::ClipMotionFrames)))
                kestrane::ClipMotionFrames();
        // The poses stay null for a generic avatar, and the passes test for that.
        if (constant.humanoid)
            for (kestrane::HumanPose*& pose : m_Memory.humanPoses)
            {
                pose = new (allocator.Allocate(sizeof(kestrane::HumanPose), alignof(kestrane::HumanPose)))
                    kestrane::HumanPose();
                kestrane::HumanPoseInit(*pose);
            }
        // An explicit override wins over the clip's own loop setting.
        m_Loop = m_LoopOverride ? m_LoopOverrideValue : c->m_LoopTime;
    }
    AnimationPlayable::Bind(constant);
}

void AnimationClipPlayable::FreeMemory()
{
    RuntimeBaseAllocator& allocator = m_Allocator;
    kestrane::DestroyClipCache(m_Memory.cache, allocator);
    kestrane::DestroyClipCache(m_Memory.previousCache, allocator);
    kestrane::DestroyClipOutputBuffer(m_Memory.output, allocator);
    kestrane::DestroyClipOutputBuffer(m_Memory.previousOutput, allocator);
    // This and the frames are released without a destructor call, unlike the poses below, so
    // neither type may come to own a resource.
    if (m_Memory.rootWorkspace != nullptr)
        allocator.Deallocate(m_Memory.rootWorkspace);
    if (m_Memory.frames != nullptr)
        allocator.Deallocate(m_Memory.frames);
    for (kestrane::HumanPose* pose : m_Memory.humanPoses)
        if (pose != nullptr)
        {
            pose->~HumanPose();
            allocator.Deallocate(pose);
        }
    // Nulls the constant too, which is how the passes know there is no clip data, and leaves a
    // later call nothing to free.
    m_Memory = Memory();
}

// Frees while m_Bound still tells whether there was a binding, then lets the base unbind.
void AnimationClipPlayable::Unbind()
{
    if (m_Bound)
        FreeMemory();
    AnimationPlayable::Unbind();
}
