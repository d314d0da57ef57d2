/*
 * Stores the pose records field by field through one templated Transfer per type, with HumanPose
 * passing its goals and hands on as nested records. Only the safe binary reader compiles the last
 * step of HumanPose, which brings older translation values into the present layout once they have
 * been read.
 */
#include "Modules/Animation/kestrane/human/HumanPose.h"

#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>

namespace kestrane
{
template <class TransferFunction> void HandPose::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_GrabX, "m_GrabX");
    TransferStaticArray(transfer, "m_DoFArray", m_DoFArray);
    transfer.Transfer(m_Override, "m_Override");
    transfer.Transfer(m_CloseOpen, "m_CloseOpen");
    transfer.Transfer(m_InOut, "m_InOut");
    transfer.Transfer(m_Grab, "m_Grab");
}

template <class TransferFunction> void HumanGoal::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_X, "m_X");
    transfer.Transfer(m_WeightT, "m_WeightT");
    transfer.Transfer(m_WeightR, "m_WeightR");
    transfer.Transfer(m_HintT, "m_HintT");
    transfer.Transfer(m_HintWeightT, "m_HintWeightT");
}

template <class TransferFunction> void HumanPose::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_LookAtPosition, "m_LookAtPosition");
    transfer.Transfer(m_LookAtWeight, "m_LookAtWeight");
    TransferStaticArray(transfer, "m_GoalArray", m_GoalArray);
    transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
    transfer.Transfer(m_RightHandPose, "m_RightHandPose");
    TransferStaticArray(transfer, "m_DoFArray", m_DoFArray);
    // Passed by address so that the step below can work from the stored count rather than the
    // capacity.
    int32_t storedTDoF = (int32_t)kHumanTDoFCount;
    TransferStaticArray(transfer, "m_TDoFArray", m_TDoFArray, &storedTDoF);

    // Version 1 held the translation values of fewer bones, packed: they move to their bones' places.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The clamp keeps the loop below inside the array whatever count was stored.
        const int32_t taken = std::clamp<int32_t>(storedTDoF, 0, (int32_t)kHumanTDoFCount);
        if (transfer.IsVersionAtMost(1) && taken <= 20)
        {
            // With 8 stored values, entries 8 to 20 are zeroed before the moves.
            for (int32_t i = taken; i < (int32_t)kHumanTDoFCount; ++i)
                m_TDoFArray[i] = float3();
            // The order of the moves matters: entry 5 has to reach 9 before entry 4 overwrites it.
            m_TDoFArray[17] = m_TDoFArray[7];
            m_TDoFArray[13] = m_TDoFArray[6];
            m_TDoFArray[9] = m_TDoFArray[5];
            m_TDoFArray[5] = m_TDoFArray[4];
        }
    }
}

KESTRANE_INSTANTIATE_TRANSFER(HandPose)
KESTRANE_INSTANTIATE_TRANSFER(HumanGoal)
KESTRANE_INSTANTIATE_TRANSFER(HumanPose)
} // namespace kestrane
