// Where lines end: break points, the width test, wraps back to the last break, East Asian rules, line feeds,
// the lift of a line that grew, fixed line heights and the growth of the line array. Every 'A' advances by
// 10 units, so a width of 35 holds three of them.

#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/layout/Tests/LayoutTestSupport.h"

namespace linebreakingtest
{
using namespace layouttest;

class LineBreakingTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        m_text->m_wrapWords = true;
    }
    std::vector<int32_t> StartsOf(const std::u16string& text, float width)
    {
        m_text->m_innerWidth = width;
        EXPECT_TRUE(Lay(text));
        EXPECT_EQ(int32_t(LineStarts().size()), Lines());
        return LineStarts();
    }
    static Tarvik::Dictionary<int32_t, char16_t>* Set(std::initializer_list<char16_t> codes)
    {
        auto* set = Tarvik::New<Tarvik::Dictionary<int32_t, char16_t>>();
        for (char16_t c : codes)
            set->Add(int32_t(c), c);
        return set;
    }
};

TEST_F(LineBreakingTest, LinesBreakAtTheLastBreakOrBeforeTheFirstElementThatDoesNotFit)
{
    struct Case
    {
        const char16_t* text;
        float width;
        int32_t alignment;
        std::vector<int32_t> starts;
    };
    const Case cases[] = {
        // A word longer than the line, the same way on every line.
        {u"AAAAAAAAAA", 35, 257, {0, 3, 6, 9}},
        {u"AA AA", 35, 257, {0, 3}},
        // Spaces are never tested against the width.
        {u"AA    ", 25, 257, {0}},
        {u"AA  AA", 25, 257, {0, 4}},
        // Justified and flush lines may run 5 % past the width.
        {u"AAAA", 39, 257, {0, 3}},
        {u"AAAA", 39, 264, {0}},
        {u"AAAA", 39, 272, {0}},
        {u"AAAAA", 39, 264, {0, 4}},
        // A line feed always ends a line; a carriage return only returns the pen.
        {u"AA\nAA", 1000, 257, {0, 3}},
        {u"AA\rA", 1000, 257, {0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text))
                                        << " width " << c.width << " alignment " << c.alignment);
        m_text->m_textAlignment = c.alignment;
        EXPECT_EQ(c.starts, StartsOf(c.text, c.width));
    }
    m_text->m_textAlignment = 257;
    StartsOf(u"AA\nAA", 1000);
    EXPECT_EQ(2, LineOf(0).lastCharacterIndex);
    EXPECT_FLOAT_EQ(-12.0f, LineOf(1).baseline);
    EXPECT_FLOAT_EQ(-12.0f, Rec(3).baseLine);
    StartsOf(u"AA\rA", 1000);
    EXPECT_FLOAT_EQ(0.0f, Rec(3).origin);
}

TEST_F(LineBreakingTest, WrappedLinesAdvanceByTheLineHeightAndRecordTheirBounds)
{
    // The breaking space ends the line it is on; the next line starts with the word that did not fit.
    ASSERT_EQ((std::vector<int32_t>{0, 4, 8}), StartsOf(u"AAA AAA AA", 35));
    for (int32_t line = 0; line < 3; ++line)
    {
        SCOPED_TRACE(line);
        EXPECT_FLOAT_EQ(-12.0f * float(line), LineOf(line).baseline);
        EXPECT_FLOAT_EQ(35.0001f, LineOf(line).width);
        EXPECT_FLOAT_EQ(1.0f, LineOf(line).extents.min.x);
    }
    EXPECT_EQ(4, LineOf(0).characterCount);
    EXPECT_EQ(3, LineOf(0).visibleCharacterCount);
    EXPECT_EQ(7, LineOf(1).lastCharacterIndex);
    EXPECT_EQ(6, LineOf(1).lastVisibleCharacterIndex);
    EXPECT_FLOAT_EQ(29.0f, LineOf(0).extents.max.x);
    EXPECT_FLOAT_EQ(-26.0f, m_text->m_textDescender);
}

TEST_F(LineBreakingTest, FirstElementWiderThanTheLineGoesToHorizontalOverflow)
{
    m_text->masking = true;
    EXPECT_EQ((std::vector<int32_t>{0, 1}), StartsOf(u"AB", 5));
    EXPECT_EQ(2, m_text->maskSwitches);
    EXPECT_TRUE(Rec(0).visible);
    EXPECT_TRUE(Rec(1).visible);
}

TEST_F(LineBreakingTest, NoBreakCharactersNeverOfferABreakAndHyphensDo)
{
    // "A AA" then the character, then "AAA": where the second line starts tells whether it offered a break.
    const std::pair<char16_t, int32_t> cases[] = {
        {u'-', 5},      {u' ', 5},      {u'\u2009', 5}, {u'\u00A0', 2},
        {u'\u2007', 2}, {u'\u2011', 2}, {u'\u202F', 2}, {u'\u2060', 2},
    };
    for (const auto& [c, start] : cases)
    {
        SCOPED_TRACE(int32_t(c));
        const std::vector<int32_t> starts = StartsOf(std::u16string(u"A AA") + c + u"AAA", 55);
        ASSERT_GE(starts.size(), 2u);
        EXPECT_EQ(start, starts[1]);
    }
    StartsOf(u"A AA-AAA", 55);
    EXPECT_EQ(4, LineOf(0).lastCharacterIndex);
    EXPECT_EQ(u'-', Rec(4).character);
}

TEST_F(LineBreakingTest, EastAsianTextBreaksAnywhereButAroundTheSettingsCharacters)
{
    const std::u16string text = u"\u4E00\u4E8C\u4E09\u56DB\u4E94";
    EXPECT_EQ((std::vector<int32_t>{0, 3}), StartsOf(text, 35));
    m_settings->lineBreakRules = Tarvik::New<RGX_LineBreakRules>();
    m_settings->lineBreakRules->followingCharacters = Set({u'\u56DB'});
    EXPECT_EQ((std::vector<int32_t>{0, 2}), StartsOf(text, 35));
    m_settings->lineBreakRules->followingCharacters = nullptr;
    m_settings->lineBreakRules->leadingCharacters = Set({u'\u4E09'});
    EXPECT_EQ((std::vector<int32_t>{0, 2}), StartsOf(text, 35));
}

TEST_F(LineBreakingTest, SoftHyphenAtTheBreakBecomesAHyphenAndThePassStartsOver)
{
    const std::vector<int32_t> starts = StartsOf(u"AA\u00ADAA", 35);
    EXPECT_EQ((std::vector<int32_t>{0, 3}), starts);
    EXPECT_EQ(2u, m_text->passes.size());
    EXPECT_EQ(u'-', Rec(2).character);
    EXPECT_TRUE(Rec(2).visible);
    EXPECT_FLOAT_EQ(29.0f, Rec(2).topRight.x);
    EXPECT_TRUE(m_text->m_wasTruncated);
    // The next request parses the text again: a wide line shows the soft hyphen as nothing.
    m_text->m_innerWidth = 1000;
    m_text->Forget();
    m_text->Request();
    EXPECT_EQ(u'\u00AD', Rec(2).character);
    EXPECT_EQ(1u, m_text->passes.size());
}

TEST_F(LineBreakingTest, TallerElementPushesItsOwnLineDownNotTheLinesAbove)
{
    StartsOf(u"A\nA<size=20>A</size>A", 1000);
    EXPECT_FLOAT_EQ(0.0f, Rec(0).baseLine);
    EXPECT_FLOAT_EQ(0.0f, LineOf(0).baseline);
    ASSERT_EQ(1u, m_text->offsets.size());
    EXPECT_EQ(2, m_text->offsets[0].first);
    EXPECT_EQ(3, m_text->offsets[0].last);
    EXPECT_FLOAT_EQ(8.0f, m_text->offsets[0].delta);
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_FLOAT_EQ(-20.0f, Rec(i).baseLine) << i;
    EXPECT_FLOAT_EQ(-20.0f, LineOf(1).baseline);
    EXPECT_FLOAT_EQ(-4.0f, LineOf(1).ascender);
}

TEST_F(LineBreakingTest, FixedLineHeightReplacesTheAscenderBasedAdvance)
{
    StartsOf(u"<line-height=30>A\nA\nA", 1000);
    EXPECT_FLOAT_EQ(-30.0f, Rec(2).baseLine);
    EXPECT_FLOAT_EQ(-60.0f, Rec(4).baseLine);
    EXPECT_TRUE(m_text->offsets.empty());
}

TEST_F(LineBreakingTest, LineArrayGrowsByPowersOfTwoThenBy256)
{
    const std::pair<int32_t, int32_t> cases[] = {{2, 2}, {3, 4}, {5, 8}, {1025, 2048}, {2049, 2304}};
    for (const auto& [lines, length] : cases)
    {
        SCOPED_TRACE(lines);
        std::u16string text;
        for (int32_t i = 1; i < lines; ++i)
            text += u"A\n";
        text += u"A";
        m_text->Forget();
        m_text->set_text(Tarvik::String::NewUtf16(text.data(), int32_t(text.size())));
        m_text->Request();
        EXPECT_EQ(lines, Lines());
        EXPECT_EQ(length, m_text->get_textInfo()->lineInfo->Length());
    }
}
} // namespace linebreakingtest
