// The character search across weight typefaces, the asset itself and its fallbacks, the fallback-only search,
// and the package settings with their line-breaking rules.

#include "packages/text/Tests/TextAssetTestSupport.h"
#include "packages/text/assets/RGX_FontAssetSearch.h"

#include <gtest/gtest.h>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

// Checks which font asset answers for a character: a weight typeface, the asset itself, a dynamic
// addition or a fallback, and what the package settings supply. The fixture builds one asset
// holding 'a' and 'b' whose typefaces hold just 'a', so the asset a search reports in its out
// parameter shows the path it took. The tests for fallbacks and dynamic assets build their own
// graphs, and the settings test starts before any settings are installed.
class FontAssetSearchTest : public texttest::TextAssetTest
{
protected:
    void SetUp() override
    {
        TextAssetTest::SetUp();
        m_Asset = Static({'a', 'b'});
        // The index is the weight divided by 100, so 700 is entry 7; entry 0 is left alone.
        for (int32_t i = 1; i < 10; ++i)
        {
            (*m_Asset->m_weightTypefaces)[i].regularTypeface = m_Regular[i] = Static({'a'});
            (*m_Asset->m_weightTypefaces)[i].italicVariant = m_Italic[i] = Static({'a'});
        }
    }

    RGX_FontAsset* m_Asset = nullptr;
    RGX_FontAsset* m_Regular[10] = {};
    RGX_FontAsset* m_Italic[10] = {};
};

TEST_F(FontAssetSearchTest, WeightAndStyleChooseTheTypeface)
{
    struct Case
    {
        int32_t style;
        int32_t weight;
        uint32_t code;
        RGX_FontAsset* expected;
        bool alternative;
    };
    // Style 0 at weight 400 stays with the asset even though entry 4 has a typeface. Weight 550 is
    // not a listed hundred and ends at entry 4, not 5. Style 2 picks the italic variant, while
    // style 1 stays with the regular typeface.
    const Case cases[] = {
        {0, 400, 'a', m_Asset, false},
        {2, 700, 'a', m_Italic[7], true},
        {0, 700, 'a', m_Regular[7], true},
        {0, 550, 'a', m_Regular[4], true},
        {1, 100, 'a', m_Regular[1], true},
        {2, 900, 'a', m_Italic[9], true},
        // The typeface lacks it: the asset itself answers.
        {2, 700, 'b', m_Asset, false},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected value, so a search that never writes the flag
        // fails the check.
        bool alternative = !c.alternative;
        RGX_FontAsset* found = nullptr;
        RGX_FontCharacter* character =
            RGX_FontAssetSearch::FindCharacter(c.code, m_Asset, true, c.style, c.weight, alternative, found);
        ASSERT_NE(nullptr, character) << c.weight;
        EXPECT_EQ(c.code, character->m_Unicode);
        EXPECT_EQ(c.expected, found) << c.style << " " << c.weight;
        EXPECT_EQ(c.alternative, alternative) << c.style << " " << c.weight;
    }
}

TEST_F(FontAssetSearchTest, FallbacksAreSearchedOnceAndCyclesEnd)
{
    RGX_FontAsset* one = Static({'x'});
    RGX_FontAsset* two = Static({'y'});
    RGX_FontAsset* deep = Static({'z'});
    // The graph is one -> (null, two) and two -> (one, deep). Reaching deep takes two steps past a
    // null entry, and two leads back to one, so a search without a record of visited assets would
    // not end for 'q'.
    one->m_fallbackFontAssets = Assets({nullptr, two});
    two->m_fallbackFontAssets = Assets({one, deep});
    bool alternative = true;
    RGX_FontAsset* found = nullptr;
    EXPECT_EQ(nullptr, RGX_FontAssetSearch::FindCharacter('q', one, true, 0, 400, alternative, found));
    EXPECT_FALSE(alternative);
    ASSERT_NE(nullptr, RGX_FontAssetSearch::FindCharacter('z', one, true, 0, 400, alternative, found));
    EXPECT_EQ(deep, found);
    // With the fallback switch off the same character is not found, although the previous call
    // reached it.
    EXPECT_EQ(nullptr, RGX_FontAssetSearch::FindCharacter('z', one, false, 0, 400, alternative, found));
    // The null entry is stepped over, deep lacks 'y', and one answers through its own fallback
    // two.
    ASSERT_NE(nullptr, RGX_FontAssetSearch::FindCharacterInList('y', Assets({nullptr, deep, one}), true, 0, 400,
                                                                alternative, found));
    EXPECT_EQ(two, found);
    // A null list is a plain miss, and it also clears the asset left in found by the call before.
    EXPECT_EQ(nullptr, RGX_FontAssetSearch::FindCharacterInList('y', nullptr, true, 0, 400, alternative, found));
    EXPECT_EQ(nullptr, found);

    RGX_FontCharacter* character = nullptr;
    EXPECT_EQ(deep, RGX_FallbackCharacterSearch::FindAssetWithCharacter(one, 'z', character));
    ASSERT_NE(nullptr, character);
    EXPECT_EQ(nullptr, RGX_FallbackCharacterSearch::FindAssetWithCharacter(one, 'q', character));
    EXPECT_EQ(nullptr, character);
    // The list form starts afresh: the ids the failed search left behind skip nothing.
    EXPECT_EQ(deep, RGX_FallbackCharacterSearch::FindAssetWithCharacterInList(Assets({one}), 'z', character));
    EXPECT_EQ(nullptr, RGX_FallbackCharacterSearch::FindAssetWithCharacterInList(Assets({}), 'z', character));
}

TEST_F(FontAssetSearchTest, ADynamicAssetGainsTheCharacterBeforeAnyFallback)
{
    InstallSettings()->fetchPairAdjustmentsOnAdd = false;
    RGX_FontAsset* dynamic = Dynamic(4165, 256);
    // The fallback holds 'Q' as well, so finding the dynamic asset proves that adding to it is
    // tried first.
    RGX_FontAsset* fallback = Static({'Q'});
    dynamic->m_fallbackFontAssets = Assets({fallback});
    bool alternative = true;
    RGX_FontAsset* found = nullptr;
    RGX_FontCharacter* character = RGX_FontAssetSearch::FindCharacter('Q', dynamic, true, 0, 400, alternative, found);
    ASSERT_NE(nullptr, character);
    EXPECT_EQ(dynamic, found);
    EXPECT_NE(nullptr, character->m_Glyph);
    EXPECT_TRUE(dynamic->ContainsCharacter('Q'));
    // Not in the font: the fallback answers.
    RGX_FontAsset* symbols = Static({0xE123});
    dynamic->m_fallbackFontAssets = Assets({symbols});
    ASSERT_NE(nullptr, RGX_FontAssetSearch::FindCharacter(0xE123, dynamic, true, 0, 400, alternative, found));
    EXPECT_EQ(symbols, found);

    // A glyph fetched from the source font enters through AddCharacterWithGlyph and is rendered into the atlas.
    RGX_FontCharacter* fetched = nullptr;
    ASSERT_TRUE(RGX_FontAssetSearch::TryGetCharacterFromSourceFont('W', dynamic, fetched));
    ASSERT_NE(nullptr, fetched);
    EXPECT_TRUE(dynamic->ContainsCharacter('W'));
    EXPECT_GT(fetched->m_Glyph->m_GlyphRect.m_Width, 0);
    // No glyph is left waiting to be rendered once the call has returned.
    EXPECT_EQ(0, dynamic->m_unrenderedGlyphs->Count());
    Glyph* glyph = nullptr;
    // The glyph is asked for by its index in the font, taken from the character just added.
    EXPECT_TRUE(RGX_FontAssetSearch::TryGetGlyphFromSourceFont(fetched->m_GlyphIndex, dynamic, glyph));
    EXPECT_FALSE(RGX_FontAssetSearch::TryGetCharacterFromSourceFont(0x10FFFD, dynamic, fetched));
}

TEST_F(FontAssetSearchTest, SettingsGiveDefaultsAndLineBreakingRules)
{
    EXPECT_EQ(nullptr, RGX_PackageSettings::GetFontAsset()) << "no settings resource";
    EXPECT_EQ(nullptr, RGX_PackageSettings::GetSettings());
    EXPECT_EQ(nullptr, RGX_PackageSettings::LoadDefaultSettings());

    RGX_PackageSettings* settings = InstallSettings();
    EXPECT_TRUE(settings->fetchPairAdjustmentsOnAdd);
    EXPECT_TRUE(settings->raycastTargetByDefault);
    // The default is U+25A1, the white square, until the setter replaces it.
    EXPECT_EQ(0x25A1, RGX_PackageSettings::get_missingGlyphCodePoint());
    RGX_PackageSettings::set_missingGlyphCodePoint('?');
    EXPECT_EQ(int32_t('?'), RGX_PackageSettings::get_missingGlyphCodePoint());
    settings->defaultFontAsset = m_Asset;
    EXPECT_EQ(m_Asset, RGX_PackageSettings::GetFontAsset());

    // Both files are set before the rules are first requested, because the rules are built once
    // and then kept. The five units of the first file hold '(' and '[' twice, which leaves three
    // entries.
    settings->leadingCharactersFile = TextFile("([{([");
    settings->followingCharactersFile = TextFile(")]}、。");
    RGX_LineBreakRules* rules = RGX_PackageSettings::get_lineBreakRules();
    ASSERT_NE(nullptr, rules);
    EXPECT_EQ(3, rules->leadingCharacters->Count()) << "a unit listed twice is one entry";
    EXPECT_TRUE(rules->leadingCharacters->ContainsKey('['));
    EXPECT_EQ(5, rules->followingCharacters->Count());
    // U+3002 is the ideographic full stop, the last unit of the second file, so text outside ASCII
    // is read correctly.
    EXPECT_TRUE(rules->followingCharacters->ContainsKey(0x3002));
    EXPECT_EQ(rules, RGX_PackageSettings::get_lineBreakRules()) << "built once";
}
} // namespace
