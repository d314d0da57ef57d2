/*
 * Declares a position constraint as plain values behind accessors, where each setter calls
 * NoteValueChange before it stores.
 */
#pragma once
// Drives the target's local position toward the weighted position of its sources, plus an offset in the
// parent's space.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

// Reset and CaptureAtRest are the only base class behaviour replaced here; a single offset serves
// all sources, so source changes need no override.
class PositionConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(PositionConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    PositionConstraint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetTranslationAtRest() const { return m_TranslationAtRest; }
    void SetTranslationAtRest(const Vector3f& value)
    {
        NoteValueChange();
        m_TranslationAtRest = value;
    }
    const Vector3f& GetTranslationOffset() const { return m_TranslationOffset; }
    void SetTranslationOffset(const Vector3f& value)
    {
        NoteValueChange();
        m_TranslationOffset = value;
    }
    int32_t GetTranslationAxes() const { return m_Affect.GetMask(); }
    // The mask holds one bit for each axis, with x as the lowest: x off with y and z on is 6.
    void SetTranslationAxes(int32_t mask)
    {
        NoteValueChange();
        m_Affect.SetMask(mask);
    }

protected:
    // Overwrites the at-rest value, including one set by SetTranslationAtRest.
    void CaptureAtRest(Transform& target) override;

private:
    Vector3f m_TranslationAtRest;
    Vector3f m_TranslationOffset;
    ConstraintAxes m_Affect;
};
