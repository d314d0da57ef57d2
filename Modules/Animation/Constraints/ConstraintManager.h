#pragma once
// Runs every constraint once per frame, after the animation, the director and the scripts' LateUpdate and
// before rendering. Enabled constraints link into the manager's list; each update collects those that are
// active and have sources, orders them so that a constraint runs after every constraint that moves one of
// its sources or one of its game object's ancestors, and evaluates them batch by batch on the job system,
// writing each batch's results into the targets' local values before the next batch reads them.

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Jobs/JobTypes.h"

class ConstraintManager : public BaseBehaviourManager
{
public:
    // Installs the manager's update as "PreLateUpdate/ConstraintManagerUpdate".
    ConstraintManager();
    // Leaves the player-loop system empty.
    ~ConstraintManager() override;

    void Update() override;

private:
    JobFence m_Fence;
};

// Null before start-up and after shutdown.
ConstraintManager* GetConstraintManager();
