#include "Modules/Animation/Constraints/ConstraintManager.h"

namespace
{
BaseBehaviourManager* s_ConstraintManager = nullptr;
}

BaseBehaviourManager* GetConstraintManagerPtr()
{
    return s_ConstraintManager;
}

void SetConstraintManagerPtr(BaseBehaviourManager* manager)
{
    s_ConstraintManager = manager;
}
