/*
 * Gives the tests a round trip through storage, ready-made records and field-by-field comparison.
 * WriteFast turns a record into bytes; ReadFast reads them back directly, while ReadTolerant also
 * needs the description that Tree builds, which a test may first edit through StoredNode. The
 * builders take an allocator from the caller, and what they return lives in it. The comparison
 * helpers take the expected value first and compare contents, not addresses; a failed ASSERT
 * inside one ends only that helper, so its caller goes on.
 */
#pragma once
// Runs kestrane records through the stream passes with the records' allocator set, as an asset does, and
// builds the small rigs the tests share.

#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestranetest
{
class StreamPasses
{
public:
    // Handed to both the fast and the tolerant reader for the arrays of the records they fill, so
    // this object must outlive the records read through it.
    kestrane::memory::ChainedAllocator allocator{4096, kMemAnimation};

    // Takes the record by non-const reference because the same Transfer method both reads and
    // writes.
    template <class T> std::vector<uint8_t> WriteFast(T& record)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.SetTransferAllocator(&allocator);
        write.GetCachedWriter().InitWrite(cache);
        record.Transfer(write);
        // Must come before the bytes are copied out, because the cached writer may still be
        // holding the end of the record.
        write.GetCachedWriter().FinishWriting();
        // The copy lets the result outlive the temporary buffer, which is released on return.
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // The reader's final position, SIZE_MAX after a read out of range.
    template <class T> size_t ReadFast(T& record, const std::vector<uint8_t>& bytes)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader cache(data);
        FastBinaryRead read;
        read.SetTransferAllocator(&allocator);
        read.GetCachedReader().InitRead(cache, 0, data.size());
        record.Transfer(read);
        // Callers compare this with the size of their input. Equal means the record consumed
        // exactly what was stored; a smaller value means bytes were left over.
        return read.GetCachedReader().End();
    }

    // The stored description of a record: "Base" typed rootType, then its members.
    template <class T> static TypeTree Tree(T& record, const char* rootType)
    {
        // Built by the record's own Transfer, so members are described in the order WriteFast
        // stores them. The Begin and End calls bracket that run to make the members children of
        // "Base"; ReadTolerant opens the same root before it reads.
        TypeTree tree;
        TypeTreeBuilder builder(tree, 0);
        builder.BeginTransfer("Base", rootType, nullptr, kNoTransferFlags);
        record.Transfer(builder);
        builder.EndTransfer();
        return tree;
    }

    // With a plan, members stored as the running code describes them are read by the fast pass.
    template <class T>
    void ReadTolerant(T& record, const char* rootType, const std::vector<uint8_t>& bytes, const TypeTree& stored,
                      SafeBinaryReadMatchPlan* plan = nullptr)
    {
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.assign(bytes.data(), bytes.data() + bytes.size());
        MemoryCacheReader cache(data);
        SafeBinaryRead read;
        read.SetTransferAllocator(&allocator);
        // The reader goes by the stored description, not the running code's layout, so stored must
        // describe bytes, even where a test has changed both.
        read.InitSafeRead(cache, 0, bytes.size(), stored.Root(), plan);
        // On a mismatch this returns before Transfer, leaving the record as it was passed in.
        // ASSERT macros need a function that returns void, and the calling test continues after
        // the failure.
        ASSERT_NE(SafeBinaryRead::kNotFound, read.BeginTransfer("Base", rootType, nullptr, AcceptAnyType));
        record.Transfer(read);
        read.EndTransfer();
        read.GetCachedReader().End();
    }
};

// The node of a stored tree at a "."-separated path below the root.
inline TypeTreeEntry& StoredNode(TypeTree& tree, const char* path)
{
    // An unknown path is reported without stopping, since a function that returns a reference
    // cannot use ASSERT. Entry 0 then stands in so that the reference is valid. The result points
    // into the tree itself, so changes made through it alter the description.
    const TypeTreeIterator found = TypeTreeFindByPath(tree.Root(), path);
    EXPECT_FALSE(found.IsNull()) << path;
    return tree.Nodes()[found.IsNull() ? 0 : found.GetIndex()];
}
} // namespace kestranetest

#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"

namespace kestranetest
{
// A value description over the given type codes, entry i taking the next slot of its kind; identifiers 100 + i.
inline kestrane::ValueArrayConstant* DescribeValues(const std::vector<uint32_t>& types, RuntimeBaseAllocator& allocator)
{
    // The type given at creation is only a filler; the loop sets the real one for each entry.
    kestrane::ValueArrayConstant* constant =
        kestrane::CreateValueArrayConstant(kestrane::kLastType, (uint32_t)types.size(), allocator);
    // Next free slot for each type code. The types bool, trigger, bool get indices 0, 1, 2 from
    // the one shared counter, while another type starts again at 0.
    uint32_t next[16] = {};
    for (uint32_t i = 0; i < types.size(); ++i)
    {
        kestrane::ValueConstant& entry = constant->m_ValueArray[i];
        entry.m_ID = 100 + i;
        entry.m_Type = types[i];
        // Bools and triggers share their slots.
        const uint32_t kind = types[i] == kestrane::kTriggerType ? (uint32_t)kestrane::kBoolType : types[i];
        // A code of 16 or more has no counter and gets slot 0, which keeps the lookup inside the
        // array.
        entry.m_Index = kind < 16 ? next[kind]++ : 0;
    }
    return constant;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. With tolerance 0 the values must be equal, though 0 and -0 still match, and a NaN
// fails at any tolerance.
inline void ExpectFloat4Near(const kestrane::float4& expected, const kestrane::float4& actual, float tolerance,
                             const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
    EXPECT_NEAR(expected.w, actual.w, tolerance) << what;
}
inline void ExpectFloat3Near(const kestrane::float3& expected, const kestrane::float3& actual, float tolerance,
                             const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}
// One tolerance covers translation, rotation and scale alike, so choose it for the part with the
// largest error.
inline void ExpectXformNear(const kestrane::xform& expected, const kestrane::xform& actual, float tolerance,
                            const char* what = "")
{
    ExpectFloat3Near(expected.t, actual.t, tolerance, what);
    ExpectFloat4Near(expected.q, actual.q, tolerance, what);
    ExpectFloat3Near(expected.s, actual.s, tolerance, what);
}

inline kestrane::xform MakeXform(kestrane::float3 t, kestrane::float4 q, kestrane::float3 s)
{
    kestrane::xform x;
    x.t = t;
    x.q = q;
    x.s = s;
    return x;
}

// A skeleton of the given parents; node i has identifier 1000 + i, and axes i when i is below axesCount.
inline kestrane::Skeleton* MakeSkeleton(const std::vector<int32_t>& parents, uint32_t axesCount,
                                        RuntimeBaseAllocator& allocator)
{
    // Parents are stored as given, with no check on order or range. With three parents and
    // axesCount 2, the nodes get axes 0, 1 and -1.
    kestrane::Skeleton* skeleton = kestrane::CreateSkeleton((uint32_t)parents.size(), axesCount, allocator);
    for (uint32_t i = 0; i < parents.size(); ++i)
    {
        skeleton->m_Node[i].m_ParentId = parents[i];
        skeleton->m_Node[i].m_AxesId = i < axesCount ? (int32_t)i : -1;
        skeleton->m_ID[i] = 1000 + i;
    }
    for (uint32_t i = 0; i < axesCount; ++i)
    {
        kestrane::Axes& axes = skeleton->m_AxesArray[i];
        // These values differ from those of a new Axes, for example length 0.5 or 1.5 instead of 1
        // and type 2 instead of 3, so a copy or read that skips one of them is noticed. The y
        // limit and the length also vary with i, which exposes swapped entries. m_PostQ and the
        // upper limit keep their defaults.
        axes.m_PreQ = kestrane::float4(0.0f, 0.6f, 0.0f, 0.8f);
        axes.m_Sgn = kestrane::float3(1.0f, -1.0f, 1.0f);
        axes.m_Limit.m_Min = kestrane::float3(-0.5f, -1.0f * i, -0.25f);
        axes.m_Length = 0.5f + i;
        axes.m_Type = 2;
    }
    return skeleton;
}

// A pose whose entry i is moved by i along x and scaled by 1 + i / 4.
inline kestrane::SkeletonPose* MakePose(uint32_t count, RuntimeBaseAllocator& allocator)
{
    kestrane::SkeletonPose* pose = kestrane::CreateSkeletonPose(count, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        pose->m_X[i].t = kestrane::float3((float)i, 0.5f, -1.0f);
        // An eighth of a turn about z: the sine and cosine of 22.5 degrees. Entry 2 sits at (2,
        // 0.5, -1) with scale 1.5.
        pose->m_X[i].q = kestrane::float4(0.0f, 0.0f, 0.38268343f, 0.92387953f);
        const float s = 1.0f + i / 4.0f;
        pose->m_X[i].s = kestrane::float3(s, s, s);
    }
    return pose;
}

// A humanoid rig: a five-node avatar skeleton (root, hips, spine, head, hand), a three-node human skeleton
// whose nodes are avatar nodes 1, 2 and 3, a left hand, and the root-motion bone 1.
inline kestrane::AvatarConstant* BuildSampleAvatar(RuntimeBaseAllocator& allocator)
{
    using namespace kestrane;
    Skeleton* avatarSkeleton = MakeSkeleton({-1, 0, 1, 2, 2}, 0, allocator);
    Skeleton* humanSkeleton = MakeSkeleton({-1, 0, 1}, 3, allocator);
    // MakeSkeleton numbered these nodes 1000 to 1002, which are the identifiers of avatar nodes 0
    // to 2. Moving them up by one makes them match avatar nodes 1 to 3.
    for (uint32_t i = 0; i < 3; ++i)
        humanSkeleton->m_ID[i] = 1001 + i;
    Human* human = CreateHuman(humanSkeleton, MakePose(3, allocator), allocator);
    // The values 0, 1 and 2, and the hand's 2 below, stay within the three nodes of the human
    // skeleton. The bones not listed keep what CreateHuman gave them.
    human->m_HumanBoneIndex[0] = 0;
    human->m_HumanBoneIndex[7] = 1;
    human->m_HumanBoneIndex[10] = 2;
    // Only the left hand is created here, so the hand has to exist before its bone index is set,
    // and the flag is set to agree with it.
    human->m_LeftHand = CreateHand(allocator);
    human->m_LeftHand->m_HandBoneIndex[3] = 2;
    human->m_HasLeftHand = true;
    human->m_ArmTwist = 0.25f;
    human->m_RootX.t = float3(0.0f, 1.0f, 0.0f);
    const xform boneX = MakeXform(float3(0.0f, 0.9f, 0.1f), float4(0.0f, 0.0f, 0.0f, 1.0f), float3(1.0f, 1.0f, 1.0f));
    // Two separate MakePose calls, because sharing one pose would let the change to m_DefaultPose
    // below alter the other as well.
    AvatarConstant* constant = CreateAvatarConstant(avatarSkeleton, MakePose(5, allocator), MakePose(5, allocator),
                                                    human, MakeSkeleton({-1, 0}, 0, allocator), 1, boneX, allocator);
    // The two five-entry poses are built with equal values. Moving node 4 tells them apart, so a
    // read that mixed them up would fail the comparison.
    constant->m_DefaultPose->m_X[4].t = float3(9.0f, 9.0f, 9.0f);
    // Allocated beside the rest of the rig so that it lives as long. The pointer carries no
    // length, so the count has to be set along with it.
    uint32_t* names = AllocateArray<uint32_t>(allocator, 5);
    for (uint32_t i = 0; i < 5; ++i)
        names[i] = 77 + i;
    constant->m_SkeletonNameIDArray = names;
    constant->m_SkeletonNameIDCount = 5;
    return constant;
}

inline void ExpectSkeletonsEqual(const kestrane::Skeleton* expected, const kestrane::Skeleton* actual, const char* what)
{
    // Two null skeletons count as equal; one null fails here, before either is dereferenced.
    ASSERT_EQ(expected == nullptr, actual == nullptr) << what;
    if (expected == nullptr)
        return;
    // Fatal, because the loop indexes both skeletons by the expected count and would run past a
    // shorter actual one. The axes count is guarded in the same way.
    ASSERT_EQ(expected->m_Count, actual->m_Count) << what;
    for (uint32_t i = 0; i < expected->m_Count; ++i)
    {
        EXPECT_EQ(expected->m_Node[i].m_ParentId, actual->m_Node[i].m_ParentId) << what << " node " << i;
        EXPECT_EQ(expected->m_Node[i].m_AxesId, actual->m_Node[i].m_AxesId) << what << " node " << i;
        EXPECT_EQ(expected->m_ID[i], actual->m_ID[i]) << what << " node " << i;
    }
    ASSERT_EQ(expected->m_AxesCount, actual->m_AxesCount) << what;
    for (uint32_t i = 0; i < expected->m_AxesCount; ++i)
    {
        const kestrane::Axes &a = expected->m_AxesArray[i], &b = actual->m_AxesArray[i];
        ExpectFloat4Near(a.m_PreQ, b.m_PreQ, 0.0f, what);
        ExpectFloat4Near(a.m_PostQ, b.m_PostQ, 0.0f, what);
        ExpectFloat3Near(a.m_Sgn, b.m_Sgn, 0.0f, what);
        ExpectFloat3Near(a.m_Limit.m_Min, b.m_Limit.m_Min, 0.0f, what);
        ExpectFloat3Near(a.m_Limit.m_Max, b.m_Limit.m_Max, 0.0f, what);
        EXPECT_EQ(a.m_Length, b.m_Length) << what;
        EXPECT_EQ(a.m_Type, b.m_Type) << what;
    }
}

inline void ExpectPosesEqual(const kestrane::SkeletonPose* expected, const kestrane::SkeletonPose* actual,
                             const char* what)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr) << what;
    if (expected == nullptr)
        return;
    ASSERT_EQ(expected->m_Count, actual->m_Count) << what;
    for (uint32_t i = 0; i < expected->m_Count; ++i)
        ExpectXformNear(expected->m_X[i], actual->m_X[i], 0.0f, what);
}

// The counts are passed separately because an OffsetPtr does not know its length. With both counts
// 0, neither pointer is followed, so empty arrays may be null.
template <class T>
void ExpectArraysEqual(uint32_t expectedCount, const kestrane::OffsetPtr<T>& expected, uint32_t actualCount,
                       const kestrane::OffsetPtr<T>& actual, const char* what)
{
    ASSERT_EQ(expectedCount, actualCount) << what;
    for (uint32_t i = 0; i < expectedCount; ++i)
        EXPECT_EQ(expected[i], actual[i]) << what << " " << i;
}

inline void ExpectHumansEqual(const kestrane::Human* expected, const kestrane::Human* actual)
{
    ASSERT_EQ(expected == nullptr, actual == nullptr);
    if (expected == nullptr)
        return;
    ExpectXformNear(expected->m_RootX, actual->m_RootX, 0.0f, "m_RootX");
    ExpectSkeletonsEqual(expected->m_Skeleton.Get(), actual->m_Skeleton.Get(), "human skeleton");
    ExpectPosesEqual(expected->m_SkeletonPose.Get(), actual->m_SkeletonPose.Get(), "human pose");
    // Pairs each expected hand with its actual one so that a single loop handles both sides. A
    // hand missing on both sides passes, since the inner loop's condition stops it before the
    // first access.
    for (const auto& hands : {std::make_pair(expected->m_LeftHand.Get(), actual->m_LeftHand.Get()),
                              std::make_pair(expected->m_RightHand.Get(), actual->m_RightHand.Get())})
    {
        // A hand present on one side only ends the whole human comparison, so the bones, settings
        // and flags below go unreported.
        ASSERT_EQ(hands.first == nullptr, hands.second == nullptr);
        for (uint32_t i = 0; hands.first != nullptr && i < kestrane::kHandBoneCount; ++i)
            EXPECT_EQ(hands.first->m_HandBoneIndex[i], hands.second->m_HandBoneIndex[i]) << "hand bone " << i;
    }
    for (uint32_t i = 0; i < kestrane::kHumanBoneCount; ++i)
    {
        EXPECT_EQ(expected->m_HumanBoneIndex[i], actual->m_HumanBoneIndex[i]) << "bone " << i;
        EXPECT_EQ(expected->m_HumanBoneMass[i], actual->m_HumanBoneMass[i]) << "mass " << i;
    }
    // Both lists must keep the same order, because a failure gives only the position: "setting 1"
    // is m_ArmTwist and "setting 7" is m_FeetSpacing. A new setting goes into both lists and
    // raises the loop bound of 8.
    const float expectedFloats[] = {expected->m_Scale,         expected->m_ArmTwist,   expected->m_ForeArmTwist,
                                    expected->m_UpperLegTwist, expected->m_LegTwist,   expected->m_ArmStretch,
                                    expected->m_LegStretch,    expected->m_FeetSpacing};
    const float actualFloats[] = {actual->m_Scale,         actual->m_ArmTwist,   actual->m_ForeArmTwist,
                                  actual->m_UpperLegTwist, actual->m_LegTwist,   actual->m_ArmStretch,
                                  actual->m_LegStretch,    actual->m_FeetSpacing};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expectedFloats[i], actualFloats[i]) << "setting " << i;
    EXPECT_EQ(expected->m_HasLeftHand, actual->m_HasLeftHand);
    EXPECT_EQ(expected->m_HasRightHand, actual->m_HasRightHand);
    EXPECT_EQ(expected->m_HasTDoF, actual->m_HasTDoF);
}

// Passes on raw pointers from Get(), so the helpers decide what a null part means. A mismatch in
// one part does not stop the later ones, and a single run can report several differences.
inline void ExpectAvatarsEqual(const kestrane::AvatarConstant& expected, const kestrane::AvatarConstant& actual)
{
    ExpectSkeletonsEqual(expected.m_AvatarSkeleton.Get(), actual.m_AvatarSkeleton.Get(), "m_AvatarSkeleton");
    ExpectPosesEqual(expected.m_AvatarSkeletonPose.Get(), actual.m_AvatarSkeletonPose.Get(), "m_AvatarSkeletonPose");
    ExpectPosesEqual(expected.m_DefaultPose.Get(), actual.m_DefaultPose.Get(), "m_DefaultPose");
    ExpectArraysEqual(expected.m_SkeletonNameIDCount, expected.m_SkeletonNameIDArray, actual.m_SkeletonNameIDCount,
                      actual.m_SkeletonNameIDArray, "m_SkeletonNameIDArray");
    // A null human on both sides passes, which lets avatars without a human part be compared too.
    ExpectHumansEqual(expected.m_Human.Get(), actual.m_Human.Get());
    ExpectArraysEqual(expected.m_HumanSkeletonIndexCount, expected.m_HumanSkeletonIndexArray,
                      actual.m_HumanSkeletonIndexCount, actual.m_HumanSkeletonIndexArray, "m_HumanSkeletonIndexArray");
    // The forward and reverse maps have separate counts, since each is sized by a different
    // skeleton.
    ExpectArraysEqual(expected.m_HumanSkeletonReverseIndexCount, expected.m_HumanSkeletonReverseIndexArray,
                      actual.m_HumanSkeletonReverseIndexCount, actual.m_HumanSkeletonReverseIndexArray,
                      "m_HumanSkeletonReverseIndexArray");
    EXPECT_EQ(expected.m_RootMotionBoneIndex, actual.m_RootMotionBoneIndex);
    ExpectXformNear(expected.m_RootMotionBoneX, actual.m_RootMotionBoneX, 0.0f, "m_RootMotionBoneX");
    ExpectSkeletonsEqual(expected.m_RootMotionSkeleton.Get(), actual.m_RootMotionSkeleton.Get(),
                         "m_RootMotionSkeleton");
    ExpectPosesEqual(expected.m_RootMotionSkeletonPose.Get(), actual.m_RootMotionSkeletonPose.Get(),
                     "m_RootMotionSkeletonPose");
    ExpectArraysEqual(expected.m_RootMotionSkeletonIndexCount, expected.m_RootMotionSkeletonIndexArray,
                      actual.m_RootMotionSkeletonIndexCount, actual.m_RootMotionSkeletonIndexArray,
                      "m_RootMotionSkeletonIndexArray");
}
} // namespace kestranetest
