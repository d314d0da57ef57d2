/*
 * Checks how muscle-clip constants and human poses are stored, upgraded from older layouts,
 * measured, moved and validated. Tests write a record to bytes, often edit those bytes or the type
 * tree that describes them, and read the outcome back with the fast or the tolerant reader. The
 * offset constants locate array counts in a written pose, so an edit to a count has to go with a
 * matching change to the data behind it. WriteClip and ReadClip carry a whole clip together with
 * its stored size, which decides how much the reader reserves. The last test breaks a sound block
 * in one way at a time and expects the check to refuse it.
 */
#include "Modules/Animation/kestrane/OffsetPtrTransfer.h"
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
namespace clipblocktest
{
using namespace kestrane;
using kestranetest::StoredNode;
using kestranetest::StreamPasses;

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    // The copy avoids reading through a misaligned or wrongly typed pointer. There is no bounds
    // check, so offset + 4 must not exceed the size.
    uint32_t word;
    std::memcpy(&word, bytes.data() + offset, 4);
    return word;
}
void SetWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t word)
{
    std::memcpy(bytes.data() + offset, &word, 4);
}

// Stream offsets of a pose's fixed-array counts: goals, left hand, right hand, body, translations.
constexpr size_t kGoalCount = 40 + 12 + 16;
// Each offset steps over the previous count word and its elements, then over the fixed fields up
// to the next count. From 68 this gives 68 + 4 + 256 + 40 = 368, where 256 is four goals of 64
// bytes.
constexpr size_t kLeftHandCount = kGoalCount + 4 + 4 * 64 + 40;
constexpr size_t kRightHandCount = kLeftHandCount + 4 + 80 + 16 + 40;
constexpr size_t kBodyCount = kRightHandCount + 4 + 80 + 16;
// 608 + 4 + 220 = 832. The 21 translations of 12 bytes behind this count end the pose: 832 + 4 +
// 252 = 1088.
constexpr size_t kTranslationCount = kBodyCount + 4 + 55 * 4;
// In a constant with an empty Clip: the index-array count.
constexpr size_t kIndexCount = 1088 + 160 + 12 + 32 + 24;

// A constant whose Clip holds the given numbers of words, samples and constants (one dense curve per sample
// frame), and the given deltas and reference values.
ClipMuscleConstant* MakeConstant(RuntimeBaseAllocator& allocator, uint32_t words, uint32_t samples, uint32_t constants,
                                 uint32_t deltas, uint32_t references)
{
    // The records and arrays come from the caller's allocator and are not freed here, so the
    // constant must not outlive it.
    ClipMuscleConstant* constant = CreateRecord<ClipMuscleConstant>(allocator, 16);
    Clip* clip = CreateClip(allocator);
    constant->m_Clip = clip;
    clip->m_StreamedClip.dataSize = words;
    clip->m_StreamedClip.data = AllocateArray<uint32_t>(allocator, words);
    // Entries vary with their index here and in the loops below, so one read from the wrong place
    // shows up in the comparison.
    for (uint32_t i = 0; i < words; ++i)
        clip->m_StreamedClip.data[i] = 7 * i;
    // The size and the array are set but not the curve and frame counts, and the same goes for the
    // streamed curveCount. A test that needs them consistent sets them itself.
    clip->m_DenseClip.m_SampleArraySize = samples;
    clip->m_DenseClip.m_SampleArray = AllocateArray<float>(allocator, samples);
    clip->m_ConstantClip.dataSize = constants;
    clip->m_ConstantClip.data = AllocateArray<float>(allocator, constants);
    for (uint32_t i = 0; i < constants; ++i)
        clip->m_ConstantClip.data[i] = 0.5f * i;
    constant->m_ValueArrayDeltaCount = deltas;
    constant->m_ValueArrayDelta = AllocateArray<ValueDelta>(allocator, deltas);
    for (uint32_t i = 0; i < deltas; ++i)
        constant->m_ValueArrayDelta[i] = ValueDelta{(float)i, -(float)i};
    constant->m_ValueArrayReferencePoseCount = references;
    constant->m_ValueArrayReferencePose = AllocateArray<float>(allocator, references);
    for (uint32_t i = 0; i < references; ++i)
        constant->m_ValueArrayReferencePose[i] = 2.0f * i;
    return constant;
}

template <class TransferFunction>
void TransferClip(TransferFunction& transfer, uint32_t& size, ClipMuscleConstant*& constant,
                  memory::ChainedAllocator& allocator)
{
    // The allocator is handed to the transfer before the clip passes through it. Size and constant
    // are references because a read replaces the size and may replace the constant.
    transfer.SetTransferAllocator(&allocator);
    TransferMuscleClip(transfer, size, constant, allocator);
}

// The size goes into the stream as given and is not checked against the constant, which lets a
// test store a wrong one. The constant must be an lvalue, as the transfer takes it by reference.
std::vector<uint8_t> WriteClip(uint32_t size, ClipMuscleConstant*& constant, memory::ChainedAllocator& allocator)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    TransferClip(write, size, constant, allocator);
    // The bytes are copied out after the writer has finished; taken earlier, they could lack what
    // is still in its cache.
    write.GetCachedWriter().FinishWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Pass a null constant to have one created in the allocator; one that is already set is read into
// and kept.
void ReadClip(const std::vector<uint8_t>& bytes, uint32_t& size, ClipMuscleConstant*& constant,
              memory::ChainedAllocator& allocator)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader cache(data);
    FastBinaryRead read;
    read.GetCachedReader().InitRead(cache, 0, data.size());
    TransferClip(read, size, constant, allocator);
    read.GetCachedReader().End();
}

class KestraneClipBlock : public ::testing::Test
{
protected:
    StreamPasses passes;
};

TEST_F(KestraneClipBlock, ADefaultHumanPoseWritesItsFixedArraysAtCapacity)
{
    HumanPose pose;
    const std::vector<uint8_t> bytes = passes.WriteFast(pose);
    // The fixed arrays are written at full capacity even for a default pose, so this size does not
    // depend on the contents and the offsets above hold for any pose.
    ASSERT_EQ(1088u, bytes.size());
    EXPECT_EQ(4u, WordAt(bytes, kGoalCount));
    EXPECT_EQ(20u, WordAt(bytes, kLeftHandCount));
    EXPECT_EQ(20u, WordAt(bytes, kRightHandCount));
    EXPECT_EQ(55u, WordAt(bytes, kBodyCount));
    EXPECT_EQ(21u, WordAt(bytes, kTranslationCount));
    // The identity's scale, stored after the root's translation and rotation.
    float scaleX;
    // Offset 28 follows 12 bytes of translation and 16 of rotation.
    std::memcpy(&scaleX, bytes.data() + 28, 4);
    EXPECT_EQ(1.0f, scaleX);
    HumanGoal goal;
    HandPose hand;
    EXPECT_EQ(64u, passes.WriteFast(goal).size());
    // 40 leading bytes, a 4-byte count, 20 floats of 4 bytes and 16 trailing bytes make 140.
    EXPECT_EQ(140u, passes.WriteFast(hand).size());
}

TEST_F(KestraneClipBlock, TheTolerantReaderTakesStoredGoalsUpToTheCapacity)
{
    HumanPose written;
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        written.m_GoalArray[g].m_WeightT = 1.0f + g;
    // The last of the 55 body values lies behind the goals in the stream. It reads back as 9 only
    // if the reader resumed at the right byte after a goal array of another length.
    written.m_DoFArray[54] = 9.0f;
    const std::vector<uint8_t> bytes = passes.WriteFast(written);
    const TypeTree stored = StreamPasses::Tree(written, "HumanPose");
    const size_t goals = kGoalCount + 4;

    // Six stored goals: two more after the fourth.
    std::vector<uint8_t> six = bytes;
    // Count and data change together: the count says six, and two goals are inserted behind the
    // fourth. They are copied from bytes, not six, because a vector may not be given a range of
    // its own to insert.
    SetWord(six, kGoalCount, 6);
    six.insert(six.begin() + goals + 4 * 64, bytes.begin() + goals, bytes.begin() + goals + 2 * 64);
    HumanPose fromSix;
    passes.ReadTolerant(fromSix, "HumanPose", six, stored);
    for (uint32_t g = 0; g < kHumanGoalCount; ++g)
        EXPECT_EQ(1.0f + g, fromSix.m_GoalArray[g].m_WeightT) << g;
    EXPECT_EQ(9.0f, fromSix.m_DoFArray[54]);

    // Two stored goals: the third and fourth keep what they held.
    std::vector<uint8_t> two = bytes;
    SetWord(two, kGoalCount, 2);
    // Removes the third and fourth goals, so the data again matches the edited count.
    two.erase(two.begin() + goals + 2 * 64, two.begin() + goals + 4 * 64);
    HumanPose fromTwo;
    // The marker separates an entry left alone from one reset to a default.
    fromTwo.m_GoalArray[2].m_WeightT = fromTwo.m_GoalArray[3].m_WeightT = -5.0f;
    passes.ReadTolerant(fromTwo, "HumanPose", two, stored);
    EXPECT_EQ(1.0f, fromTwo.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(2.0f, fromTwo.m_GoalArray[1].m_WeightT);
    EXPECT_EQ(-5.0f, fromTwo.m_GoalArray[2].m_WeightT);
    EXPECT_EQ(-5.0f, fromTwo.m_GoalArray[3].m_WeightT);
    EXPECT_EQ(9.0f, fromTwo.m_DoFArray[54]);
}

TEST_F(KestraneClipBlock, AVersionOnePoseMovesItsPackedTranslationsToTheirBones)
{
    HumanPose written;
    for (uint32_t i = 0; i < kHumanTDoFCount; ++i)
        written.m_TDoFArray[i] = float3(10.0f + i, 0.0f, -1.0f);
    std::vector<uint8_t> bytes = passes.WriteFast(written);
    SetWord(bytes, kTranslationCount, 8);
    // Cutting the stream off here is possible because the translations are the last field of the
    // pose: eight entries of 12 bytes remain behind the count, 932 bytes in all.
    bytes.resize(kTranslationCount + 4 + 8 * 12);

    for (int version : {1, 2})
    {
        TypeTree stored = StreamPasses::Tree(written, "HumanPose");
        // The bytes are the same in both rounds; the version on the stored root node alone decides
        // whether the reader converts.
        stored.Nodes()[0].m_Version = (uint16_t)version;
        HumanPose read;
        // A slot that still holds -7 was neither read nor converted.
        for (float3& t : read.m_TDoFArray)
            t = float3(-7.0f, -7.0f, -7.0f);
        passes.ReadTolerant(read, "HumanPose", bytes, stored);
        auto x = [&](int i) { return read.m_TDoFArray[i].x; };
        if (version == 2)
        {
            EXPECT_EQ(15.0f, x(5));
            EXPECT_EQ(-7.0f, x(8)) << "a current pose is not converted";
            continue;
        }
        // Packed entries 4, 5, 6 and 7 go to slots 5, 9, 13 and 17. Slot 5 first held 15 and ends
        // with 14, so its old value must be picked up before it is overwritten. Slots 4, 6 and 7
        // keep the values they were read with, and the remaining slots from 8 on become zero
        // instead of keeping -7.
        const float expected[21] = {10, 11, 12, 13, 14, 14, 16, 17, 0, 15, 0, 0, 0, 16, 0, 0, 0, 17, 0, 0, 0};
        for (int i = 0; i < 21; ++i)
            EXPECT_EQ(expected[i], x(i)) << i;
    }

    // Without a stored "m_TDoFArray" nothing moves.
    TypeTree withoutTranslations = StreamPasses::Tree(written, "HumanPose");
    withoutTranslations.Nodes()[0].m_Version = 1;
    // Renames the field in the stored tree, so the reader finds no match for the translations
    // although the root still says version 1.
    withoutTranslations.InternString(StoredNode(withoutTranslations, "m_TDoFArray").m_Name, "m_Other");
    HumanPose untouched;
    untouched.m_TDoFArray[4] = float3(3.0f, 0.0f, 0.0f);
    passes.ReadTolerant(untouched, "HumanPose", passes.WriteFast(written), withoutTranslations);
    // Had the conversion run, the 3 in slot 4 would have been copied to slot 5.
    EXPECT_EQ(0.0f, untouched.m_TDoFArray[5].x);
}

TEST_F(KestraneClipBlock, OlderConstantsGainTheirLoopFlagAndShiftTheirIndexTable)
{
    ClipMuscleConstant written;
    // Each entry holds its own index, so a shifted table shows where a value came from.
    for (uint32_t i = 0; i < kClipIndexArrayCount; ++i)
        written.m_IndexArray[i] = (int32_t)i;
    written.m_LoopBlend = true;
    // Stored false while the loop blend is true; the flag can then come out true for version 1
    // only through the conversion.
    written.m_LoopTime = false;
    const std::vector<uint8_t> bytes = passes.WriteFast(written);

    for (int version : {1, 2, 3})
    {
        TypeTree stored = StreamPasses::Tree(written, "ClipMuscleConstant");
        EXPECT_EQ(3, stored.Root().GetNode().m_Version);
        stored.Nodes()[0].m_Version = (uint16_t)version;
        ClipMuscleConstant read;
        passes.ReadTolerant(read, "ClipMuscleConstant", bytes, stored);
        EXPECT_EQ(version == 1, read.m_LoopTime) << version;
        EXPECT_TRUE(read.m_LoopBlend);
        // Up to version 2 the entries past 50 come out three lower: entry 51 reads 48 and entry
        // 199 reads 196, while entry 50 stays 50. Version 3 is left as stored.
        for (int32_t i = 0; i < (int32_t)kClipIndexArrayCount; ++i)
            EXPECT_EQ(version <= 2 && i > 50 ? i - 3 : i, read.m_IndexArray[i]) << version << " entry " << i;
    }
}

TEST_F(KestraneClipBlock, AStoredIndexTableLongerThanTheCapacityYieldsItsFirstEntries)
{
    ClipMuscleConstant written;
    for (uint32_t i = 0; i < kClipIndexArrayCount; ++i)
        written.m_IndexArray[i] = (int32_t)i;
    written.m_HeightFromFeet = true;
    std::vector<uint8_t> bytes = passes.WriteFast(written);
    ASSERT_EQ(200u, WordAt(bytes, kIndexCount));
    SetWord(bytes, kIndexCount, 250);
    std::vector<uint8_t> extra(50 * 4, 0x11);
    // 4 bytes of count and 200 * 4 = 800 bytes of real entries precede the surplus. The 50 extra
    // words agree with the new count of 250, so a reader that skips them lands on the field behind
    // the table.
    bytes.insert(bytes.begin() + kIndexCount + 4 + 800, extra.begin(), extra.end());
    const TypeTree stored = StreamPasses::Tree(written, "ClipMuscleConstant");
    ClipMuscleConstant read;
    passes.ReadTolerant(read, "ClipMuscleConstant", bytes, stored);
    for (int32_t i = 0; i < (int32_t)kClipIndexArrayCount; ++i)
        EXPECT_EQ(i, read.m_IndexArray[i]);
    EXPECT_TRUE(read.m_HeightFromFeet) << "what follows the surplus is read from its place";
    EXPECT_EQ(0u, read.m_ValueArrayDeltaCount);
    EXPECT_TRUE(read.m_ValueArrayDelta.IsNull());
}

TEST_F(KestraneClipBlock, WritingAConstantWithoutAClipWritesAnEmptyOneAndKeepsIt)
{
    ClipMuscleConstant constant;
    constant.m_AverageSpeed = float3(1.0f, 2.0f, 3.0f);
    const std::vector<uint8_t> bytes = passes.WriteFast(constant);
    // Writing changes the constant: the missing clip is created in it and stays, which is why the
    // constant is not const.
    ASSERT_FALSE(constant.m_Clip.IsNull());
    const size_t afterSpeed = 1088 + 160 + 12;
    // The empty clip fills 32 zero bytes after the average speed, and the start time follows
    // directly.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(0, bytes[afterSpeed + i]) << i;
    float startTime;
    std::memcpy(&startTime, bytes.data() + afterSpeed + 32, 4);
    EXPECT_EQ(0.0f, startTime);
    EXPECT_EQ(2140u, bytes.size());
    // The second write uses the clip created by the first and must produce the same stream.
    EXPECT_EQ(bytes, passes.WriteFast(constant));
}

TEST_F(KestraneClipBlock, AWrittenConstantReadsBackAndMovesAsOneByteRange)
{
    ClipMuscleConstant* written = MakeConstant(passes.allocator, 12, 4, 3, 2, 5);
    written->m_StopTime = 2.5f;
    written->m_IndexArray[7] = 4;
    written->m_DeltaPose.m_RightHandPose.m_Grab = 0.75f;
    const std::vector<uint8_t> bytes = passes.WriteFast(*written);
    // On top of the 2140 bytes of an empty constant come 12 + 4 + 3 + 5 = 24 elements of 4 bytes
    // and two deltas of 8 bytes: 2140 + 96 + 16 = 2252.
    EXPECT_EQ(2140u + 4 * (12 + 4 + 3 + 5) + 8 * 2, bytes.size());
    ClipMuscleConstant read;
    // The count of bytes read must reach the end of the stream, otherwise part of it was left
    // over.
    EXPECT_EQ(bytes.size(), passes.ReadFast(read, bytes));
    EXPECT_EQ(bytes, passes.WriteFast(read));
    EXPECT_EQ(0.75f, read.m_DeltaPose.m_RightHandPose.m_Grab);

    dynamic_array<uint8_t> image(kMemTempAlloc);
    // Flattens the constant, its clip and its arrays into one range, whose size must match what
    // the measuring function foretells.
    WriteBlobImage(read, image);
    EXPECT_EQ(MeasureClipMuscleConstant(read), image.size());
    // The copy lives at another address than the image, so writing the same bytes again shows that
    // its internal pointers still find their targets.
    ClipMuscleConstant* moved = CopyBlobImage<ClipMuscleConstant>(image, passes.allocator);
    EXPECT_EQ(bytes, passes.WriteFast(*moved));
    EXPECT_EQ(1.0f, moved->m_ValueArrayDelta[1].m_Start);
    EXPECT_EQ(8.0f, moved->m_ValueArrayReferencePose[4]);
}

TEST_F(KestraneClipBlock, TheMeasuredSizeIsOneReservationThatAReaderFillsExactly)
{
    memory::ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* constant = MakeConstant(source, 100, 0, 3, 5, 10);
    const uint32_t measured = MeasureClipMuscleConstant(*constant);
    // 100 + 0 + 3 + 10 = 113 elements of 4 bytes and five deltas of 8 bytes are added to the 2472
    // bytes of the bare records.
    EXPECT_EQ(2472u + 4 * 113 + 40, measured);
    EXPECT_EQ(2964u, measured);
    const std::vector<uint8_t> bytes = WriteClip(measured, constant, source);

    memory::ChainedAllocator allocator(4096, kMemAnimation);
    uint32_t size = 0;
    ClipMuscleConstant* read = nullptr;
    ReadClip(bytes, size, read, allocator);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2964u, size);
    const memory::ChainedAllocator::Block* block = allocator.GetFirstBlock();
    EXPECT_EQ(block, allocator.GetCurrentBlock());
    EXPECT_EQ(nullptr, block->next);
    // The block has the stored size rather than the 4096 given to the allocator. With the position
    // at its end and no second block, the measure is neither too small nor too large for what the
    // reader allocates.
    EXPECT_EQ(2964u, block->capacity);
    EXPECT_EQ(block->start + 2964, allocator.GetPosition());
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(read), block->start);
}

TEST_F(KestraneClipBlock, AStoredSizeOfZeroOrBeyondTheStreamReservesNothing)
{
    memory::ChainedAllocator source(4096, kMemAnimation);
    ClipMuscleConstant* constant = MakeConstant(source, 215, 0, 0, 0, 0);
    // Zero fits any stream and the other value is far larger than this one. In both cases the
    // reader falls back to ordinary 4096-byte blocks.
    for (uint32_t stored : {0u, 4000000000u})
    {
        const std::vector<uint8_t> bytes = WriteClip(stored, constant, source);
        // 4 bytes for the size, 2140 for the constant and 215 * 4 = 860 for the streamed words.
        ASSERT_EQ(3004u, bytes.size());
        memory::ChainedAllocator allocator(4096, kMemAnimation);
        // Starts at a value that is not stored in either round, so the check below shows that even
        // a zero replaces it.
        uint32_t size = 7;
        ClipMuscleConstant* read = nullptr;
        ReadClip(bytes, size, read, allocator);
        EXPECT_EQ(stored, size);
        ASSERT_NE(nullptr, read) << "the stored block is still read";
        EXPECT_EQ(215u, read->m_Clip->m_StreamedClip.dataSize);
        ASSERT_NE(nullptr, allocator.GetFirstBlock());
        EXPECT_EQ(4096u, allocator.GetFirstBlock()->capacity) << stored;
    }
}

TEST_F(KestraneClipBlock, ReadingIntoAClipThatHasAConstantReusesItWithoutReserving)
{
    memory::ChainedAllocator allocator(4096, kMemAnimation);
    ClipMuscleConstant* constant = MakeConstant(allocator, 4, 0, 1, 0, 0);
    ClipMuscleConstant* kept = constant;
    // The constant already occupies well over half of the 4096-byte block, so reserving another
    // 2400 would need a new block and the comparison of current blocks would notice.
    const std::vector<uint8_t> bytes = WriteClip(2400, constant, allocator);
    const memory::ChainedAllocator::Block* before = allocator.GetCurrentBlock();
    uint32_t size = 0;
    ReadClip(bytes, size, constant, allocator);
    EXPECT_EQ(kept, constant);
    EXPECT_EQ(before, allocator.GetCurrentBlock());

    TypeTree tree;
    TypeTreeBuilder builder(tree, 0);
    ClipMuscleConstant* none = nullptr;
    uint32_t zero = 0;
    builder.BeginTransfer("Base", "AnimationClip", nullptr, kNoTransferFlags);
    // Building the tree records names, types and flags without data, so a null constant is enough
    // and must still be null afterwards.
    TransferMuscleClip(builder, zero, none, allocator);
    builder.EndTransfer();
    EXPECT_EQ(nullptr, none);
    const struct
    {
        const char* path;
        const char* type;
    } fields[] = {
        {"m_MuscleClipSize", "unsigned int"},
        {"m_MuscleClip", "ClipMuscleConstant"},
        {"m_MuscleClip.m_DeltaPose", "HumanPose"},
        {"m_MuscleClip.m_DeltaPose.m_GoalArray.Array.data", "HumanGoal"},
        {"m_MuscleClip.m_DeltaPose.m_TDoFArray", "staticvector"},
        {"m_MuscleClip.m_DeltaPose.m_LeftHandPose.m_DoFArray.Array.data", "float"},
        {"m_MuscleClip.m_Clip", "OffsetPtr"},
        {"m_MuscleClip.m_Clip.data", "Clip"},
        {"m_MuscleClip.m_Clip.data.m_StreamedClip.data.Array.data", "unsigned int"},
        {"m_MuscleClip.m_Clip.data.m_DenseClip.m_FrameCount", "int"},
        {"m_MuscleClip.m_Clip.data.m_ConstantClip.data", "vector"},
        {"m_MuscleClip.m_IndexArray", "staticvector"},
        {"m_MuscleClip.m_ValueArrayDelta.Array.data", "ValueDelta"},
        {"m_MuscleClip.m_ValueArrayReferencePose", "vector"},
        {"m_MuscleClip.m_HeightFromFeet", "bool"},
    };
    for (const auto& field : fields)
    {
        const TypeTreeIterator node = TypeTreeFindByPath(tree.Root(), field.path);
        // Stops the test at a path that does not exist, before the type of a null node is asked
        // for.
        ASSERT_FALSE(node.IsNull()) << field.path;
        EXPECT_STREQ(field.type, node.Type()) << field.path;
    }
    // These are the versions up to which the readers above convert: 3 for the constant and 2 for
    // the pose.
    EXPECT_EQ(3, TypeTreeFindByPath(tree.Root(), "m_MuscleClip").GetNode().m_Version);
    EXPECT_EQ(2, TypeTreeFindByPath(tree.Root(), "m_MuscleClip.m_DeltaPose").GetNode().m_Version);
    EXPECT_NE(0u,
              TypeTreeFindByPath(tree.Root(), "m_MuscleClip.m_AverageSpeed").GetNode().m_MetaFlag & MetaInlineStyle);
    EXPECT_NE(0u,
              TypeTreeFindByPath(tree.Root(), "m_MuscleClip.m_HeightFromFeet").GetNode().m_MetaFlag & MetaAlignAfter);
}

// A stream of one curve: frames at -FLT_MAX and 0, then the closing frame.
std::vector<uint32_t> OneCurveStream()
{
    // A frame is a time and a key count, then five words per key: the curve and four floats. Each
    // inner frame here takes 2 + 5 = 7 words, so times sit at words 0, 7 and 14, key counts at 1,
    // 8 and 15, and curves at 2 and 9.
    auto bits = [](float f)
    {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    };
    return {
        bits(-std::numeric_limits<float>::max()),     1, 0, 0, 0, 0, bits(5.0f), bits(0.0f), 1, 0, 0, 0, 0, bits(5.0f),
        bits(std::numeric_limits<float>::infinity()), 0};
}

TEST_F(KestraneClipBlock, TheCheckRefusesBlocksThatWouldBeReadOutsideThemselves)
{
    struct Fault
    {
        const char* what;
        // A plain function pointer is enough because none of the lambdas below captures anything.
        void (*apply)(ClipMuscleConstant&, std::vector<uint32_t>&);
    };
    // Each entry edits the same sound block, by stream word or by field. For example, word 14
    // becomes a large finite float in place of infinity, word 8 claims three keys where one
    // follows, and two dense curves times two frames no longer give six samples.
    const Fault faults[] = {
        {"sound", [](ClipMuscleConstant&, std::vector<uint32_t>&) {}},
        {"last frame not +infinity", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[14] = 0x7F000000; }},
        {"no closing frame", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s.resize(14); }},
        {"words after the closing frame", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s.push_back(0); }},
        {"a key count past the data", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[8] = 3; }},
        {"a frame of no keys inside", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[1] = 0; }},
        {"a curve past curveCount", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[9] = 2; }},
        {"more curves than keys",
         [](ClipMuscleConstant& c, std::vector<uint32_t>&)
         {
             // Three curves face two keys. The total becomes 3 + 2 + 2 = 7, so the arrays of five
             // would be refused as well; setting their counts to zero leaves the missing keys as
             // the cause.
             c.m_Clip->m_StreamedClip.curveCount = 3;
             c.m_ValueArrayDeltaCount = c.m_ValueArrayReferencePoseCount = 0;
         }},
        {"a negative curve", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[2] = 0xFFFFFFFF; }},
        {"times not ascending", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s[0] = s[7] = 0; }},
        {"an empty stream", [](ClipMuscleConstant&, std::vector<uint32_t>& s) { s.clear(); }},
        {"dense samples not curves x frames",
         [](ClipMuscleConstant& c, std::vector<uint32_t>&) { c.m_Clip->m_DenseClip.m_FrameCount = 2; }},
        {"dense curves without frames",
         [](ClipMuscleConstant& c, std::vector<uint32_t>&)
         {
             // Samples drop to zero along with the frames, so the product 2 * 0 still matches and
             // the refusal must come from curves that have no frame.
             c.m_Clip->m_DenseClip.m_FrameCount = 0;
             c.m_Clip->m_DenseClip.m_SampleArraySize = 0;
         }},
        {"an index past the curves", [](ClipMuscleConstant& c, std::vector<uint32_t>&) { c.m_IndexArray[3] = 5; }},
        {"an index below -1", [](ClipMuscleConstant& c, std::vector<uint32_t>&) { c.m_IndexArray[3] = -2; }},
        {"deltas not one per curve",
         [](ClipMuscleConstant& c, std::vector<uint32_t>&) { c.m_ValueArrayDeltaCount = 4; }},
        {"reference pose not one per curve",
         [](ClipMuscleConstant& c, std::vector<uint32_t>&) { c.m_ValueArrayReferencePoseCount = 6; }},
    };
    for (const Fault& fault : faults)
    {
        memory::ChainedAllocator allocator(4096, kMemAnimation);
        // 1 streamed, 2 dense (3 frames), 2 constant curves: 5 in all.
        ClipMuscleConstant* constant = MakeConstant(allocator, 0, 6, 2, 5, 5);
        constant->m_Clip->m_DenseClip.m_CurveCount = 2;
        constant->m_Clip->m_DenseClip.m_FrameCount = 3;
        // The highest valid index for five curves; the faults use 5 and -2, just outside the range
        // of -1 to 4.
        constant->m_IndexArray[3] = 4;
        std::vector<uint32_t> stream = OneCurveStream();
        StreamedClip& streamed = constant->m_Clip->m_StreamedClip;
        streamed.curveCount = 1;
        // Runs before the size is taken, so a stream that was cut, extended or emptied is stored
        // with its true length and the check cannot blame a mismatch.
        fault.apply(*constant, stream);
        streamed.dataSize = (uint32_t)stream.size();
        streamed.data = AllocateArray<uint32_t>(allocator, (uint32_t)stream.size());
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!stream.empty())
            std::memcpy(streamed.data.Get(), stream.data(), stream.size() * 4);
        // The unchanged block must pass; without it, a check that refuses everything would satisfy
        // all the other entries.
        EXPECT_EQ(std::string(fault.what) == "sound", ValidateClipMuscleConstant(constant)) << fault.what;
    }
    EXPECT_FALSE(ValidateClipMuscleConstant(nullptr));
    ClipMuscleConstant empty;
    // A constant without a clip is accepted, whereas an empty stream is refused above because that
    // clip claims one streamed curve.
    EXPECT_TRUE(ValidateClipMuscleConstant(&empty));
}
} // namespace clipblocktest
} // namespace
