/*
 * Stores the settings of a constraint that treats its target as a child of several sources, with
 * one translation and one rotation offset for each source. The offset lists run parallel to the
 * source list, so the methods that change the sources change the lists too. A load can leave the
 * lengths different; CheckConsistency then evens them out through ResizeOffsets.
 */
#include "Modules/Animation/Constraints/ParentConstraint.h"

#include "Modules/Animation/Constraints/ParentConstraintAnimationBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ParentConstraint, 1773428102, kTypeNoFlags,
                                      &RegisterParentConstraintAnimationBinding, nullptr,
                                      &UnregisterParentConstraintAnimationBinding)

namespace
{
const Vector3f kNoOffset(0.0f, 0.0f, 0.0f);
}

// Both lists start empty and grow as sources are added.
ParentConstraint::ParentConstraint(MemLabelId label, ObjectCreationMode mode)
    : IConstraint(label, mode), m_TranslationAtRest(kNoOffset), m_RotationAtRest(kNoOffset),
      m_TranslationOffsets(kMemDynamicArray), m_RotationOffsets(kMemDynamicArray)
{
}

template <class TransferFunction> void ParentConstraint::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferWeight(transfer);
    transfer.Transfer(m_TranslationAtRest, "m_TranslationAtRest");
    transfer.Transfer(m_RotationAtRest, "m_RotationAtRest");
    transfer.Transfer(m_TranslationOffsets, "m_TranslationOffsets");
    transfer.Align();
    transfer.Transfer(m_RotationOffsets, "m_RotationOffsets");
    transfer.Align();
    m_AffectTranslation.Transfer(transfer, "m_AffectTranslationX", "m_AffectTranslationY", "m_AffectTranslationZ");
    m_AffectRotation.Transfer(transfer, "m_AffectRotationX", "m_AffectRotationY", "m_AffectRotationZ");
    TransferActiveAndSources(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ParentConstraint)

void ParentConstraint::CheckConsistency()
{
    Super::CheckConsistency();
    ResizeOffsets();
}

void ParentConstraint::Reset()
{
    ResetShared();
    m_TranslationAtRest = kNoOffset;
    m_RotationAtRest = kNoOffset;
    // Bounding each loop by both lengths lets Reset run before CheckConsistency has evened the
    // lists: with three sources and one stored offset, only entry 0 is written.
    const size_t count = GetSources().size();
    for (size_t i = 0; i < count && i < m_TranslationOffsets.size(); ++i)
        m_TranslationOffsets[i] = kNoOffset;
    for (size_t i = 0; i < count && i < m_RotationOffsets.size(); ++i)
        m_RotationOffsets[i] = kNoOffset;
    m_AffectTranslation = ConstraintAxes();
    m_AffectRotation = ConstraintAxes();
}

void ParentConstraint::SetSources(const dynamic_array<ConstraintSource>& sources)
{
    // The base class goes first, because ResizeOffsets reads the new source count. Offsets stay
    // with their index, not with a particular source; added entries are zero.
    Super::SetSources(sources);
    ResizeOffsets();
}

int32_t ParentConstraint::AddSource(const ConstraintSource& source)
{
    const int32_t index = Super::AddSource(source);
    // Appending matches the new source only if each list had one entry per source before the call:
    // with two sources and two offsets, source 2 gets entry 2.
    m_TranslationOffsets.push_back(kNoOffset);
    m_RotationOffsets.push_back(kNoOffset);
    return index;
}

void ParentConstraint::RemoveSource(int32_t index)
{
    // Checked before the base class removes the source, since afterwards the count is lower and
    // the old last index would no longer pass.
    if (!IsValidSourceIndex(index))
        return;
    Super::RemoveSource(index);
    // Each list is tested against its own length, as either may be shorter than the sources.
    // Erasing entry 1 of three moves entry 2 down to 1, in step with the sources.
    if (size_t(index) < m_TranslationOffsets.size())
        m_TranslationOffsets.erase(m_TranslationOffsets.begin() + index);
    if (size_t(index) < m_RotationOffsets.size())
        m_RotationOffsets.erase(m_RotationOffsets.begin() + index);
}

void ParentConstraint::CaptureAtRest(Transform& target)
{
    m_TranslationAtRest = target.GetLocalPosition();
    // Converted to Euler degrees, the unit in which the rotation offsets are kept as well.
    m_RotationAtRest = EulerDegrees(target.GetLocalRotation());
}

void ParentConstraint::ResizeOffsets()
{
    const size_t count = GetSources().size();
    m_TranslationOffsets.resize_initialized(count, kNoOffset);
    m_RotationOffsets.resize_initialized(count, kNoOffset);
}
