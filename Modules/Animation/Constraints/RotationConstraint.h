#pragma once
// Drives the target's local rotation toward the weighted rotation of its sources, followed by an offset
// rotation; at-rest and offset rotations are Euler angles in degrees.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

class RotationConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(RotationConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    RotationConstraint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetRotationAtRest() const { return m_RotationAtRest; }
    void SetRotationAtRest(const Vector3f& value)
    {
        NoteValueChange();
        m_RotationAtRest = value;
    }
    const Vector3f& GetRotationOffset() const { return m_RotationOffset; }
    void SetRotationOffset(const Vector3f& value)
    {
        NoteValueChange();
        m_RotationOffset = value;
    }
    int32_t GetRotationAxes() const { return m_Affect.GetMask(); }
    void SetRotationAxes(int32_t mask)
    {
        NoteValueChange();
        m_Affect.SetMask(mask);
    }

protected:
    void CaptureAtRest(Transform& target) override;

private:
    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    ConstraintAxes m_Affect;
};
