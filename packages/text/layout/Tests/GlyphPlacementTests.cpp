// Measuring and placing one element: case styles, kerning pairs, synthetic bold and slant, tab stops,
// right-to-left pen moves, sprites and the soft hyphen, in the sample font's units (LayoutTestSupport.h).

#include "packages/text/layout/Tests/LayoutTestSupport.h"

namespace glyphplacementtest
{
using namespace layouttest;

using GlyphPlacementTest = LayoutTest;

TEST_F(GlyphPlacementTest, CaseStylesChangeTheStoredCharacterAndSmallCapsTheSize)
{
    struct Case
    {
        RGX_FontStyles style;
        std::u16string text;
        std::u16string shown;
        float firstScale;
    };
    const Case cases[] = {
        {RGX_FontStyles::UpperCase, u"ab", u"AB", 1.0f},
        {RGX_FontStyles::LowerCase, u"AB", u"ab", 1.0f},
        {RGX_FontStyles::SmallCaps, u"aB", u"AB", 0.8f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int32_t(c.style));
        m_text->m_fontStyle = int32_t(c.style);
        ASSERT_TRUE(Lay(c.text));
        EXPECT_EQ(c.shown, Characters());
        EXPECT_FLOAT_EQ(c.firstScale, Rec(0).scale);
        EXPECT_FLOAT_EQ(8.0f * c.firstScale, Rec(0).topRight.y);
        EXPECT_FLOAT_EQ(10.0f * c.firstScale, Rec(0).xAdvance);
        // Ascender and cap height are measured at the unscaled size.
        EXPECT_FLOAT_EQ(8.0f, Rec(0).ascender);
        EXPECT_FLOAT_EQ(7.0f, m_text->m_largestCapHeight);
    }
}

TEST_F(GlyphPlacementTest, KerningPairsGiveFirstAndSecondValueRecords)
{
    AddPair(u'A', u'V', {0, 0, -2, 0}, {1, 0, 0, 0});
    AddPair(u'V', u'A', {0, 0, -3, 0}, {0.5f, 0, 0, 0});
    struct Case
    {
        bool kerning;
        float characterSpacing;
        float left[3];
        float advance[3];
    };
    const Case cases[] = {
        {false, 0, {1, 11, 21}, {10, 20, 30}},
        // V is the second of (A, V) and the first of (V, A): it gets both.
        {true, 0, {1, 10, 16.5f}, {8, 15, 25}},
        {true, 5, {1, 15, 26.5f}, {13, 25, 40}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.kerning << " " << c.characterSpacing);
        m_text->m_useKerning = c.kerning;
        m_text->m_characterSpacing = c.characterSpacing;
        ASSERT_TRUE(Lay(u"AVA"));
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(c.left[i], Rec(i).bottomLeft.x) << i;
            EXPECT_FLOAT_EQ(c.advance[i], Rec(i).xAdvance) << i;
        }
    }
}

TEST_F(GlyphPlacementTest, PairThatIgnoresSpacingRemovesItFromBothGlyphs)
{
    AddPair(u'A', u'V', {}, {}, 0x100);
    m_text->m_useKerning = true;
    m_text->m_characterSpacing = 5;
    ASSERT_TRUE(Lay(u"AVB"));
    EXPECT_FLOAT_EQ(10.0f, Rec(0).xAdvance);
    EXPECT_FLOAT_EQ(20.0f, Rec(1).xAdvance);
    EXPECT_FLOAT_EQ(35.0f, Rec(2).xAdvance);
}

TEST_F(GlyphPlacementTest, SyntheticBoldWidensTheAdvanceAndItalicSlantsTheTop)
{
    m_text->m_fontStyle = int32_t(RGX_FontStyles::Bold);
    ASSERT_TRUE(Lay(u"AB"));
    EXPECT_FLOAT_EQ(10.7f, Rec(0).xAdvance);
    EXPECT_FLOAT_EQ(10.7f + 1.0f, Rec(1).bottomLeft.x);

    m_text->m_fontStyle = int32_t(RGX_FontStyles::Italic);
    m_font->m_italicSlant = 35;
    ASSERT_TRUE(Lay(u"A"));
    // slant / 100 x scale x (bearing y + padding + style padding) at the top; (bearing y - height - ...) below.
    EXPECT_FLOAT_EQ(1.0f + 0.35f * 8.0f, Rec(0).topLeft.x);
    EXPECT_FLOAT_EQ(9.0f + 0.35f * 8.0f, Rec(0).topRight.x);
    EXPECT_FLOAT_EQ(1.0f + 0.35f * -2.0f, Rec(0).bottomLeft.x);

    // A glyph from a typeface made for the style gets neither.
    m_text->m_fontStyle = int32_t(RGX_FontStyles::Bold) | int32_t(RGX_FontStyles::Italic);
    m_text->set_text(Tarvik::String::New("AB"));
    m_text->ParseInputText();
    (*m_text->get_textInfo()->characterInfo)[0].alternateTypeface = true;
    m_text->ResetLayoutRequest();
    m_text->GenerateMesh();
    EXPECT_FLOAT_EQ(1.0f, Rec(0).topLeft.x);
    EXPECT_FLOAT_EQ(10.0f, Rec(0).xAdvance);
}

TEST_F(GlyphPlacementTest, TabsAdvanceToTheNextStopAndAFullStepFromOne)
{
    // Stops every tab width 5 x tab size 10 = 50 units.
    const std::pair<int32_t, float> cases[] = {{0, 50}, {1, 50}, {4, 50}, {5, 100}, {6, 100}, {10, 150}};
    for (const auto& [before, origin] : cases)
    {
        SCOPED_TRACE(before);
        ASSERT_TRUE(Lay(std::u16string(size_t(before), u'A') + u"\tB"));
        EXPECT_FLOAT_EQ(origin, Rec(before + 1).origin);
        EXPECT_FALSE(Rec(before).visible);
    }
}

TEST_F(GlyphPlacementTest, RightToLeftMovesThePenBeforeEachGlyph)
{
    m_text->m_isRightToLeftText = true;
    AddPair(u'A', u'B', {0, 0, 2, 0}, {});
    m_text->m_useKerning = true;
    ASSERT_TRUE(Lay(u"AB"));
    EXPECT_FLOAT_EQ(-10.0f, Rec(0).origin);
    EXPECT_FLOAT_EQ(-9.0f, Rec(0).bottomLeft.x);
    // After A the pair's x advance is taken off as well.
    EXPECT_FLOAT_EQ(-12.0f, Rec(0).xAdvance);
    EXPECT_FLOAT_EQ(-22.0f, Rec(1).origin);
}

TEST_F(GlyphPlacementTest, SpriteByCodePointIsWhiteAndByTagKeepsTheTagColour)
{
    m_text->m_spriteAsset = SpriteSheet({{0x2605, "star"}});
    m_text->m_spriteTint = {255, 0, 0, 255};
    ASSERT_TRUE(Lay(u"A\u2605"));
    ASSERT_EQ(RGX_TextElementType::Sprite, Rec(1).elementType);
    EXPECT_EQ(u'\u2605', Rec(1).character);
    EXPECT_EQ(255, m_text->m_spriteTint.g);
    // Sprite scale: size / point size; the quad is ascent high (8 / sprite height 8).
    EXPECT_FLOAT_EQ(1.0f, Rec(1).scale);
    EXPECT_FLOAT_EQ(10.0f, Rec(1).origin);
    EXPECT_FLOAT_EQ(18.0f, Rec(1).xAdvance);

    ASSERT_TRUE(Lay(u"A<sprite=0 color=#00FF00FF>"));
    ASSERT_EQ(2, Count());
    EXPECT_EQ(RGX_TextElementType::Sprite, Rec(1).elementType);
    EXPECT_EQ(u'\uE000', Rec(1).character);
    EXPECT_EQ(0, m_text->m_spriteTint.r);
    EXPECT_EQ(255, m_text->m_spriteTint.g);
}

TEST_F(GlyphPlacementTest, SoftHyphenGetsAVisibleZeroSizeQuadAndMovesOnlyByTagSpacing)
{
    ASSERT_TRUE(Lay(u"A\u00ADB"));
    const RGX_CharacterInfo& hyphen = Rec(1);
    EXPECT_TRUE(hyphen.visible);
    EXPECT_FLOAT_EQ(10.0f, hyphen.bottomLeft.x);
    EXPECT_FLOAT_EQ(10.0f, hyphen.topRight.x);
    EXPECT_FLOAT_EQ(hyphen.bottomLeft.y, hyphen.topRight.y);
    EXPECT_FLOAT_EQ(10.0f, hyphen.xAdvance);
    // No height, no aspect (rather than 0 / 0).
    EXPECT_EQ(0.0f, hyphen.aspectRatio);
    EXPECT_FLOAT_EQ(10.0f, Rec(2).origin);
    // The hyphen does not count among the line's visible characters.
    EXPECT_EQ(2, LineOf(0).visibleCharacterCount);

    ASSERT_TRUE(Lay(u"A<cspace=3>\u00ADB"));
    EXPECT_FLOAT_EQ(13.0f, Rec(1).xAdvance);
}

} // namespace glyphplacementtest
