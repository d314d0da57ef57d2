/*
 * Builds, serializes and destroys the humanoid record, and defines the serialization of the hand
 * record as well. A new record starts with every bone missing and normalised masses; CreateHuman
 * then attaches a skeleton and pose, which DestroyHuman later destroys along with the record.
 * Reading version 1 data ends with a step that brings the bone indices into the present bone
 * order.
 */
#include "Modules/Animation/kestrane/human/Human.h"

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Runtime/Serialize/SerializeTransfer.h"

namespace kestrane
{
namespace
{
// The raw masses add up to this; a new Human stores each divided by it, so they add up to 1.
const float kHumanBoneWeightSum = 82.5f;
// The bone that older data lacks: its entry is inserted, missing, when such data is read.
const uint32_t kUpperChestBone = 9;
} // namespace

Human::Human()
{
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        m_HumanBoneIndex[i] = -1;
        // A raw mass of 8.25, for instance, would be stored as 0.1.
        m_HumanBoneMass[i] = HumanBoneDefaultMass(i) / kHumanBoneWeightSum;
    }
}

template <class TransferFunction> void Hand::Transfer(TransferFunction& transfer)
{
    TransferStaticArray(transfer, "m_HandBoneIndex", m_HandBoneIndex);
}

template <class TransferFunction> void Human::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_RootX, "m_RootX");
    transfer.Transfer(m_Skeleton, "m_Skeleton");
    transfer.Transfer(m_SkeletonPose, "m_SkeletonPose");
    transfer.Transfer(m_LeftHand, "m_LeftHand");
    transfer.Transfer(m_RightHand, "m_RightHand");
    // Stays -1 unless the array transfer reports a count, in which case the shift at the end is
    // skipped.
    int32_t storedBoneCount = -1;
    TransferStaticArray(transfer, "m_HumanBoneIndex", m_HumanBoneIndex, &storedBoneCount);
    TransferStaticArray(transfer, "m_HumanBoneMass", m_HumanBoneMass);
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_ArmTwist, "m_ArmTwist");
    transfer.Transfer(m_ForeArmTwist, "m_ForeArmTwist");
    transfer.Transfer(m_UpperLegTwist, "m_UpperLegTwist");
    transfer.Transfer(m_LegTwist, "m_LegTwist");
    transfer.Transfer(m_ArmStretch, "m_ArmStretch");
    transfer.Transfer(m_LegStretch, "m_LegStretch");
    transfer.Transfer(m_FeetSpacing, "m_FeetSpacing");
    transfer.Transfer(m_HasLeftHand, "m_HasLeftHand");
    transfer.Transfer(m_HasRightHand, "m_HasRightHand");
    transfer.Transfer(m_HasTDoF, "m_HasTDoF");
    transfer.Align();

    // Data of version 1 has no upper chest: it moves the bones from there on one place up.
    if (transfer.IsVersionAtMost(1) && storedBoneCount >= 0 && storedBoneCount <= (int32_t)kHumanBoneCount - 1)
    {
        // Runs from the top down so that each entry is read before it is overwritten: old 23 goes
        // to 24 first, old 9 to 10 last. Running upward would copy entry 9 into all the later
        // ones.
        for (uint32_t i = kHumanBoneCount - 1; i > kUpperChestBone; --i)
            m_HumanBoneIndex[i] = m_HumanBoneIndex[i - 1];
        m_HumanBoneIndex[kUpperChestBone] = -1;
    }
}

KESTRANE_INSTANTIATE_TRANSFER(Hand)
KESTRANE_INSTANTIATE_TRANSFER(Human)

void HumanInitDefaults(Human* human)
{
    *human = Human();
}

Human* CreateHuman(Skeleton* skeleton, SkeletonPose* pose, RuntimeBaseAllocator& allocator)
{
    static_assert(sizeof(Human) == 320 && alignof(Human) == 16, "the stored image of a human record");
    Human* human = CreateRecord<Human>(allocator, 16);
    // A null record is handed back as it is; the skeleton and pose have then not been attached and
    // remain the caller's to destroy.
    if (human != nullptr)
    {
        human->m_Skeleton = skeleton;
        human->m_SkeletonPose = pose;
    }
    return human;
}

void DestroyHuman(Human* human, RuntimeBaseAllocator& allocator)
{
    if (human == nullptr)
        return;
    // The parts go before the record, as their pointers are read out of it. A skeleton or pose
    // shared with another human would be destroyed twice. The hands are handled whatever
    // m_HasLeftHand and m_HasRightHand say.
    DestroySkeleton(human->m_Skeleton.Get(), allocator);
    DestroySkeletonPose(human->m_SkeletonPose.Get(), allocator);
    DestroyHand(human->m_LeftHand.Get(), allocator);
    DestroyHand(human->m_RightHand.Get(), allocator);
    Release(allocator, human);
}
} // namespace kestrane
