/*
 * Checks how shader state and tag maps are stored and read back, including data with an older or
 * different layout. Small structs describe such a layout through their own Transfer method; that
 * one method yields both the bytes and the type tree, so the two agree. The tolerant reader takes
 * bytes and tree together and fills the current type, while the fast reader takes bytes alone and
 * needs the exact current layout. Tests for the current layout run both readers on the same bytes
 * and expect equal results.
 */
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Runtime/Shaders/SerializedShaderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Version 1 kept the blend values of render target 0 in the state itself.
struct StoredStateVersion1
{
    // The stored numbers differ from the current defaults (source blend 1, colour mask 15), so a
    // value that was never read can't pass for one that was.
    core::string name{"LegacyPass"};
    SerializedShaderFloatValue srcBlend{5.0f};
    SerializedShaderFloatValue colMask{7.0f};
    uint8_t separateBlend = 1;
    SerializedShaderFloatValue zTest{4.0f};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(srcBlend, "srcBlend");
        transfer.Transfer(colMask, "colMask");
        transfer.TransferWithTypeString(separateBlend, "rtSeparateBlend", "bool");
        // The flag takes one byte; without this step zTest would start three bytes earlier in the
        // data.
        transfer.Align();
        transfer.Transfer(zTest, "zTest");
    }
};

void ExpectDefaultBlend(const SerializedShaderRTBlendState& blend, int target)
{
    // These are the values of a blend state that nothing was read into. The name index of -1 means
    // the value is fixed and not tied to a property.
    EXPECT_EQ(1.0f, blend.srcBlend.val) << target;
    EXPECT_EQ(0.0f, blend.destBlend.val) << target;
    EXPECT_EQ(1.0f, blend.srcBlendAlpha.val) << target;
    EXPECT_EQ(15.0f, blend.colMask.val) << target;
    EXPECT_EQ(-1, blend.colMask.name.index) << target;
}

TEST(SerializedShaderStateTest, VersionOneBlendValuesGoToTheFirstRenderTarget)
{
    StoredStateVersion1 stored;
    SerializedShaderState state;
    // The tree carries the current type's name but version 1, so the reader treats the data as an
    // older SerializedShaderState.
    transfertest::ReadTolerant(state, "SerializedShaderState", transfertest::WriteFast(stored),
                               transfertest::BuildTree(stored, "SerializedShaderState"));
    EXPECT_STREQ("LegacyPass", state.m_Name.c_str());
    EXPECT_EQ(5.0f, state.rtBlend[0].srcBlend.val);
    EXPECT_EQ(7.0f, state.rtBlend[0].colMask.val);
    // The old layout has no destBlend, so target 0 mixes two stored values with a default.
    EXPECT_EQ(0.0f, state.rtBlend[0].destBlend.val);
    // The stored flag is 1, so false here shows that the version 1 value is not carried over.
    EXPECT_FALSE(state.rtSeparateBlend);
    for (int target = 1; target < SerializedShaderState::kRenderTargetCount; ++target)
        ExpectDefaultBlend(state.rtBlend[target], target);
    EXPECT_EQ(4.0f, state.zTest.val);
    // Absent fields keep their defaults.
    EXPECT_EQ(-1, state.fogMode);
    EXPECT_EQ(-1, state.gpuProgramID);
    EXPECT_EQ(0, state.m_LOD);
    EXPECT_TRUE(state.m_Tags.tags.empty());
}

TEST(SerializedShaderStateTest, ValuesAreFixedOrNamedAfterTheirProperty)
{
    SerializedShaderState state;
    state.m_Name = "Forward";
    state.rtSeparateBlend = true;
    state.rtBlend[3].srcBlend.name.Init("_SrcBlend");
    // A named value still stores its number, so both the name and 99 must come back.
    state.rtBlend[3].srcBlend.val = 99.0f;
    state.zWrite.val = 1.0f;
    state.stencilOpBack.zFail.val = 3.0f;
    state.fogColor.y.val = 0.5f;
    state.fogColor.name.Init("_FogColor");
    state.fogMode = 2;
    state.gpuProgramID = 41;
    state.m_LOD = 300;
    state.lighting = true;
    state.m_Tags.tags[shadertag::kLightMode] = GetShaderTagID("FORWARDBASE");

    const std::vector<uint8_t> bytes = transfertest::WriteFast(state);
    // Building the string from a range keeps the zero bytes, so find can search past them through
    // the whole output.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, text.find("_SrcBlend"));
    // Every fixed value stores "<noninit>": 7 values per blend state, 13 others, 12 in the stencil
    // records and the four components of the fog colour.
    size_t fixed = 0;
    for (size_t at = text.find("<noninit>"); at != std::string::npos; at = text.find("<noninit>", at + 1))
        ++fixed;
    // The 1 taken off is rtBlend[3].srcBlend, which stores "_SrcBlend" instead: 56 - 1 + 13 + 12 +
    // 4 = 84.
    EXPECT_EQ(8u * 7u - 1u + 13u + 12u + 4u, fixed);

    const TypeTree tree = transfertest::BuildTree(state, "SerializedShaderState");
    EXPECT_EQ(2, tree.Root().GetNode().m_Version);
    EXPECT_STREQ("SerializedShaderRTBlendState", TypeTreeFindByPath(tree.Root(), "rtBlend7").Type());
    EXPECT_STREQ("string", TypeTreeFindByPath(tree.Root(), "zTest.name").Type());
    // Pass 0 uses the fast reader, which must consume every byte, and pass 1 the tolerant one. The
    // pass number is printed with a failure to tell which reader it was.
    for (int pass = 0; pass < 2; ++pass)
    {
        SerializedShaderState read;
        if (pass == 0)
            ASSERT_EQ(bytes.size(), transfertest::ReadFast(read, bytes));
        else
            transfertest::ReadTolerant(read, "SerializedShaderState", bytes, tree);
        EXPECT_EQ(GetPropertyID("_SrcBlend"), read.rtBlend[3].srcBlend.name.index) << pass;
        EXPECT_EQ(99.0f, read.rtBlend[3].srcBlend.val) << pass;
        // "<noninit>" must turn back into index -1 and not into a property of that name.
        EXPECT_EQ(-1, read.zWrite.name.index) << pass;
        EXPECT_EQ(1.0f, read.zWrite.val) << pass;
        EXPECT_EQ(3.0f, read.stencilOpBack.zFail.val) << pass;
        EXPECT_EQ(GetPropertyID("_FogColor"), read.fogColor.name.index) << pass;
        EXPECT_EQ(0.5f, read.fogColor.y.val) << pass;
        EXPECT_TRUE(read.rtSeparateBlend && read.lighting) << pass;
        EXPECT_EQ(2, read.fogMode) << pass;
        EXPECT_EQ(41, read.gpuProgramID) << pass;
        EXPECT_EQ(300, read.m_LOD) << pass;
        EXPECT_EQ(state.m_Tags.tags, read.m_Tags.tags) << pass;
        EXPECT_EQ(bytes, transfertest::WriteFast(read)) << pass;
    }
}

struct StoredTagTextMap
{
    // Holds tags as plain text, so a test can choose the exact stored spelling and also see what a
    // SerializedTagMap writes.
    std::map<core::string, core::string> tags;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(tags, "tags"); }
};

struct StoredWithoutTags
{
    int32_t other = 0;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(other, "other"); }
};

TEST(SerializedTagMapTest, TextsBecomeIdsAndUnknownIdsWriteTheUnknownText)
{
    StoredTagTextMap stored;
    stored.tags[core::string("Queue")] = "Transparent";
    // Key and value are in lower case on purpose: both must still find the ids of the built-in
    // tags.
    stored.tags[core::string("lightmode")] = "shadowcaster";
    SerializedTagMap map;
    map.tags[shadertag::kRenderType] = GetShaderTagID("Opaque");
    transfertest::ReadTolerant(map, "SerializedTagMap", transfertest::WriteFast(stored),
                               transfertest::BuildTree(stored, "SerializedTagMap"));
    // Two stored tags join the one already in the map, so reading merges and does not replace. The
    // size is checked first because indexing a missing tag below would add it.
    ASSERT_EQ(3u, map.tags.size());
    EXPECT_EQ(GetShaderTagID("TRANSPARENT"), map.tags[shadertag::kQueue]);
    EXPECT_EQ(shadertag::kShadowCaster, map.tags[shadertag::kLightMode]);
    EXPECT_EQ(GetShaderTagID("Opaque"), map.tags[shadertag::kRenderType]);

    // A stored map without "tags" leaves the ids alone.
    StoredWithoutTags noTags;
    transfertest::ReadTolerant(map, "SerializedTagMap", transfertest::WriteFast(noTags),
                               transfertest::BuildTree(noTags, "SerializedTagMap"));
    EXPECT_EQ(3u, map.tags.size());

    SerializedTagMap unknown;
    // An id that no tag text was registered for in this test. Reading the result as text shows the
    // placeholder itself, which a SerializedTagMap would turn into an id again.
    unknown.tags[GetShaderTagID("WrittenTag")] = ShaderTagID(0x7FFFFFF0);
    StoredTagTextMap written;
    ASSERT_GT(transfertest::ReadFast(written, transfertest::WriteFast(unknown)), 0u);
    ASSERT_EQ(1u, written.tags.size());
    EXPECT_STREQ("WrittenTag", written.tags.begin()->first.c_str());
    EXPECT_STREQ("<unknown tag>", written.tags.begin()->second.c_str());
}
} // namespace
