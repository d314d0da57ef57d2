/*
 * Restores a humanoid description to its defaults and moves it through the serialization backends.
 * One Transfer body serves type tree building, reading, writing and reference remapping, so all of
 * them share a single field order. The explicit instantiations at the end let other files link
 * against a template whose body lives here.
 */
#include "Modules/Animation/HumanDescription.h"

#include "Runtime/Serialize/SerializeTransfer.h"

#include <type_traits>

void HumanDescription::Reset()
{
    *this = HumanDescription();
}

template <class TransferFunction> void HumanDescription::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Human, "m_Human");
    transfer.Align();
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Align();
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_GlobalScale, "m_GlobalScale");
    transfer.Transfer(m_RootMotionBoneName, "m_RootMotionBoneName");
    transfer.Align();
    // The three flags share one Align after the last of them. Moving it changes the layout for
    // readers and writers alike.
    transfer.Transfer(m_HasTranslationDoF, "m_HasTranslationDoF");
    transfer.Transfer(m_HasExtraRoot, "m_HasExtraRoot");
    transfer.Transfer(m_SkeletonHasParents, "m_SkeletonHasParents");
    transfer.Align();
    // Older descriptions had no parent names and no global scale.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Runs after the fields are read, so it overrides the header's defaults. Version 1 data
        // takes both branches, version 2 data only the scale one.
        if (transfer.IsVersionAtMost(1))
            m_SkeletonHasParents = false;
        if (transfer.IsVersionAtMost(2))
            m_GlobalScale = 0.0f;
    }
}

template void HumanDescription::Transfer(TypeTreeBuilder&);
template void HumanDescription::Transfer(SafeBinaryRead&);
template void HumanDescription::Transfer(FastBinaryRead&);
template void HumanDescription::Transfer(FastBinaryWrite&);
template void HumanDescription::Transfer(ReferenceRemapTransfer&);
