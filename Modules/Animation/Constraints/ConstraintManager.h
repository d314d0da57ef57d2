#pragma once
// Runs every constraint once per frame, after the animation, the director and the scripts' LateUpdate and
// before rendering. Enabled constraints link into the manager's list; each update collects those that are
// active and have sources, orders them so that a constraint runs after every constraint that moves one of
// its sources or one of its game object's ancestors, and evaluates them batch by batch on the job system,
// writing each batch's results into the targets' local values before the next batch reads them. The order
// is kept from frame to frame with a record of everything it read (the listed constraints, the game objects'
// activity and components, the transforms' parents and children, the sources); it is made again when any of
// that differs or the object registry removed an object since. The record is compared only after a change
// mark moved: the transforms' structure count, the constraints' order count or the registry's removals.

#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IConstraint;
namespace constraintmanager
{
struct KeptBatchRun;
}

// Constraints of one depth, evaluated together: none depends on another through sources or ancestry.
struct ConstraintBatch
{
    int32_t depth = 0;
    dynamic_array<IConstraint*> constraints{kMemTempAlloc};
};

// One thing the ordering read: a game object, a transform or a constraint.
struct ConstraintOrderWatched
{
    uint8_t kind;
    const void* object;
};

class ConstraintManager : public BaseBehaviourManager
{
public:
    // Installs the manager's update as "PreLateUpdate/ConstraintManagerUpdate".
    ConstraintManager();
    // Leaves the player-loop system empty.
    ~ConstraintManager() override;

    void Update() override;
    // Integrates the pending lists and gives the active constraints with sources in batches, deepest (first
    // to run) first: the kept order while it stands, else one made afresh.
    void CollectBatches(dynamic_array<ConstraintBatch>& batches);

private:
    // Sets up the records [first, end); the number of them of a kind evaluated here.
    size_t SetUpRecords(size_t first, size_t end);
    // Whether batch b, whose records begin at first, writes apart and keeps what its records read: then it is
    // set up, evaluated and written in its jobs, which StartKeptBatch kicks and FinishKeptBatch waits for; the
    // jobs of a later batch may be under way meanwhile.
    bool IsKeptBatch(size_t b, size_t first, uint64_t structure) const;
    // worksOnFirst: this thread runs earlier batches before it waits for the kicked jobs.
    void StartKeptBatch(size_t first, size_t count, constraintmanager::KeptBatchRun& run, bool worksOnFirst);
    void FinishKeptBatch(constraintmanager::KeptBatchRun& run, constraintmanager::KeptBatchRun* underWay);
    void QueueWrittenBlocks(const ConstraintJobRecord* records, const uint8_t* changed, size_t count);
    // The kept order, made again when what it read no longer stands.
    void EnsureOrder();
    bool OrderStands();
    void MakeOrder();

    JobFence m_Fence;
    // The kept order: the constraints, deepest batch first, and each batch's end and depth.
    dynamic_array<IConstraint*> m_Ordered{kMemAnimation};
    dynamic_array<uint32_t> m_BatchEnds{kMemAnimation};
    dynamic_array<int32_t> m_BatchDepths{kMemAnimation};
    // What the order was made from: the evaluable constraints in list order, what was read and the values
    // read, and the registry's removals then. Not kept while a source named no object.
    dynamic_array<IConstraint*> m_Listed{kMemAnimation};
    dynamic_array<ConstraintOrderWatched> m_Watched{kMemAnimation};
    dynamic_array<uintptr_t> m_WatchedValues{kMemAnimation};
    uint64_t m_OrderRemovals = 0;
    bool m_OrderKept = false;
    // The change marks when the kept order was last found to stand; valid only while it is kept.
    struct ChangeMarks
    {
        uint64_t structure;
        uint64_t constraints;
        uint64_t removals;
        bool operator==(const ChangeMarks& o) const
        {
            return structure == o.structure && constraints == o.constraints && removals == o.removals;
        }
    };
    static ChangeMarks CurrentMarks();
    ChangeMarks m_StandingMarks{};
    bool m_MarksValid = false;
    // One record per ordered constraint, kept from frame to frame for their room and for what their set-up
    // resolved: while the order made in m_RecordOrders[i] stands, record i's references are not resolved again.
    // Then the results and written components, one per ordered constraint: a batch's stand at its records' place.
    dynamic_array<ConstraintJobRecord, 16> m_Records{kMemAnimation};
    dynamic_array<uint64_t> m_RecordOrders{kMemAnimation};
    uint64_t m_OrderCount = 0;
    dynamic_array<ConstraintJobResult> m_Results{kMemAnimation};
    dynamic_array<int32_t> m_Written{kMemAnimation};
    // Per batch, whether its records write apart (see WritesApart) and have up objects, under the order
    // m_ApartOrders[b] and the transforms' structure count m_ApartStructures[b]; when they write apart each
    // job writes its own records' results.
    dynamic_array<uint8_t> m_Apart{kMemAnimation};
    dynamic_array<uint64_t> m_ApartOrders{kMemAnimation};
    dynamic_array<uint64_t> m_ApartStructures{kMemAnimation};
    dynamic_array<uint8_t> m_Changed{kMemAnimation};
    dynamic_array<uint8_t> m_Deferred{kMemAnimation};
    // Per ordered record, found with its batch's apartness: whether it reads a block that an earlier batch of
    // the frame writes on the main thread, or writes one that such a batch reads.
    dynamic_array<uint8_t> m_MainThreadReads{kMemAnimation};
    // Counters of the marks the ordering leaves on the constraints.
    uint64_t m_OrderPass = 0;
    uint64_t m_GatherMark = 0;
};

// Writes one evaluated record into its target's local values (the rotation normalised) and marks what
// changed for the interested transform systems as the Transform setters do.
void WriteConstraintResult(const ConstraintJobRecord& record, const ConstraintJobResult& result, int32_t written);
// The same without queueing the target's block for the change dispatch; whether anything changed (then the
// caller queues it). Touches nothing but the target's block.
bool WriteConstraintValues(const ConstraintJobRecord& record, const ConstraintJobResult& result, int32_t written);

// Null before start-up and after shutdown.
ConstraintManager* GetConstraintManager();
