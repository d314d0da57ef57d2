#pragma once
// Moves and turns the target as if it were a child of its sources: each source carries a translation and a
// rotation offset of its own (Euler degrees), kept at the source's index as sources come and go.

#include "Modules/Animation/Constraints/IConstraint.h"
#include "Runtime/Math/Vector3.h"

class ParentConstraint : public IConstraint
{
    ZORVA_DECLARE_OBJECT(ParentConstraint, IConstraint)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    ParentConstraint(MemLabelId label, ObjectCreationMode mode);

    // Also gives both offset lists one entry per source.
    void CheckConsistency() override;
    // Zeroes the offsets of the existing sources; the lists keep their lengths.
    void Reset() override;

    void SetSources(const dynamic_array<ConstraintSource>& sources) override;
    int32_t AddSource(const ConstraintSource& source) override;
    void RemoveSource(int32_t index) override;

    const Vector3f& GetTranslationAtRest() const { return m_TranslationAtRest; }
    void SetTranslationAtRest(const Vector3f& value)
    {
        NoteValueChange();
        m_TranslationAtRest = value;
    }
    const Vector3f& GetRotationAtRest() const { return m_RotationAtRest; }
    void SetRotationAtRest(const Vector3f& value)
    {
        NoteValueChange();
        m_RotationAtRest = value;
    }
    // Entry i belongs to source i; a stored file may hold fewer entries until CheckConsistency.
    dynamic_array<Vector3f>& GetTranslationOffsets()
    {
        NoteValueChange();
        return m_TranslationOffsets;
    }
    const dynamic_array<Vector3f>& GetTranslationOffsets() const { return m_TranslationOffsets; }
    dynamic_array<Vector3f>& GetRotationOffsets()
    {
        NoteValueChange();
        return m_RotationOffsets;
    }
    const dynamic_array<Vector3f>& GetRotationOffsets() const { return m_RotationOffsets; }
    int32_t GetTranslationAxes() const { return m_AffectTranslation.GetMask(); }
    void SetTranslationAxes(int32_t mask)
    {
        NoteValueChange();
        m_AffectTranslation.SetMask(mask);
    }
    int32_t GetRotationAxes() const { return m_AffectRotation.GetMask(); }
    void SetRotationAxes(int32_t mask)
    {
        NoteValueChange();
        m_AffectRotation.SetMask(mask);
    }

protected:
    void CaptureAtRest(Transform& target) override;

private:
    void ResizeOffsets();

    Vector3f m_TranslationAtRest;
    Vector3f m_RotationAtRest;
    dynamic_array<Vector3f> m_TranslationOffsets;
    dynamic_array<Vector3f> m_RotationOffsets;
    ConstraintAxes m_AffectTranslation;
    ConstraintAxes m_AffectRotation;
};
