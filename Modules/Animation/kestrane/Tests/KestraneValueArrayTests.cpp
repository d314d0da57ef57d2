/*
 * Checks how value arrays, masks and their descriptions are created, searched, copied, combined
 * and stored. A typical case turns a list of type codes into a description through the fixture,
 * creates arrays or masks from it, fills the arrays from a seed and compares single slots after an
 * operation. The fixture records what its helpers make and frees it in TearDown, so a case that
 * calls a create function directly has to add the result to the matching list or destroy it
 * itself. The storage cases send an array through StreamPasses and look at the raw bytes, the type
 * tree or the array read back.
 */
#include "Modules/Animation/kestrane/Tests/KestraneTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace kestrane;
using kestranetest::DescribeValues;

// Two value arrays over the same description and a mask, freed together.
class KestraneValues : public ::testing::Test
{
protected:
    // The helpers and TearDown share this one allocator, because a block has to go back to the
    // allocator it came from.
    memory::HeapAllocator heap{kMemAnimation};
    std::vector<ValueArrayConstant*> constants;
    std::vector<ValueArray*> arrays;
    std::vector<ValueArrayMask*> masks;

    // Entry i of the result has type types[i]. The pointer stays in constants, so constants.back()
    // is the latest description and constants[0] the first one of the case.
    ValueArrayConstant* Describe(const std::vector<uint32_t>& types)
    {
        constants.push_back(DescribeValues(types, heap));
        return constants.back();
    }
    ValueArray* Values(const ValueArrayConstant* constant)
    {
        arrays.push_back(CreateValueArray(constant, heap));
        return arrays.back();
    }
    // A new mask has all its flags false, so a case must set flags before a masked copy has any
    // effect.
    ValueArrayMask* Mask(const ValueArrayConstant* constant)
    {
        masks.push_back(CreateValueArrayMask(constant, heap));
        return masks.back();
    }
    // Every value of every kind set from seed, so that two fills differ everywhere.
    static void Fill(ValueArray* values, float seed)
    {
        // With seed 2 position 0 is (2, 2, -2) and position 1 is (3, 2, -2). Only x depends on the
        // slot, which lets a case tell the slots apart.
        for (uint32_t i = 0; i < values->m_PositionCount; ++i)
            values->m_PositionValues[i] = float3(seed + i, seed, -seed);
        for (uint32_t i = 0; i < values->m_QuaternionCount; ++i)
            values->m_QuaternionValues[i] = float4(seed, 0.0f, 0.0f, seed + i);
        for (uint32_t i = 0; i < values->m_ScaleCount; ++i)
            values->m_ScaleValues[i] = float3(seed, seed + i, seed);
        for (uint32_t i = 0; i < values->m_FloatCount; ++i)
            values->m_FloatValues[i] = seed + i;
        // Seed 0.5 gives 5, 6 and so on, seed 2 gives 20, 21. The factor of ten keeps the half of
        // a seed such as 0.5 from being lost in the cast.
        for (uint32_t i = 0; i < values->m_IntCount; ++i)
            values->m_IntValues[i] = (int32_t)(seed * 10) + (int32_t)i;
        // All bools of one fill are equal: the seeds 2 and 3 give true, 0.5 and 1 give false. Two
        // fills differ in their bools only when their seeds lie on either side of 1.5.
        for (uint32_t i = 0; i < values->m_BoolCount; ++i)
            values->m_BoolValues[i] = seed > 1.5f;
    }
    void TearDown() override
    {
        // Neither arrays nor masks point to the description they were made from, as it is only
        // read for its counts. The order of the three loops is therefore free.
        for (ValueArray* values : arrays)
            DestroyValueArray(values, heap);
        for (ValueArrayMask* mask : masks)
            DestroyValueArrayMask(mask, heap);
        for (ValueArrayConstant* constant : constants)
            DestroyValueArrayConstant(constant, heap);
    }
};

// Eight entries give one position, one quaternion, one scale, two floats and one int. The bool and
// the trigger share the bool array, which makes two bools.
const std::vector<uint32_t> kEveryKind = {kPositionType, kQuaternionType, kScaleType,   kFloatType,
                                          kInt32Type,    kBoolType,       kTriggerType, kFloatType};

TEST_F(KestraneValues, LookupAnswersTheFirstOfEqualIdentifiersAndNothingWithoutAConstant)
{
    ValueArrayConstant* constant = Describe({kFloatType, kInt32Type, kFloatType});
    // Entries 1 and 2 now both have the id 101, and the search must stop at the lower one. The
    // result is an entry number, not a slot in a typed array.
    constant->m_ValueArray[2].m_ID = constant->m_ValueArray[1].m_ID;
    EXPECT_EQ(1, FindValueIndex(constant, 101));
    EXPECT_EQ(0, FindValueIndex(constant, 100));
    EXPECT_EQ(-1, FindValueIndex(constant, 7));
    EXPECT_EQ(-1, FindValueIndex(nullptr, 100));
    // A description without entries has to answer -1 even for the id 0.
    ValueArrayConstant* empty = Describe({});
    EXPECT_EQ(-1, FindValueIndex(empty, 0));
}

TEST_F(KestraneValues, CreationCountsEachKindAndSetsItsDefaults)
{
    ValueArray* values = Values(Describe(kEveryKind));
    EXPECT_EQ(1u, values->m_PositionCount);
    EXPECT_EQ(2u, values->m_FloatCount);
    EXPECT_EQ(2u, values->m_BoolCount);
    // The tolerance of 0 asks for exact defaults: the identity rotation, a scale of one and a
    // position at the origin.
    kestranetest::ExpectFloat4Near(float4(0, 0, 0, 1), values->m_QuaternionValues[0], 0.0f);
    kestranetest::ExpectFloat3Near(float3(1, 1, 1), values->m_ScaleValues[0], 0.0f);
    kestranetest::ExpectFloat3Near(float3(0, 0, 0), values->m_PositionValues[0], 0.0f);

    // The same description is counted again for floats only. The result is added to arrays by hand
    // so that TearDown frees it.
    ValueArray* floats = CreateFloatValueArray(constants.back(), heap);
    arrays.push_back(floats);
    EXPECT_EQ(2u, floats->m_FloatCount);
    EXPECT_EQ(0u, floats->m_PositionCount + floats->m_QuaternionCount + floats->m_IntCount + floats->m_BoolCount);

    // Codes of no kind count for nothing: six empty arrays, a header alone.
    ValueArrayConstant* others = Describe({0, 2, 5, 10, 11});
    ValueArray* none = Values(others);
    const uint32_t counts[] = {none->m_PositionCount, none->m_QuaternionCount, none->m_ScaleCount,
                               none->m_FloatCount,    none->m_IntCount,        none->m_BoolCount};
    for (uint32_t count : counts)
        EXPECT_EQ(0u, count);
    EXPECT_TRUE(none->m_PositionValues.IsNull() && none->m_BoolValues.IsNull() && none->m_FloatValues.IsNull());
    ValueArrayMask* mask = Mask(others);
    EXPECT_EQ(0u, mask->m_PositionCount + mask->m_FloatCount + mask->m_IntCount);
    // The fixture has no list for weights, so this one is destroyed in place. With no part present
    // there is no data block, and only the header is freed.
    ValueArrayWeight* weight = CreateValueArrayWeight(others, heap);
    EXPECT_TRUE(weight->m_FloatValues.IsNull());
    DestroyValueArrayWeight(weight, heap);

    // In a description of a single type the slot equals the entry number, so entry 2 has the index
    // 2.
    ValueArrayConstant* made = CreateValueArrayConstant(kScaleType, 3, heap);
    constants.push_back(made);
    EXPECT_EQ(2u, made->m_ValueArray[2].m_Index);
    EXPECT_EQ((uint32_t)kScaleType, made->m_ValueArray[2].m_Type);
    // constants[0] is still the description of every kind. Comparing the raw bytes covers id, type
    // and index of all eight entries at once.
    ValueArrayConstant* copy = CreateValueArrayConstantCopy(constants[0], heap);
    constants.push_back(copy);
    ASSERT_EQ(constants[0]->m_Count, copy->m_Count);
    EXPECT_EQ(0, std::memcmp(constants[0]->m_ValueArray.Get(), copy->m_ValueArray.Get(),
                             sizeof(ValueConstant) * copy->m_Count));
}

TEST_F(KestraneValues, CopiesTakeTheCommonPrefixOfEachKindAndLeaveTheRestAlone)
{
    ValueArray* small = Values(Describe({kFloatType, kPositionType, kBoolType}));
    ValueArray* large = Values(
        Describe({kFloatType, kFloatType, kFloatType, kPositionType, kPositionType, kBoolType, kBoolType, kInt32Type}));
    Fill(small, 2.0f);
    Fill(large, 0.5f);
    // The small array has one float, one position, one bool and no int. So slot 0 of the first
    // three kinds changes to the fill of 2, while the later slots and the int keep the fill of
    // 0.5, such as float 2 with 0.5 + 2.
    ValueArrayCopy(small, large);
    EXPECT_EQ(2.0f, large->m_FloatValues[0]);
    EXPECT_EQ(1.5f, large->m_FloatValues[1]);
    EXPECT_EQ(2.5f, large->m_FloatValues[2]);
    kestranetest::ExpectFloat3Near(float3(2.0f, 2.0f, -2.0f), large->m_PositionValues[0], 0.0f);
    kestranetest::ExpectFloat3Near(float3(1.5f, 0.5f, -0.5f), large->m_PositionValues[1], 0.0f);
    EXPECT_TRUE(large->m_BoolValues[0]);
    EXPECT_FALSE(large->m_BoolValues[1]);
    EXPECT_EQ(5, large->m_IntValues[0]);

    // The other way round only the small array's slots are written.
    Fill(large, 0.5f);
    ValueArrayCopy(large, small);
    EXPECT_EQ(0.5f, small->m_FloatValues[0]);
    EXPECT_FALSE(small->m_BoolValues[0]);
    // The bool is true again after this fill, so it shows that the float copy leaves the other
    // kinds alone: a full copy would turn it false.
    Fill(small, 2.0f);
    ValueArrayCopyFloats(large, small);
    EXPECT_EQ(0.5f, small->m_FloatValues[0]);
    EXPECT_TRUE(small->m_BoolValues[0]);
}

TEST_F(KestraneValues, MaskedCopiesTakeOnlyWhatTheMaskHasAndNeverBools)
{
    const ValueArrayConstant* constant = Describe(kEveryKind);
    ValueArray* source = Values(constant);
    ValueArray* destination = Values(constant);
    ValueArrayMask* mask = Mask(constant);
    Fill(source, 2.0f);
    Fill(destination, 1.0f);
    // The snapshot runs from the header to the end of the two bools. It relies on the header and
    // all arrays lying in one block with the bools last.
    std::vector<uint8_t> before((const uint8_t*)destination, (const uint8_t*)destination->m_BoolValues.Get() + 2);
    ValueArrayMaskedCopy(source, destination, mask);
    EXPECT_EQ(0, std::memcmp(before.data(), destination, before.size()));

    // Now each flag is set, yet the bools stay false from the fill of 1, since a mask has no bool
    // part. The source bools are true, so a copied bool would show.
    ValueArrayMaskFill(mask, true);
    ValueArrayMaskedCopy(source, destination, mask);
    EXPECT_EQ(2.0f, destination->m_PositionValues[0].x);
    EXPECT_EQ(2.0f, destination->m_QuaternionValues[0].w);
    EXPECT_EQ(2.0f, destination->m_ScaleValues[0].y);
    EXPECT_EQ(3.0f, destination->m_FloatValues[1]);
    EXPECT_EQ(20, destination->m_IntValues[0]);
    EXPECT_FALSE(destination->m_BoolValues[0]);
    EXPECT_FALSE(destination->m_BoolValues[1]);

    // Only the float part, and only where the mask says so.
    Fill(destination, 1.0f);
    ValueArrayMaskClear(mask);
    // Float 1 and position 0 are both flagged, but the float copy reads only the float flags.
    // Float 1 becomes 2 + 1 and the position stays at 1.
    mask->m_FloatValues[1] = true;
    mask->m_PositionValues[0] = true;
    ValueArrayMaskedCopyFloats(source, destination, mask);
    EXPECT_EQ(1.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(3.0f, destination->m_FloatValues[1]);
    EXPECT_EQ(1.0f, destination->m_PositionValues[0].x);
}

TEST_F(KestraneValues, CopiesByMapSkipEntriesOfAnotherKind)
{
    const ValueArrayConstant* from = Describe({kFloatType, kPositionType, kInt32Type, kTriggerType});
    const ValueArrayConstant* to = Describe({kPositionType, kFloatType, kFloatType, kBoolType});
    ValueArray* source = Values(from);
    ValueArray* destination = Values(to);
    Fill(source, 2.0f);
    Fill(destination, 1.0f);
    // Destination entry i takes source entry map[i]: position from position, float from float, float from an
    // int (another kind: skipped), a bool from a trigger (another type code: skipped).
    const int32_t map[] = {1, 0, 2, 3};
    ValueArrayCopyByMap(from, source, to, destination, map);
    // Float slot 0 changes from 1 to 2 by the copy. Float slot 1 is 2 because of the destination's
    // own fill, 1 + 1, as the int was skipped. The source trigger is true, so the bool would have
    // changed had the types been taken as equal.
    EXPECT_EQ(2.0f, destination->m_PositionValues[0].x);
    EXPECT_EQ(2.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(2.0f, destination->m_FloatValues[1]);
    EXPECT_FALSE(destination->m_BoolValues[0]);

    Fill(destination, 1.0f);
    // Source entry i into destination entry map[i].
    const int32_t sourceMap[] = {2, -1, 1, 3};
    ValueArrayCopyBySourceMap(from, source, to, destination, sourceMap);
    EXPECT_EQ(1.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(2.0f, destination->m_FloatValues[1]);
    EXPECT_EQ(1.0f, destination->m_PositionValues[0].x);

    ValueArray* other = Values(from);
    Fill(other, 3.0f);
    // Only the position is named; -1 leaves a kind out. The floats of the target therefore keep
    // the value from the fill of 2.
    ValueArrayCopyAt(0, -1, -1, other, source);
    EXPECT_EQ(3.0f, source->m_PositionValues[0].x);
    EXPECT_EQ(2.0f, source->m_FloatValues[0]);
}

TEST_F(KestraneValues, MaskOperationsCombineEveryPartButBools)
{
    const ValueArrayConstant* constant = Describe(kEveryKind);
    ValueArrayMask* a = Mask(constant);
    ValueArrayMask* b = Mask(constant);
    a->m_FloatValues[0] = true;
    b->m_FloatValues[1] = true;
    b->m_IntValues[0] = true;
    // The combining functions take the destination first, whereas the copying ones take the source
    // first.
    ValueArrayMaskOr(a, b);
    EXPECT_TRUE(a->m_FloatValues[0] && a->m_FloatValues[1] && a->m_IntValues[0]);
    // The flags of b are float 1 and int 0. The AND drops float 0 from a and keeps these two.
    ValueArrayMaskAnd(a, b);
    EXPECT_FALSE(a->m_FloatValues[0]);
    EXPECT_TRUE(a->m_FloatValues[1]);
    // Flags that were false in all parts turn true, so position and scale are set although no line
    // set them before.
    ValueArrayMaskInvert(a);
    EXPECT_TRUE(a->m_FloatValues[0] && a->m_PositionValues[0] && a->m_ScaleValues[0]);
    EXPECT_FALSE(a->m_IntValues[0]);
    ValueArrayMaskCopy(b, a);
    EXPECT_FALSE(a->m_PositionValues[0]);
    EXPECT_TRUE(a->m_IntValues[0]);

    ValueArrayMaskFillFloats(a, true);
    EXPECT_TRUE(a->m_FloatValues[0] && !a->m_PositionValues[0]);
    // b loses its floats first, so the flag seen after the OR can only come from a, whose floats
    // were all filled with true.
    ValueArrayMaskClearFloats(b);
    ValueArrayMaskOrFloats(b, a);
    EXPECT_TRUE(b->m_FloatValues[0]);
    ValueArrayMaskClear(b);
    // a still has its int flag set, so the clear int flag in b shows that only floats were copied.
    ValueArrayMaskCopyFloats(a, b);
    EXPECT_TRUE(b->m_FloatValues[1] && !b->m_IntValues[0]);

    ValueArrayMaskClear(a);
    ValueArrayMaskSetAt(0, -1, 0, a, true);
    EXPECT_TRUE(a->m_PositionValues[0] && a->m_ScaleValues[0]);
    EXPECT_FALSE(a->m_QuaternionValues[0]);
    // b is empty, so copying its position flag clears the one in a: a false flag is copied just
    // like a true one. The scale is left out by -1 and stays set.
    ValueArrayMaskCopyAt(0, 0, -1, b, a);
    EXPECT_FALSE(a->m_PositionValues[0]);
    EXPECT_TRUE(a->m_ScaleValues[0]);
}

TEST_F(KestraneValues, TheStoredFormTakesThreeFloatsPerPositionAndAlignsAfterTheBools)
{
    ValueArray* values = Values(Describe({kPositionType, kPositionType, kQuaternionType, kFloatType, kBoolType}));
    Fill(values, 2.0f);
    // A mark in the fourth float, which must not reach the stream: the array read back has 0 there
    // instead of 99.
    values->m_PositionValues[1].w = 99.0f;
    kestranetest::StreamPasses passes;
    const std::vector<uint8_t> bytes = passes.WriteFast(*values);
    // Counts 6 x 4, two positions of 12, a quaternion of 16, a float, a bool, padding to 4.
    EXPECT_EQ(24u + 24 + 16 + 4 + 1 + 3, bytes.size());
    float stored[3];
    // The offset skips the position count of 4 bytes and the first position of 12, so stored holds
    // position 1, which is (3, 2, -2).
    std::memcpy(stored, bytes.data() + 4 + 12, sizeof(stored));
    EXPECT_EQ(3.0f, stored[0]);
    EXPECT_EQ(2.0f, stored[1]);

    ValueArray read;
    EXPECT_EQ(bytes.size(), passes.ReadFast(read, bytes));
    ASSERT_EQ(2u, read.m_PositionCount);
    // In memory each position takes a 16-byte slot, its fourth float not stored.
    EXPECT_EQ(16, (const uint8_t*)&read.m_PositionValues[1] - (const uint8_t*)&read.m_PositionValues[0]);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(read.m_PositionValues.Get()) % 16);
    kestranetest::ExpectFloat3Near(values->m_PositionValues[1], read.m_PositionValues[1], 0.0f);
    EXPECT_EQ(0.0f, read.m_PositionValues[1].w);
    kestranetest::ExpectFloat4Near(values->m_QuaternionValues[0], read.m_QuaternionValues[0], 0.0f);
    EXPECT_EQ(2.0f, read.m_FloatValues[0]);
    ASSERT_EQ(1u, read.m_BoolCount);
    EXPECT_TRUE(read.m_BoolValues[0]);
    EXPECT_EQ(0u, read.m_ScaleCount);
    EXPECT_TRUE(read.m_ScaleValues.IsNull());
}

TEST_F(KestraneValues, TheTypeTreeMarksTheVectorElementsAndTheBoolAlignment)
{
    ValueArray values;
    TypeTree tree = kestranetest::StreamPasses::Tree(values, "ValueArray");
    const char* vectors[] = {"m_PositionValues", "m_QuaternionValues", "m_ScaleValues",
                             "m_FloatValues",    "m_IntValues",        "m_BoolValues"};
    const char* elements[] = {"float3", "float4", "float3", "float", "int", "bool"};
    for (int i = 0; i < 6; ++i)
    {
        // The path names are the member names used by Transfer, in the same order as the element
        // types in the list above.
        const TypeTreeIterator field = TypeTreeFindByPath(tree.Root(), vectors[i]);
        ASSERT_FALSE(field.IsNull()) << vectors[i];
        EXPECT_STREQ("vector", field.Type());
        const TypeTreeIterator data = TypeTreeFindByPath(field, "Array.data");
        ASSERT_FALSE(data.IsNull()) << vectors[i];
        EXPECT_STREQ(elements[i], data.Type());
        EXPECT_EQ(i == 0 || i == 1 || i == 2, (data.GetNode().m_MetaFlag & MetaInlineStyle) != 0) << vectors[i];
        const bool aligned = (field.GetNode().m_MetaFlag & MetaAlignAfter) != 0;
        // The flag is expected on the vector node and also on its first child, the array node, and
        // for both only in the bool field.
        const bool arrayAligned = (field.Children().GetNode().m_MetaFlag & MetaAlignAfter) != 0;
        EXPECT_EQ(i == 5, aligned) << vectors[i];
        EXPECT_EQ(i == 5, arrayAligned) << vectors[i];
    }
}

TEST_F(KestraneValues, TheTolerantReaderTakesStoredArraysAndKeepsWhatIsNotStored)
{
    ValueArray* values = Values(Describe({kScaleType, kFloatType, kFloatType, kInt32Type}));
    Fill(values, 2.0f);
    kestranetest::StreamPasses passes;
    const std::vector<uint8_t> bytes = passes.WriteFast(*values);
    TypeTree stored = kestranetest::StreamPasses::Tree(*values, "ValueArray");
    // Older data without ints.
    stored.InternString(kestranetest::StoredNode(stored, "m_IntValues").m_Name, "m_Unknown");

    ValueArray read;
    passes.ReadTolerant(read, "ValueArray", bytes, stored);
    ASSERT_EQ(1u, read.m_ScaleCount);
    kestranetest::ExpectFloat3Near(values->m_ScaleValues[0], read.m_ScaleValues[0], 0.0f);
    ASSERT_EQ(2u, read.m_FloatCount);
    EXPECT_EQ(3.0f, read.m_FloatValues[1]);
    EXPECT_EQ(0u, read.m_IntCount);
    EXPECT_EQ(0u, read.m_PositionCount);
    EXPECT_TRUE(read.m_PositionValues.IsNull());
}

TEST_F(KestraneValues, AStoredCountBeyondTheStreamFailsTheReaderBeforeAnythingIsAllocated)
{
    // The first four bytes are the position count. The 24 bytes after it could hold two stored
    // positions of 12 bytes, far fewer than the count asks for.
    std::vector<uint8_t> bytes(28, 0);
    const int32_t huge = 0x10000000;
    std::memcpy(bytes.data(), &huge, 4);
    kestranetest::StreamPasses passes;
    LogCapture capture;
    ValueArray read;
    EXPECT_EQ(SIZE_MAX, passes.ReadFast(read, bytes));
    EXPECT_EQ(0u, read.m_PositionCount);
    EXPECT_TRUE(read.m_PositionValues.IsNull());
    // Only the header of nothing: no block was taken for the positions.
    EXPECT_EQ(nullptr, passes.allocator.GetFirstBlock());
    EXPECT_GE(capture.Count("is corrupted"), 1);
}
} // namespace
