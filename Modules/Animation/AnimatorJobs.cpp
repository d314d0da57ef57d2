#include "Modules/Animation/AnimatorJobs.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
namespace animatorjobs
{
constexpr int kPhysicsUpdateMode = 1;
constexpr int kCullCompletely = 2;

// An output of an Animator that already has a record joins it: its own controller's at the front.
AnimatorJob* FindRecord(std::vector<AnimatorJob>& records, const Animator& animator)
{
    for (AnimatorJob& record : records)
        if (record.animator == &animator)
            return &record;
    return nullptr;
}

void AddOutput(AnimatorJob& record, const AnimatorJobOutput& entry, bool own)
{
    if (own)
        record.outputs.push_front(entry);
    else
        record.outputs.push_back(entry);
}

// A new record at the end of records: made in place, as a record is large to move.
AnimatorJob& MakeRecord(std::vector<AnimatorJob>& records, Animator& animator)
{
    AnimatorJob& record = records.emplace_back();
    record.animator = &animator;
    record.animatorID = animator.GetInstanceID();
    record.registryRemovals = GetObjectRegistryRemovalCount();
    if (Transform* transform =
            animator.GetGameObjectPtr() != nullptr ? animator.GetGameObjectPtr()->GetTransformPtr() : nullptr)
        record.transform = transform->GetTransformAccess();
    animator.GetStreamHandles().RefreshTransforms();
    if (animator.GetUpdateMode() == kPhysicsUpdateMode)
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            record.extraChangeBits =
                dispatch->GetChangeKindMask(TransformChangeDispatch::KindBit(TransformChangeDispatch::kAnimation));
    record.avatar = &animator.GetAvatarDataSetForUpdate();
    record.controller = &animator.GetControllerDataSetForUpdate();
    record.constant = &animator.GetEvalConstant();
    record.input = &animator.GetEvalInput();
    return record;
}

struct RecordJobData
{
    const JobRange* ranges;
    AnimatorJob* records;
    const AnimatorWriteGroup* groups;
    AnimatorRecordStep step;
    void* userData;
};

// The Animators lie apart in memory: the next record's data start loading while a step works on one.
// Prefetches never fault, whatever a stale pointer names.
void PrefetchRecord(const AnimatorJob& record)
{
    __builtin_prefetch(record.avatar);
    __builtin_prefetch(record.controller);
    __builtin_prefetch(record.constant);
    __builtin_prefetch(record.input);
    __builtin_prefetch(record.transform.hierarchy);
}

// Records run in pieces of this many: a thread done with its own ranges takes the others' pieces from their
// back, and waits at most for the piece another thread is on (a record's steps take about a microsecond).
constexpr size_t kRecordsPerPiece = 8;

void RunRecords(void* userData, size_t begin, size_t end)
{
    const RecordJobData& data = *static_cast<const RecordJobData*>(userData);
    for (size_t i = begin; i < end; ++i)
    {
        if (i + 1 < end)
            PrefetchRecord(data.records[i + 1]);
        data.step(data.records[i], data.userData);
    }
}

// A range of whole write groups, each group's records one after another.
void RunGroups(void* userData, unsigned index)
{
    const RecordJobData& data = *static_cast<const RecordJobData*>(userData);
    const JobRange& range = data.ranges[index];
    for (size_t g = range.startIndex; g < range.startIndex + range.count; ++g)
    {
        const AnimatorWriteGroup& group = data.groups[g];
        const bool nextGroup = g + 1 < range.startIndex + range.count;
        for (size_t i = group.begin; i < group.begin + group.count; ++i)
        {
            if (i + 1 < group.begin + group.count)
                PrefetchRecord(data.records[i + 1]);
            else if (nextGroup)
                PrefetchRecord(data.records[data.groups[g + 1].begin]);
            data.step(data.records[i], data.userData);
        }
    }
}

void RunEach(JobForEachFunc function, RecordJobData& data, unsigned count)
{
    // Range k runs where range k of the director's graph pass ran: the records follow the graphs' order.
    RunDirectorJobRanges(function, &data, count);
}
} // namespace animatorjobs
} // namespace

AnimationPlayable* AnimatorJobOutput::Resolve() const
{
    // A destroyed playable lingers until its graph's queue runs; as a source it is gone already, as outputs see it.
    Playable* playable = source.Resolve();
    return playable != nullptr && !(playable->m_Flags & kPlayableDestroyPending)
               ? static_cast<AnimationPlayable*>(playable)
               : nullptr;
}

Animator* AnimatorOfTarget(AnimationOutputTarget* target)
{
    Object* object = target != nullptr ? target->GetTargetObject() : nullptr;
    return object != nullptr && object->Is<Animator>() ? static_cast<Animator*>(object) : nullptr;
}

bool AnimatorJob::AnimatorAlive() const
{
    if (animator == nullptr)
        return false;
    return GetObjectRegistryRemovalCount() == registryRemovals || Object::IDToPointer(animatorID) == animator;
}

bool AnimatorJob::IsLive() const
{
    if (!AnimatorAlive())
        return false;
    return avatar != nullptr && avatar->valid && controller != nullptr && controller->bindings != nullptr;
}

void AnimatorHierarchyOrder::Update(const std::vector<AnimatorJob>& records)
{
    bool same = keys.size() == records.size();
    for (size_t i = 0; same && i < records.size(); ++i)
        same = keys[i] == records[i].transform.hierarchy;
    if (same)
        return;
    keys.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        keys[i] = records[i].transform.hierarchy;
    // The keys are sorted with their places: the same order as sorting the records themselves, which are large
    // to swap.
    std::vector<std::pair<const TransformHierarchy*, size_t>> sorted(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        sorted[i] = {keys[i], i};
    std::sort(
        sorted.begin(), sorted.end(),
        [](const std::pair<const TransformHierarchy*, size_t>& a, const std::pair<const TransformHierarchy*, size_t>& b)
        { return std::less<const TransformHierarchy*>()(a.first, b.first); });
    places.resize(sorted.size());
    moved = false;
    distinct = true;
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        places[i] = sorted[i].second;
        moved = moved || places[i] != i;
        distinct = distinct && (i == 0 || sorted[i].first != sorted[i - 1].first);
    }
}

void AnimatorJobs::Clear()
{
    records.clear();
    fireEvents.clear();
    hasBehaviours.clear();
    humanoids.clear();
    groups.clear();
    humanoidGroups.clear();
    transformBindingsOnly = readsOwnObjectsOnly = true;
}

namespace
{
namespace animatorjobs
{
// The calling thread's records not in use; a pass in a pass takes another.
std::vector<std::unique_ptr<AnimatorJobs>>& FreeJobs()
{
    thread_local std::vector<std::unique_ptr<AnimatorJobs>> free;
    return free;
}
} // namespace animatorjobs
} // namespace

KeptAnimatorJobs::KeptAnimatorJobs()
{
    std::vector<std::unique_ptr<AnimatorJobs>>& free = animatorjobs::FreeJobs();
    if (free.empty())
        m_Jobs = new AnimatorJobs;
    else
    {
        m_Jobs = free.back().release();
        free.pop_back();
    }
}

KeptAnimatorJobs::~KeptAnimatorJobs()
{
    // No record outlives its pass: each names Animators that may be gone by the next.
    m_Jobs->Clear();
    animatorjobs::FreeJobs().emplace_back(m_Jobs);
}

bool AnimatorHierarchiesDistinct(const std::vector<AnimatorJob>& records, AnimatorHierarchyOrder* order)
{
    AnimatorHierarchyOrder made;
    AnimatorHierarchyOrder& use = order != nullptr ? *order : made;
    use.Update(records);
    return use.distinct;
}

void PartitionAnimatorWriteGroups(std::vector<AnimatorJob>& records, std::vector<AnimatorWriteGroup>& groups,
                                  AnimatorHierarchyOrder* order)
{
    groups.clear();
    AnimatorHierarchyOrder made;
    AnimatorHierarchyOrder& use = order != nullptr ? *order : made;
    use.Update(records);
    if (use.moved)
    {
        std::vector<AnimatorJob>& sorted = use.spare;
        sorted.clear();
        sorted.reserve(records.size());
        for (size_t place : use.places)
            sorted.push_back(std::move(records[place]));
        records.swap(sorted);
        sorted.clear();
    }
    for (size_t i = 0; i < records.size(); ++i)
        if (groups.empty() || records[i].transform.hierarchy != records[i - 1].transform.hierarchy)
            groups.push_back(AnimatorWriteGroup{i, 1});
        else
            ++groups.back().count;
}

size_t AnimatorMinRecordsPerJob(size_t recordCount)
{
    const float root = static_cast<float>(std::sqrt(static_cast<double>(recordCount)));
    const float sum = root + 0.99999994f;
    return static_cast<size_t>(static_cast<uint32_t>(sum));
}

void Animator::GatherJobs(const dynamic_array<PlayableOutput*>& outputs, AnimatorPass pass, bool forced,
                          AnimatorJobs& jobs)
{
    using namespace animatorjobs;
    jobs.records.reserve(outputs.size());
    if (pass == AnimatorPass::kRootMotion)
    {
        jobs.fireEvents.reserve(outputs.size());
        jobs.hasBehaviours.reserve(outputs.size());
    }
    // Outputs and their Animators lie apart in memory, and so do what each Animator's gathering reads behind
    // them (its bound outputs and collected graphs, its game object's component list, its transform and the
    // transform's block): the loop starts loading them, an output further each pointer followed, so that each
    // reaches the cache before it is read. Prefetches never fault; the pointers read are those the loop reads
    // later, each from a line asked for a step before.
    const size_t count = outputs.size();
    const bool rootMotion = pass == AnimatorPass::kRootMotion;
    const auto targetOf = [&outputs](size_t i)
    { return static_cast<AnimationPlayableOutput*>(outputs[i])->GetTarget(); };
    const auto prefetch = [&](size_t i)
    {
        if (i + 7 < count)
            for (size_t line = 0; line < sizeof(AnimationPlayableOutput); line += 64)
                __builtin_prefetch(reinterpret_cast<const char*>(outputs[i + 7]) + line);
        if (i + 6 < count)
            __builtin_prefetch(targetOf(i + 6));
        if (i + 5 < count)
            if (AnimationOutputTarget* target = targetOf(i + 5))
                __builtin_prefetch(target->GetTargetObject());
        if (i + 4 < count)
            if (const Animator* next = AnimatorOfTarget(targetOf(i + 4)))
            {
                // The component's own fields (its game object) come first.
                const char* component = reinterpret_cast<const char*>(static_cast<const Component*>(next));
                __builtin_prefetch(component);
                __builtin_prefetch(component + sizeof(Component) - 1);
                for (const void* field :
                     {static_cast<const void*>(&next->m_Enabled), static_cast<const void*>(&next->m_BoundOutputs),
                      static_cast<const void*>(&next->m_CollectedGraphs),
                      static_cast<const void*>(&next->m_ControllerPlayableHandle),
                      static_cast<const void*>(&next->m_AvatarDataSet),
                      static_cast<const void*>(&next->m_ControllerDataSet),
                      static_cast<const void*>(&next->m_Initialized)})
                    __builtin_prefetch(field);
            }
        if (i + 3 < count)
            if (const Animator* next = AnimatorOfTarget(targetOf(i + 3)))
            {
                // The bound outputs and collected graphs are read by the root-motion pass alone.
                if (rootMotion)
                {
                    __builtin_prefetch(next->m_BoundOutputs.data());
                    __builtin_prefetch(next->m_CollectedGraphs.data());
                }
                __builtin_prefetch(next->m_ControllerPlayableHandle.node);
                if (const GameObject* gameObject = next->GetGameObjectPtr())
                    for (size_t line = 0; line < 2; ++line)
                        __builtin_prefetch(reinterpret_cast<const char*>(&gameObject->GetComponentContainer()) +
                                           64 * line);
            }
        if (i + 2 < count)
            if (const Animator* next = AnimatorOfTarget(targetOf(i + 2)))
            {
                if (rootMotion)
                    for (const BoundOutput& bound : next->m_BoundOutputs)
                        __builtin_prefetch(bound.output.node);
                if (const HandleNode* node = next->m_ControllerPlayableHandle.node)
                    __builtin_prefetch(node->target);
                // The pose pass asks the bindings' counts and whether the avatar is a human's.
                if (!rootMotion)
                {
                    if (const ControllerBindings* bindings = next->m_ControllerDataSet.bindings)
                        __builtin_prefetch(&bindings->floatCount);
                    if (const kestrane::AvatarConstant* avatar = next->m_AvatarDataSet.constant)
                        __builtin_prefetch(&avatar->m_Human);
                }
                if (const GameObject* gameObject = next->GetGameObjectPtr())
                {
                    __builtin_prefetch(gameObject->GetComponentContainer().data());
                    if (const Transform* transform = gameObject->GetTransformPtr())
                        transform->PrefetchTransformAccess();
                }
            }
        if (i + 1 < count)
            if (const Animator* next = AnimatorOfTarget(targetOf(i + 1)))
                if (const GameObject* gameObject = next->GetGameObjectPtr())
                    if (const Transform* transform = gameObject->GetTransformPtr())
                        __builtin_prefetch(transform->GetTransformAccessNoFence().hierarchy);
    };
    for (size_t index = 0; index < outputs.size(); ++index)
    {
        prefetch(index);
        // The records are rewritten each frame, and the last frame's jobs left their lines in the workers'
        // caches: the slot a few records on is asked for writing now. It lies within the reserved capacity.
        if (jobs.records.size() + 2 < jobs.records.capacity())
        {
            const char* slot = reinterpret_cast<const char*>(jobs.records.data() + jobs.records.size() + 2);
            for (size_t line = 0; line < sizeof(AnimatorJob); line += 64)
                PrefetchLineForWrite(slot + line);
        }
        AnimationPlayableOutput& output = *static_cast<AnimationPlayableOutput*>(outputs[index]);
        AnimationPlayable* source = output.ResolveSource();
        AnimationOutputTarget* target = output.GetTarget();
        if (source == nullptr || target == nullptr)
            continue;
        Animator* animator = AnimatorOfTarget(target);
        if (animator == nullptr || (!animator->GetEnabled() && !forced) || !animator->Prepare())
            continue;
        // The graph's frame may have changed the tree below the output (a state machine entering a state).
        if (pass == AnimatorPass::kRootMotion)
            animator->OnOutputEvaluate(output);
        if (!animator->m_Initialized || output.ResolveSource() == nullptr)
            continue;
        source = output.ResolveSource();
        const bool visible = animator->m_Visible;
        if (pass == AnimatorPass::kRootMotion)
        {
            const bool pending = animator->m_AvatarDataSet.workspace != nullptr &&
                                 animator->m_AvatarDataSet.workspace->pendingEvaluation;
            if (!visible && animator->m_CullingMode == kCullCompletely && !pending)
                continue;
        }
        else if (!visible)
            continue;

        const AnimatorJobOutput entry{output.GetWeight(), source->GetHandle()};
        const bool own = source == static_cast<AnimationPlayable*>(animator->GetOwnControllerPlayable());
        const bool shared = animator->m_BoundOutputs.size() > 1;
        if (AnimatorJob* record = shared ? FindRecord(jobs.records, *animator) : nullptr)
            AddOutput(*record, entry, own);
        else
        {
            AnimatorJob& made = MakeRecord(jobs.records, *animator);
            made.outputs.push_back(entry);
            made.ownOutputOnly = own && !shared;
            // Asked here, while the game object's components are in the cache from the transform's lookup:
            // nothing the rest of the gathering does adds a component or a handler.
            made.rootMotionWanted = animator->WantsRootMotion();
            if (pass == AnimatorPass::kPose)
            {
                const ControllerBindings* bindings = made.controller->bindings;
                jobs.transformBindingsOnly =
                    jobs.transformBindingsOnly &&
                    (bindings == nullptr ||
                     (bindings->floatCount == 0 && bindings->intCount == 0 && bindings->objectReferenceCount == 0));
                jobs.readsOwnObjectsOnly =
                    jobs.readsOwnObjectsOnly && made.ownOutputOnly && animator->m_StreamHandles.GetHandles().empty();
            }
            if (pass == AnimatorPass::kRootMotion)
            {
                jobs.fireEvents.push_back(animator->m_HasAnimationEvents ? 1 : 0);
                jobs.hasBehaviours.push_back(animator->m_HasStateMachineBehaviours ? 1 : 0);
            }
        }
        if (pass != AnimatorPass::kPose)
            continue;
        const kestrane::AvatarConstant* constant = animator->GetAvatarConstant();
        if (constant == nullptr || constant->m_Human.Get() == nullptr)
            continue;
        if (AnimatorJob* humanoid = shared ? FindRecord(jobs.humanoids, *animator) : nullptr)
            AddOutput(*humanoid, entry, own);
        else
        {
            MakeRecord(jobs.humanoids, *animator);
            jobs.humanoids.back().outputs.push_back(entry);
        }
        if (animator->m_AvatarDataSet.memory != nullptr)
        {
            animator->m_AvatarDataSet.memory->ikReset = true;
            animator->m_AvatarDataSet.memory->ikApply = true;
        }
    }
}

void EvaluateOutputs(const AnimatorJob& record, const EvalConstant& constant, const EvalInput& input,
                     EvalOutput& result, bool motion)
{
    const auto run = [motion, &constant](AnimationPlayable& playable, const EvalInput& in, EvalOutput& out)
    {
        if (motion)
            playable.MotionPass(constant, in, out);
        else
            playable.PosePass(constant, in, out);
    };
    if (record.outputs.size() == 1 && record.outputs[0].weight == 1.0f)
    {
        if (AnimationPlayable* source = record.outputs[0].Resolve())
            run(*source, input, result);
        return;
    }
    if (constant.values == nullptr || result.values == nullptr)
        return;
    kestrane::memory::HeapAllocator temporary(kMemTempAlloc);
    const bool human = constant.humanoid && result.humanPose != nullptr;
    EvalOutput* work = CreateEvalOutput(constant, human, temporary);
    EvalOutput* sum = CreateEvalOutput(constant, human, temporary);
    kestrane::ValueArrayWeight* weights = kestrane::CreateValueArrayWeight(constant.values, temporary);
    kestrane::ValueArrayMaskClear(sum->mask);
    kestrane::RootMotionOutputClear(sum->motion, constant.humanoid);
    if (human)
        kestrane::HumanPoseClearForAccumulation(*sum->humanPose);
    float total = 0.0f;
    bool first = true;
    for (const AnimatorJobOutput& entry : record.outputs)
    {
        AnimationPlayable* source = entry.Resolve();
        if (source == nullptr)
            continue;
        EvalInput in = input;
        if (!first)
            in.currentValues = sum->values;
        first = false;
        work->rootMotionWritten = work->humanPoseWritten = false;
        kestrane::ValueArrayMaskClear(work->mask);
        run(*source, in, *work);
        kestrane::ValueArrayAccumulate(work->values, work->mask, sum->values, sum->mask, weights, entry.weight);
        if (motion)
            kestrane::RootMotionOutputAccumulate(sum->motion, work->motion, constant.humanoid, input.bodyMask,
                                                 entry.weight);
        if (human)
            kestrane::HumanPoseAccumulate(*sum->humanPose, *work->humanPose, entry.weight);
        sum->rootMotionWritten |= work->rootMotionWritten;
        sum->humanPoseWritten |= work->humanPoseWritten;
        sum->footIK |= work->footIK;
        sum->ikPass |= work->ikPass;
        total += entry.weight;
    }
    // No defaults fill the missing weight: an output of weight 0.5 reaches the result at half weight.
    kestrane::ValueArrayFinishAccumulation(nullptr, sum->mask, weights, sum->values);
    if (motion)
        kestrane::RootMotionOutputFinishAccumulation(sum->motion, constant.humanoid, input.bodyMask, &total);
    if (human)
        kestrane::HumanPoseFinishAccumulation(*sum->humanPose, &total);
    CopyEvalOutput(*sum, result);
    kestrane::DestroyValueArrayWeight(weights, temporary);
    DestroyEvalOutput(sum, temporary);
    DestroyEvalOutput(work, temporary);
}

void PrepareEvalInputForPass(const EvalConstant& constant, bool rootMotionWanted, bool motion, EvalInput& input,
                             kestrane::ValueArrayMask& mask)
{
    input.rootMotionWanted = rootMotionWanted;
    kestrane::ValueArrayMaskFill(&mask, !motion);
    kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                  &mask, motion);
    input.valuesWanted = false;
    if (constant.gravityWeightIndex >= 0 && uint32_t(constant.gravityWeightIndex) < mask.m_FloatCount)
    {
        mask.m_FloatValues[constant.gravityWeightIndex] = motion;
        input.valuesWanted = motion;
    }
    input.additiveLayer = false;
    input.humanPoseWanted = false;
    input.bodyMask = kestrane::HumanPoseMaskFull();
    input.defaultValues = nullptr;
    input.currentValues = nullptr;
    input.targetIndex = -1;
    input.valueMask = &mask;
}

int RunAnimatorRecordJobs(std::vector<AnimatorJob>& records, AnimatorRecordStep step, void* userData)
{
    using namespace animatorjobs;
    if (records.empty())
        return 0;
    JobRange ranges[kMaxJobRanges];
    const int count = ConfigureJobRanges(ranges, records.size(), AnimatorMinRecordsPerJob(records.size()));
    RecordJobData data{ranges, records.data(), nullptr, step, userData};
    // Each record's step reads and writes its own Animator's data alone: any thread may take any record.
    RunSharedDirectorJobRanges(&RunRecords, &data, ranges, unsigned(count), kRecordsPerPiece);
    return count;
}

void RunAnimatorWriteJobs(std::vector<AnimatorJob>& records, const std::vector<AnimatorWriteGroup>& groups,
                          AnimatorRecordStep step, void* userData)
{
    using namespace animatorjobs;
    // Whole groups per job, as many jobs as the record jobs take: a hierarchy is still written by one job.
    JobRange ranges[kMaxJobRanges];
    const int count = ConfigureJobRanges(ranges, groups.size(), 1);
    RecordJobData data{ranges, records.data(), groups.data(), step, userData};
    RunEach(&RunGroups, data, unsigned(count));
}
