// Name hashes, case folds, hexadecimal values and surrogate tests; the small records (pair keys, the colour
// set-if-changed rule, colour gradients) and the legacy kerning table.

#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_ColorGradient.h"
#include "packages/text/assets/RGX_LegacyKerningTable.h"
#include "packages/text/core/RGX_ParseTools.h"
#include "packages/text/core/RGX_SmallRecords.h"
#include "packages/text/core/RGX_TextTools.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <tuple>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

class TextToolsTest : public texttest::TextAssetTest
{
};

// Each step is the hash times 33, then an exclusive or with the next unit. For "ab" from seed 0:
// 97, then 97 * 33 = 3201, and 3201 ^ 98 = 3299. An empty string returns the seed itself.
TEST_F(TextToolsTest, HashesStartFromTheirSeedAndMultiplyBy33)
{
    struct Case
    {
        const char* text;
        int32_t plain;
        uint32_t seeded;
    };
    const Case cases[] = {
        {"", 0, 5381},
        {"a", 97, (5381u * 33u) ^ 97u},
        {"ab", 3299, (((5381u * 33u) ^ 97u) * 33u) ^ 98u},
        // The seeded hash folds capitals to small letters; the plain hash keeps them apart.
        {"AB", (65 * 33) ^ 66, (((5381u * 33u) ^ 97u) * 33u) ^ 98u},
    };
    for (const Case& c : cases)
    {
        // Two classes offer the plain hash and must agree, or a name hashed by one would not be
        // found by the other.
        EXPECT_EQ(c.plain, RGX_TextTools::PlainHash(Text(c.text))) << c.text;
        EXPECT_EQ(c.plain, RGX_ParseTools::PlainHash(Text(c.text))) << c.text;
        EXPECT_EQ(c.seeded, RGX_TextTools::SeededFoldedHash(Text(c.text))) << c.text;
    }
    // 32-bit wrap-around: a long name stays a 32-bit value computed with wrapping products.
    uint32_t h = 0;
    // The expected value is built in unsigned arithmetic, where overflow wraps by definition; in a
    // signed type it would be undefined.
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz"))
        h = h * 33u ^ uint32_t(c);
    EXPECT_EQ(int32_t(h), RGX_TextTools::PlainHash(Text("abcdefghijklmnopqrstuvwxyz")));
    // The folded hash is one for names that differ only in case.
    EXPECT_EQ(RGX_ParseTools::FoldedHash(Text("Color")), RGX_ParseTools::FoldedHash(Text("COLOR")));
    // The same two names differ in the plain hash, so it cannot serve lookups that ignore case.
    EXPECT_NE(RGX_ParseTools::PlainHash(Text("Color")), RGX_ParseTools::PlainHash(Text("COLOR")));
}

// The two folds go in opposite directions, tags to capitals and hashes to small letters, so their
// results must not be mixed. Just ASCII letters change: 0xE9 keeps its value although it has a
// capital form. Negative and very large units come back as given instead of being used as an
// index.
TEST_F(TextToolsTest, FoldsCoverTheirTableAndLeaveEverythingPastIt)
{
    const std::tuple<int32_t, int32_t, int32_t> cases[] = {
        // unit, tag fold, hash fold
        {'a', 'A', 'a'}, {'z', 'Z', 'z'}, {'A', 'A', 'a'},    {'Z', 'Z', 'z'},
        {'0', '0', '0'}, {127, 127, 127}, {0xE9, 0xE9, 0xE9}, {0x10000, 0x10000, 0x10000},
        {-5, -5, -5},
    };
    for (const auto& [unit, tag, hash] : cases)
    {
        EXPECT_EQ(tag, RGX_TextTools::FoldTagCase(unit)) << unit;
        EXPECT_EQ(hash, RGX_TextTools::FoldHashCase(unit)) << unit;
        EXPECT_EQ(tag, RGX_ParseTools::FoldTagCase(unit)) << unit;
    }
    // The unsigned form gets the largest code, which must also pass through unchanged.
    EXPECT_EQ(0xFFFFFFFFu, RGX_ParseTools::FoldTagCase(0xFFFFFFFFu));
    EXPECT_EQ(uint32_t('Q'), RGX_ParseTools::FoldTagCase(uint32_t('q')));
}

TEST_F(TextToolsTest, HexValuesCountEveryOtherUnitAsFifteen)
{
    // Each digit adds to the value so far times 16: "1A0" is 256 + 160 = 416. An unknown unit
    // counts as 15 and does not stop the parse, so "1G" is 16 + 15 = 31. An empty string gives 0.
    const std::pair<const char*, int32_t> strings[] = {{"FF", 255}, {"1A0", 416}, {"1G", 31}, {"ff", 255},
                                                       {"", 0},     {"7", 7},     {"#", 15},  {"10000", 65536}};
    for (const auto& [text, value] : strings)
        EXPECT_EQ(value, RGX_TextTools::HexStringValue(Text(text))) << text;
    // The slash comes right before '0' and G right after 'F', so these cases catch a digit range
    // that is off by one.
    const std::pair<int32_t, int32_t> digits[] = {{'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10},
                                                  {'f', 15}, {'G', 15}, {'/', 15}, {'g', 15}, {0x4E00, 15}};
    for (const auto& [unit, value] : digits)
        EXPECT_EQ(value, RGX_TextTools::HexDigitValue(unit)) << unit;
}

TEST_F(TextToolsTest, SurrogateRangesEndWhereTheyShould)
{
    // Both ends of each range are inclusive, and the values just outside, 0xD7FF and 0xE000,
    // belong to neither half.
    const std::tuple<uint32_t, bool, bool> cases[] = {{0xD7FF, false, false}, {0xD800, true, false},
                                                      {0xDBFF, true, false},  {0xDC00, false, true},
                                                      {0xDFFF, false, true},  {0xE000, false, false}};
    for (const auto& [unit, high, low] : cases)
    {
        EXPECT_EQ(high, RGX_ParseTools::IsHighSurrogate(unit)) << std::hex << unit;
        EXPECT_EQ(low, RGX_ParseTools::IsLowSurrogate(unit)) << std::hex << unit;
    }
    // The class initializer is run explicitly before the shared instance is read.
    Tarvik::EnsureClassInitialized<RGX_ParseTools>();
    EXPECT_NE(nullptr, RGX_ParseTools::get_instance());
}

TEST_F(TextToolsTest, PairKeysPutTheSecondIndexHigh)
{
    // The first index fills the low 32 bits and the second the high ones, so (3, 7) becomes 7 *
    // 2^32 + 3. Swapping the two gives another key, as kerning depends on the order of the glyphs.
    EXPECT_EQ(7ull * (1ull << 32) + 3ull, RGX_GlyphPairKey(3, 7).key);
    EXPECT_NE(RGX_GlyphPairKey(3, 7).key, RGX_GlyphPairKey(7, 3).key);
    // With both halves full, neither index spills into the other.
    EXPECT_EQ(0xFFFFFFFFFFFFFFFFull, RGX_GlyphPairKey(0xFFFFFFFFu, 0xFFFFFFFFu).key);
    auto* pair = Tarvik::New<RGX_PairAdjustment>(RGX_GlyphAdjustment{3, {}}, RGX_GlyphAdjustment{7, {}});
    // A key made from an adjustment record must equal the one made from its two glyph indices, so
    // that either can look up the other.
    EXPECT_EQ(RGX_GlyphPairKey(3, 7).key, RGX_GlyphPairKey(pair).key);
    const RGX_GlyphValueRecord sum = RGX_GlyphValueRecord(1, 2, 3, 4) + RGX_GlyphValueRecord(10, 20, 30, 40);
    EXPECT_EQ(11, sum.m_XPlacement);
    EXPECT_EQ(22, sum.m_YPlacement);
    EXPECT_EQ(33, sum.m_XAdvance);
    EXPECT_EQ(44, sum.m_YAdvance);
}

TEST_F(TextToolsTest, ColoursChangeOnlyWhenAComponentDiffers)
{
    const ZorvaEngine::Color stored{0.25f, 0.5f, 0.75f, 1.0f};
    // Lowering the bit pattern of 1.0 by one gives the nearest float below it, so the comparison
    // has to be exact: a tolerance would miss this change.
    const float nextAlpha = std::bit_cast<float>(std::bit_cast<uint32_t>(stored.a) - 1);
    const std::pair<ZorvaEngine::Color, bool> cases[] = {{stored, false},
                                                         {{0.25f, 0.5f, 0.75f, nextAlpha}, true},
                                                         {{0.3f, 0.5f, 0.75f, 1.0f}, true},
                                                         {{0.25f, 0.5f, 0.7f, 1.0f}, true}};
    for (const auto& [value, changes] : cases)
    {
        // A fresh copy for each case, since the call writes into its target.
        ZorvaEngine::Color target = stored;
        EXPECT_EQ(changes, RGX_SetPropertyUtility::SetColorIfChanged(target, value));
        EXPECT_EQ(value.a, target.a);
        EXPECT_EQ(value.r, target.r);
    }

    auto* one = Kept(Tarvik::New<RGX_ColorGradient>(ZorvaEngine::Color{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(3, one->colorMode);
    for (const ZorvaEngine::Color& c : {one->topLeft, one->topRight, one->bottomLeft, one->bottomRight})
        EXPECT_TRUE(c.r == 0.1f && c.g == 0.2f && c.b == 0.3f && c.a == 0.4f);
    auto* plain = Kept(Tarvik::New<RGX_ColorGradient>());
    EXPECT_TRUE(plain->bottomRight.r == 1 && plain->bottomRight.a == 1 && plain->colorMode == 3);
}

// Reduces the table to its code points in list order, so that one comparison checks content, order
// and count.
std::vector<std::pair<int32_t, int32_t>> CodesOf(const RGX_LegacyKerningTable& table)
{
    std::vector<std::pair<int32_t, int32_t>> codes;
    for (RGX_LegacyKerningPair* pair : *table.m_pairs)
        codes.emplace_back(pair->m_firstCodePoint, pair->m_secondCodePoint);
    return codes;
}

TEST_F(TextToolsTest, TheLegacyKerningTableKeepsOnePairPerCodePointPair)
{
    auto* table = Tarvik::New<RGX_LegacyKerningTable>();
    // With no pair to copy, an empty table gets (0, 0). It is removed again so that the next steps
    // start from nothing.
    table->AddEmptyPair();
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{0, 0}}), CodesOf(*table));
    table->RemovePairAt(0);

    EXPECT_EQ(0, table->AddPair(65, 86, -2));
    // The result is 0 for an added pair and -1 for one already present. Just the two code points
    // decide, so other values for the same pair are refused too.
    EXPECT_EQ(-1, table->AddPair(65, 86, -2));
    EXPECT_EQ(-1, table->AddPairWithValues(65, {}, 86, {}));
    EXPECT_EQ(1, table->m_pairs->Count());
    // In a filled table this call repeats the last pair with its offset and skips the duplicate
    // check, which is how (65, 86) comes to be there twice.
    table->AddEmptyPair();
    ASSERT_EQ(2, table->m_pairs->Count());
    EXPECT_EQ(-2.0f, (*table->m_pairs)[1]->m_xOffset);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{65, 86}, {65, 86}}), CodesOf(*table));
    table->RemovePair(66, 86);
    EXPECT_EQ(2, table->m_pairs->Count()) << "an absent pair changes nothing";
    table->RemovePair(65, 86);
    EXPECT_EQ(1, table->m_pairs->Count()) << "the first match only";
    EXPECT_EQ("ArgumentOutOfRangeException", Raised([&] { table->RemovePairAt(5); }).first);

    auto* sorting = Tarvik::New<RGX_LegacyKerningTable>();
    for (auto [first, second] : {std::pair(66, 65), std::pair(65, 90), std::pair(65, 66)})
        sorting->AddPair(first, second, 0);
    // Pairs are ordered by the first code point, then by the second.
    sorting->SortPairs();
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{65, 66}, {65, 90}, {66, 65}}), CodesOf(*sorting));
    // Equal pairs keep their order.
    auto* equal = Tarvik::New<RGX_LegacyKerningTable>();
    // The pairs go straight into the list, because AddPair would refuse the second (70, 71). The
    // offsets 1 and 2 tell the twins apart after sorting.
    equal->m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(70, 71, 1.0f));
    equal->m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(60, 61, 0.0f));
    equal->m_pairs->Add(Tarvik::New<RGX_LegacyKerningPair>(70, 71, 2.0f));
    equal->SortPairs();
    EXPECT_EQ(1.0f, (*equal->m_pairs)[1]->m_xOffset);
    EXPECT_EQ(2.0f, (*equal->m_pairs)[2]->m_xOffset);

    auto* offsetOnly = Tarvik::New<RGX_LegacyKerningPair>(1, 2, -3.5f);
    offsetOnly->MoveOffsetToAdvance();
    // The old single offset ends up as the horizontal advance of the first glyph's values.
    EXPECT_EQ(-3.5f, offsetOnly->m_firstValues.m_XAdvance);
}
} // namespace
