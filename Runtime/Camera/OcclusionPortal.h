#pragma once
// An opening of the baked occlusion data (a door, a window) that can close. The bake knows it as a gate;
// binding the occlusion data gives the portal its gate's index, and from then on the portal keeps its gate's
// open state in the renderer scene's gate-state buffer. Closed, the occlusion culling treats the opening as
// solid. Every portal loaded with an active game object is in the global portal list.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class OcclusionPortal : public Component
{
    ZORVA_DECLARE_OBJECT(OcclusionPortal, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    OcclusionPortal(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(int operation) override;

    // Open without a game object, with an inactive one, or when set open.
    bool IsOpen() const;
    // Writes the new state into the bound gate.
    void SetOpen(bool open);
    int32_t GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }
    bool IsInPortalList() const { return m_ListNode.IsInList(); }
    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetSize() const { return m_Size; }

    static IntrusiveList<OcclusionPortal>& GetPortalList();
    // Every listed portal forgets its gate (the occlusion data was unbound).
    static void ResetPortalIndices();

private:
    void WriteGateState(bool open);

    IntrusiveListNode<OcclusionPortal> m_ListNode;
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
    Vector3f m_Center = Vector3f(0, 0, 0);
    Vector3f m_Size = Vector3f(1, 1, 1);
};
