#pragma once
// The transform component: the hierarchy links of a game object (father and ordered children). This is
// the part of the transform that the object model walks (activation and the active-in-hierarchy test);
// positions, rotations, hierarchy blocks and change tracking belong to the transform subsystem.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Utilities/dynamic_array.h"

class Transform : public Component
{
    ZORVA_DECLARE_OBJECT(Transform, Component)
public:
    // How SetParent treats the transform's pose.
    enum SetParentOption
    {
        kWorldPositionStays = 1,
        kLocalPositionStays = 2,
    };

    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    Transform* GetParent() const { return m_Father; }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // Null for an index outside [0, child count).
    Transform* GetChild(int index) const;

    // Moves the transform under a new parent (null: a root), as its last child. Refused (false) when the
    // new parent is the transform itself or one of its descendants.
    bool SetParent(Transform* newParent, SetParentOption option = kWorldPositionStays);

private:
    Transform* m_Father;
    dynamic_array<Transform*> m_Children;
};
