// The measuring pass with the sample font: widths and heights of texts computed from the font's metrics, the
// line-breaking rules, and the auto-size search with its narrowing steps and recursion limit.

#include "packages/text/Tests/TextMeasureTestSupport.h"
#include "packages/text/assets/RGX_PackageSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace textmeasuretest
{
using namespace Zorva::Text;
using ZorvaEngine::Vector2;

class TextMeasurePassTest : public texttest::TextMeasureTest
{
};

TEST_F(TextMeasurePassTest, SizesFollowTheFontMetrics)
{
    struct Case
    {
        const char16_t* text;
        ZorvaEngine::Vector4 margin; // left, top, right, bottom
        float areaWidth;
        bool wrap;
        float width;
        float height;
    };
    const ZorvaEngine::Vector4 none{0, 0, 0, 0};
    for (const Case& c : {
             // The pen after the last letter; trailing spaces take no width test. Rounded up to the next
             // hundredth, and a whole hundredth gains one.
             Case{u"Hello   ", none, 100000, false, 19.51f, 5.01f},
             // Margins add when positive.
             Case{u"Hello   ", {2, 1, 3, 0.5f}, 100000, false, 24.51f, 6.51f},
             Case{u"Hello", {-4, -1, 0, 0}, 100000, false, 19.51f, 5.01f},
             // The wider paragraph; the height from the first top to the last bottom: two lines of 5, the
             // line gap 1 and (below) paragraph spacing 6 x 0.5 once.
             Case{u"Hello\nHe", none, 100000, false, 19.51f, 14.01f},
             Case{u"He\nHello", none, 100000, false, 19.51f, 14.01f},
             // Wrapped into three lines: the summed pieces, each with the space it broke after.
             Case{u"Hello Hello Hello", none, 25, true, 63.51f, 17.01f},
             // One word wider than the area breaks between characters: three lines.
             Case{u"HelloHelloHe", none, 25, true, 49.51f, 17.01f},
             // The second line's word does not fit either: it goes back to the same break, and "Hi " counts once.
             Case{u"Hi HelloHello", none, 25, true, 49.51f, 17.01f},
             // Tabs stop on multiples of the tab width (6 x 0.5), at least one tab size on.
             Case{u"H\tH", none, 100000, false, 15.01f, 5.01f},
             Case{u"He\tH", none, 100000, false, 18.01f, 5.01f},
             // Only tags.
             Case{u"<b></b>", none, 100000, false, 0.01f, 0.01f},
         })
    {
        SCOPED_TRACE(Utf8(c.text));
        m_text->m_margin = c.margin;
        m_text->m_wrapWords = c.wrap;
        m_text->m_paragraphSpacing = 6;
        const Vector2 size = Measure(c.text, c.areaWidth);
        EXPECT_FLOAT_EQ(c.width, size.x);
        EXPECT_FLOAT_EQ(c.height, size.y);
    }
}

TEST_F(TextMeasurePassTest, KerningPairsMoveAdvancesAndFlag256DropsTheSpacing)
{
    struct Case
    {
        bool kerning;
        int32_t flags;
        float width;
    };
    // "AV" at size 50, character spacing 4: A advances (10 + 4 + pair) x 0.5, then V's 5.
    for (const Case& c : {Case{false, 0, 12.01f}, Case{true, 0, 11.01f}, Case{true, 256, 9.01f}})
    {
        SCOPED_TRACE(c.flags);
        m_font->m_pairAdjustmentTable->m_records->Clear();
        AddPair('A', 'V', -2, c.flags);
        m_text->m_useKerning = c.kerning;
        m_text->m_characterSpacing = 4;
        EXPECT_FLOAT_EQ(c.width, Measure(u"AV").x);
    }
}

TEST_F(TextMeasurePassTest, LinesBreakOnlyAfterBreakingCharacters)
{
    // "Hi Hel" X "lo" in 26.5 units: the line reaches past X; a breaking X starts the second line at "lo"
    // (index 7), a non-breaking one sends "HelXlo" down from the space (index 3).
    struct Case
    {
        char16_t x;
        int32_t secondLine;
    };
    m_text->m_wrapWords = true;
    for (const Case& c : {Case{u' ', 7}, Case{u'-', 7}, Case{0x200B, 7}, Case{0xAD, 7}, Case{0xA0, 3}, Case{0x2011, 3},
                          Case{0x202F, 3}, Case{0x2060, 3}})
    {
        SCOPED_TRACE(int(c.x));
        std::u16string text = u"Hi Hel";
        text += c.x;
        text += u"lo";
        Measure(text, 26.5f);
        EXPECT_EQ((std::vector<int32_t>{0, c.secondLine}), LineStarts(9));
    }
}

TEST_F(TextMeasurePassTest, ABreakOnASoftHyphenShowsAHyphenAndMeasuresAgainWithoutAutoSize)
{
    // A soft hyphen has no advance until a line breaks on it: "Hel" + U+00AD + "lo" measures 26 + 7 once
    // the hyphen shows, against 23 + 7 without it; with auto-size allowed the restart searches no size.
    m_text->m_wrapWords = true;
    m_text->set_text(Utf16(u"Hi Hel\u00ADlo"));
    m_text->ParseInputText();
    m_text->m_autoSizeMinimum = 18;
    m_text->m_autoSizeMaximum = m_text->m_autoSizeHigh = 200;
    m_text->m_autoSizeLow = 18;
    const Vector2 size = m_text->ComputePreferredValues(kSize, Vector2(26.5f, 1000), false);
    EXPECT_FLOAT_EQ(10.5f + 15.5f + 7.0f + 0.01f, size.x);
    EXPECT_FLOAT_EQ(50.0f, m_text->m_activeFontSize);
    EXPECT_TRUE(m_text->get_isTextTruncated());
    EXPECT_EQ(u'-', (*m_text->m_parseBuffer)[6].unicode);
    EXPECT_EQ((std::vector<int32_t>{0, 7}), LineStarts(9));
}

TEST_F(TextMeasurePassTest, EastAsianTextBreaksBetweenAnyTwoUnderTheRules)
{
    // Four characters of 5 units in 12: two to a line, unless the rules keep a pair together.
    struct Case
    {
        const char16_t* leading;
        const char16_t* following;
        std::vector<int32_t> starts;
    };
    m_text->m_wrapWords = true;
    for (const Case& c : {Case{u"", u"", {0, 2}}, Case{u"", u"\u4E09", {0, 1, 3}}, Case{u"\u4E8C", u"", {0, 1, 3}}})
    {
        SCOPED_TRACE(testing::PrintToString(c.starts));
        auto* rules = Tarvik::New<RGX_LineBreakRules>();
        rules->leadingCharacters = RGX_PackageSettings::BuildCharacterSet(TextFile(Utf8(c.leading).c_str()));
        rules->followingCharacters = RGX_PackageSettings::BuildCharacterSet(TextFile(Utf8(c.following).c_str()));
        m_settings->lineBreakRules = rules;
        Measure(u"\u4E00\u4E8C\u4E09\u56DB", 12);
        EXPECT_EQ(c.starts, LineStarts(4));
    }
    // Settings without the rule files break everywhere instead of failing on the missing files.
    m_settings->lineBreakRules = nullptr;
    Measure(u"\u4E00\u4E8C\u4E09\u56DB", 12);
    EXPECT_EQ((std::vector<int32_t>{0, 2}), LineStarts(4));
}

TEST_F(TextMeasurePassTest, JustifiedAndFlushLinesRunFivePercentPastTheWidth)
{
    // "Hello" is 19.5 wide; in 19 units it wraps (two lines) unless the alignment allows 19.95.
    struct Case
    {
        int32_t alignment;
        float height;
    };
    m_text->m_wrapWords = true;
    for (const Case& c : {Case{257, 11.01f}, Case{258, 11.01f}, Case{264, 5.01f}, Case{272, 5.01f}})
    {
        SCOPED_TRACE(c.alignment);
        m_text->m_textAlignment = c.alignment;
        EXPECT_FLOAT_EQ(c.height, Measure(u"Hello", 19).y);
    }
}

TEST_F(TextMeasurePassTest, AutoSizeSearchesTheLargestFittingSizeOnTheGrid)
{
    // "AAAA" is 0.4 x size wide: it fits at 40 and not at 41 in 16.3 units, the largest fit being 40.75.
    m_text->set_text(Utf16(u"AAAA"));
    m_text->m_enableAutoSizing = true;
    m_text->m_autoSizeMinimum = 18;
    m_text->m_autoSizeMaximum = 72;
    m_text->m_innerWidth = 16.3f;
    const float height = m_text->GetPreferredHeight();
    const float size = m_text->m_activeFontSize;
    EXPECT_LE(size, 40.75f);
    EXPECT_GE(size, 40.75f - 0.051f);
    EXPECT_NEAR(std::round(size * 20), size * 20, 1e-3);
    // The measure of the size found: a line is 0.1 x size tall.
    EXPECT_FLOAT_EQ(std::trunc(size * 0.1f * 100 + 1) / 100, height);
}

TEST_F(TextMeasurePassTest, CharactersNarrowInStepsOfOnePercentBeforeTheSizeChanges)
{
    // At 72 "AAAA" is 28.8 wide. 28 units need 3 % narrower characters; 26 need more than the 5 % allowed,
    // so the size goes down to the largest that fits at 5 %: 26 / (0.4 x 0.95) = 68.42.
    struct Case
    {
        float area;
        float squeeze;
        float lowest;
        float highest;
    };
    m_text->set_text(Utf16(u"AAAA"));
    m_text->m_enableAutoSizing = true;
    m_text->m_autoSizeMinimum = 18;
    m_text->m_autoSizeMaximum = 72;
    m_text->m_maxWidthSqueeze = 5;
    for (const Case& c : {Case{28, 0.03f, 72, 72}, Case{26, 0.05f, 68.42f - 0.051f, 68.42f}})
    {
        SCOPED_TRACE(c.area);
        m_text->m_innerWidth = c.area;
        m_text->GetPreferredHeight();
        EXPECT_NEAR(c.squeeze, m_text->m_widthSqueezeStep, 1e-4);
        EXPECT_GE(m_text->m_activeFontSize, c.lowest);
        EXPECT_LE(m_text->m_activeFontSize, c.highest);
    }
    // A stored adjustment past 100 % narrows at most to nothing, and the search ends.
    m_text->m_maxWidthSqueeze = 1e9f;
    m_text->m_innerWidth = 1;
    m_text->GetPreferredHeight();
    EXPECT_LE(m_text->m_widthSqueezeStep, 1.0f);
}

TEST_F(TextMeasurePassTest, TheSearchStopsAfterTwentyOneNestedPasses)
{
    // Nothing fits in one unit. From a depth already reached the search returns the unrounded measure of the
    // last size tried; from 0 it runs down to the minimum, where the text is measured whole.
    struct Case
    {
        int32_t startDepth;
        float lastSize;
        Vector2 result;
    };
    m_text->set_text(Utf16(u"AAAA"));
    m_text->ParseInputText();
    for (const Case& c : {Case{19, 45, {0, 0}}, Case{18, 31.5f, {0, 0}}, Case{0, 18, {7.21f, 1.81f}}})
    {
        SCOPED_TRACE(c.startDepth);
        m_text->m_autoSizeMinimum = m_text->m_autoSizeLow = 18;
        m_text->m_autoSizeMaximum = m_text->m_autoSizeHigh = 72;
        m_text->m_widthSqueezeStep = 0;
        m_text->m_layoutRecursionDepth = c.startDepth;
        const Vector2 size = m_text->ComputePreferredValues(72, Vector2(1, 1000), false);
        EXPECT_FLOAT_EQ(c.lastSize, m_text->m_activeFontSize);
        EXPECT_FLOAT_EQ(c.result.x, size.x);
        EXPECT_FLOAT_EQ(c.result.y, size.y);
    }
}

TEST_F(TextMeasurePassTest, WithoutAFontAssetTheTextMeasuresNothingAndWarns)
{
    m_text->set_text(Utf16(u"Hello"));
    m_text->ParseInputText();
    m_text->m_fontAsset = nullptr;
    const Vector2 size = m_text->ComputePreferredValues(kSize, Vector2(1000, 1000), true);
    EXPECT_EQ(0.0f, size.x);
    EXPECT_EQ(0.0f, size.y);
    EXPECT_EQ(1, m_Log->Count("has no font asset to measure with"));
    // An empty text measures nothing silently.
    m_text->m_fontAsset = m_font;
    m_text->set_text(Utf16(u""));
    m_text->ParseInputText();
    EXPECT_EQ(0.0f, m_text->ComputePreferredValues(kSize, Vector2(1000, 1000), true).x);
    EXPECT_EQ(1, m_Log->Count("has no font asset to measure with"));
    // Without a material no character was set up: only the rounding is left, and nothing raises.
    m_text->m_sharedMaterial = nullptr;
    EXPECT_FLOAT_EQ(0.01f, Measure(u"Hello").x);
}

TEST_F(TextMeasurePassTest, CharactersWithoutAGlyphAreSkippedWithoutShiftingTheRest)
{
    // 'x' is in no font: it shows as a space, and with a space in the font "HxH" measures both H and the
    // space between them. A font without a space leaves that record without a glyph: it is skipped, and the
    // second H still reads its own record.
    m_settings->suppressWarnings = true;
    EXPECT_FLOAT_EQ(6 + 2.5f + 6 + 0.01f, Measure(u"HxH").x);
    m_left = {' '};
    m_text->m_fontAsset = SampleFont();
    m_text->m_sharedMaterial = m_text->m_fontAsset->m_defaultMaterial;
    EXPECT_FLOAT_EQ(6 + 6 + 0.01f, Measure(u"HxH").x);
}
} // namespace textmeasuretest
