/*
 * Checks how shader keyword names become indices, how sets hold those indices as bits, and how a
 * keyword space joins the global map with a local one. Global indices run from 0 to 255 and begin
 * with the built-in keywords; the local maps here start at 256, and a set has room for indices up
 * to 319. The fixture restarts the shared global map before each test, so the first keyword a test
 * creates there gets index 33. The test that fills a map uses one of its own.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// The global map as start-up leaves it: the tables are started again for each test.
class ShaderKeywordsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Keywords left by an earlier test would hold index 33 and up and shift the indices
        // expected here.
        CleanupShaderKeywords();
        InitShaderKeywords();
    }
    ShaderGlobalKeywordMap& Global() { return *GetShaderGlobalKeywordMap(); }
};

// Builds the expected overflow message. The names are listed in alphabetical order, whatever their
// indices, and capacity is the number of places in the map's range, so a local map from 256 to 258
// reports 2.
std::string OverflowText(const char* kind, int capacity, const char* name, std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    std::string text =
        Format("Maximum number (%i) of shader %s keywords exceeded, keyword %s will be ignored.\nYou will "
               "have to delete some shaders or make them use less keywords.\nKeywords used in project "
               "now:",
               capacity, kind, name)
            .c_str();
    for (const std::string& entry : names)
        text += " " + entry;
    return text;
}

TEST_F(ShaderKeywordsTest, BuiltinKeywordsHoldFixedIndicesAndTypes)
{
    struct Case
    {
        const char* name;
        int index;
        int type;
    };
    // The samples reach from the first built-in index, 0, to the last, 32, which is why the next
    // keyword created gets 33.
    const Case cases[] = {
        {"SPOT", 0, 2},
        {"SHADOWS_SINGLE_CASCADE", 10, 2},
        {"LIGHTMAP_ON", 11, 10},
        {"LIGHTPROBE_SH", 16, 2},
        {"FOG_EXP2", 19, 10},
        {"ZORVA_HDR_ON", 23, 2},
        {"INSTANCING_ON", 25, 10},
        {"STEREO_CUBEMAP_RENDER_ON", 31, 10},
        {"EDITOR_VISUALIZATION", 32, 2},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.index, Global().Find(c.name)) << c.name;
        EXPECT_EQ(c.type, Global().GetType(c.index)) << c.name;
        EXPECT_STREQ(c.name, Global().GetName(c.index));
    }
    // Names are case-sensitive.
    EXPECT_EQ(-1, Global().Find("spot"));
    EXPECT_EQ(kBuiltinShaderKeywordCount, Global().Create("MY_FIRST_KEYWORD"));
    EXPECT_EQ(33, Global().Find("MY_FIRST_KEYWORD"));
    EXPECT_EQ(kShaderKeywordTypeOnDemand, Global().GetType(33));
}

TEST_F(ShaderKeywordsTest, CreatingAgainKeepsIndexAndTypeButRegistrationUpgradesOnDemandKeywords)
{
    // A keyword asked for with the request type is stored as on-demand. Asking again with the
    // built-in family type changes nothing; only the registered type upgrades it.
    const int onDemand = Global().Create("KW_ON_DEMAND", kShaderKeywordTypeRequest);
    EXPECT_EQ(onDemand, Global().Create("KW_ON_DEMAND", kShaderKeywordTypeBuiltinFamily));
    EXPECT_EQ(kShaderKeywordTypeOnDemand, Global().GetType(onDemand));
    EXPECT_EQ(onDemand, Global().Create("KW_ON_DEMAND", kShaderKeywordTypeRegistered));
    EXPECT_EQ(kShaderKeywordTypeRegistered, Global().GetType(onDemand));
    // Only an on-demand keyword is upgraded.
    EXPECT_EQ(0, Global().Create("SPOT", kShaderKeywordTypeRegistered));
    EXPECT_EQ(kShaderKeywordTypeBuiltin, Global().GetType(0));
    // The repeated calls above used up no index, so the next new name follows directly.
    EXPECT_EQ(onDemand + 1, Global().Create("KW_NEXT"));
}

TEST_F(ShaderKeywordsTest, FullMapsReportEachRejectedNameOnceAndShareTheLastIndex)
{
    // A map made this way starts without built-in keywords, so the names fill indices 0 to 255
    // exactly.
    ShaderGlobalKeywordMap global;
    std::vector<std::string> names;
    for (int i = 0; i < 256; ++i)
    {
        names.push_back(Format("KW_FILL_%03d", i).c_str());
        ASSERT_EQ(i, global.Create(names.back().c_str()));
    }
    LogCapture log;
    // A rejected name gets the last index, which KW_FILL_255 really owns, so the returned index
    // alone does not show that creation failed.
    EXPECT_EQ(255, global.Create("KW_ONE_TOO_MANY"));
    EXPECT_EQ(255, global.Create("KW_ONE_TOO_MANY"));
    EXPECT_EQ(255, global.Create("KW_SECOND_TOO_MANY"));
    ASSERT_EQ(2u, log.Entries().size());
    EXPECT_EQ(OverflowText("global", 256, "KW_ONE_TOO_MANY", names), log.Entries()[0].message);
    EXPECT_EQ(OverflowText("global", 256, "KW_SECOND_TOO_MANY", names), log.Entries()[1].message);
    EXPECT_EQ(kLogModeScriptingError, log.Entries()[0].mode);
    // The rejected names were not added.
    EXPECT_EQ(-1, global.Find("KW_ONE_TOO_MANY"));

    // The end is exclusive: 256 and 257 are the only places, and LOCAL_C shares 257. The same log
    // is still capturing, so its message is the third entry.
    ShaderLocalKeywordMap local(256, 258);
    EXPECT_EQ(256, local.Create("LOCAL_A"));
    EXPECT_EQ(257, local.Create("LOCAL_B"));
    EXPECT_EQ(257, local.Create("LOCAL_C"));
    ASSERT_EQ(3u, log.Entries().size());
    EXPECT_EQ(OverflowText("local", 2, "LOCAL_C", {"LOCAL_A", "LOCAL_B"}), log.Entries()[2].message);
}

TEST_F(ShaderKeywordsTest, NamesAndTypesByIndexStayInsideTheRange)
{
    ShaderLocalKeywordMap local(256, 320);
    EXPECT_EQ(256, local.Create("LOCAL_ONLY"));
    EXPECT_STREQ("LOCAL_ONLY", local.GetName(256));
    EXPECT_EQ(nullptr, local.GetName(255));
    EXPECT_EQ(nullptr, local.GetName(320));
    EXPECT_EQ(0, local.GetType(321));
    // A range word is a mask of 64 indices. Word 3 covers 192 to 255, below this range, and word 4
    // covers 256 to 319, all inside it.
    EXPECT_EQ(0u, local.GetRangeWord(3));
    EXPECT_EQ(~0ull, local.GetRangeWord(4));

    // Resize takes a length, not an end: 256 + 1 gives 257, and only bit 0 of word 4 remains.
    local.Resize(1);
    EXPECT_EQ(257, local.GetEnd());
    EXPECT_EQ(1ull, local.GetRangeWord(4));
    EXPECT_STREQ("LOCAL_ONLY", local.GetName(256));
    // A range resized past the keyword bits keeps its mask inside them.
    local.Resize(1000);
    EXPECT_EQ(~0ull, local.GetRangeWord(4));
}

TEST_F(ShaderKeywordsTest, SpacesEnableDisableAndCreateUnknownNamesGlobally)
{
    ShaderKeywordSpace space(GetShaderGlobalKeywordMap());
    EXPECT_EQ(256, space.GetLocalMap().Create("MY_LOCAL"));
    ShaderKeywordSet set;
    // The result tells whether the set changed, so enabling the same keyword again returns false,
    // as does disabling one that is not set.
    EXPECT_TRUE(space.EnableKeyword(set, "SHADOWS_SCREEN"));
    EXPECT_FALSE(space.EnableKeyword(set, "SHADOWS_SCREEN"));
    EXPECT_TRUE(set.IsEnabled(kKeywordShadowsScreen));
    EXPECT_TRUE(space.EnableKeyword(set, "MY_LOCAL"));
    EXPECT_TRUE(set.IsEnabled(256));
    // A name known to the local map is used from there and is not created globally.
    EXPECT_EQ(-1, Global().Find("MY_LOCAL"));

    EXPECT_FALSE(space.DisableKeyword(set, "SPOT"));
    EXPECT_TRUE(space.DisableKeyword(set, "SHADOWS_SCREEN"));
    EXPECT_FALSE(space.IsKeywordEnabled(set, "SHADOWS_SCREEN"));

    EXPECT_TRUE(space.EnableKeyword(set, "NEVER_SEEN_BEFORE"));
    const int created = Global().Find("NEVER_SEEN_BEFORE");
    EXPECT_EQ(kBuiltinShaderKeywordCount, created);
    EXPECT_EQ(kShaderKeywordTypeOnDemand, Global().GetType(created));
    EXPECT_TRUE(set.IsEnabled(created));
}

TEST_F(ShaderKeywordsTest, ParsingAndPrintingKeywordLists)
{
    ShaderKeywordSpace space(GetShaderGlobalKeywordMap());
    // Created in reverse name order, so index order and name order differ.
    Global().Create("ZZ_LAST_BY_NAME");
    Global().Create("AA_FIRST_BY_NAME");
    ShaderKeywordSet set;
    // Parsing replaces what the set held: this keyword is missing from the expected set below.
    set.Enable(kKeywordFogExp);
    space.ParseKeywordString("  ZZ_LAST_BY_NAME  AA_FIRST_BY_NAME ", set);
    ShaderKeywordSet expected;
    expected.Enable(Global().Find("ZZ_LAST_BY_NAME"));
    expected.Enable(Global().Find("AA_FIRST_BY_NAME"));
    EXPECT_EQ(expected, set);

    core::string text;
    space.KeywordSetToString(set, text);
    EXPECT_STREQ("AA_FIRST_BY_NAME ZZ_LAST_BY_NAME", text.c_str());

    space.ParseKeywordString("", set);
    EXPECT_TRUE(set.IsEmpty());

    // A text too long for the stack buffer.
    std::string longText(2500, ' ');
    // Each replacement keeps the length at 2500. POINT stands at 2400, so it is found only if the
    // text is read nearly to its end.
    longText.replace(10, 4, "SPOT");
    longText.replace(2400, 5, "POINT");
    space.ParseKeywordString(longText.c_str(), set);
    space.KeywordSetToString(set, text);
    EXPECT_STREQ("POINT SPOT", text.c_str());
}

TEST_F(ShaderKeywordsTest, IndicesWithoutNamesAreReportedAndLeftOut)
{
    ShaderKeywordSpace space(GetShaderGlobalKeywordMap());
    ShaderKeywordSet set;
    set.Enable(kKeywordSpot);
    // Index 200 is a valid bit in the global range, but no keyword has been created there.
    set.Enable(200);
    LogCapture log;
    dynamic_array<core::string> names(kMemTempAlloc);
    space.GetKeywordNames(set, names);
    ASSERT_EQ(1u, names.size());
    EXPECT_STREQ("SPOT", names[0].c_str());
    EXPECT_EQ(1, log.Count("Requesting non existent keyword at index 200."));
    EXPECT_EQ(kLogTypeError, log.Entries()[0].type);
    EXPECT_EQ(nullptr, space.GetKeywordName(300));
}

TEST(ShaderKeywordSetTest, IteratesSetBitsInOrderAndIgnoresIndicesOutsideItsBits)
{
    ShaderKeywordSet set;
    // Given out of order, with 63 and 64 on either side of a word boundary and 319 as the last bit
    // a set can hold.
    for (int index : {319, 0, 64, 63, 256})
        set.Enable(index);
    set.Enable(-1);
    set.Enable(320);
    ShaderKeywordSet::Iterator bits(set);
    std::vector<int> seen;
    for (int index = bits.Next(); index != -1; index = bits.Next())
        seen.push_back(index);
    EXPECT_EQ((std::vector<int>{0, 63, 64, 256, 319}), seen);
    EXPECT_FALSE(set.IsEnabled(320));

    ShaderKeywordSet other;
    other.Enable(5);
    other |= set;
    EXPECT_TRUE(other.IsEnabled(5) && other.IsEnabled(319));
    EXPECT_NE(set, other);
}
} // namespace
