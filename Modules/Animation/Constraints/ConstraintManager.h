#pragma once
// Where enabled constraints register: the manager that evaluates them once per frame. Until a manager is
// installed, constraints that become enabled link into nothing and stay unlinked.

class BaseBehaviourManager;

BaseBehaviourManager* GetConstraintManagerPtr();
void SetConstraintManagerPtr(BaseBehaviourManager* manager);
