#pragma once
// Marks where light probes were placed. The baked probes live in the scene's light-probe asset; in the player
// the component only sits in a global list of active groups while it is enabled and active.

#include "Runtime/GameCode/Behaviour.h"

class LightProbeGroup : public Behaviour
{
    ZORVA_DECLARE_OBJECT(LightProbeGroup, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LightProbeGroup(MemLabelId label, ObjectCreationMode mode);
    ~LightProbeGroup() override;

    // Two links; the list head points at itself when empty.
    struct ListNode
    {
        ListNode* previous = nullptr;
        ListNode* next = nullptr;
        LightProbeGroup* owner = nullptr;
        bool IsLinked() const { return previous != nullptr; }
    };

    bool IsInActiveList() const { return m_Node.IsLinked(); }
    // The active groups, front first.
    static const ListNode& GetActiveList();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void Unlink();

    ListNode m_Node;
};
