// The per-draw check: a shader's "ZorvaPerDraw" buffers against the table of built-in per-renderer
// properties, as tables of buffers and members with the code, name and layout each gives.

#include "Runtime/Shaders/BuiltinPerRenderer.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Tests/Support/EngineTestHarness.h"

#include <string>
#include <vector>

namespace
{
// Runs inside the engine fixture because the tests turn member names into property ids before the
// builder sees them.
class BuiltinPerRendererTest : public EngineTest
{
};

// One constant-buffer member as a table row. RunCheck fills the builder argument's remaining
// places with 0 (third) and 1 (fifth).
struct Member
{
    const char* name;
    int32_t offset;
    // In the rows below 0 is a full-precision float, 1 an integer and 3 half precision.
    int32_t type;
    int32_t columns;
};

// Buffer sizes and members go into one builder. The code and name are what it must report after
// Finish; code 0 goes with an empty name.
struct Check
{
    const char* what;
    std::vector<int32_t> buffers;
    std::vector<Member> members;
    int32_t code;
    const char* failureName;
};

// Begins every buffer first, then adds every member, and never stops at a failure, so the builder
// itself has to keep the first one. The caller owns the builder and reads the code, name and
// layout from it afterwards.
PerDrawBufferLayoutBuilder& RunCheck(PerDrawBufferLayoutBuilder& builder, const Check& check)
{
    for (int32_t size : check.buffers)
        builder.BeginConstantBuffer(size);
    for (const Member& member : check.members)
        builder.AddMember({GetPropertyID(member.name), member.offset, 0, member.type, 1, member.columns});
    builder.Finish();
    return builder;
}

TEST_F(BuiltinPerRendererTest, BuffersGiveTheirCodeAndTheOffendingName)
{
    // Code 7 covers three placements. A group may run past the end (160 bytes needed, 128 there),
    // or start before the buffer: zorva_WorldToObject lies 64 bytes into its group, so at offset 0
    // the group would begin at -64. Both name "ZorvaPerDraw". It may also overlap another group,
    // as zorva_LightmapST at 16 does inside the matrices' bytes 0 to 159, and then the member is
    // named.
    const Check checks[] = {
        {"both object matrices in 160 bytes",
         {160},
         {{"zorva_ObjectToWorld", 0, 0, 4}, {"zorva_WorldToObject", 64, 0, 4}},
         0,
         ""},
        {"the same in 128 bytes: the group needs 160",
         {128},
         {{"zorva_ObjectToWorld", 0, 0, 4}, {"zorva_WorldToObject", 64, 0, 4}},
         7,
         "ZorvaPerDraw"},
        {"the second matrix alone at 0 would start the group before the buffer",
         {160},
         {{"zorva_WorldToObject", 0, 0, 4}},
         7,
         "ZorvaPerDraw"},
        {"a half-capable member in half at 8", {128}, {{"zorva_SHAr", 8, 3, 4}}, 0, ""},
        {"a member that does not allow half", {160}, {{"zorva_LODFade", 128, 3, 4}}, 17, "zorva_LODFade"},
        {"two columns, before the table lookup", {64}, {{"_NotBuiltin", 0, 0, 2}}, 3, "_NotBuiltin"},
        {"an integer member, before the table lookup", {64}, {{"zorva_SHAr", 0, 1, 4}}, 13, "zorva_SHAr"},
        {"two buffer sizes", {160, 144}, {}, 8, ""},
        {"a full member off a 16-byte boundary", {160}, {{"zorva_ObjectToWorld", 8, 0, 4}}, 4, "zorva_ObjectToWorld"},
        {"a half member off an 8-byte boundary", {128}, {{"zorva_SHAr", 4, 3, 4}}, 5, "zorva_SHAr"},
        {"a member past the end", {32}, {{"zorva_SHC", 32, 0, 4}}, 6, "zorva_SHC"},
        {"two groups on the same bytes",
         {160},
         {{"zorva_ObjectToWorld", 0, 0, 4}, {"zorva_LightmapST", 16, 0, 4}},
         7,
         "zorva_LightmapST"},
        {"half and full members of half-capable properties",
         {128},
         {{"zorva_SHAr", 0, 3, 4}, {"zorva_SHAg", 16, 0, 4}},
         18,
         "ZorvaPerDraw"},
        {"members that are no built-in claim nothing", {16}, {{"_Tint", 0, 0, 4}, {"_Other", 0, 0, 4}}, 0, ""},
        {"a name differing only in case",
         {160},
         {{"ZORVA_objecttoworld", 0, 0, 4}, {"zorva_WorldToObject", 64, 0, 4}},
         0,
         ""},
        {"only the first member failure counts",
         {160},
         {{"zorva_LODFade", 128, 3, 4}, {"_X", 0, 0, 1}},
         17,
         "zorva_LODFade"},
    };
    for (const Check& check : checks)
    {
        // A fresh builder for each row keeps one row's failure and claimed bytes out of the next.
        PerDrawBufferLayoutBuilder builder;
        RunCheck(builder, check);
        EXPECT_EQ(check.code, builder.GetFailureCode()) << check.what;
        // The std::string makes this a comparison of text; two char pointers would compare
        // addresses.
        EXPECT_EQ(std::string(check.failureName), builder.GetFailureName().c_str()) << check.what;
    }
}

TEST_F(BuiltinPerRendererTest, PlacedGroupsReserveRoomForEveryMember)
{
    PerDrawBufferLayoutBuilder builder;
    // The groups follow one another: matrices at 0 to 159, group 2 at 160 to 191 and the probe
    // group from 192 to 303, which fits in 320.
    RunCheck(builder, {"",
                       {320},
                       {{"zorva_ObjectToWorld", 0, 0, 4},
                        {"zorva_WorldToObject", 64, 0, 4},
                        {"zorva_LightmapST", 160, 0, 4},
                        {"zorva_SHAr", 192, 0, 4}},
                       0,
                       ""});
    ASSERT_EQ(0, builder.GetFailureCode());
    PerDrawBufferLayout layout;
    builder.CopyTo(layout);
    // One bit for each group id, so groups 0, 2 and 3 give 13.
    EXPECT_EQ((1u << 0) | (1u << 2) | (1u << 3), layout.groupMask);
    EXPECT_EQ(320, layout.bufferSize);
    EXPECT_EQ(0, layout.groupOffsets[0]);
    EXPECT_EQ(160, layout.groupSizes[0]);
    EXPECT_EQ(160, layout.groupOffsets[2]);
    EXPECT_EQ(32, layout.groupSizes[2]);
    // Seven registers of probe coefficients, though only the first is declared.
    EXPECT_EQ(192, layout.groupOffsets[3]);
    EXPECT_EQ(112, layout.groupSizes[3]);
    // A group with no member in the buffer reads as offset -1 and size 0, so test the mask or the
    // sign before using an offset.
    EXPECT_EQ(-1, layout.groupOffsets[1]);
    EXPECT_EQ(0, layout.groupSizes[1]);
    EXPECT_FALSE(layout.usesHalf);

    // In 256 bytes the probe group would run past the end.
    PerDrawBufferLayoutBuilder shorter;
    // 192 + 112 is 304, which is 48 bytes more than the buffer has.
    RunCheck(shorter, {"", {256}, {{"zorva_SHAr", 192, 0, 4}}, 0, ""});
    EXPECT_EQ(7, shorter.GetFailureCode());

    // The same group in half precision takes 8 bytes per register.
    PerDrawBufferLayoutBuilder half;
    // Both members must lead to the same group start: zorva_SHBr is register 3, and 24 - 3 * 8 is
    // 0, as for zorva_SHAr. Seven registers of 8 bytes take 56 of the 64.
    RunCheck(half, {"", {64}, {{"zorva_SHAr", 0, 3, 4}, {"zorva_SHBr", 24, 3, 4}}, 0, ""});
    ASSERT_EQ(0, half.GetFailureCode());
    // The layout still holds the first builder's result, so CopyTo has to replace the whole mask,
    // 13 by 8, and not add to it.
    half.CopyTo(layout);
    EXPECT_EQ(1u << 3, layout.groupMask);
    EXPECT_EQ(0, layout.groupOffsets[3]);
    EXPECT_EQ(56, layout.groupSizes[3]);
    EXPECT_TRUE(layout.usesHalf);
}

TEST_F(BuiltinPerRendererTest, TheTableAnswersByNameWithoutRegardToCase)
{
    // Starts at -1 so that a 0 below can only have been written by the call.
    int32_t position = -1;
    const BuiltinPerRendererGroup* group = FindBuiltinPerRendererProperty("ZORVA_SPECCUBE1_HDR", position);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(8, group->id);
    EXPECT_EQ(0, position);
    group = FindBuiltinPerRendererProperty("zorva_LightIndices", position);
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(9, group->id);
    EXPECT_EQ(1, position);
    EXPECT_TRUE(IsBuiltinPerRendererProperty("zorva_ProbesOcclusion"));
    EXPECT_FALSE(IsBuiltinPerRendererProperty("zorva_MatrixVP"));
    EXPECT_FALSE(IsBuiltinPerRendererProperty(nullptr));

    PerDrawBufferLayout layout;
    // Gives Reset a mask to clear; sizes and offsets must read -1 afterwards.
    layout.groupMask = 5;
    layout.Reset();
    EXPECT_EQ(0u, layout.groupMask);
    EXPECT_EQ(-1, layout.bufferSize);
    EXPECT_EQ(-1, layout.groupOffsets[9]);
}

TEST_F(BuiltinPerRendererTest, ABufferNoDeviceBindsGetsNoByteMap)
{
    PerDrawBufferLayoutBuilder builder;
    // The size is 16 short of 2^31, so a map with one entry per byte would need about 2 GB. The
    // matrix at offset 0 would fit, so code 6 here comes from the buffer's size and not from the
    // member's place.
    builder.BeginConstantBuffer(0x7FFFFFF0);
    // Written out because RunCheck passes 1 as the fifth value where this member has 4.
    builder.AddMember({GetPropertyID("zorva_ObjectToWorld"), 0, 0, 0, 4, 4});
    builder.Finish();
    EXPECT_EQ(6, builder.GetFailureCode());
    EXPECT_EQ(0u, builder.GetGroupMask());
}
} // namespace
