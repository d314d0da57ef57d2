/*
 * Runs an Animator's frame in two passes over a list of playable outputs. UpdatePass1 evaluates
 * root motion in jobs, then fires clip events and state messages and moves the root; UpdatePass2
 * evaluates the pose, solves humanoid IK around the script callbacks, writes the transforms and
 * ends the frame. Each pass gathers one record per Animator and hands the records to small step
 * functions, which meet in the Animator's evaluation result and avatar data set. The first pass
 * must come first: the pose evaluation builds on the values it left and reads the root's transform
 * again after it moved. Scripts run between the steps and can end a record, so after a callback
 * the code asks the record again before going on.
 */
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorJobs.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/avatar/AvatarIK.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Interfaces/RootMotionData.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace animatorupdate
{
// Records of Animators in this mode take the time manager's unscaled delta instead of the graph's,
// but only while the world is playing.
constexpr int32_t kUpdateUnscaledTime = 2;
// The state events sent together after the root-motion jobs. Move and IK events are left out,
// because each has its own point in the frame.
constexpr int32_t kEnterExitUpdate = kestrane::kStateEnterEvent | kestrane::kStateExitEvent | kestrane::kStateUpdateEvent;

// Script callbacks under this may not destroy objects at once: the records still point at them.
class RestrictedScriptCalls
{
public:
    // The bit is added to the restrictions already in force and the former value comes back on
    // destruction, so scopes can nest and an outer restriction outlives an inner one.
    RestrictedScriptCalls() : m_Previous(SetScriptCallRestrictions(GetScriptCallRestrictions() | kForbidImmediateDestroy)) {}
    ~RestrictedScriptCalls() { SetScriptCallRestrictions(m_Previous); }
    RestrictedScriptCalls(const RestrictedScriptCalls&) = delete;
    RestrictedScriptCalls& operator=(const RestrictedScriptCalls&) = delete;

private:
    uint32_t m_Previous;
};

bool Alive(const AnimatorJob& record)
{
    return record.AnimatorAlive();
}

// The records' objects lie apart in memory and workers wrote many of them last: a loop over the records starts
// loading a later record's while it works on one, a step further for each pointer followed.
// Prefetches never fault; the pointers read are those of a live Animator, as the loop's own reads.
void PrefetchLines(const void* start, int lines)
{
    // A null start loads nothing. Lines are taken as 64 bytes, so four lines touch offsets 0, 64,
    // 128 and 192.
    if (const char* at = static_cast<const char*>(start))
        for (int line = 0; line < lines; ++line)
            __builtin_prefetch(at + 64 * line);
}

// First of three prefetch stages in the serial end of the root-motion pass, used on the record
// three ahead. It loads the playable list that the next stage walks one turn later, when the
// record is two ahead.
void PrefetchAnimatorData(const AnimatorJob& record)
{
    if (!Alive(record))
        return;
    __builtin_prefetch(record.controller);
    __builtin_prefetch(&record.animator->GetControllerPlayables());
}

// Second stage, two records ahead: walks the list loaded a turn earlier and loads what the last
// stage has to read through, namely each playable's memory and the evaluation result.
void PrefetchControllerPlayables(const AnimatorJob& record)
{
    if (!Alive(record))
        return;
    for (const AnimatorControllerPlayable* playable : record.animator->GetControllerPlayables())
        __builtin_prefetch(&playable->GetMemory());
    if (record.controller != nullptr)
        __builtin_prefetch(record.controller->bindings);
    __builtin_prefetch(record.animator->GetEvaluationResult());
}

// Last stage, for the very next record: the update stages that EndRootMotionPass tests and
// advances, and the data its root write needs.
void PrefetchControllerMemoryAndRoot(const AnimatorJob& record)
{
    if (!Alive(record))
        return;
    for (const AnimatorControllerPlayable* playable : record.animator->GetControllerPlayables())
        if (const kestrane::ControllerMemory* memory = playable->GetControllerMemory())
            __builtin_prefetch(&memory->m_UpdateStage);
    // The values the root's writes read, and the block's header with the first element's local values, which
    // follow it.
    if (const EvalOutput* result = record.animator->GetEvaluationResult())
        PrefetchLines(result->values, 4);
    PrefetchLines(record.transform.hierarchy, 4);
}

Vector3f ToVector(const kestrane::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// A rotation too small to normalise is no rotation.
Quaternionf NormalizedOrIdentity(const Quaternionf& q)
{
    // The limit is on the squared length, so a length of about 1e-15 is the cut-off. (0, 0, 0, 2)
    // has 4 and is scaled by 0.5 to (0, 0, 0, 1); all zeros, or a NaN, fails the comparison and
    // gives identity instead of a division by zero.
    const float lengthSquared = Dot(q, q);
    return lengthSquared > 1e-30f ? q * (1.0f / std::sqrt(lengthSquared)) : Quaternionf::identity();
}

// Sets only position and rotation: the scale in the workspace stays as it was, and
// ProcessRootMotionJob multiplies it into the motion. Without a hierarchy the earlier transform
// stands.
void ReadGlobalTRS(const AnimatorJob& record, kestrane::HumanWorkPoses& workspace)
{
    if (record.transform.hierarchy == nullptr)
        return;
    const Vector3f t = transformhierarchy::WorldPosition(*record.transform.hierarchy, record.transform.index);
    const Quaternionf q = transformhierarchy::WorldRotation(*record.transform.hierarchy, record.transform.index);
    workspace.m_AvatarX.t = kestrane::float3(t.x, t.y, t.z);
    workspace.m_AvatarX.q = kestrane::float4(q.x, q.y, q.z, q.w);
}

// Called from the serial parts only. A root written inside a job is marked with rootWritten and
// queued afterwards, so that the order of the queue does not depend on the workers.
void QueueHierarchy(const AnimatorJob& record)
{
    if (record.transform.hierarchy != nullptr)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueHierarchy(*record.transform.hierarchy);
}

// The root-motion pass's end runs in its jobs when no script can run between them and it, and each record
// writes its own hierarchy.
struct RootMotionPassData
{
    // One delta for the whole pass, from the first output's graph. A record on unscaled time
    // carries its own in record.deltaTime, and the evaluation uses that one.
    float deltaTime;
    bool endInJobs;
};

// The start runs for an Animator that is alive even if its record is not live, so that the delta
// and the written mark are fresh in either case; the evaluation needs a live record. When the pass
// ends in jobs, the end follows here on the same worker.
void RootMotionStep(AnimatorJob& record, void* userData)
{
    if (record.AnimatorAlive())
        record.animator->StartRootMotionJob(record);
    if (record.IsLive())
        record.animator->ProcessRootMotionJob(record);
    const RootMotionPassData& pass = *static_cast<const RootMotionPassData*>(userData);
    if (pass.endInJobs)
        record.animator->EndRootMotionPass(record, pass.deltaTime, true);
}

// The write the pose asks for is requested in the same job: no script runs before the write jobs.
void PoseStep(AnimatorJob& record, void*)
{
    if (!record.IsLive())
        return;
    record.animator->ProcessAnimationJob(record);
    // WriteRecord does nothing without this request and clears it when it writes, so one request
    // gives one write.
    record.avatar->memory->writeRequested = true;
}

void IKSetupStep(AnimatorJob& record, void*)
{
    if (record.IsLive())
        record.animator->PrepareIKJob(record);
}

void IKSolveStep(AnimatorJob& record, void*)
{
    if (record.IsLive())
        record.animator->SolveIKJob(record);
}

kestrane::float3 ToFloat3(const Vector3f& v)
{
    return kestrane::float3(v.x, v.y, v.z);
}

// The first output's graph speaks for all of them. No output or no graph gives 0, which the ends
// of both passes treat as no time passed: evaluations marked pending stay pending.
float FirstGraphDeltaTime(const dynamic_array<PlayableOutput*>& outputs)
{
    if (outputs.empty() || outputs[0]->GetGraph() == nullptr)
        return 0.0f;
    return static_cast<float>(outputs[0]->GetGraph()->GetLastDeltaTime());
}
} // namespace animatorupdate
} // namespace

// A script that handles the move message needs the motion even when the Animator is not set to
// apply it, so either reason is enough.
bool Animator::WantsRootMotion()
{
    return m_ApplyRootMotion || (m_GameObject != nullptr && m_GameObject->WillHandleMessage(kAnimatorMove));
}

// Replaces the evaluation result with one that fits the current evaluation constant. If that
// constant has no values, m_Result stays null and the evaluation and write steps return early. The
// output poses point at the motion inside the result, so that pointer has to be renewed on each
// call or it would refer to the destroyed one.
void Animator::SyncResultBuffer()
{
    if (m_Result != nullptr)
        DestroyEvalOutput(m_Result, m_Allocator);
    m_Result = nullptr;
    if (m_EvalConstant.values != nullptr)
        m_Result = CreateEvalOutput(m_EvalConstant, m_EvalConstant.humanoid, m_Allocator);
    // The poses own their value arrays; only the motion is shared.
    if (kestrane::AvatarOutputPoses* output = m_AvatarDataSet.output)
        output->m_Motion = m_Result != nullptr ? &m_Result->motion : nullptr;
}

// Must run before ProcessRootMotionJob, which takes the delta back from the avatar input to work
// out velocities. The written mark cleared here is set by WriteWithoutHierarchy in the second
// pass.
void Animator::StartRootMotionJob(const AnimatorJob& record)
{
    if (m_AvatarDataSet.input != nullptr)
    {
        m_AvatarDataSet.input->m_DeltaTime = record.deltaTime;
        m_AvatarDataSet.input->m_LinearVelocityBlending = m_LinearVelocityBlending;
    }
    if (m_AvatarDataSet.workspace != nullptr)
        m_AvatarDataSet.workspace->writtenThisFrame = false;
}

// Evaluates the outputs for root motion and turns the local delta into a world-space step,
// velocities and the transform the avatar should reach. Nothing moves yet: the results wait in
// m_RootMotion and the workspace for ApplyRootMotion or a script.
void Animator::ProcessRootMotionJob(AnimatorJob& record)
{
    using namespace animatorupdate;
    // Reset ahead of the early returns, so that a frame without an evaluation does not repeat the
    // motion of the last one.
    m_RootMotion = AnimatorRootMotion();
    kestrane::HumanWorkPoses* workspace = m_AvatarDataSet.workspace;
    if (workspace != nullptr)
        ReadGlobalTRS(record, *workspace);
    if (m_Result == nullptr || m_ValueMask == nullptr)
        return;
    // The flag after rootMotionWanted, like the last argument of EvaluateOutputs below, tells the
    // passes apart: true here, false in ProcessAnimationJob.
    PrepareEvalInputForPass(m_EvalConstant, record.rootMotionWanted, true, m_EvalInput, *m_ValueMask);
    // The evaluation starts from the defaults and a clear mask instead of last frame's values. The
    // pose pass does not repeat this and goes on from the values left here.
    if (m_EvalConstant.defaultValues != nullptr)
        kestrane::ValueArrayCopy(m_EvalConstant.defaultValues, m_Result->values);
    kestrane::ValueArrayMaskClear(m_Result->mask);
    kestrane::RootMotionOutputInit(m_Result->motion);
    m_Result->rootMotionWritten = false;
    EvaluateOutputs(record, m_EvalConstant, m_EvalInput, *m_Result, true);
    if (m_ControllerDataSet.bindings != nullptr)
        StoreConstantTransformValues(*m_ControllerDataSet.bindings, *m_Result->values);
    // If no output wrote root motion, the workspace keeps the transform just read from the
    // hierarchy and m_RootMotion stays as reset.
    if (m_Result->rootMotionWritten && workspace != nullptr)
    {
        // A copy, since the workspace's transform is overwritten below while the old position,
        // rotation and scale are still needed.
        const kestrane::xform avatar = workspace->m_AvatarX;
        AvatarDataSet& set = m_AvatarDataSet;
        if (m_EvalConstant.humanoid && set.constant != nullptr && set.input != nullptr && set.memory != nullptr &&
            set.output != nullptr)
        {
            // The pivot between the feet keeps the planted foot where it stands: its drift comes off the delta.
            set.memory->m_AvatarX = avatar;
            // set.output shares its motion with m_Result, so a correction made here shows in the
            // delta read below. That is why both calls come before the delta is taken.
            kestrane::UpdateFeetPivot(*set.constant, *set.input, *set.memory, *workspace, *set.output);
            kestrane::AdvanceAvatarTransform(*set.constant, *set.input, *set.output, *set.memory);
        }
        const kestrane::RootMotionOutput& motion = m_Result->motion;
        const Quaternionf rotation(avatar.q.x, avatar.q.y, avatar.q.z, avatar.q.w);
        // The weight scales the velocity only, never the position delta. It is 1 for an Animator
        // that is not humanoid and for an index outside the float values; the sign is tested
        // before the cast, which would turn -1 into a huge number.
        const float gravity = m_EvalConstant.humanoid && m_EvalConstant.gravityWeightIndex >= 0 &&
                                      uint32_t(m_EvalConstant.gravityWeightIndex) < m_Result->values->m_FloatCount
                                  ? m_Result->values->m_FloatValues[m_EvalConstant.gravityWeightIndex]
                                  : 1.0f;
        Vector3f local = ToVector(motion.deltaPosition);
        // The delta is in the avatar's own space, so it is scaled first and then turned by the
        // rotation before this step. A delta of (0, 0, 1) with scale 2 and a quarter turn about y
        // becomes (0, 0, 2) and then (2, 0, 0).
        local = Vector3f(local.x * avatar.s.x, local.y * avatar.s.y, local.z * avatar.s.z);
        const Vector3f delta = RotateVectorByQuat(rotation, local);
        const Quaternionf turn = NormalizedOrIdentity(
            Quaternionf(motion.deltaRotation.x, motion.deltaRotation.y, motion.deltaRotation.z, motion.deltaRotation.w));
        const float dt = m_AvatarDataSet.input != nullptr ? m_AvatarDataSet.input->m_DeltaTime : 0.0f;
        m_RootMotion.deltaPosition = delta;
        m_RootMotion.deltaRotation = turn;
        // With no time passed the velocities stay as reset, which avoids dividing by zero; the
        // deltas above are kept all the same.
        if (dt > 0.0f)
        {
            m_RootMotion.velocity = delta * (gravity / dt);
            // w is the cosine of half the angle and the vector part is the axis times its sine, so
            // dividing by the sine leaves the axis. A quarter turn about y in 0.5 s has w and y of
            // 0.7071, an angle of 1.5708 and a result of 3.1416 radians per second. The clamp
            // keeps a w rounded past 1 from giving NaN, and a turn too small to have an axis is
            // left out.
            const float angle = 2.0f * std::acos(std::clamp(turn.w, -1.0f, 1.0f));
            const float sine = std::sqrt(std::max(0.0f, 1.0f - turn.w * turn.w));
            if (sine > 1e-6f)
                m_RootMotion.angularVelocity = Vector3f(turn.x, turn.y, turn.z) * (angle / (sine * dt));
        }
        // The turn stands on the right, so it is about the avatar's own axes. Normalising stops
        // rounding errors from growing over the frames.
        const Quaternionf moved = NormalizedOrIdentity(rotation * turn);
        // From here on the workspace holds the target, not the present transform. ApplyRootMotion
        // moves the transform to it later in this pass.
        workspace->m_AvatarX.t = kestrane::float3(avatar.t.x + delta.x, avatar.t.y + delta.y, avatar.t.z + delta.z);
        workspace->m_AvatarX.q = kestrane::float4(moved.x, moved.y, moved.z, moved.w);
        m_RootMotion.pivotPosition = ToVector(kestrane::float4(avatar.t.x, avatar.t.y, avatar.t.z, 0.0f));
        m_RootMotion.bodyPosition = m_RootMotion.pivotPosition;
        m_RootMotion.bodyRotation = moved;
    }
    // Only clips with events add entries.
    if ((m_InternalBits & kFiringEvents) != 0 || !m_HasAnimationEvents)
        return;
    // Only collected here, since this may run on a worker; FireEvents calls the handlers once the
    // jobs are done. While the Animator is firing, none are collected, in step with FireEvents,
    // which does not nest.
    for (const AnimatorJobOutput& entry : record.outputs)
        if (AnimationPlayable* source = entry.Resolve())
            source->CollectClipEvents(record.events, 1.0f);
}

// The frame's second evaluation, for the pose. The transform is read again because the root-motion
// pass and its scripts may have moved it, and the ready mark is cleared first so that a frame
// without a solve does not write an old human pose.
void Animator::ProcessAnimationJob(AnimatorJob& record)
{
    m_HumanPoseReady = false;
    if (m_AvatarDataSet.workspace != nullptr)
        animatorupdate::ReadGlobalTRS(record, *m_AvatarDataSet.workspace);
    if (m_Result == nullptr || m_ValueMask == nullptr)
        return;
    PrepareEvalInputForPass(m_EvalConstant, record.rootMotionWanted, false, m_EvalInput, *m_ValueMask);
    // Cleared so that both speak for this evaluation alone: footIK decides in PrepareIKJob whether
    // the foot goals are computed, and ikPass becomes the request below.
    m_Result->footIK = m_Result->ikPass = false;
    EvaluateOutputs(record, m_EvalConstant, m_EvalInput, *m_Result, false);
    if (m_ControllerDataSet.bindings != nullptr)
        StoreConstantTransformValues(*m_ControllerDataSet.bindings, *m_Result->values);
    // UpdatePass2 reads the request twice: to count a pass for an Animator whose layer count is 0,
    // and to send the callback on layer 0.
    if (m_AvatarDataSet.input != nullptr)
        m_AvatarDataSet.input->m_IKRequested = m_Result->ikPass;
}

// Prepares the blended human pose for the solver. It needs the result's human pose and the first
// two pose buffers of the output; if one is missing, the avatar data are left as they were.
void Animator::PrepareIKJob(AnimatorJob&)
{
    AvatarDataSet& set = m_AvatarDataSet;
    kestrane::AvatarOutputPoses* output = set.output;
    if (m_Result == nullptr || m_Result->humanPose == nullptr || output == nullptr || set.memory == nullptr ||
        set.workspace == nullptr || set.input == nullptr || output->m_HumanPose[0] == nullptr ||
        output->m_HumanPose[1] == nullptr)
        return;
    // The blended pose places the body and gives the muscles alike.
    kestrane::HumanPoseCopy(*output->m_HumanPose[0], *m_Result->humanPose);
    // The destination comes first in this call, whereas ValueArrayCopy in the root-motion job
    // takes its source first.
    kestrane::HumanPoseCopy(*output->m_HumanPose[1], *m_Result->humanPose);
    // The body lands under the transform as the pose job found it, root motion already applied.
    set.memory->m_AvatarX = set.workspace->m_AvatarX;
    // A state flagged for foot IK keeps the feet on the goals its pose gives them.
    set.input->m_ComputeFootGoals = m_Result->footIK;
    // True only if there is a controller, there are as many controllers as bound outputs, and none
    // has more than one layer. One controller beside a second output of another kind gives false,
    // and so does a single controller with two layers.
    bool singleLayer = !m_ControllerPlayables.empty() && m_ControllerPlayables.size() == m_BoundOutputs.size();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        singleLayer = singleLayer && playable->GetLayerCount() <= 1;
    kestrane::PrepareHumanIK(*set.constant, *set.input, *output, *set.memory, *set.workspace,
                             singleLayer || set.input->m_WholePose);
}

// Runs once after the setup and once more after each layer's callbacks. The transform is read each
// time, because a callback can move the object. Without ikApply it stops there and the ready mark
// keeps the answer of the last solve.
void Animator::SolveIKJob(AnimatorJob& record)
{
    AvatarDataSet& set = m_AvatarDataSet;
    if (set.workspace == nullptr)
        return;
    animatorupdate::ReadGlobalTRS(record, *set.workspace);
    if (set.memory == nullptr || set.output == nullptr || set.input == nullptr || !set.memory->ikApply)
        return;
    // Hints come from the pose as retargeted, before any callback moved a goal.
    kestrane::ApplyHumanIK(*set.constant, *set.input, *set.output, *set.memory, *set.workspace, set.memory->ikReset);
    m_HumanPoseReady =
        kestrane::WriteHumanPoseToAvatarPose(*set.constant, *set.input, *set.output, *set.memory, *set.workspace);
}

// The gate for SetIKGoal, SetIKHint and SetLookAt: outside SendIKCallbacks it gives null and they
// return false without changing anything. Scripts write into the third buffer, apart from the two
// that PrepareIKJob fills.
kestrane::HumanPose* Animator::CallbackIKPose()
{
    if ((m_InternalBits & kSendingIKCallbacks) == 0 || m_AvatarDataSet.output == nullptr)
        return nullptr;
    return m_AvatarDataSet.output->m_HumanPose[2];
}

bool Animator::SetIKGoal(int goal, const Vector3f& position, const Quaternionf& rotation, float positionWeight,
                         float rotationWeight)
{
    using namespace animatorupdate;
    kestrane::HumanPose* pose = CallbackIKPose();
    if (pose == nullptr || goal < 0 || goal >= int(kestrane::kHumanGoalCount))
        return false;
    kestrane::HumanGoal& target = pose->m_GoalArray[goal];
    target.m_X.t = ToFloat3(position);
    // The rotation may come in at any length and a zero one becomes identity; the weights are held
    // to 0 to 1, so 1.5 counts as 1.
    const Quaternionf q = NormalizedOrIdentity(rotation);
    target.m_X.q = kestrane::float4(q.x, q.y, q.z, q.w);
    target.m_WeightT = Clamp01(positionWeight);
    target.m_WeightR = Clamp01(rotationWeight);
    return true;
}

// Changes only the hint of this goal. The goal's own position, rotation and weights stay as
// SetIKGoal or the solver left them.
bool Animator::SetIKHint(int goal, const Vector3f& position, float weight)
{
    using namespace animatorupdate;
    kestrane::HumanPose* pose = CallbackIKPose();
    if (pose == nullptr || goal < 0 || goal >= int(kestrane::kHumanGoalCount))
        return false;
    pose->m_GoalArray[goal].m_HintT = ToFloat3(position);
    pose->m_GoalArray[goal].m_HintWeightT = Clamp01(weight);
    return true;
}

bool Animator::SetLookAt(const Vector3f& position, float bodyWeight, float headWeight, float eyesWeight,
                         float clampWeight)
{
    using namespace animatorupdate;
    kestrane::HumanPose* pose = CallbackIKPose();
    if (pose == nullptr)
        return false;
    pose->m_LookAtPosition = ToFloat3(position);
    // The stored order is not that of the parameters: clamp comes first, then body, head and eyes.
    // Body 0.3, head 1, eyes 0 and clamp 0.5 are stored as (0.5, 0.3, 1, 0).
    pose->m_LookAtWeight =
        kestrane::float4(Clamp01(clampWeight), Clamp01(bodyWeight), Clamp01(headWeight), Clamp01(eyesWeight));
    return true;
}

// Calls the handlers for the events the root-motion job collected. The bit stops a handler that
// updates this Animator again from starting a second round inside the first.
void Animator::FireEvents(AnimatorJob& record)
{
    using namespace animatorupdate;
    if ((m_InternalBits & kFiringEvents) != 0)
        return;
    m_InternalBits |= kFiringEvents;
    for (const ClipEventSpan& span : record.events)
    {
        // An earlier handler may have ended the record; its remaining events are then dropped.
        if (!record.IsLive())
            break;
        // The span holds an ID instead of a pointer, so a clip that has gone since the job is
        // found to be missing and is skipped.
        AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(span.clipInstanceID));
        if (clip == nullptr)
            continue;
        AnimationEventFiring firing;
        FillEventFiring(span, firing);
        clip->FireAnimationEvents(firing, *this);
    }
    record.events.clear();
    // The event list belongs to the record and can be emptied in any case, but the bit lies in the
    // Animator, which a handler may have destroyed.
    if (Alive(record))
        m_InternalBits &= ~uint32_t(kFiringEvents);
}

// Sends the state events in the mask to the behaviours of each controller and tells whether one of
// them handled any; a layer filter of -1 takes every layer. A callback may rebuild the
// controllers, so the playable is found again through its handle before each use and left as soon
// as it is no longer the same object.
bool Animator::SendBehaviourMessages(int32_t mask, const AnimatorJob& record, int32_t layerFilter)
{
    if (!m_HasStateMachineBehaviours)
        return false;
    bool handled = false;
    // Callbacks may change the list.
    dynamic_array<HPlayable> playables(kMemTempAlloc);
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playables.push_back(playable->GetHandle());
    for (const HPlayable& handle : playables)
    {
        const auto resolve = [&handle] { return AnimationPlayableAs<AnimatorControllerPlayable>(handle.Resolve()); };
        AnimatorControllerPlayable* playable = resolve();
        if (playable == nullptr || playable->GetMemory().constant == nullptr || !playable->HasBehaviours() ||
            playable->GetControllerMemory() == nullptr || playable->GetControllerMemory()->m_UpdateStage == 0)
            continue;
        if (!record.IsLive())
            break;
        const kestrane::ControllerConstant& constant = *playable->GetMemory().constant;
        for (uint32_t s = 0; s < constant.m_StateMachineCount && resolve() == playable && record.IsLive(); ++s)
        {
            const kestrane::ControllerWorkspace* workspace = playable->GetMemory().workspace;
            if (workspace == nullptr || s >= workspace->count || workspace->stateMachineOutputs[s] == nullptr)
                continue;
            // A copy, because the callbacks below may change or replace the workspace while the
            // steps are still being worked through.
            const kestrane::StateMachineOutput messages = *workspace->stateMachineOutputs[s];
            // Once a transition has completed, the state that was next is already the current one.
            // On a move from A to B, A's events are then sent with state info 2 and B's with 0;
            // while the transition is still running they are sent with 0 and 1. The steps also fix
            // the order of the callbacks: current, exit, next.
            const bool moved = messages.transitionCompleted;
            for (int32_t l = 0; l < int32_t(constant.m_LayerCount) && resolve() == playable && record.IsLive(); ++l)
            {
                const kestrane::LayerConstant* layer = playable->GetLayerConstant(l);
                // State machines are the outer loop and layers the inner, so layers that share a
                // machine each get its messages with their own layer index.
                if (layer == nullptr || layer->m_StateMachineIndex != s || (layerFilter != -1 && layerFilter != l))
                    continue;
                const struct
                {
                    int32_t bits;
                    int which;
                } steps[] = {{messages.currentEvents, moved ? 2 : 0},
                             {messages.exitEvents, 3},
                             {messages.nextEvents, moved ? 0 : 1}};
                for (const auto& step : steps)
                {
                    if ((step.bits & kestrane::kNoStateEvents) != 0 || (step.bits & mask) == 0 || !record.IsLive() ||
                        resolve() != playable)
                        continue;
                    AnimatorStateInfo info;
                    if (playable->GetAnimatorStateInfo(l, step.which, info))
                        handled = playable->GetBehaviourPlayer().SendStateMessage(info, l, step.bits & mask) || handled;
                }
            }
        }
    }
    return handled;
}

dynamic_array<int32_t> Animator::CollectBehaviours(ScriptingClassPtr klass)
{
    dynamic_array<int32_t> found(kMemTempAlloc);
    if (!m_HasStateMachineBehaviours)
        return found;
    // The controller list is walked below, so an Animator that is not set up is built first. One
    // without behaviours has returned by now and is not built for this.
    if (!m_Initialized || m_BoundOutputs.empty())
        Build();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        for (int32_t id : playable->GetBehaviours(klass))
            found.push_back(id);
    return found;
}

// Settles who moves the root. The object's own move handler and the behaviours come first; if
// neither takes the move and root motion is on, the built-in message offers it to other
// components, and if none claims it the transform is set directly.
void Animator::ApplyRootMotion(AnimatorJob& record, float deltaTime)
{
    using namespace animatorupdate;
    (void)deltaTime;
    m_InternalBits |= kApplyingRootMotion;
    bool byScript = false;
    if (m_GameObject->WillHandleMessage(kAnimatorMove))
    {
        MessageData none;
        m_GameObject->SendMessage(kAnimatorMove, none);
        // Having a handler is enough: what the script does with the motion is not asked, and the
        // Animator no longer applies it.
        byScript = true;
    }
    if (!Alive(record))
        return;
    bool byBehaviour = false;
    {
        RestrictedScriptCalls restricted;
        // Sent even when the object's script has taken the move, so behaviours see the motion
        // either way.
        byBehaviour = SendBehaviourMessages(kestrane::kStateMoveEvent, record, -1);
    }
    if (record.IsLive() && !byScript && !byBehaviour && m_ApplyRootMotion && m_AvatarDataSet.workspace != nullptr)
    {
        const kestrane::xform& avatar = m_AvatarDataSet.workspace->m_AvatarX;
        RootMotionData data;
        data.deltaPosition = m_RootMotion.deltaPosition;
        data.rotation = NormalizedOrIdentity(Quaternionf(avatar.q.x, avatar.q.y, avatar.q.z, avatar.q.w));
        data.gravityWeight = m_Result != nullptr ? m_Result->motion.gravityWeight : 0.0f;
        MessageData message;
        message.SetData(&data, &NonObjectTypes::RootMotionData);
        m_GameObject->SendMessage(kAnimatorMoveBuiltin, message);
        if (!Alive(record))
            return;
        // A receiver claims the move by setting handled. Otherwise the transform goes straight to
        // the target in the workspace, not by adding the delta to wherever it now stands.
        if (data.handled == 0 && record.IsLive())
            if (Transform* transform = m_GameObject->GetTransformPtr())
            {
                const Vector3f before = transform->GetPosition();
                const Quaternionf beforeRotation = transform->GetRotation();
                transform->SetPositionAndRotation(ToVector(kestrane::float4(avatar.t.x, avatar.t.y, avatar.t.z, 0.0f)),
                                                  data.rotation);
                // Compared with what the transform reports after the write, so that a root that
                // did not move is not queued as changed.
                if (!(before == transform->GetPosition()) || !(beforeRotation == transform->GetRotation()))
                    QueueHierarchy(record);
            }
    }
    // The bound root values are written whoever moved the root. Position and rotation are left out
    // when a script, a behaviour or root motion owns them, since the curve values would otherwise
    // undo the move.
    if (record.IsLive() && WriteRootValues(record, byScript || byBehaviour || m_ApplyRootMotion))
        QueueHierarchy(record);
    if (Alive(record))
        m_InternalBits &= ~uint32_t(kApplyingRootMotion);
}

bool Animator::WriteRootValues(AnimatorJob& record, bool skipPositionAndRotation)
{
    Transform* transform = m_Result != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    if (transform == nullptr)
        return false;
    // Taken again because a callback may have put the object under another parent, and
    // QueueHierarchy uses what the record holds. A true result obliges the caller to queue the
    // hierarchy.
    record.transform = transform->GetTransformAccess();
    return WriteRootTransform(*m_ControllerDataSet.bindings, *m_Result->values, *transform, skipPositionAndRotation,
                              record.extraChangeBits);
}

void Animator::EndRootMotionPass(AnimatorJob& record, float deltaTime, bool inJob)
{
    if (!record.AnimatorAlive())
        return;
    // Only stage 1 advances to 2. A controller at stage 0, to which SendBehaviourMessages sends
    // nothing, stays there.
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (kestrane::ControllerMemory* memory = playable->GetControllerMemory();
            memory != nullptr && memory->m_UpdateStage == 1)
            memory->m_UpdateStage = 2;
    if (!record.IsLive())
        return;
    // Without scripts nothing handles the move and no behaviour takes it: the root keeps its own values.
    if (inJob)
        record.rootWritten = WriteRootValues(record, false);
    else
        ApplyRootMotion(record, deltaTime);
    // For a visible Animator the pending mark is left to FinishFrameFlags in the pose pass. With a
    // delta of 0 neither place clears it.
    if (record.IsLive() && !m_Visible && deltaTime != 0.0f && m_AvatarDataSet.workspace != nullptr)
        m_AvatarDataSet.workspace->pendingEvaluation = false;
}

// The bit opens the IK setters for as long as the callbacks run. The object's own handler goes
// first with the layer as its argument; then the behaviours of that layer alone are called, since
// the layer is passed as the filter.
void Animator::SendIKCallbacks(const AnimatorJob& record, int32_t layer)
{
    using namespace animatorupdate;
    m_InternalBits |= kSendingIKCallbacks;
    if (m_GameObject->WillHandleMessage(kAnimatorIK))
    {
        MessageData message;
        message.SetData(layer, TypeOf<int>());
        m_GameObject->SendMessage(kAnimatorIK, message);
    }
    if (!Alive(record))
        return;
    {
        RestrictedScriptCalls restricted;
        SendBehaviourMessages(kestrane::kStateIKEvent, record, layer);
    }
    if (Alive(record))
        m_InternalBits &= ~uint32_t(kSendingIKCallbacks);
}

// Writes the evaluated pose if one was requested. UpdatePass2 calls it after each solve and again
// at the end, and clearing the request keeps the same pose from being written twice. The human
// pose goes out before the bound values, so a transform that both drive ends with its bound value.
void Animator::WriteRecord(AnimatorJob& record)
{
    kestrane::AvatarFrameState* memory = m_AvatarDataSet.memory;
    if (memory == nullptr || !memory->writeRequested || m_Result == nullptr)
        return;
    memory->writeRequested = false;
    const AvatarDataSet& set = m_AvatarDataSet;
    if (m_HasTransformHierarchy && m_HumanPoseReady && set.skeleton != nullptr)
        WritePoseToSkeletonTransforms(*set.skeleton, *set.output->m_SkeletonPose, 1, record.extraChangeBits);
    if (!m_HasTransformHierarchy)
    {
        WriteWithoutHierarchy(record);
        return;
    }
    const Transform* own = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    WriteTransformBindings(*m_ControllerDataSet.bindings, m_TransformWrites, *m_Result->values, own,
                           record.extraChangeBits);
}

void Animator::WriteWithoutHierarchy(AnimatorJob& record)
{
    using namespace animatorupdate;
    const AvatarDataSet& set = m_AvatarDataSet;
    if (set.workspace == nullptr)
        return;
    WriteSkinningPose();
    set.workspace->writtenThisFrame = true;
    const kestrane::Skeleton* skeleton =
        set.constant->m_AvatarSkeleton.IsNull() ? nullptr : set.constant->m_AvatarSkeleton.Get();
    const kestrane::SkeletonPose* local = set.output != nullptr ? set.output->m_SkeletonPose : nullptr;
    if (skeleton == nullptr || local == nullptr || set.skeleton == nullptr)
        return;
    // The lower count bounds the node indices, so neither the skeleton's nodes nor the pose is
    // read past its end.
    const uint32_t count = std::min(skeleton->m_Count, local->m_Count);
    // The exposed transforms are the Animator's children: each takes its node's pose relative to the root (node
    // 0), composed from the local pose up the node's chain.
    for (uint64_t e = 0; e < set.skeleton->exposedCount; ++e)
    {
        const ExposedTransform& exposed = set.skeleton->exposed[e];
        // Node 0 is the root that the poses are relative to, and a negative index follows no node;
        // neither gives a pose to write.
        if (exposed.transform == nullptr || exposed.followedNode <= 0 || uint32_t(exposed.followedNode) >= count)
            continue;
        kestrane::xform relative = local->m_X[exposed.followedNode];
        // With node 5 under node 2 under the root, the pose starts as local 5, becomes local 2
        // times local 5, and the loop stops at parent 0, so the root's own transform is not
        // included.
        for (int32_t parent = skeleton->m_Node[exposed.followedNode].m_ParentId; parent > 0 && uint32_t(parent) < count;
             parent = skeleton->m_Node[parent].m_ParentId)
        {
            kestrane::xform above;
            kestrane::math::XformMul(local->m_X[parent], relative, above);
            relative = above;
        }
        exposed.transform->SetLocalPositionWithExtraKinds(Vector3f(relative.t.x, relative.t.y, relative.t.z),
                                                          record.extraChangeBits);
        // Position and rotation are all that is set; the scale of the composed pose is not passed
        // on.
        exposed.transform->SetLocalRotationWithExtraKinds(
            NormalizedOrIdentity(Quaternionf(relative.q.x, relative.q.y, relative.q.z, relative.q.w)),
            record.extraChangeBits);
    }
}

// Asked when the frame ends, not only when the records are gathered, because the IK callbacks may
// have switched the object off or dropped its bindings in between.
bool Animator::ReadyToFinish() const
{
    return m_GameObject != nullptr && m_GameObject->IsActive() && m_Initialized && m_Result != nullptr &&
           m_ControllerDataSet.bindings != nullptr;
}

// Uses the game object without a check: callers must have had a true ReadyToFinish first.
TransformHierarchy* Animator::FinishedHierarchy()
{
    Transform* transform = m_GameObject->GetTransformPtr();
    return transform != nullptr ? transform->GetTransformAccess().hierarchy : nullptr;
}

// The two flags go by different deltas: pendingEvaluation by the pass's, the first-evaluation flag
// by the record's own, which StartRootMotionJob put in the avatar input. It uses this Animator's
// data alone, which lets the write jobs call it as well.
void Animator::FinishFrameFlags(float deltaTime)
{
    if (deltaTime != 0.0f && m_AvatarDataSet.workspace != nullptr)
        m_AvatarDataSet.workspace->pendingEvaluation = false;
    if (m_AvatarDataSet.memory != nullptr && m_AvatarDataSet.input != nullptr)
        kestrane::UpdateFirstEvaluationFlag(*m_AvatarDataSet.memory, m_AvatarDataSet.input->m_DeltaTime);
}

// The serial end of a frame, used when some Animator has bindings other than transforms. Setting
// those can reach other objects, which is why it is kept out of the jobs.
void Animator::Finish(float deltaTime)
{
    if (!ReadyToFinish())
        return;
    m_InternalBits |= kWriting;
    const ControllerBindings& bindings = *m_ControllerDataSet.bindings;
    WriteFloatBindings(bindings, *m_Result->values);
    // True at the start of this method, so it differs only if writing the floats reset the
    // Animator; the references and integers are then skipped.
    if (m_Initialized)
    {
        WriteObjectReferenceBindings(bindings, *m_Result->values);
        WriteIntBindings(bindings, *m_Result->values);
    }
    if (TransformHierarchy* hierarchy = FinishedHierarchy())
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueHierarchy(*hierarchy);
    FinishFrameFlags(deltaTime);
    m_InternalBits &= ~uint32_t(kWriting);
}

void Animator::UpdatePass1(const dynamic_array<PlayableOutput*>& outputs, bool forced)
{
    using namespace animatorupdate;
    const float deltaTime = FirstGraphDeltaTime(outputs);
    if (outputs.empty())
        return;
    const float unscaled = GetTimeManagerPtr() != nullptr ? GetTimeManager().GetUnscaledDeltaTime() : deltaTime;
    // The outputs' source playables are the lines the graph jobs just wrote: loaded a few outputs ahead.
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        if (i + 3 < outputs.size())
            outputs[i + 3]->PrefetchSourceHandle();
        if (i + 2 < outputs.size())
            __builtin_prefetch(static_cast<const AnimationPlayableOutput*>(outputs[i + 2])->GetTarget());
        if (i + 1 < outputs.size())
            outputs[i + 1]->PrefetchSourcePlayable();
        AnimationPlayableOutput& output = *static_cast<AnimationPlayableOutput*>(outputs[i]);
        // An Animator whose output has no source is prepared before GatherJobs goes through the
        // outputs.
        if (Animator* animator = AnimatorOfTarget(output.GetTarget());
            animator != nullptr && output.ResolveSource() == nullptr)
            animator->Prepare();
    }
    KeptAnimatorJobs kept;
    AnimatorJobs& jobs = *kept;
    GatherJobs(outputs, AnimatorPass::kRootMotion, forced, jobs);
    // Whether no script can run from the jobs to the pass's end: no events, behaviours or move handlers, and
    // only the Animators' own controllers, so that each job's end touches its own Animator's data alone.
    bool endInJobs = true;
    for (size_t i = 0; i < jobs.records.size(); ++i)
    {
        AnimatorJob& record = jobs.records[i];
        Animator& animator = *record.animator;
        record.deltaTime = animator.m_UpdateMode == kUpdateUnscaledTime && IsWorldPlaying() ? unscaled : deltaTime;
        animator.m_StreamHandles.RefreshProperties();
        // Completing clears a set fence and leaves a clear one unwritten: the line also holds flags that the jobs
        // read, and a store here each frame took it from their cores' caches.
        CompleteFence(animator.m_JobFence);
        // One record that fails makes the whole pass end serially: if one of ten Animators has
        // events, all ten are ended in the last loop below.
        endInJobs = endInJobs && !record.rootMotionWanted && record.ownOutputOnly && jobs.fireEvents[i] == 0 &&
                    jobs.hasBehaviours[i] == 0 && animator.m_StreamHandles.GetTransforms().empty();
    }
    // A job's end writes its root's hierarchy, which another record's job on that hierarchy would read.
    endInJobs = endInJobs && AnimatorHierarchiesDistinct(jobs.records, &jobs.recordOrder);
    // The pass data live on this stack frame and the records are read right after, so the call
    // must not return before its jobs are done.
    RootMotionPassData pass{deltaTime, endInJobs};
    RunAnimatorRecordJobs(jobs.records, &RootMotionStep, &pass);
    if (endInJobs)
    {
        // The changed hierarchies are queued in the records' order, as the serial end queues them.
        for (AnimatorJob& record : jobs.records)
            if (record.rootWritten)
                QueueHierarchy(record);
        return;
    }
    {
        RestrictedScriptCalls restricted;
        // A loop of its own, so that the events and state messages of all records are out before
        // the first root moves.
        for (size_t i = 0; i < jobs.records.size(); ++i)
        {
            AnimatorJob& record = jobs.records[i];
            if (jobs.fireEvents[i] != 0 && record.IsLive())
                record.animator->FireEvents(record);
            if (jobs.hasBehaviours[i] != 0 && record.IsLive())
                record.animator->SendBehaviourMessages(kEnterExitUpdate, record, -1);
        }
    }
    for (size_t i = 0; i < jobs.records.size(); ++i)
    {
        AnimatorJob& record = jobs.records[i];
        if (i + 3 < jobs.records.size())
            PrefetchAnimatorData(jobs.records[i + 3]);
        if (i + 2 < jobs.records.size())
            PrefetchControllerPlayables(jobs.records[i + 2]);
        if (i + 1 < jobs.records.size())
            PrefetchControllerMemoryAndRoot(jobs.records[i + 1]);
        // Outside the restricted scope above: ApplyRootMotion restricts only the behaviours'
        // messages, so a move handler on the object can destroy an Animator at once, even one
        // later in this list.
        if (Alive(record))
            record.animator->EndRootMotionPass(record, deltaTime, false);
    }
}

// A null delta means that the frame's end comes later in Finish. Otherwise the flags are settled
// here and the hierarchy is only noted in the record, because queueing is left to the serial loop
// of UpdatePass2.
void Animator::WriteStep(AnimatorJob& record, void* finishDelta)
{
    if (!record.IsLive())
        return;
    Animator& animator = *record.animator;
    animator.WriteRecord(record);
    if (finishDelta == nullptr || !animator.ReadyToFinish())
        return;
    animator.FinishFrameFlags(*static_cast<const float*>(finishDelta));
    record.finishedHierarchy = animator.FinishedHierarchy();
}

// Evaluates and writes the poses. Humanoids go through pose, setup, solve and write, then
// callbacks, solve and write again for each layer; the rest are written in their pose jobs or in
// one round at the end. Which of these is taken is decided once for the whole list.
void Animator::UpdatePass2(const dynamic_array<PlayableOutput*>& outputs, bool forced)
{
    using namespace animatorupdate;
    const float deltaTime = FirstGraphDeltaTime(outputs);
    KeptAnimatorJobs kept;
    AnimatorJobs& jobs = *kept;
    GatherJobs(outputs, AnimatorPass::kPose, forced, jobs);
    if (jobs.records.empty())
        return;
    // Whether each Animator's pose reads only what its own write changes: no humans (their IK passes run
    // between), one hierarchy each, its own controller alone and no stream handles. Each job then writes its
    // records as it evaluates them, while their data are still in its cache. The records keep the gathering's
    // order, which the graphs' pass and the root-motion pass split alike, so that each job range meets the
    // Animators its thread met there; the frame's end still goes in hierarchy order.
    const bool writeInPoseJobs = jobs.humanoids.empty() && jobs.readsOwnObjectsOnly &&
                                 AnimatorHierarchiesDistinct(jobs.records, &jobs.recordOrder);
    if (!writeInPoseJobs)
        PartitionAnimatorWriteGroups(jobs.records, jobs.groups, &jobs.recordOrder);
    PartitionAnimatorWriteGroups(jobs.humanoids, jobs.humanoidGroups, &jobs.humanoidOrder);
    // Without float, integer or reference bindings no Animator's end of the frame writes another's object:
    // each write job then finishes its Animators' frames.
    const bool finishInJobs = jobs.transformBindingsOnly;
    // The jobs get the address of this local, so it must outlive them. Null tells WriteStep to
    // leave the frame's end to Finish.
    float finishDelta = deltaTime;
    void* const finishData = finishInJobs ? &finishDelta : nullptr;
    if (writeInPoseJobs)
    {
        const AnimatorRecordStep poseAndWrite = [](AnimatorJob& record, void* finish)
        {
            PoseStep(record, nullptr);
            WriteStep(record, finish);
        };
        RunAnimatorRecordJobs(jobs.records, poseAndWrite, finishData);
    }
    else
        RunAnimatorRecordJobs(jobs.records, &PoseStep, nullptr);
    if (!jobs.humanoids.empty())
    {
        int ikPasses = 0;
        for (AnimatorJob& record : jobs.records)
            if (record.IsLive())
            {
                const kestrane::AvatarEvaluationInput* input = record.animator->m_AvatarDataSet.input;
                const int passes = record.animator->m_MaxLayerCount;
                // The largest need among the live records sets the number of rounds. An Animator
                // with a layer count of 0 needs one round if its evaluation asked for IK: counts
                // of 2, 4 and 0 with a request give 4.
                ikPasses = std::max(ikPasses, passes != 0 ? passes : int(input != nullptr && input->m_IKRequested));
            }
        // The retargeted pose is written before the callbacks, so that they read the bones where they are.
        RunAnimatorRecordJobs(jobs.humanoids, &IKSetupStep, nullptr);
        RunAnimatorRecordJobs(jobs.humanoids, &IKSolveStep, nullptr);
        RunAnimatorWriteJobs(jobs.humanoids, jobs.humanoidGroups, &WriteStep, nullptr);
        for (int layer = 0; layer < ikPasses; ++layer)
        {
            for (AnimatorJob& humanoid : jobs.humanoids)
            {
                if (!humanoid.IsLive())
                    continue;
                const kestrane::AvatarEvaluationInput* input = humanoid.animator->m_AvatarDataSet.input;
                // The evaluation's request counts for layer 0 only. On each layer, including 0, a
                // controller whose layer has the IK pass switched on also asks for it, and a
                // controller without that layer adds nothing.
                bool send = layer == 0 && input != nullptr && input->m_IKRequested;
                for (AnimatorControllerPlayable* playable : humanoid.animator->m_ControllerPlayables)
                {
                    const kestrane::LayerConstant* constant = playable->GetLayerConstant(layer);
                    send = send || (constant != nullptr && constant->m_IKPass);
                }
                if (send)
                    humanoid.animator->SendIKCallbacks(humanoid, layer);
                // Asked again because the callback just sent may have ended the record.
                if (humanoid.IsLive())
                {
                    kestrane::AvatarFrameState& memory = *humanoid.avatar->memory;
                    memory.ikReset = false;
                    // An Animator that was not called this round is neither solved nor written
                    // again and keeps its earlier pose. With ikReset now off, only the solve ahead
                    // of the callbacks can have run with it on.
                    memory.ikApply = memory.writeRequested = send;
                }
            }
            RunAnimatorRecordJobs(jobs.humanoids, &IKSolveStep, nullptr);
            RunAnimatorWriteJobs(jobs.humanoids, jobs.humanoidGroups, &WriteStep, nullptr);
        }
    }
    // A humanoid written above has no request left, so WriteRecord returns at once for it; its
    // frame is still finished here when the jobs do that.
    if (!writeInPoseJobs)
        RunAnimatorWriteJobs(jobs.records, jobs.groups, &WriteStep, finishData);
    RestrictedScriptCalls restricted;
    TransformChangeDispatch* dispatch = TransformChangeDispatch::Get();
    // Splitting into write groups has already put the records in order. When they were written in
    // the pose jobs they were left in place, so the order is looked up instead: places of 2, 0, 1
    // end record 2 first.
    const bool unsorted = writeInPoseJobs && jobs.recordOrder.moved;
    for (size_t i = 0; i < jobs.records.size(); ++i)
    {
        AnimatorJob& record = jobs.records[unsorted ? jobs.recordOrder.places[i] : i];
        if (finishInJobs && record.IsLive())
        {
            // Finished in its job: only the queue, in the records' order, is left.
            if (record.finishedHierarchy != nullptr && dispatch != nullptr)
                dispatch->QueueHierarchy(*record.finishedHierarchy);
        }
        else if (Alive(record))
            record.animator->Finish(deltaTime);
    }
}
