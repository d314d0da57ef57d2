#include "Modules/Animation/Constraints/ConstraintManager.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistryRemovals.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Math/Simd/SimdMath.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace constraintmanager
{
RuntimeStatic<ConstraintManager> s_ConstraintManager(kMemAnimation, 16, "Animation", "ConstraintManager");

void ConstraintManagerUpdate()
{
    if (ConstraintManager* manager = GetConstraintManager())
        manager->Update();
}

// The fewest records a job is given.
constexpr size_t kConstraintsPerJob = 32;
// A batch of fewer records runs on the main thread: its work is shorter than kicking jobs for it, waking the
// workers and waiting for them.
constexpr size_t kConstraintsWorthAKick = 256;

// A kicked batch in as many shares as the ranges allow, each of a job's fewest records: a worker that wakes
// late then leaves the threads already on it a share at a time rather than most of the batch.
int ConfigureKickedShares(JobRange* ranges, size_t count)
{
    return ConfigureJobRangesWithJobCount(ranges, count,
                                          int(std::clamp<size_t>(count / kConstraintsPerJob, 1, kMaxJobRanges)));
}

// What a batch's last check found.
enum BatchWrites : uint8_t
{
    kNotApart,
    kApartWithAims,
    kApartWithoutAims,
};

struct ConstraintWorkItem
{
    int32_t depth;
    IConstraint* constraint;
};

// The component's class derives from IConstraint, it is active and has sources; its enabled flag does not count.
IConstraint* AsEvaluable(Object* object)
{
    if (object == nullptr || !object->Is<IConstraint>())
        return nullptr;
    IConstraint* constraint = static_cast<IConstraint*>(object);
    return constraint->GetActive() && !static_cast<const IConstraint*>(constraint)->GetSources().empty() ? constraint
                                                                                                         : nullptr;
}

enum WatchKind : uint8_t
{
    kWatchGameObject,
    kWatchTransform,
    kWatchConstraint,
};

// The values of one watched thing the ordering depends on, given to the sink one word each: the same code
// records them and checks them.
template <class Sink> void EmitWatched(uint8_t kind, const void* object, Sink& sink)
{
    switch (kind)
    {
    case kWatchGameObject:
    {
        const GameObject& go = *static_cast<const GameObject*>(object);
        sink(uintptr_t(go.IsActive()));
        sink(uintptr_t(go.GetComponentContainer().size()));
        for (const ComponentPair& pair : go.GetComponentContainer())
            sink(reinterpret_cast<uintptr_t>(pair.component));
        break;
    }
    case kWatchTransform:
    {
        const Transform& transform = *static_cast<const Transform*>(object);
        sink(reinterpret_cast<uintptr_t>(transform.GetGameObjectPtr()));
        sink(reinterpret_cast<uintptr_t>(transform.GetParent()));
        sink(uintptr_t(transform.GetChildrenInternal().size()));
        for (const Transform* child : transform.GetChildrenInternal())
            sink(reinterpret_cast<uintptr_t>(child));
        break;
    }
    default:
    {
        const IConstraint& constraint = *static_cast<const IConstraint*>(object);
        sink(reinterpret_cast<uintptr_t>(constraint.GetGameObjectPtr()));
        sink(uintptr_t(constraint.GetActive()));
        sink(uintptr_t(constraint.GetSources().size()));
        for (const ConstraintSource& source : constraint.GetSources())
            sink(uintptr_t(uint32_t(source.sourceTransform.GetInstanceID())));
        break;
    }
    }
}

// Records, once each, what the ordering reads and the values it finds.
class OrderRecorder
{
public:
    OrderRecorder(dynamic_array<ConstraintOrderWatched>& watched, dynamic_array<uintptr_t>& values)
        : m_Watched(watched), m_Values(values)
    {
        m_Watched.clear();
        m_Values.clear();
    }

    // The game object's activity and components, and the constraints among them.
    void GameObjectRead(const GameObject& go)
    {
        if (!Add(kWatchGameObject, &go))
            return;
        for (const ComponentPair& pair : go.GetComponentContainer())
            if (pair.component != nullptr && pair.component->Is<IConstraint>())
                Add(kWatchConstraint, pair.component);
    }
    void TransformRead(const Transform& transform) { Add(kWatchTransform, &transform); }
    void ConstraintRead(const IConstraint& constraint) { Add(kWatchConstraint, &constraint); }

    // A source that named no object may name one registered later: such an order is not kept.
    bool sourceUnresolved = false;

private:
    bool Add(uint8_t kind, const void* object)
    {
        if (!m_Seen.insert(object).second)
            return false;
        m_Watched.push_back(ConstraintOrderWatched{kind, object});
        auto append = [this](uintptr_t value) { m_Values.push_back(value); };
        EmitWatched(kind, object, append);
        return true;
    }

    dynamic_array<ConstraintOrderWatched>& m_Watched;
    dynamic_array<uintptr_t>& m_Values;
    core::hash_set<const void*> m_Seen{kMemTempAlloc};
};

// The evaluable constraints below the transform, each child's game object and then its children in child
// order; inactive game objects contribute nothing but are walked. Each component is met once, so counting
// them is counting the set of them.
int32_t CountBelow(const Transform& transform, OrderRecorder& recorder)
{
    recorder.TransformRead(transform);
    int32_t count = 0;
    for (Transform* child : transform.GetChildrenInternal())
    {
        if (child == nullptr)
            continue;
        if (GameObject* go = child->GetGameObjectPtr(); go != nullptr)
        {
            recorder.GameObjectRead(*go);
            if (go->IsActive())
                for (const ComponentPair& pair : go->GetComponentContainer())
                    count += AsEvaluable(pair.component) != nullptr ? 1 : 0;
        }
        count += CountBelow(*child, recorder);
    }
    return count;
}

// Every constraint on the game object of a resolving source of `constraint` or on an ancestor of it, and
// theirs in turn; each constraint enters the list once (the mark tells it is in), so its sources are
// followed once.
void GatherDependencies(IConstraint& constraint, uint64_t mark, dynamic_array<IConstraint*>& dependencies,
                        dynamic_array<IConstraint*>& pending, OrderRecorder& recorder)
{
    dependencies.clear();
    pending.clear();
    pending.push_back(&constraint);
    while (!pending.empty())
    {
        IConstraint* c = pending.back();
        pending.pop_back();
        recorder.ConstraintRead(*c);
        const dynamic_array<ConstraintSource>& sources = static_cast<const IConstraint*>(c)->GetSources();
        for (size_t s = 0; s < sources.size(); ++s)
        {
            Transform* t = c->ResolveSourceTransform(sources[s], s);
            recorder.sourceUnresolved |= t == nullptr;
            for (; t != nullptr; t = t->GetParent())
            {
                recorder.TransformRead(*t);
                GameObject* go = t->GetGameObjectPtr();
                if (go == nullptr)
                    continue;
                recorder.GameObjectRead(*go);
                if (!go->IsActive())
                    continue;
                for (const ComponentPair& pair : go->GetComponentContainer())
                    if (IConstraint* found = AsEvaluable(pair.component);
                        found != nullptr && found->m_GatherMark != mark)
                    {
                        found->m_GatherMark = mark;
                        dependencies.push_back(found);
                        pending.push_back(found);
                    }
            }
        }
    }
}

bool Differs(const Vector3f& a, const Vector3f& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

bool Differs(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}

// Tested in this order; each class matches one kind.
bool SetupRecord(IConstraint& c, ConstraintJobRecord& record)
{
    if (c.Is<PositionConstraint>())
        SetupPositionConstraintJob(static_cast<PositionConstraint&>(c), record);
    else if (c.Is<RotationConstraint>())
        SetupRotationConstraintJob(static_cast<RotationConstraint&>(c), record);
    else if (c.Is<ScaleConstraint>())
        SetupScaleConstraintJob(static_cast<ScaleConstraint&>(c), record);
    else if (c.Is<AimConstraint>())
        SetupAimConstraintJob(static_cast<AimConstraint&>(c), record);
    else if (c.Is<ParentConstraint>())
        SetupParentConstraintJob(static_cast<ParentConstraint&>(c), record);
    else if (c.Is<LookAtConstraint>())
        SetupLookAtConstraintJob(static_cast<LookAtConstraint&>(c), record);
    else
        return false;
    return true;
}

} // namespace constraintmanager

void WriteConstraintResult(const ConstraintJobRecord& record, const ConstraintJobResult& result, int32_t written)
{
    if (WriteConstraintValues(record, result, written))
        if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
            dispatch->QueueHierarchy(*record.target.hierarchy);
}

bool WriteConstraintValues(const ConstraintJobRecord& record, const ConstraintJobResult& result, int32_t written)
{
    TransformHierarchy* h = record.target.hierarchy;
    if (h == nullptr)
        return false;
    const uint32_t index = record.target.index;
    TransformTRS& trs = h->localTRS[index];
    const Vector3f oldPosition = trs.t;
    const Quaternionf oldRotation = trs.q;
    const Vector3f oldScale = trs.s;

    const Vector3f position = (written & kConstraintWrotePosition) != 0 ? result.position : oldPosition;
    Quaternionf rotation = (written & kConstraintWroteRotation) != 0 ? result.rotation : oldRotation;
    const Vector3f scale = (written & kConstraintWroteScale) != 0 ? result.scale : oldScale;
    const float lengthSquared = Dot(rotation, rotation);
    rotation = lengthSquared > 1e-30f ? rotation * RsqrtRefined(lengthSquared) : Quaternionf::identity();

    trs.t = position;
    trs.q = rotation;
    trs.s = scale;
    const bool positionChanged = constraintmanager::Differs(position, oldPosition);
    const bool rotationChanged = constraintmanager::Differs(rotation, oldRotation);
    const bool scaleChanged = constraintmanager::Differs(scale, oldScale);
    if (!positionChanged && !rotationChanged && !scaleChanged)
        return false;
    if (scaleChanged)
        h->transformType[index] = TransformHierarchy::ComputeTransformType(scale);

    const uint64_t kinds = (positionChanged ? h->systemTranslationMask : 0) |
                           (rotationChanged ? h->systemRotationMask : 0) | (scaleChanged ? h->systemScaleMask : 0);
    // A turned or scaled parent moves its descendants; a scaled one also turns them.
    const uint64_t below = kinds | (rotationChanged || scaleChanged ? h->systemTranslationMask : 0) |
                           (scaleChanged ? h->systemRotationMask : 0);
    MarkSelfAndDescendants(*h, index, kinds | h->systemOwnChangeMask, below);
    return true;
}

namespace constraintmanager
{
void EvaluateRange(void* userData, unsigned rangeIndex)
{
    EvaluateConstraintsJob(static_cast<ConstraintJobData*>(userData), rangeIndex);
}

// What a kept record's set-up reads.
void PrefetchRecord(const ConstraintJobRecord& record, const IConstraint& constraint)
{
    if (record.target.hierarchy != nullptr)
        __builtin_prefetch(record.target.hierarchy);
    __builtin_prefetch(record.sources.data());
    __builtin_prefetch(record.sourceWeights.data());
    __builtin_prefetch(record.sourceIndices.data());
    __builtin_prefetch(constraint.GetSources().data());
}

// The record's lines and its constraint, the first loads of a set-up.
void PrefetchRecordLines(const ConstraintJobRecord& record, const IConstraint& constraint)
{
    const char* lines = reinterpret_cast<const char*>(&record);
    for (size_t line = 0; line < sizeof(ConstraintJobRecord); line += 64)
        __builtin_prefetch(lines + line);
    __builtin_prefetch(&constraint);
}

// The target's values the evaluation and the write read, once its block's header is in.
void PrefetchTargetValues(const ConstraintJobRecord& record)
{
    if (const TransformHierarchy* h = record.target.hierarchy)
    {
        const uint32_t index = record.target.index;
        __builtin_prefetch(&h->localTRS[index]);
        __builtin_prefetch(&h->parentIndices[index]);
        __builtin_prefetch(&h->systemChanged[index]);
        __builtin_prefetch(&h->systemInterested[index]);
    }
}

// A batch whose records write apart, evaluated and written range by range.
struct WritingJobData
{
    ConstraintJobData job;
    uint8_t* changed;
};

// A batch whose records keep what they read, set up, evaluated and written range by range; a record the job
// cannot set up is left to the main thread.
struct KeptJobData
{
    WritingJobData writing;
    ConstraintJobRecord* records;
    IConstraint* const* constraints;
    uint8_t* deferred;
    // Per record, whether the main thread runs it rather than the share's job; null when that thread runs the
    // whole batch.
    const uint8_t* onMainThread;
};

// A batch's change flags: whether a record changed its target and, for a kept batch's job, whether that job
// already combined the block's changes and found that the block is queued or waits to be.
enum WrittenChange : uint8_t
{
    kUnchanged = 0,
    kChangedToQueue = 1,
    kChangedToEnqueue = 2,
    kChangedCombined = 3,
};

// Writes one evaluated record of a batch whose records write apart.
void WriteRecord(WritingJobData& data, size_t i)
{
    const ConstraintJobData& job = data.job;
    const bool changed = WriteConstraintValues(job.records[i], job.results[i], job.writtenComponents[i]);
    data.changed[i] = changed ? kChangedToQueue : kUnchanged;
}

// Evaluates one record of a batch whose records write apart and writes its result at once.
void EvaluateAndWriteRecord(WritingJobData& data, size_t i)
{
    const ConstraintJobData& job = data.job;
    job.writtenComponents[i] = EvaluateConstraintRecord(job.records[i], job.results[i]);
    WriteRecord(data, i);
}

void EvaluateAndWriteRange(void* userData, unsigned rangeIndex)
{
    WritingJobData& data = *static_cast<WritingJobData*>(userData);
    EvaluateConstraintsJob(&data.job, rangeIndex);
    const JobRange& range = data.job.ranges[rangeIndex];
    for (size_t i = range.startIndex; i < range.startIndex + range.count; ++i)
    {
        const bool changed =
            WriteConstraintValues(data.job.records[i], data.job.results[i], data.job.writtenComponents[i]);
        data.changed[i] = changed ? kChangedToQueue : kUnchanged;
    }
}

// Sets up, evaluates and writes the records index(0) to index(n - 1) that take(i) accepts; done(i) writes one.
template <class Index, class Take, class Done>
void RefreshEvaluateAndWrite(KeptJobData& data, size_t n, const Index& index, const Take& take, const Done& done)
{
    const ConstraintJobData& job = data.writing.job;
    ConstraintRecordGrouping grouping(job, done);
    for (size_t k = 0; k < n; ++k)
    {
        // Each record waits on a chain of scattered loads: the record, then its block's header, then the
        // target's values; the stages start that far ahead, for the records this thread takes alone.
        if (k + 8 < n && take(index(k + 8)))
            PrefetchRecordLines(data.records[index(k + 8)], *data.constraints[index(k + 8)]);
        if (k + 4 < n && take(index(k + 4)))
            PrefetchRecord(data.records[index(k + 4)], *data.constraints[index(k + 4)]);
        if (k + 2 < n && take(index(k + 2)))
            PrefetchTargetValues(data.records[index(k + 2)]);
        const size_t i = index(k);
        if (!take(i))
            continue;
        // The record's result and written word start as new ones here, on the thread that writes them next.
        job.results[i] = ConstraintJobResult();
        job.writtenComponents[i] = 0;
        data.deferred[i] = RefreshKeptConstraintJob(*data.constraints[i], data.records[i]) ? 0 : 1;
        if (data.deferred[i] == 0)
            grouping.Evaluate(i);
    }
    grouping.Flush();
}

// A range's records, but for those the main thread runs.
template <class Done> void RefreshEvaluateAndWriteRange(KeptJobData& data, unsigned rangeIndex, const Done& done)
{
    const JobRange& range = data.writing.job.ranges[rangeIndex];
    const uint8_t* const onMainThread = data.onMainThread;
    RefreshEvaluateAndWrite(
        data, range.count, [&range](size_t k) { return range.startIndex + k; },
        [onMainThread](size_t i) { return onMainThread == nullptr || onMainThread[i] == 0; }, done);
}

// The changes of the blocks one job wrote, on a line of their own.
struct alignas(64) ShareChanges
{
    uint64_t combined;
};

// One share of a kept batch as a job of its own.
struct KeptShare
{
    KeptJobData* data;
    unsigned range;
    ShareChanges* changes;
};

void RefreshEvaluateAndWriteShare(void* userData)
{
    const KeptShare& share = *static_cast<const KeptShare*>(userData);
    KeptJobData& data = *share.data;
    // The job does the reading part of its blocks' queueing, on the lines it has just written: the main thread
    // then reads its flags and mask instead of each block's header, and touches a block only to queue it.
    const TransformChangeDispatch* const dispatch = TransformChangeDispatch::Get();
    uint64_t combined = 0;
    RefreshEvaluateAndWriteRange(data, share.range,
                                 [&data, dispatch, &combined](size_t i)
                                 {
                                     WriteRecord(data.writing, i);
                                     if (data.writing.changed[i] == kUnchanged || dispatch == nullptr)
                                         return;
                                     const TransformHierarchy& h = *data.records[i].target.hierarchy;
                                     combined |= h.combinedSystemChanged;
                                     data.writing.changed[i] =
                                         dispatch->WouldQueue(h) ? kChangedToEnqueue : kChangedCombined;
                                 });
    share.changes->combined = combined;
}

// A kept batch under way: the jobs of its shares may run while the main thread does other work.
struct KeptBatchRun
{
    KeptJobData data;
    size_t first = 0;
    size_t count = 0;
    JobRange ranges[kMaxJobRanges];
    int rangeCount = 0;
    // Kicked shares, 0 for a batch this thread runs whole.
    int shares = 0;
    bool kicked[kMaxJobRanges];
    bool waited = false;
    KeptShare jobs[kMaxJobRanges];
    JobFence fences[kMaxJobRanges];
    ShareChanges changes[kMaxJobRanges];
};

void WaitForShares(KeptBatchRun& run)
{
    // Waiting from the last share down leaves the first ones to the workers, which take their homes' shares from
    // the first up.
    for (int s = run.shares; s-- > 0 && !run.waited;)
        if (run.kicked[s])
            CompleteFence(run.fences[s]);
    run.waited = true;
}

struct ElementHash
{
    uint32_t operator()(const TransformAccess& a) const
    {
        return core::hash<const TransformHierarchy*>()(a.hierarchy) ^ core::HashInteger32(a.index);
    }
};

// Whether a batch's records may each be written as soon as it is evaluated, by whichever job evaluates it,
// with every result as when all are evaluated before any is written: no two targets share a block (each
// write touches its target's block alone), and no record reads an element another record of the batch
// writes (sources, up objects and the target's ancestors, each with their ancestors).
bool WritesApart(const ConstraintJobRecord* records, size_t count)
{
    core::hash_set<const TransformHierarchy*> blocks(kMemTempAlloc);
    core::hash_set<TransformAccess, ElementHash> targets(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        if (const TransformHierarchy* h = records[i].target.hierarchy)
        {
            if (!blocks.insert(h).second)
                return false;
            targets.insert(records[i].target);
        }
    // The element and its ancestors, other than the record's own target.
    const auto readsAnotherTarget = [&](const TransformAccess& read, int32_t start, const TransformAccess& own)
    {
        if (read.hierarchy == nullptr || blocks.find(read.hierarchy) == blocks.end())
            return false;
        for (int32_t e = start; e >= 0; e = read.hierarchy->parentIndices[e])
        {
            const TransformAccess element{read.hierarchy, uint32_t(e)};
            if (!(element == own) && targets.find(element) != targets.end())
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < count; ++i)
    {
        const ConstraintJobRecord& r = records[i];
        if (r.target.hierarchy == nullptr)
            continue;
        if (readsAnotherTarget(r.target, r.target.hierarchy->parentIndices[r.target.index], r.target) ||
            readsAnotherTarget(r.worldUpObject, int32_t(r.worldUpObject.index), r.target))
            return false;
        for (const TransformAccess& source : r.sources)
            if (readsAnotherTarget(source, int32_t(source.index), r.target))
                return false;
    }
    return true;
}

// An aim's up object is read through its reference at every set-up: a batch with aims is checked every frame.
bool HasAims(const ConstraintJobRecord* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (records[i].kind == kConstraintJobAim)
            return true;
    return false;
}

// Per record of a batch, whether it reads a block that one of the batches before it in the frame writes on the
// main thread (those too small for a kick): the target's ancestors, the sources and the up object, by block; or
// whether such a batch reads the block it writes. The others may run while those batches do.
void MarkMainThreadReads(const ConstraintJobRecord* earlier, size_t earlierCount, const uint32_t* batchEnds,
                         size_t batches, const ConstraintJobRecord* records, size_t count, uint8_t* reads)
{
    core::hash_set<const TransformHierarchy*> written(kMemTempAlloc);
    core::hash_set<const TransformHierarchy*> read(kMemTempAlloc);
    const auto add = [](core::hash_set<const TransformHierarchy*>& blocks, const TransformAccess& access)
    {
        if (access.hierarchy != nullptr)
            blocks.insert(access.hierarchy);
    };
    for (size_t b = 0, first = 0; b < batches && first < earlierCount; first = batchEnds[b++])
        if (batchEnds[b] - first < kConstraintsWorthAKick)
            for (size_t r = first; r < batchEnds[b]; ++r)
            {
                add(written, earlier[r].target);
                add(read, earlier[r].worldUpObject);
                for (const TransformAccess& source : earlier[r].sources)
                    add(read, source);
            }
    const auto in = [](const core::hash_set<const TransformHierarchy*>& blocks, const TransformAccess& access)
    { return access.hierarchy != nullptr && blocks.find(access.hierarchy) != blocks.end(); };
    for (size_t i = 0; i < count; ++i)
    {
        const ConstraintJobRecord& r = records[i];
        bool any = in(written, r.target) || in(read, r.target) || in(written, r.worldUpObject);
        for (const TransformAccess& source : r.sources)
            any = any || in(written, source);
        reads[i] = any ? 1 : 0;
    }
}
} // namespace constraintmanager

ConstraintManager* GetConstraintManager()
{
    return constraintmanager::s_ConstraintManager.GetIfExists();
}

ConstraintManager::ConstraintManager()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_ConstraintManagerUpdate] =
        &constraintmanager::ConstraintManagerUpdate;
}

ConstraintManager::~ConstraintManager()
{
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_ConstraintManagerUpdate] = nullptr;
}

void ConstraintManager::CollectBatches(dynamic_array<ConstraintBatch>& batches)
{
    batches.clear();
    EnsureOrder();
    for (size_t b = 0, first = 0; b < m_BatchEnds.size(); first = m_BatchEnds[b++])
    {
        ConstraintBatch& batch = batches.emplace_back();
        batch.depth = m_BatchDepths[b];
        batch.constraints.assign(m_Ordered.begin() + first, m_Ordered.begin() + m_BatchEnds[b]);
    }
}

ConstraintManager::ChangeMarks ConstraintManager::CurrentMarks()
{
    return ChangeMarks{Transform::GetStructureChangeCount(), IConstraint::GetOrderChangeCount(),
                       GetObjectRegistryRemovalCount()};
}

void ConstraintManager::EnsureOrder()
{
    // Taken before anything is read: a change made while the order is checked or made moves a mark again.
    const ChangeMarks marks = CurrentMarks();
    if (m_MarksValid && m_OrderKept && marks == m_StandingMarks)
        return;
    if (!OrderStands())
        MakeOrder();
    m_StandingMarks = marks;
    m_MarksValid = m_OrderKept;
}

bool ConstraintManager::OrderStands()
{
    // The registry's removals guard every pointer kept below.
    if (!m_OrderKept || GetObjectRegistryRemovalCount() != m_OrderRemovals)
        return false;
    size_t listed = 0;
    bool same = true;
    WalkBehaviours(
        [this, &listed, &same](Behaviour& behaviour)
        {
            if (IConstraint* constraint = constraintmanager::AsEvaluable(&behaviour))
            {
                same = same && listed < m_Listed.size() && m_Listed[listed] == constraint;
                ++listed;
            }
        });
    if (!same || listed != m_Listed.size())
        return false;
    // A cursor of its own, so that the comparison loop keeps it in registers; a value past the end counts as
    // a difference.
    struct Check
    {
        const uintptr_t* at;
        const uintptr_t* end;
        bool same;
        void operator()(uintptr_t value)
        {
            same &= at != end && *at == value;
            at += at != end ? 1 : 0;
        }
    } check{m_WatchedValues.begin(), m_WatchedValues.end(), true};
    for (const ConstraintOrderWatched& watched : m_Watched)
    {
        constraintmanager::EmitWatched(watched.kind, watched.object, check);
        if (!check.same)
            return false;
    }
    return check.at == check.end;
}

void ConstraintManager::MakeOrder()
{
    m_Ordered.clear();
    m_BatchEnds.clear();
    m_BatchDepths.clear();
    m_Listed.clear();
    constraintmanager::OrderRecorder recorder(m_Watched, m_WatchedValues);
    m_OrderRemovals = GetObjectRegistryRemovalCount();
    m_OrderKept = false;
    ++m_OrderCount;

    // Collect, in list order of each execution order.
    dynamic_array<constraintmanager::ConstraintWorkItem> items(kMemTempAlloc);
    WalkBehaviours(
        [&items](Behaviour& behaviour)
        {
            if (IConstraint* constraint = constraintmanager::AsEvaluable(&behaviour))
                items.push_back(constraintmanager::ConstraintWorkItem{0, constraint});
        });
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i)
        m_Listed.push_back(items[i].constraint);

    // The constraints collected in this pass carry their items.
    const uint64_t pass = ++m_OrderPass;
    for (size_t i = 0; i < count; ++i)
    {
        items[i].constraint->m_OrderPass = pass;
        items[i].constraint->m_OrderItem = int32_t(i);
    }

    // On one game object the constraint linked last gets 1 and the one linked first the highest number: one
    // more than the collected constraints of its game object linked after it (those without one count as
    // one game object).
    int32_t withoutGameObject = 0;
    for (size_t i = count; i-- > 0;)
    {
        GameObject* go = items[i].constraint->GetGameObjectPtr();
        if (go == nullptr)
        {
            items[i].depth = ++withoutGameObject;
            continue;
        }
        recorder.GameObjectRead(*go);
        int32_t depth = 1;
        for (const ComponentPair& pair : go->GetComponentContainer())
            if (pair.component != nullptr && pair.component->Is<IConstraint>())
            {
                const IConstraint& other = *static_cast<const IConstraint*>(pair.component);
                depth += other.m_OrderPass == pass && size_t(other.m_OrderItem) > i ? 1 : 0;
            }
        items[i].depth = depth;
    }

    // Below a constraint's game object: one level per constraint further down.
    dynamic_array<int32_t> snapshot(kMemTempAlloc);
    snapshot.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        GameObject* own = items[i].constraint->GetGameObjectPtr();
        if (own != nullptr)
            if (Transform* transform = own->GetTransformPtr())
                items[i].depth += constraintmanager::CountBelow(*transform, recorder);
        snapshot[i] = items[i].depth;
    }

    // Whatever a constraint depends on runs earlier: it gains the dependent's depth as it stood above.
    dynamic_array<IConstraint*> dependencies(kMemTempAlloc);
    dynamic_array<IConstraint*> pending(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        constraintmanager::GatherDependencies(*items[i].constraint, ++m_GatherMark, dependencies, pending, recorder);
        for (IConstraint* c : dependencies)
            if (c->m_OrderPass == pass)
                items[size_t(c->m_OrderItem)].depth += snapshot[i];
    }

    std::sort(items.begin(), items.end(),
              [](const constraintmanager::ConstraintWorkItem& a, const constraintmanager::ConstraintWorkItem& b)
              { return a.depth > b.depth; });
    // After the sort equal depths are adjacent: each run is one batch, deepest first.
    for (size_t i = 0; i < count; ++i)
    {
        if (m_BatchDepths.empty() || m_BatchDepths.back() != items[i].depth)
        {
            if (!m_BatchDepths.empty())
                m_BatchEnds.push_back(uint32_t(i));
            m_BatchDepths.push_back(items[i].depth);
        }
        m_Ordered.push_back(items[i].constraint);
    }
    if (count != 0)
        m_BatchEnds.push_back(uint32_t(count));
    m_OrderKept = !recorder.sourceUnresolved;
}

size_t ConstraintManager::SetUpRecords(size_t first, size_t end)
{
    // Records are set up in place, one per ordered constraint: each keeps the room of its source arrays and,
    // while the order it was resolved under stands, the transforms its references named. The order's record
    // covers everything that resolution read.
    size_t valid = 0;
    for (size_t i = first; i < end; ++i)
    {
        // Each set-up waits on several scattered loads: those of the records a few ahead start now.
        if (i + 8 < end)
            constraintmanager::PrefetchRecordLines(m_Records[i + 8], *m_Ordered[i + 8]);
        if (i + 4 < end)
            constraintmanager::PrefetchRecord(m_Records[i + 4], *m_Ordered[i + 4]);
        ConstraintJobRecord& record = m_Records[i];
        record.reuseResolution = m_RecordOrders[i] == m_OrderCount;
        m_RecordOrders[i] = m_OrderCount;
        if (constraintmanager::SetupRecord(*m_Ordered[i], record))
            ++valid;
        else
        {
            // Not of a kind evaluated here: evaluated to nothing and written nowhere.
            record.Reset();
            record.resolvedFor = nullptr;
            record.reuseResolution = false;
            record.valueSerial = 0;
        }
    }
    return valid;
}

void ConstraintManager::Update()
{
    EnsureOrder();
    while (m_Records.size() < m_Ordered.size())
        m_Records.emplace_back(kMemAnimation);
    m_RecordOrders.resize_initialized(m_Ordered.size(), 0);
    m_Apart.resize_initialized(m_BatchEnds.size(), 0);
    m_ApartOrders.resize_initialized(m_BatchEnds.size(), 0);
    m_ApartStructures.resize_initialized(m_BatchEnds.size(), ~uint64_t(0));
    // Each batch's results, written words and change flags stand at its records' place, so that from frame to
    // frame the same thread writes them: a batch run here keeps its lines in this thread's caches, and a kept
    // batch's shares in their homes'.
    m_Results.resize_uninitialized(m_Ordered.size());
    m_Written.resize_uninitialized(m_Ordered.size());
    m_Changed.resize_uninitialized(m_Ordered.size());
    m_Deferred.resize_uninitialized(m_Ordered.size());
    m_MainThreadReads.resize_initialized(m_Ordered.size(), 0);

    // A kicked kept batch whose earlier batches all run here starts before them: its records that read or write
    // what those batches touch run here after them (see MarkMainThreadReads), the others read and write none of
    // it, so its jobs work while this thread runs the earlier batches.
    constraintmanager::KeptBatchRun early;
    size_t earlyBatch = m_BatchEnds.size();
    for (size_t b = 0, first = 0; b < m_BatchEnds.size(); first = m_BatchEnds[b++])
    {
        if (!IsKeptBatch(b, first, Transform::GetStructureChangeCount()))
            break;
        if (m_BatchEnds[b] - first >= constraintmanager::kConstraintsWorthAKick)
        {
            if (b != 0)
            {
                earlyBatch = b;
                StartKeptBatch(first, m_BatchEnds[b] - first, early, true);
            }
            break;
        }
    }

    for (size_t b = 0, first = 0; b < m_BatchEnds.size(); first = m_BatchEnds[b++])
    {
        if (b == earlyBatch)
        {
            FinishKeptBatch(early, nullptr);
            continue;
        }
        const size_t count = m_BatchEnds[b] - first;
        ConstraintJobRecord* records = m_Records.data() + first;
        ConstraintJobResult* const results = m_Results.data() + first;
        int32_t* const written = m_Written.data() + first;
        constraintmanager::WritingJobData whole{{nullptr, records, results, written}, m_Changed.data() + first};

        const uint64_t structure = Transform::GetStructureChangeCount();
        if (IsKeptBatch(b, first, structure))
        {
            constraintmanager::KeptBatchRun run;
            StartKeptBatch(first, count, run, false);
            FinishKeptBatch(run, b < earlyBatch && earlyBatch < m_BatchEnds.size() ? &early : nullptr);
            continue;
        }
        std::fill(results, results + count, ConstraintJobResult());
        std::fill(written, written + count, 0);

        if (SetUpRecords(first, m_BatchEnds[b]) == 0)
            continue;
        // What a batch's records read and write is settled by its order and the transforms' structure, but for
        // aims' up objects. A structure that changed while the records were set up is checked again next time.
        const uint64_t setUpUnder = Transform::GetStructureChangeCount();
        const bool aims = constraintmanager::HasAims(records, count);
        if (m_ApartOrders[b] != m_OrderCount || m_ApartStructures[b] != setUpUnder || aims)
        {
            m_Apart[b] = !constraintmanager::WritesApart(records, count) ? constraintmanager::kNotApart
                         : aims                                          ? constraintmanager::kApartWithAims
                                                                         : constraintmanager::kApartWithoutAims;
            m_ApartOrders[b] = m_OrderCount;
            m_ApartStructures[b] = setUpUnder == structure ? setUpUnder : ~uint64_t(0);
            constraintmanager::MarkMainThreadReads(m_Records.data(), first, m_BatchEnds.data(), b, records, count,
                                                   m_MainThreadReads.data() + first);
        }
        const bool apart = m_Apart[b] != constraintmanager::kNotApart;

        // A job's share is worth its scheduling only from a few dozen records on; a batch that makes one job
        // runs here.
        JobRange ranges[kMaxJobRanges];
        const int rangeCount = ConfigureJobRanges(ranges, count, constraintmanager::kConstraintsPerJob);
        whole.job.ranges = ranges;
        const JobForEachFunc run =
            apart ? &constraintmanager::EvaluateAndWriteRange : &constraintmanager::EvaluateRange;
        void* const userData = apart ? static_cast<void*>(&whole) : static_cast<void*>(&whole.job);
        if (JobQueueExists() && rangeCount > 1 && count >= constraintmanager::kConstraintsWorthAKick)
        {
            const int shares = constraintmanager::ConfigureKickedShares(ranges, count);
            ScheduleJobForEach(m_Fence, run, userData, unsigned(shares), nullptr, kJobQueueKickNow);
            if (!m_Fence.IsEmpty())
                CompleteFence(m_Fence);
            m_Fence.Clear();
        }
        else
        {
            // Without a job system (tools), as one job or too small to repay a kick, the batch runs here,
            // range by range.
            for (int r = 0; r < rangeCount; ++r)
                run(userData, unsigned(r));
        }
        if (apart)
            QueueWrittenBlocks(records, whole.changed, count);
        else
            for (size_t r = 0; r < count; ++r)
                WriteConstraintResult(records[r], results[r], written[r]);
    }
}

void ConstraintManager::QueueWrittenBlocks(const ConstraintJobRecord* records, const uint8_t* changed, size_t count)
{
    using namespace constraintmanager;
    // The blocks queued in record order, as writing them one after another does. A kept batch's job may have
    // combined a block's changes already (kChangedToEnqueue, kChangedCombined): only the queueing is left.
    TransformChangeDispatch* const dispatch = TransformChangeDispatch::Get();
    if (dispatch == nullptr)
        return;
    const auto toQueue = [changed](size_t r)
    { return changed[r] == kChangedToQueue || changed[r] == kChangedToEnqueue; };
    for (size_t r = 0; r < count; ++r)
    {
        if (r + 8 < count && toQueue(r + 8))
            __builtin_prefetch(&records[r + 8].target.hierarchy->changeDispatchIndex);
        if (changed[r] == kChangedToQueue)
            dispatch->QueueHierarchy(*records[r].target.hierarchy);
        else if (changed[r] == kChangedToEnqueue)
            dispatch->Enqueue(*records[r].target.hierarchy);
    }
}

bool ConstraintManager::IsKeptBatch(size_t b, size_t first, uint64_t structure) const
{
    // A batch found to write apart under this order and structure, without aims (whose up objects are read
    // through their references at each set-up), keeps what it reads and writes: its jobs set up its records
    // again too.
    return JobQueueExists() && m_Apart[b] == constraintmanager::kApartWithoutAims && m_ApartOrders[b] == m_OrderCount &&
           m_ApartStructures[b] == structure && m_BatchEnds[b] - first >= 2 * constraintmanager::kConstraintsPerJob;
}

void ConstraintManager::StartKeptBatch(size_t first, size_t count, constraintmanager::KeptBatchRun& run,
                                       bool worksOnFirst)
{
    using namespace constraintmanager;
    run.data = KeptJobData{
        {{nullptr, m_Records.data() + first, m_Results.data() + first, m_Written.data() + first},
         m_Changed.data() + first},
        m_Records.data() + first,
        m_Ordered.data() + first,
        m_Deferred.data() + first,
        nullptr,
    };
    run.first = first;
    run.count = count;
    run.data.writing.job.ranges = run.ranges;
    run.rangeCount = ConfigureJobRanges(run.ranges, count, kConstraintsPerJob);
    if (count < kConstraintsWorthAKick)
        return;
    // Each share is a job of its own with a home: its targets' blocks, which it writes every frame, stay in the
    // caches of the thread that ran it the frame before, instead of moving to whichever thread takes the share
    // first. The keys are the shares' first records, kept from frame to frame. Records that read blocks this
    // thread writes in the frame's earlier batches run here: elsewhere each of those reads, and this thread's
    // next write of the block, would fetch its lines from another core's caches.
    run.shares = ConfigureKickedShares(run.ranges, count);
    const uint8_t* const onMainThread = m_MainThreadReads.data() + first;
    run.data.onMainThread = onMainThread;
    JobKickBatch kick(worksOnFirst ? JobKickBatch::kCallerWorksOnBeforeWaiting : 0);
    for (int s = 0; s < run.shares; ++s)
    {
        const uint8_t* const begin = onMainThread + run.ranges[s].startIndex;
        run.kicked[s] = std::find(begin, begin + run.ranges[s].count, uint8_t(0)) != begin + run.ranges[s].count;
        if (run.kicked[s])
        {
            run.jobs[s] = KeptShare{&run.data, unsigned(s), &run.changes[s]};
            kick.ScheduleJobDepends(run.fences[s], &RefreshEvaluateAndWriteShare, &run.jobs[s], JobFence(),
                                    run.data.records + run.ranges[s].startIndex);
        }
    }
}

void ConstraintManager::FinishKeptBatch(constraintmanager::KeptBatchRun& run, constraintmanager::KeptBatchRun* underWay)
{
    using namespace constraintmanager;
    KeptJobData& data = run.data;
    const auto write = [&data](size_t i) { WriteRecord(data.writing, i); };
    if (run.shares == 0)
        for (int r = 0; r < run.rangeCount; ++r)
            RefreshEvaluateAndWriteRange(data, unsigned(r), write);
    else
    {
        dynamic_array<uint32_t> here(kMemTempAlloc);
        for (size_t r = 0; r < run.count; ++r)
            if (data.onMainThread[r] != 0)
                here.push_back(uint32_t(r));
        RefreshEvaluateAndWrite(
            data, here.size(), [&here](size_t k) { return size_t(here[k]); }, [](size_t) { return true; }, write);
        WaitForShares(run);
    }
    // What the jobs left: set up here, then evaluated and written as the jobs would have. A set-up completes and
    // clears the fences of the blocks it reads, which the jobs of a batch under way read too: they finish first.
    for (size_t r = 0; r < run.count; ++r)
        if (data.deferred[r] != 0)
        {
            if (underWay != nullptr)
                WaitForShares(*underWay);
            SetUpRecords(run.first + r, run.first + r + 1);
            EvaluateAndWriteRecord(data.writing, r);
        }
    if (TransformChangeDispatch* const dispatch = TransformChangeDispatch::Get())
        for (int s = 0; s < run.shares; ++s)
            if (run.kicked[s])
                dispatch->CombineChanged(run.changes[s].combined);
    QueueWrittenBlocks(data.records, data.writing.changed, run.count);
}
