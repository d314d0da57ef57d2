/*
 * Holds the settings of an aim constraint and their accessors. Each setter calls NoteValueChange
 * before it stores the new value and does not compare it with the old one, so setting an equal
 * value makes the call too. Reset and the rest capture write the fields directly.
 */
#pragma once
// Turns an axis of the target toward the weighted position of its sources and a second axis toward a world
// up found by the up type (the world-up modes of the evaluation), followed by an offset rotation.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

class AimConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(AimConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    AimConstraint(MemLabelId label, ObjectCreationMode mode);

    void Reset() override;

    const Vector3f& GetRotationAtRest() const { return m_RotationAtRest; }
    void SetRotationAtRest(const Vector3f& value)
    {
        // Called while the old value is still in the field; the other setters keep the same order.
        NoteValueChange();
        m_RotationAtRest = value;
    }
    const Vector3f& GetRotationOffset() const { return m_RotationOffset; }
    void SetRotationOffset(const Vector3f& value)
    {
        NoteValueChange();
        m_RotationOffset = value;
    }
    const Vector3f& GetAimVector() const { return m_AimVector; }
    void SetAimVector(const Vector3f& value)
    {
        NoteValueChange();
        m_AimVector = value;
    }
    const Vector3f& GetUpVector() const { return m_UpVector; }
    void SetUpVector(const Vector3f& value)
    {
        NoteValueChange();
        m_UpVector = value;
    }
    const Vector3f& GetWorldUpVector() const { return m_WorldUpVector; }
    void SetWorldUpVector(const Vector3f& value)
    {
        NoteValueChange();
        m_WorldUpVector = value;
    }
    const PPtr<Transform>& GetWorldUpObject() const { return m_WorldUpObject; }
    void SetWorldUpObject(const PPtr<Transform>& value)
    {
        NoteValueChange();
        m_WorldUpObject = value;
    }
    int32_t GetUpType() const { return m_UpType; }
    void SetUpType(int32_t value)
    {
        NoteValueChange();
        m_UpType = value;
    }
    // The three axis flags travel as one mask, the form in which the animation binding reads and
    // changes them.
    int32_t GetRotationAxes() const { return m_Affect.GetMask(); }
    void SetRotationAxes(int32_t mask)
    {
        NoteValueChange();
        m_Affect.SetMask(mask);
    }

protected:
    void CaptureAtRest(Transform& target) override;

private:
    // Euler angles in degrees of the target's local rotation when taken by CaptureAtRest.
    Vector3f m_RotationAtRest;
    Vector3f m_RotationOffset;
    Vector3f m_AimVector;
    Vector3f m_UpVector;
    Vector3f m_WorldUpVector;
    PPtr<Transform> m_WorldUpObject;
    // Has no initialiser: the Reset call in the constructor gives it 0.
    int32_t m_UpType;
    ConstraintAxes m_Affect;
};
