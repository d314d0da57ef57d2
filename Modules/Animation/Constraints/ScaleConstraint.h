/*
 * Declares a scale constraint as plain values behind accessors, where each setter calls
 * NoteValueChange before it stores.
 */
#pragma once
// Drives the target's local scale toward the weighted geometric mean of its sources' world scales,
// multiplied by an offset.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

// One offset applies to the combined scale of all sources, so there is no list to keep in step
// with them.
class ScaleConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(ScaleConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ScaleConstraint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetScaleAtRest() const { return m_ScaleAtRest; }
    void SetScaleAtRest(const Vector3f& value)
    {
        NoteValueChange();
        m_ScaleAtRest = value;
    }
    const Vector3f& GetScaleOffset() const { return m_ScaleOffset; }
    void SetScaleOffset(const Vector3f& value)
    {
        NoteValueChange();
        m_ScaleOffset = value;
    }
    int32_t GetScalingAxes() const { return m_Affect.GetMask(); }
    // Replaces all three flags; to change one axis, start from GetScalingAxes and alter its bit.
    void SetScalingAxes(int32_t mask)
    {
        NoteValueChange();
        m_Affect.SetMask(mask);
    }

protected:
    // Reads the target's local scale, the value the constraint drives, although the sources
    // contribute world scales.
    void CaptureAtRest(Transform& target) override;

private:
    Vector3f m_ScaleAtRest;
    Vector3f m_ScaleOffset;
    ConstraintAxes m_Affect;
};
