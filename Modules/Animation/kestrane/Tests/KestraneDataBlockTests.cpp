/*
 * Checks that animation records linked by self-relative pointers stay readable when their bytes
 * move to another address. The tests go from a single pointer, through a value block copied with
 * memcpy, to a whole avatar written as a blob image and copied back. Records come from create
 * functions that take a HeapAllocator and go back through the matching destroy function or Release
 * on that same heap. The size tests support the image tests, since an image can be read in place
 * only if its layout matches the records in memory.
 */
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::DescribeValues;

// Two adjacent pointers at different addresses, so the same target gives each a different offset:
// with the target at byte 40, first stores 40 and second, 8 bytes further on, stores 32.
struct PointerPair
{
    OffsetPtr<int32_t> first;
    OffsetPtr<int32_t> second;
};

TEST(KestraneOffsetPtr, StoresTheDistanceToItsTargetAndCopiesPointAtTheSameTarget)
{
    // The pointers and their target share one buffer, so a byte copy of the buffer carries both
    // and keeps the distance between them.
    alignas(8) uint8_t block[64] = {};
    PointerPair* pair = new (block) PointerPair();
    int32_t* target = reinterpret_cast<int32_t*>(block + 40);
    *target = 17;
    // Offset 0 stands for null, so a pointer can't refer to its own address.
    EXPECT_TRUE(pair->first.IsNull());
    EXPECT_EQ(0, pair->first.GetOffset());
    pair->first = target;
    EXPECT_EQ(40, pair->first.GetOffset());
    // A member copied on its own keeps pointing at the target, not at the same distance.
    pair->second = pair->first;
    EXPECT_EQ(32, pair->second.GetOffset());
    EXPECT_EQ(target, pair->second.Get());
    pair->first = nullptr;
    EXPECT_EQ(0, pair->first.GetOffset());
    EXPECT_EQ(nullptr, pair->first.Get());

    // The whole block byte-copied keeps its references inside the copy.
    alignas(8) uint8_t moved[64];
    // Copying raw bytes bypasses the pointer's assignment, so second keeps its stored 32 and
    // resolves to moved + 8 + 32, which is byte 40 of the new buffer.
    std::memcpy(moved, block, sizeof(block));
    const PointerPair* copy = reinterpret_cast<const PointerPair*>(moved);
    EXPECT_EQ(reinterpret_cast<int32_t*>(moved + 40), copy->second.Get());
    EXPECT_EQ(17, *copy->second);
}

TEST(KestraneDataBlock, AOneBlockRecordByteCopiedElsewhereReadsBackEveryValue)
{
    memory::HeapAllocator heap(kMemAnimation);
    // The mixed order shows that values are counted per type, not by position: 2 positions, 1
    // quaternion, 1 scale, 3 floats, 2 ints and 2 bools. The trigger is stored among the bools.
    ValueArrayConstant* constant =
        DescribeValues({kPositionType, kFloatType, kQuaternionType, kBoolType, kScaleType, kInt32Type, kFloatType,
                        kTriggerType, kPositionType, kInt32Type, kFloatType},
                       heap);
    ValueArray* values = CreateValueArray(constant, heap);
    ASSERT_NE(nullptr, values);
    // Positions, the quaternion and the scale take 16 bytes each, floats and ints 4, bools 1. With
    // a 96-byte header that is 96 + 64 + 20 + 2 = 182 bytes.
    const size_t size = sizeof(ValueArray) + 16 * 4 + 4 * 5 + 2;
    // Every array lies inside the one block, in member order.
    const uint8_t* start = reinterpret_cast<const uint8_t*>(values);
    EXPECT_EQ(start + sizeof(ValueArray), reinterpret_cast<const uint8_t*>(values->m_PositionValues.Get()));
    // The bools come last, so the one-byte values can't push the wider arrays off their alignment.
    EXPECT_EQ(start + size - 2, reinterpret_cast<const uint8_t*>(values->m_BoolValues.Get()));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(values) % 64);

    for (uint32_t i = 0; i < 2; ++i)
        values->m_PositionValues[i] = float3(1.0f + i, 2.0f, 3.0f);
    values->m_QuaternionValues[0] = float4(0.0f, 1.0f, 0.0f, 0.0f);
    values->m_ScaleValues[0] = float3(4.0f, 5.0f, 6.0f);
    for (uint32_t i = 0; i < 3; ++i)
        values->m_FloatValues[i] = 0.5f * i;
    values->m_IntValues[1] = -7;
    values->m_BoolValues[1] = true;

    // The extra 64 bytes leave room to shift the start to a 64-byte boundary. The shift is between
    // 1 and 64, being a full 64 when the storage is already aligned, so the copied block still
    // fits.
    std::vector<uint8_t> storage(size + 64);
    uint8_t* moved = storage.data() + (64 - reinterpret_cast<uintptr_t>(storage.data()) % 64);
    std::memcpy(moved, values, size);
    // The source is released before the copy is read, so the checks below have to be met from the
    // copied bytes alone.
    DestroyValueArray(values, heap);
    DestroyValueArrayConstant(constant, heap);

    const ValueArray& copy = *reinterpret_cast<const ValueArray*>(moved);
    ASSERT_EQ(2u, copy.m_PositionCount);
    EXPECT_EQ(2.0f, copy.m_PositionValues[1].x);
    EXPECT_EQ(1.0f, copy.m_QuaternionValues[0].y);
    EXPECT_EQ(6.0f, copy.m_ScaleValues[0].z);
    ASSERT_EQ(3u, copy.m_FloatCount);
    EXPECT_EQ(1.0f, copy.m_FloatValues[2]);
    ASSERT_EQ(2u, copy.m_IntCount);
    // This element was never assigned above, so the check relies on CreateValueArray starting
    // values at zero. The same goes for the first bool.
    EXPECT_EQ(0, copy.m_IntValues[0]);
    EXPECT_EQ(-7, copy.m_IntValues[1]);
    ASSERT_EQ(2u, copy.m_BoolCount);
    EXPECT_FALSE(copy.m_BoolValues[0]);
    EXPECT_TRUE(copy.m_BoolValues[1]);
    EXPECT_GE(reinterpret_cast<const uint8_t*>(copy.m_BoolValues.Get()), moved);
    EXPECT_LT(reinterpret_cast<const uint8_t*>(copy.m_BoolValues.Get()), moved + size);
}

TEST(KestraneDataBlock, EmptyArraysHaveNullPointersAndDestroyingNullDoesNothing)
{
    memory::HeapAllocator heap(kMemAnimation);
    EXPECT_EQ(nullptr, AllocateArray<float>(heap, 0));
    // With a count of zero the skeleton record itself is still allocated; its array pointers are
    // what stay null.
    Skeleton* skeleton = CreateSkeleton(0, 0, heap);
    EXPECT_EQ(0u, skeleton->m_Count);
    EXPECT_TRUE(skeleton->m_Node.IsNull());
    EXPECT_TRUE(skeleton->m_ID.IsNull());
    EXPECT_TRUE(skeleton->m_AxesArray.IsNull());
    DestroySkeleton(skeleton, heap);

    DestroyValueArray(nullptr, heap);
    DestroyValueArrayMask(nullptr, heap);
    DestroyValueArrayWeight(nullptr, heap);
    DestroyValueArrayConstant(nullptr, heap);
    DestroySkeleton(nullptr, heap);
    DestroySkeletonPose(nullptr, heap);
    DestroySkeletonMatrixPose(nullptr, heap);
    DestroySkeletonMask(nullptr, heap);
    DestroyHand(nullptr, heap);
    DestroyHuman(nullptr, heap);
    DestroyAvatarConstant(nullptr, heap);
}

TEST(KestraneDataBlock, ArraysOfRecordsStartAtThePrototypesTarget)
{
    memory::HeapAllocator heap(kMemAnimation);
    Skeleton* shared = CreateSkeleton(1, 0, heap);
    OffsetPtr<Skeleton> prototype;
    prototype = shared;
    // Each element needs its own offset to reach the shared target. Filling the array with the
    // prototype's raw bytes would repeat one distance from three different addresses.
    OffsetPtr<Skeleton>* elements = AllocateOffsetPtrArray(heap, 3, prototype);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shared, elements[i].Get());
    OffsetPtr<Skeleton>* empty = AllocateOffsetPtrArray(heap, 2, OffsetPtr<Skeleton>());
    EXPECT_TRUE(empty[0].IsNull() && empty[1].IsNull());
    Release(heap, empty);
    // Releasing the array frees the pointers but not what they refer to, so the shared skeleton is
    // destroyed once, separately.
    Release(heap, elements);
    DestroySkeleton(shared, heap);
}

// What the size pass measures, rounded to the record's alignment, is the record's size in memory: the
// image passes then lay every record out as the runtime reads it.
template <class T> size_t MeasuredBlock()
{
    T record;
    const size_t measured = BlobSize::Measure(record);
    // Integer division rounds up to the next multiple of the alignment: 36 measured bytes at
    // alignment 8 give 43 / 8 * 8 = 40, while 40 stays 40. This accounts for tail padding, which
    // sizeof includes.
    return (measured + alignof(T) - 1) / alignof(T) * alignof(T);
}

TEST(KestraneDataBlock, TheSizePassMeasuresEveryRecordAsItLiesInMemory)
{
    const struct
    {
        const char* name;
        size_t measured;
        size_t inMemory;
        size_t expected;
    } records[] = {
        {"float3", MeasuredBlock<float3>(), sizeof(float3), 16},
        {"float4", MeasuredBlock<float4>(), sizeof(float4), 16},
        {"xform", MeasuredBlock<xform>(), sizeof(xform), 48},
        {"ValueConstant", MeasuredBlock<ValueConstant>(), sizeof(ValueConstant), 12},
        {"ValueArrayConstant", MeasuredBlock<ValueArrayConstant>(), sizeof(ValueArrayConstant), 16},
        {"ValueArray", MeasuredBlock<ValueArray>(), sizeof(ValueArray), 96},
        {"Node", MeasuredBlock<Node>(), sizeof(Node), 8},
        {"Limit", MeasuredBlock<Limit>(), sizeof(Limit), 32},
        {"Axes", MeasuredBlock<Axes>(), sizeof(Axes), 96},
        {"Skeleton", MeasuredBlock<Skeleton>(), sizeof(Skeleton), 40},
        {"SkeletonPose", MeasuredBlock<SkeletonPose>(), sizeof(SkeletonPose), 16},
        {"SkeletonMask", MeasuredBlock<SkeletonMask>(), sizeof(SkeletonMask), 16},
        {"SkeletonMaskElement", MeasuredBlock<SkeletonMaskElement>(), sizeof(SkeletonMaskElement), 8},
        {"Hand", MeasuredBlock<Hand>(), sizeof(Hand), 60},
        {"Human", MeasuredBlock<Human>(), sizeof(Human), 320},
        {"AvatarConstant", MeasuredBlock<AvatarConstant>(), sizeof(AvatarConstant), 176},
    };
    for (const auto& record : records)
    {
        // The literal sizes pin the layout, so adding or widening a field fails here even if the
        // size pass follows the change. The second check catches a size pass that disagrees with
        // the compiler.
        EXPECT_EQ(record.expected, record.inMemory) << record.name;
        EXPECT_EQ(record.inMemory, record.measured) << record.name;
    }
    // Offsets take 8-byte slots whatever their width.
    Skeleton skeleton;
    EXPECT_EQ(BlobSize::Measure(skeleton, true), BlobSize::Measure(skeleton, false));
}

TEST(KestraneDataBlock, AnImageOfTheSizeAndWritePassesCopiedIntoAnAlignedBlockReadsBackEqual)
{
    memory::HeapAllocator heap(kMemAnimation);
    AvatarConstant* avatar = kestranetest::BuildSampleAvatar(heap);
    // Capturing starts before the write so that anything logged by the passes is seen; a
    // successful write must log nothing.
    LogCapture capture;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    WriteBlobImage(*avatar, image);
    EXPECT_TRUE(capture.Entries().empty());

    AvatarConstant* copy = CopyBlobImage<AvatarConstant>(image, heap);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy) % 16);
    kestranetest::ExpectAvatarsEqual(*avatar, *copy);
    // Every reference of the copy stays inside it.
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(copy);
    // These targets are reached through one or two references, so nested offsets are checked as
    // well as those in the root record.
    for (const void* target : {static_cast<const void*>(copy->m_AvatarSkeleton->m_Node.Get()),
                               static_cast<const void*>(copy->m_Human->m_LeftHand.Get()),
                               static_cast<const void*>(copy->m_DefaultPose->m_X.Get())})
    {
        EXPECT_GE(static_cast<const uint8_t*>(target), begin);
        EXPECT_LT(static_cast<const uint8_t*>(target), begin + image.size());
    }

    // The image of the image is the same bytes: nothing in it depends on where it lies.
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteBlobImage(*copy, again);
    ASSERT_EQ(image.size(), again.size());
    EXPECT_EQ(0, std::memcmp(image.data(), again.data(), image.size()));

    // With 4-byte offsets the layout stays; only the offsets' width changes.
    dynamic_array<uint8_t> narrow(kMemTempAlloc);
    WriteBlobImage(*avatar, narrow, false);
    ASSERT_EQ(image.size(), narrow.size());
    int64_t wideOffset = 0;
    int32_t narrowOffset = 0;
    // The image is a plain byte array, so memcpy reads the offset without assuming alignment or
    // type. The first field sits at byte 0, which makes its offset equal to its target's position
    // in the image: 176, right behind the root record.
    std::memcpy(&wideOffset, image.data(), 8);
    std::memcpy(&narrowOffset, narrow.data(), 4);
    EXPECT_EQ(wideOffset, narrowOffset);
    EXPECT_EQ((int64_t)sizeof(AvatarConstant), wideOffset);

    // The copy is one block with its references inside it, so a single Release frees it all,
    // whereas the built avatar goes through its destroy function.
    Release(heap, copy);
    DestroyAvatarConstant(avatar, heap);
}
} // namespace
