// What a text answers about its size (cached preferred sizes, the boxes they are measured in, rendered sizes
// and bounds from the last layout's records) and how a new text object is prepared (settings defaults, special
// characters, weight typefaces, tag collapsing).

#include "ScriptAPI/Core/RectTransform.h"
#include "packages/text/Tests/TextMeasureTestSupport.h"

#include <gtest/gtest.h>

namespace textsizestest
{
using namespace Zorva::Text;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

class TextSizesTest : public texttest::TextMeasureTest
{
protected:
    // Marks both sizes dirty itself, so the next read measures again whatever set_text does with
    // the flags.
    void SetText(const std::u16string& text)
    {
        m_text->set_text(Utf16(text));
        m_text->m_isPreferredWidthDirty = true;
        m_text->m_isPreferredHeightDirty = true;
    }
};

TEST_F(TextSizesTest, PreferredSizesAreCachedUntilMarkedDirty)
{
    SetText(u"Hello");
    // The string is 19.5 wide and 5 high at the starting size, and a margin of 0.01 is added to
    // each result.
    EXPECT_FLOAT_EQ(19.51f, m_text->get_preferredWidth());
    EXPECT_FLOAT_EQ(5.01f, m_text->get_preferredHeight());
    EXPECT_FALSE(m_text->m_isPreferredWidthDirty);
    EXPECT_FALSE(m_text->m_isPreferredHeightDirty);
    // A change that did not mark the sizes dirty is not measured.
    m_text->m_fontSize = 100;
    EXPECT_FLOAT_EQ(19.51f, m_text->get_preferredWidth());
    m_text->m_isPreferredWidthDirty = true;
    // At size 100 the measured width doubles from 19.5 to 39. The margin is added afterwards and
    // does not scale, hence 39.01 and not 39.02.
    EXPECT_FLOAT_EQ(39.01f, m_text->get_preferredWidth());
    // The layout-element answers besides the preferred ones.
    EXPECT_EQ(0.0f, m_text->get_minWidth());
    EXPECT_EQ(0.0f, m_text->get_minHeight());
    EXPECT_EQ(-1.0f, m_text->get_flexibleWidth());
    EXPECT_EQ(-1.0f, m_text->get_flexibleHeight());
}

TEST_F(TextSizesTest, AutoSizingTextsAreMeasuredAtTheirLargestSize)
{
    SetText(u"Hello");
    m_text->m_enableAutoSizing = true;
    m_text->m_autoSizeMinimum = 10;
    m_text->m_autoSizeMaximum = 100;
    // This equals the width of "Hello" at size 100, the maximum. Neither the text's own size nor
    // the minimum of 10 plays a part.
    EXPECT_FLOAT_EQ(39.01f, m_text->get_preferredWidth());
}

TEST_F(TextSizesTest, PreferredHeightWrapsInTheInnerWidthOrAWideBox)
{
    struct Case
    {
        float innerWidth;
        float height;
    };
    m_text->m_wrapWords = true;
    // One line is 5 high and each further line adds 6. An inner width of 0 stands for a wide box,
    // so all fits on one line: 5. At 25 each word needs its own line: 5 + 6 + 6 = 17. At 45 two
    // words fit, and the third wraps: 5 + 6 = 11.
    for (const Case& c : {Case{0, 5.01f}, Case{25, 17.01f}, Case{45, 11.01f}})
    {
        SCOPED_TRACE(c.innerWidth);
        SetText(u"Hello Hello Hello");
        m_text->m_innerWidth = c.innerWidth;
        EXPECT_FLOAT_EQ(c.height, m_text->get_preferredHeight());
    }
}

TEST_F(TextSizesTest, WithoutPackageSettingsPreferredSizesAreZeroAndStayDirty)
{
    SetText(u"Hello");
    // Measuring depends on the package settings, so they are taken away after the text is set and
    // before the first read.
    RGX_PackageSettings::s_instance = nullptr;
    EXPECT_EQ(0.0f, m_text->get_preferredWidth());
    EXPECT_EQ(0.0f, m_text->get_preferredHeight());
    // Zero is an answer for now and is not cached: with the flags still up, a later read can
    // measure properly.
    EXPECT_TRUE(m_text->m_isPreferredWidthDirty);
    EXPECT_TRUE(m_text->m_isPreferredHeightDirty);
    EXPECT_EQ(0.0f, m_text->GetPreferredValues(Utf16(u"Hello")).x);
}

TEST_F(TextSizesTest, AGivenStringIsMeasuredInPlaceOfTheText)
{
    SetText(u"He");
    const Vector2 size = m_text->GetPreferredValues(Utf16(u"Hello\nHe"));
    // The width is that of the longer line, 19.5, and the height is that of two lines, 5 + 6, both
    // with the 0.01 margin.
    EXPECT_FLOAT_EQ(19.51f, size.x);
    EXPECT_FLOAT_EQ(11.01f, size.y);
    // The text's own input is converted again before its next measure.
    EXPECT_TRUE(m_text->m_isInputParsingRequired);
    // Without the renewed conversion this measure would still run on the codes of the given string
    // and return 19.51.
    EXPECT_FLOAT_EQ(10.51f, m_text->GetPreferredWidth());
    // In a box: "Hello Hello" wraps in 25 units.
    m_text->m_wrapWords = true;
    // Two words of 19.5 do not fit side by side in 25, so there are two lines; the height of 1000
    // sets no limit here.
    EXPECT_FLOAT_EQ(11.01f, m_text->GetPreferredValues(Utf16(u"Hello Hello"), 25, 1000).y);
}

class TextBoundsTest : public texttest::TextMeasureTest
{
protected:
    // Three laid-out characters: x from origin to xAdvance, y from descender to ascender.
    void LayOut()
    {
        // Four slots are made but three are filled. The zeroed fourth record is what a count that
        // is too large runs into later.
        auto* info = Tarvik::New<RGX_TextInfo>(m_text);
        info->characterInfo = Tarvik::Array<RGX_CharacterInfo>::New(4);
        struct Record
        {
            float left, origin, advance, descender, ascender;
            bool visible;
        };
        // Each origin lies 1 to the right of the left edge, so the two ways of measuring give
        // different widths and cannot be mistaken for each other.
        const Record records[] = {{0, 1, 10, -2, 8, true}, {10, 11, 20, -3, 6, true}, {20, 21, 40, -1, 12, true}};
        for (int32_t i = 0; i < 3; ++i)
        {
            RGX_CharacterInfo& c = (*info->characterInfo)[i];
            c.bottomLeft = Vector3(records[i].left, 0, 0);
            c.origin = records[i].origin;
            c.xAdvance = records[i].advance;
            c.descender = records[i].descender;
            c.ascender = records[i].ascender;
            c.visible = records[i].visible;
        }
        info->characterCount = 3;
        // The records are put in place directly, without a layout, so the bounds depend on these
        // numbers alone.
        m_text->m_textInfo = info;
    }
    // Depth is not compared; centre and size are checked in x and y.
    static void ExpectBounds(Vector3 centre, Vector3 size, ZorvaEngine::Bounds bounds)
    {
        EXPECT_FLOAT_EQ(centre.x, bounds.get_center().x);
        EXPECT_FLOAT_EQ(centre.y, bounds.get_center().y);
        EXPECT_FLOAT_EQ(size.x, bounds.get_size().x);
        EXPECT_FLOAT_EQ(size.y, bounds.get_size().y);
    }
};

TEST_F(TextBoundsTest, BoundsSpanTheLaidOutCharacters)
{
    ExpectBounds({0, 0, 0}, {0, 0, 0}, m_text->get_textBounds());
    LayOut();
    // From the first left edge 0 to the last advance 40, and from the lowest descender -3 to the
    // highest ascender 12: size 40 by 15, centre (20, 4.5).
    ExpectBounds({20, 4.5f, 0}, {40, 15, 0}, m_text->GetTextBounds());
    ExpectBounds({20, 4.5f, 0}, {40, 15, 0}, m_text->get_textBounds());
    // The other form starts at the first origin.
    ExpectBounds({20.5f, 4.5f, 0}, {39, 15, 0}, m_text->GetTextBounds(false));
    // The rendered sizes follow the plain form, which starts at the left edge, hence 40 and not
    // 39.
    EXPECT_FLOAT_EQ(40, m_text->get_renderedWidth());
    EXPECT_FLOAT_EQ(15, m_text->get_renderedHeight());

    // Past maxVisibleCharacters: only the visible form stops, at the first character beyond the limit.
    m_text->m_maxVisibleCharacters = 1;
    // The limit is compared with the index, so a limit of 1 still takes in characters 0 and 1.
    // They span 1 to 20 in x and -3 to 8 in y: size 19 by 11, centre (10.5, 2.5).
    ExpectBounds({10.5f, 2.5f, 0}, {19, 11, 0}, m_text->GetTextBounds(true));
    ExpectBounds({20.5f, 4.5f, 0}, {39, 15, 0}, m_text->GetTextBounds(false));
    EXPECT_FLOAT_EQ(19, m_text->GetRenderedWidth(true));
    // Hidden records: skipped by the visible form and the plain one, kept by the other.
    m_text->m_maxVisibleCharacters = 99999;
    (*m_text->m_textInfo->characterInfo)[2].visible = false;
    ExpectBounds({10.5f, 2.5f, 0}, {19, 11, 0}, m_text->GetTextBounds(true));
    // The plain form drops the hidden third record as well but begins at the left edge 0, so it is
    // 20 wide and not 19.
    ExpectBounds({10, 2.5f, 0}, {20, 11, 0}, m_text->GetTextBounds());
    ExpectBounds({20.5f, 4.5f, 0}, {39, 15, 0}, m_text->GetTextBounds(false));

    // A count past the records stops at the last record (an empty one at 0 here); the plain form gives none.
    m_text->m_textInfo->characterCount = 9;
    ExpectBounds({0, 0, 0}, {0, 0, 0}, m_text->GetTextBounds());
    // The empty fourth record has its origin at 0, which pulls the left side from 1 to 0 and
    // widens the result from 39 to 40. Its zero ascender and descender lie inside the existing
    // range.
    ExpectBounds({20, 4.5f, 0}, {40, 15, 0}, m_text->GetTextBounds(false));
    // No characters: the initial extents, a zero centre.
    m_text->m_textInfo->characterCount = 0;
    // Nothing was folded into the starting extents, so the size is negative, -4294967296 on both
    // axes, and must not be taken for a real one.
    ExpectBounds({0, 0, 0}, {-4294967296.0f, -4294967296.0f, 0}, m_text->GetTextBounds());
}

class TextDefaultsTest : public texttest::TextMeasureTest
{
protected:
    // The base set-up has to run first, because the settings and the text changed here come from
    // it.
    void SetUp() override
    {
        TextMeasureTest::SetUp();
        m_settings->wordWrapByDefault = true;
        m_settings->kerningByDefault = true;
        m_settings->extraPaddingByDefault = true;
        m_settings->tintSpritesByDefault = true;
        m_settings->escapeSequencesByDefault = false;
        m_settings->raycastTargetByDefault = false;
        m_settings->defaultFontSize = 36;
        m_settings->autoSizeMinRatio = 0.5f;
        m_settings->autoSizeMaxRatio = 2;
        m_settings->defaultMeshTextSize = Vector2(20, 5);
        m_settings->defaultCanvasTextSize = Vector2(200, 50);
        // A text without a string counts as new. With one set, ApplySettingsDefaults would leave
        // the values alone.
        m_text->m_text = nullptr;
    }
    Vector2 SizeDelta() { return m_text->get_rectTransform()->get_sizeDelta(); }
};

TEST_F(TextDefaultsTest, NewTextsTakeTheSettingsDefaults)
{
    m_text->ApplySettingsDefaults();
    EXPECT_TRUE(m_text->m_wrapWords);
    EXPECT_TRUE(m_text->m_useKerning);
    EXPECT_TRUE(m_text->m_enableExtraPadding);
    EXPECT_TRUE(m_text->m_tintAllSprites);
    EXPECT_FALSE(m_text->m_parseCtrlCharacters);
    EXPECT_FALSE(m_text->get_raycastTarget());
    EXPECT_EQ(36.0f, m_text->m_fontSize);
    EXPECT_EQ(36.0f, m_text->m_fontSizeBase);
    // The limits are ratios of the default size: 36 * 0.5 = 18 and 36 * 2 = 72.
    EXPECT_EQ(18.0f, m_text->m_autoSizeMinimum);
    EXPECT_EQ(72.0f, m_text->m_autoSizeMaximum);
    // Not the 3D mesh text: the canvas default size.
    EXPECT_EQ(200.0f, SizeDelta().x);
    EXPECT_EQ(50.0f, SizeDelta().y);
    EXPECT_FALSE(m_text->get_autoSizeTextContainer());
}

TEST_F(TextDefaultsTest, ATextWithItsTextSetKeepsItsOwnValuesUnlessItWaitsOnResources)
{
    m_text->m_text = Utf16(u"Hi");
    m_text->m_fontSize = 11;
    // The string marks the text as already set up, so none of the defaults are applied: size,
    // wrapping, raycast target and rectangle all stay.
    m_text->ApplySettingsDefaults();
    EXPECT_EQ(11.0f, m_text->m_fontSize);
    EXPECT_FALSE(m_text->m_wrapWords);
    EXPECT_TRUE(m_text->get_raycastTarget());
    EXPECT_NE(200.0f, SizeDelta().x);

    // The waiting flag outweighs the string: the defaults are applied although the text still
    // reads "Hi", and the flag is cleared so that this happens once.
    m_text->m_isWaitingOnResourceLoad = true;
    m_settings->autoSizeContainerByDefault = true;
    m_text->ApplySettingsDefaults();
    EXPECT_EQ(36.0f, m_text->m_fontSize);
    EXPECT_FALSE(m_text->m_isWaitingOnResourceLoad);
    // The container sizes itself instead of taking a default size.
    EXPECT_TRUE(m_text->get_autoSizeTextContainer());
    EXPECT_NE(200.0f, SizeDelta().x);
}

TEST_F(TextDefaultsTest, SpecialCharactersComeFromThePrimaryFontWithOneWarningEachWhenMissing)
{
    m_text->LoadSpecialCharacters(m_font);
    ASSERT_NE(nullptr, m_text->m_underlineCharacter);
    EXPECT_EQ(0x5Fu, m_text->m_underlineCharacter->m_Unicode);
    ASSERT_NE(nullptr, m_text->m_ellipsisCharacter);
    EXPECT_EQ(0x2026u, m_text->m_ellipsisCharacter->m_Unicode);
    EXPECT_EQ(0, m_Log->Count("has no underline character"));

    // The characters listed here are left out of the next sample font, so the list must be filled
    // before SampleFont is called.
    m_left = {'_'};
    RGX_FontAsset* without = SampleFont();
    // The warning quotes the font's name, which the expected message below repeats.
    without->set_name(Utf16(u"Plain Sans"));
    struct Case
    {
        bool suppress;
        int32_t warnings;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}})
    {
        SCOPED_TRACE(c.suppress);
        // Clearing the log makes each count belong to its own case.
        m_Log->Clear();
        m_settings->suppressWarnings = c.suppress;
        m_text->LoadSpecialCharacters(without);
        // The underline found in the first font must not linger: loading from a font without one
        // resets it to null, whether or not the warning is suppressed.
        EXPECT_EQ(nullptr, m_text->m_underlineCharacter);
        EXPECT_NE(nullptr, m_text->m_ellipsisCharacter);
        EXPECT_EQ(c.warnings, m_Log->Count("The font asset Plain Sans has no underline character (U+005F)"));
        EXPECT_EQ(0, m_Log->Count("ellipsis"));
    }
}

TEST_F(TextDefaultsTest, AWeightSelectsItsEntrysTypefaceOrItalicVariant)
{
    RGX_FontAsset* bold = SampleFont();
    RGX_FontAsset* boldItalic = SampleFont();
    (*m_font->m_weightTypefaces)[7].regularTypeface = bold;
    (*m_font->m_weightTypefaces)[3].italicVariant = boldItalic;
    // The typeface table is read from the active font asset, so that has to be the font whose
    // entries were just filled.
    m_text->m_activeFontAsset = m_font;
    struct Case
    {
        int32_t weight;
        int32_t style;
        int32_t activeStyle;
        RGX_FontAsset* expected;
    };
    // The weight divided by 100 is the table index, so 700 and 799 both reach entry 7. Style 2
    // asks for the italic variant, whether it is set on the text or in the active style. An empty
    // slot gives null with no fallback: entry 7 has no italic variant and entry 3 no regular
    // typeface.
    for (const Case& c : {Case{700, 0, 0, bold}, Case{799, 0, 0, bold}, Case{700, 2, 0, nullptr},
                          Case{700, 0, 2, nullptr}, Case{300, 2, 0, boldItalic}, Case{300, 0, 0, nullptr}})
    {
        SCOPED_TRACE(c.weight);
        m_text->m_fontStyle = c.style;
        m_text->m_activeFontStyle = c.activeStyle;
        EXPECT_EQ(c.expected, m_text->FontAssetForWeight(c.weight));
    }
    // Weight 1000 gives index 10, past the end of the table, and raises instead of being clamped.
    EXPECT_EQ("IndexOutOfRangeException", Raised([&] { m_text->FontAssetForWeight(1000); }).first);
}

TEST_F(TextDefaultsTest, CollapsingATagClosesTheCodesUpBehindItsCharacter)
{
    struct Case
    {
        std::u16string source;
        int32_t length;
        std::u16string collapsed;
    };
    // The tag at 1 becomes one line feed and the rest moves up by the tag's length less one; the last places
    // keep what they held.
    for (const Case& c : {Case{u"a<br>b", 4, u"a\nbr>b"}, Case{u"a<b>cd", 3, u"a\ncdcd"}, Case{u"a<bcd", 1, u"a\nbcd"}})
    {
        SCOPED_TRACE(c.length);
        auto* codes = Tarvik::Array<int32_t>::New(int32_t(c.source.size()));
        for (size_t i = 0; i < c.source.size(); ++i)
            (*codes)[int32_t(i)] = c.source[i];
        // For "a<br>b" with length 4, the code at 5 moves up by 3 to place 2, while places 3 to 5
        // keep "r>b". A length of 1 moves nothing and just swaps the character.
        m_text->CollapseTag(codes, 1, c.length, '\n');
        // The array keeps its length, so the whole of it is compared, including the stale codes at
        // the end.
        EXPECT_EQ(std::vector<int32_t>(c.collapsed.begin(), c.collapsed.end()),
                  std::vector<int32_t>(codes->begin(), codes->begin() + codes->Length()));
    }
}
} // namespace textsizestest
