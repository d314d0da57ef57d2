#include "Modules/Animation/Constraints/ConstraintManager.h"

#include "Modules/Animation/Constraints/AimConstraint.h"
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Modules/Animation/Constraints/LookAtConstraint.h"
#include "Modules/Animation/Constraints/ParentConstraint.h"
#include "Modules/Animation/Constraints/PositionConstraint.h"
#include "Modules/Animation/Constraints/RotationConstraint.h"
#include "Modules/Animation/Constraints/ScaleConstraint.h"
#include "Runtime/BaseClasses/GameObject.h"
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
    return constraint->GetActive() && !constraint->GetSources().empty() ? constraint : nullptr;
}

// The evaluable constraints below the transform, each child's game object and then its children in child
// order; inactive game objects contribute nothing but are walked. Each component is met once, so counting
// them is counting the set of them.
int32_t CountBelow(const Transform& transform)
{
    int32_t count = 0;
    for (Transform* child : transform.GetChildrenInternal())
    {
        if (child == nullptr)
            continue;
        if (GameObject* go = child->GetGameObjectPtr(); go != nullptr && go->IsActive())
            for (const ComponentPair& pair : go->GetComponentContainer())
                count += AsEvaluable(pair.component) != nullptr ? 1 : 0;
        count += CountBelow(*child);
    }
    return count;
}

// Every constraint on the game object of a resolving source of `constraint` or on an ancestor of it, and
// theirs in turn; each constraint enters the list once (the mark tells it is in), so its sources are
// followed once.
void GatherDependencies(IConstraint& constraint, uint64_t mark, dynamic_array<IConstraint*>& dependencies,
                        dynamic_array<IConstraint*>& pending)
{
    dependencies.clear();
    pending.clear();
    pending.push_back(&constraint);
    while (!pending.empty())
    {
        IConstraint* c = pending.back();
        pending.pop_back();
        const dynamic_array<ConstraintSource>& sources = c->GetSources();
        for (size_t s = 0; s < sources.size(); ++s)
            for (Transform* t = c->ResolveSourceTransform(sources[s], s); t != nullptr; t = t->GetParent())
            {
                GameObject* go = t->GetGameObjectPtr();
                if (go == nullptr || !go->IsActive())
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
    TransformHierarchy* h = record.target.hierarchy;
    if (h == nullptr)
        return;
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
        return;
    if (scaleChanged)
        h->transformType[index] = TransformHierarchy::ComputeTransformType(scale);

    const uint64_t kinds = (positionChanged ? h->systemTranslationMask : 0) |
                           (rotationChanged ? h->systemRotationMask : 0) | (scaleChanged ? h->systemScaleMask : 0);
    // A turned or scaled parent moves its descendants; a scaled one also turns them.
    const uint64_t below = kinds | (rotationChanged || scaleChanged ? h->systemTranslationMask : 0) |
                           (scaleChanged ? h->systemRotationMask : 0);
    MarkSelfAndDescendants(*h, index, kinds | h->systemOwnChangeMask, below);
    if (TransformChangeDispatch* dispatch = TransformChangeDispatch::Get())
        dispatch->QueueHierarchy(*h);
}

namespace constraintmanager
{
void EvaluateRange(void* userData, unsigned rangeIndex)
{
    EvaluateConstraintsJob(static_cast<ConstraintJobData*>(userData), rangeIndex);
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
    // Collect, in list order of each execution order.
    dynamic_array<constraintmanager::ConstraintWorkItem> items(kMemTempAlloc);
    WalkBehaviours(
        [&items](Behaviour& behaviour)
        {
            if (IConstraint* constraint = constraintmanager::AsEvaluable(&behaviour))
                items.push_back(constraintmanager::ConstraintWorkItem{0, constraint});
        });
    if (items.empty())
        return;
    const size_t count = items.size();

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
                items[i].depth += constraintmanager::CountBelow(*transform);
        snapshot[i] = items[i].depth;
    }

    // Whatever a constraint depends on runs earlier: it gains the dependent's depth as it stood above.
    dynamic_array<IConstraint*> dependencies(kMemTempAlloc);
    dynamic_array<IConstraint*> pending(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        constraintmanager::GatherDependencies(*items[i].constraint, ++m_GatherMark, dependencies, pending);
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
        if (batches.empty() || batches.back().depth != items[i].depth)
            batches.emplace_back().depth = items[i].depth;
        batches.back().constraints.push_back(items[i].constraint);
    }
}

void ConstraintManager::Update()
{
    dynamic_array<ConstraintBatch> batches(kMemTempAlloc);
    CollectBatches(batches);
    for (const ConstraintBatch& batch : batches)
    {
        // Records are set up in place: each keeps the room of its source arrays from the frames before.
        size_t count = 0;
        for (IConstraint* constraint : batch.constraints)
        {
            if (count == m_Records.size())
                m_Records.emplace_back(kMemAnimation);
            if (constraintmanager::SetupRecord(*constraint, m_Records[count]))
                ++count;
        }
        if (count == 0)
            continue;
        m_Results.resize_uninitialized(count);
        std::fill(m_Results.begin(), m_Results.end(), ConstraintJobResult());
        m_Written.resize_uninitialized(count);
        std::fill(m_Written.begin(), m_Written.end(), 0);

        JobRange ranges[kMaxJobRanges];
        const int rangeCount = ConfigureJobRanges(ranges, count, 1);
        ConstraintJobData data{ranges, m_Records.data(), m_Results.data(), m_Written.data()};
        if (JobQueueExists())
        {
            ScheduleJobForEach(m_Fence, &constraintmanager::EvaluateRange, &data, unsigned(rangeCount), nullptr,
                               kJobQueueKickNow);
            if (!m_Fence.IsEmpty())
                CompleteFence(m_Fence);
            m_Fence.Clear();
        }
        else
        {
            // Without a job system (tools) the batch runs here, range by range.
            for (int r = 0; r < rangeCount; ++r)
                EvaluateConstraintsJob(&data, unsigned(r));
        }
        for (size_t r = 0; r < count; ++r)
            WriteConstraintResult(m_Records[r], m_Results[r], m_Written[r]);
    }
}
