// Texts that do not fit: the auto-size search and its squeeze steps, the pass limit, and the overflow modes
// (truncate, ellipsis, page, linked). An 'A' is as wide as the font size (10 units at size 10); a line of
// size 10 is 12 high, so an area 15 high holds one line and 25 two.

#include "packages/text/layout/Tests/LayoutTestSupport.h"

#include <cmath>

namespace overflowtest
{
using namespace layouttest;

class OverflowTest : public LayoutTest
{
protected:
    void AutoSize(float min, float max, float requested)
    {
        m_text->m_enableAutoSizing = true;
        m_text->m_autoSizeMinimum = min;
        m_text->m_autoSizeMaximum = max;
        m_text->m_fontSizeBase = requested;
    }
    static bool OnGrid(float size) { return std::fabs(size * 20.0f - std::round(size * 20.0f)) < 1e-3f; }
    std::vector<bool> Visibility(RecordingText* on = nullptr) const
    {
        std::vector<bool> v;
        for (int32_t i = 0; i < Count(on); ++i)
            v.push_back(Rec(i, on).visible);
        return v;
    }
};

TEST_F(OverflowTest, TextThatFitsGrowsByBisectionUpToTheMaximumAndStops)
{
    AutoSize(10, 72, 10);
    ASSERT_TRUE(Lay(u"A"));
    const std::vector<float> expected = {10,     41,     56.5f, 64.25f, 68.15f, 70.1f,
                                         71.05f, 71.55f, 71.8f, 71.9f,  71.95f, 72};
    ASSERT_EQ(expected.size(), m_text->passes.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(expected[k], m_text->passes[k].fontSize, 1e-4f) << k;
    EXPECT_EQ(1, m_text->completed);
    EXPECT_FLOAT_EQ(72.0f, m_text->m_fontSize);
    EXPECT_FLOAT_EQ(7.2f, Rec(0).scale);

    // At the maximum already: one pass.
    AutoSize(10, 72, 72);
    ASSERT_TRUE(Lay(u"B"));
    EXPECT_EQ(1u, m_text->passes.size());
}

TEST_F(OverflowTest, SizeSearchEndsOnAMultipleOfAFiftiethWithinTheWindow)
{
    // Four 'A's fit 100 units up to size 25.
    m_text->m_innerWidth = 100;
    for (float requested : {10.0f, 72.0f, 30.0f})
    {
        SCOPED_TRACE(requested);
        AutoSize(10, 72, requested);
        ASSERT_TRUE(Lay(u"AAAA"));
        const float size = m_text->m_fontSize;
        EXPECT_TRUE(OnGrid(size)) << size;
        EXPECT_LE(4.0f * size, 100.0001f);
        EXPECT_GE(size, 24.95f);
        EXPECT_LE(m_text->m_autoSizeHigh - m_text->m_autoSizeLow, 0.051f);
        EXPECT_LE(m_text->passes.size(), 21u);
        EXPECT_EQ(1, Lines());
    }
}

TEST_F(OverflowTest, CharacterWidthIsSqueezedInHundredthsBeforeTheFirstSizeStep)
{
    m_text->m_innerWidth = 100;
    m_text->m_maxWidthSqueeze = 2.5f;
    AutoSize(10, 72, 30);
    ASSERT_TRUE(Lay(u"AAAA"));
    ASSERT_GE(m_text->passes.size(), 5u);
    for (int32_t k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(30.0f, m_text->passes[k].fontSize) << k;
        EXPECT_NEAR(0.01f * float(k), m_text->passes[k].widthAdjustment, 1e-5f) << k;
    }
    EXPECT_FLOAT_EQ(20.0f, m_text->passes[4].fontSize);
    EXPECT_NEAR(0.03f, m_text->passes[4].widthAdjustment, 1e-5f);
}

TEST_F(OverflowTest, LineSpacingIsSqueezedFirstAndOnlyFromTheSecondLine)
{
    m_text->m_wrapWords = true;
    m_text->m_innerWidth = 35;
    m_text->m_marginHeight = 15;
    m_text->m_lineSpacingMax = -2;
    AutoSize(5, 72, 10);
    // The space gives the wrap a break, so the first size step comes from the height.
    ASSERT_TRUE(Lay(u"AA AA"));
    ASSERT_GE(m_text->passes.size(), 4u);
    const float spacing[] = {0, -1, -2};
    for (int32_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(10.0f, m_text->passes[k].fontSize) << k;
        EXPECT_FLOAT_EQ(spacing[k], m_text->passes[k].lineSpacingAdjustment) << k;
    }
    EXPECT_FLOAT_EQ(7.5f, m_text->passes[3].fontSize);

    // One line too tall goes to a size step at once.
    m_text->m_marginHeight = 5;
    ASSERT_TRUE(Lay(u"A"));
    ASSERT_GE(m_text->passes.size(), 2u);
    EXPECT_FLOAT_EQ(0.0f, m_text->passes[1].lineSpacingAdjustment);
    EXPECT_FLOAT_EQ(7.5f, m_text->passes[1].fontSize);
}

TEST_F(OverflowTest, SizeStepAfterMoreThanTwentyPassesEndsWithoutGeometry)
{
    AutoSize(1, 1000000, 1);
    EXPECT_FALSE(Lay(u"A"));
    EXPECT_EQ(21u, m_text->passes.size());
    EXPECT_EQ(0, m_text->completed);
    EXPECT_TRUE(m_text->clears.empty());
    // The size keeps the last one tried, which no pass laid out.
    EXPECT_GT(m_text->m_fontSize, m_text->passes.back().fontSize);
}

TEST_F(OverflowTest, TruncateHidesPastTheEdgeAndCutsATextTooTall)
{
    m_text->m_overflow = 3;
    m_text->m_innerWidth = 35;
    m_text->masking = true;
    ASSERT_TRUE(Lay(u"AAAAA"));
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false}), Visibility());
    EXPECT_EQ(1u, m_text->passes.size());
    EXPECT_EQ(2, m_text->maskSwitches);

    m_text->m_wrapWords = true;
    m_text->m_marginHeight = 15;
    ASSERT_TRUE(Lay(u"AAAAAAAAA"));
    EXPECT_EQ(2u, m_text->passes.size());
    EXPECT_EQ(u"AAA", Characters());
    EXPECT_TRUE(m_text->m_wasTruncated);
    EXPECT_EQ(1, Lines());
}

TEST_F(OverflowTest, EllipsisReplacesTheLastFittingCharacterOrClearsOnTheFirstLine)
{
    m_text->m_overflow = 1;
    m_text->m_innerWidth = 35;
    m_text->LoadSpecialCharacters(m_font);
    ASSERT_NE(nullptr, m_text->m_ellipsisCharacter);
    ASSERT_TRUE(Lay(u"AAAAA"));
    EXPECT_EQ(u"AA\u2026", Characters());
    EXPECT_EQ(m_text->m_ellipsisCharacter, Rec(2).textElement);
    EXPECT_TRUE(Rec(2).visible);
    EXPECT_TRUE(m_text->m_wasTruncated);

    // Too tall from the second line: the last record that fits becomes the ellipsis.
    m_text->m_wrapWords = true;
    m_text->m_marginHeight = 15;
    ASSERT_TRUE(Lay(u"AAAAAAAAA"));
    EXPECT_EQ(u"AA\u2026", Characters());
    EXPECT_EQ(m_text->m_ellipsisCharacter, Rec(2).textElement);

    // Too tall on the first line: nothing is drawn.
    m_text->m_marginHeight = 5;
    EXPECT_FALSE(Lay(u"AA"));
    EXPECT_EQ(std::vector<RGX_TextBase::LayoutClear>{RGX_TextBase::LayoutClear::FirstLineCut}, m_text->clears);
}

TEST_F(OverflowTest, MissingEllipsisWarnsNamingTheFontAndStillCuts)
{
    m_font->set_name(Tarvik::String::New("Sample Font"));
    m_text->m_overflow = 1;
    m_text->m_innerWidth = 35;
    m_Log->Clear();
    ASSERT_TRUE(Lay(u"AAAAA"));
    EXPECT_EQ(1, m_Log->Count("Sample Font"));
    EXPECT_EQ(1, m_Log->Count("U+2026"));
    ASSERT_EQ(3, Count());
    EXPECT_EQ(u'\u2026', Rec(2).character);
    EXPECT_NE(nullptr, Rec(2).textElement);
    EXPECT_NE(m_text->m_ellipsisCharacter, Rec(2).textElement);
}

TEST_F(OverflowTest, LinkedTextTakesTheRestOrAllOfIt)
{
    RecordingText* linked = NewRecordingText();
    m_text->m_overflow = 6;
    m_text->m_linkedTextComponent = linked;
    m_text->m_wrapWords = true;
    m_text->m_innerWidth = 35;
    m_text->m_marginHeight = 15;
    ASSERT_TRUE(Lay(u"AAAAAA"));
    EXPECT_EQ(u"AAA", Characters());
    EXPECT_TRUE(m_text->m_wasTruncated);
    EXPECT_EQ(3, linked->m_firstVisibleCharacter);
    ASSERT_EQ(6, Count(linked));
    EXPECT_EQ((std::vector<bool>{false, false, false, true, true, true}), Visibility(linked));
    EXPECT_FLOAT_EQ(0.0f, Rec(3, linked).origin);

    // Not even the first line fits: all of it goes over and this text is cleared.
    m_text->m_marginHeight = 5;
    EXPECT_FALSE(Lay(u"AAAA"));
    EXPECT_EQ(std::vector<RGX_TextBase::LayoutClear>{RGX_TextBase::LayoutClear::LinkedFirstLine}, m_text->clears);
    EXPECT_EQ(0, linked->m_firstVisibleCharacter);
    EXPECT_EQ(4, Count(linked));
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), Visibility(linked));

    // A text linked to itself keeps its text.
    m_text->m_linkedTextComponent = m_text;
    m_text->m_marginHeight = 15;
    ASSERT_TRUE(Lay(u"AAAAAA"));
    EXPECT_EQ(u"AAA", Characters());
}

TEST_F(OverflowTest, PagesCountFromZeroAndRecordTheFirstOverflowOnce)
{
    m_text->m_overflow = 5;
    m_text->m_wrapWords = true;
    m_text->m_innerWidth = 35;
    // A larger text first leaves deeper page descenders behind: each page starts its own.
    m_text->m_fontSize = 20;
    m_text->m_marginHeight = 25;
    ASSERT_TRUE(Lay(u"AAA"));
    ASSERT_FLOAT_EQ(-4.0f, (*m_text->get_textInfo()->pageInfo)[1].descender);
    m_text->m_fontSize = 10;
    m_text->m_marginHeight = 15;
    ASSERT_TRUE(Lay(u"AAAAAAAAA"));
    ASSERT_EQ(9, Count());
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(i / 3, Rec(i).pageNumber) << i;
        // Every page starts at the top.
        EXPECT_FLOAT_EQ(0.0f, Rec(i).baseLine) << i;
    }
    EXPECT_EQ(2, m_text->m_pageIndex);
    EXPECT_EQ(3, m_text->m_firstOverflowCharacterIndex);
    const auto& pages = *m_text->get_textInfo()->pageInfo;
    for (int32_t p = 0; p < 3; ++p)
    {
        EXPECT_EQ(3 * p, pages[p].firstCharacterIndex) << p;
        EXPECT_EQ(3 * p + 2, pages[p].lastCharacterIndex) << p;
        EXPECT_FLOAT_EQ(-2.0f, pages[p].descender) << p;
        EXPECT_FLOAT_EQ(8.0f, pages[p].ascender) << p;
    }

    // The first code point alone does not fit.
    m_text->m_marginHeight = 5;
    EXPECT_FALSE(Lay(u"A"));
    EXPECT_EQ(std::vector<RGX_TextBase::LayoutClear>{RGX_TextBase::LayoutClear::PageStart}, m_text->clears);
}
} // namespace overflowtest
