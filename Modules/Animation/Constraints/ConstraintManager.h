#pragma once
// Runs every constraint once per frame, after the animation, the director and the scripts' LateUpdate and
// before rendering. Enabled constraints link into the manager's list; each update collects those that are
// active and have sources, orders them so that a constraint runs after every constraint that moves one of
// its sources or one of its game object's ancestors, and evaluates them batch by batch on the job system,
// writing each batch's results into the targets' local values before the next batch reads them.

#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IConstraint;

// Constraints of one depth, evaluated together: none depends on another through sources or ancestry.
struct ConstraintBatch
{
    int32_t depth = 0;
    dynamic_array<IConstraint*> constraints{kMemTempAlloc};
};

class ConstraintManager : public BaseBehaviourManager
{
public:
    // Installs the manager's update as "PreLateUpdate/ConstraintManagerUpdate".
    ConstraintManager();
    // Leaves the player-loop system empty.
    ~ConstraintManager() override;

    void Update() override;
    // Integrates the pending lists and orders the active constraints with sources into batches, deepest
    // (first to run) first.
    void CollectBatches(dynamic_array<ConstraintBatch>& batches);

private:
    JobFence m_Fence;
    // Kept from frame to frame for their room: the records of the batch being evaluated (the first
    // m_RecordCount in use), its results and written components.
    dynamic_array<ConstraintJobRecord, 16> m_Records{kMemAnimation};
    dynamic_array<ConstraintJobResult> m_Results{kMemAnimation};
    dynamic_array<int32_t> m_Written{kMemAnimation};
    // Counters of the marks the ordering leaves on the constraints.
    uint64_t m_OrderPass = 0;
    uint64_t m_GatherMark = 0;
};

// Writes one evaluated record into its target's local values (the rotation normalised) and marks what
// changed for the interested transform systems as the Transform setters do.
void WriteConstraintResult(const ConstraintJobRecord& record, const ConstraintJobResult& result, int32_t written);

// Null before start-up and after shutdown.
ConstraintManager* GetConstraintManager();
