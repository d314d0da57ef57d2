#pragma once
// A simplified aim: the target's forward axis (0, 0, 1) turns toward the weighted position of its sources,
// its up axis, turned about the forward axis by the roll, toward the world Y axis or toward an up object.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

class LookAtConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(LookAtConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LookAtConstraint(MemLabelId label, ObjectCreationMode mode);

    // Also brings the rolled up axis up to date with the roll.
    void CheckConsistency() override;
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
    float GetRoll() const { return m_Roll; }
    // Degrees; the rolled up axis follows at once.
    void SetRoll(float degrees);
    // (0, 1, 0) turned about the forward axis by the roll as last applied.
    const Vector3f& GetRolledUpVector() const { return m_RolledUpVector; }
    const PPtr<Transform>& GetWorldUpObject() const { return m_WorldUpObject; }
    void SetWorldUpObject(const PPtr<Transform>& value)
    {
        NoteValueChange();
        m_WorldUpObject = value;
    }
    bool GetUseUpObject() const { return m_UseUpObject; }
    void SetUseUpObject(bool value)
    {
        NoteValueChange();
        m_UseUpObject = value;
    }

protected:
    // A look-at keeps no at-rest value of its own from the target.
    void CaptureAtRest(Transform&) override {}

private:
    void UpdateRolledUpVector();

    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    Vector3f m_RolledUpVector;
    float m_Roll;
    PPtr<Transform> m_WorldUpObject;
    bool m_UseUpObject;
};
