// The walk of the layout pass: what each element's record gets, the hidden prefix, texts without visible
// elements, elements with nothing to show, and a text that cannot be laid out at all.

#include "packages/text/layout/Tests/LayoutTestSupport.h"

namespace layoutwalktest
{
using namespace layouttest;

using LayoutWalkTest = LayoutTest;

TEST_F(LayoutWalkTest, RecordsTakeTheFontMetricsPenPositionsAndLine)
{
    ASSERT_TRUE(Lay(u"ABC"));
    ASSERT_EQ(3, Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        const RGX_CharacterInfo& r = Rec(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.visible);
        // Pen plus bearing gives the left edge, and plus the width the right one: for i = 2 the
        // origin is 20, the quad runs from 21 to 29 and the pen ends at 30.
        EXPECT_FLOAT_EQ(10.0f * float(i), r.origin);
        EXPECT_FLOAT_EQ(10.0f * float(i) + 1.0f, r.bottomLeft.x);
        EXPECT_FLOAT_EQ(-2.0f, r.bottomLeft.y);
        EXPECT_FLOAT_EQ(10.0f * float(i) + 9.0f, r.topRight.x);
        EXPECT_FLOAT_EQ(8.0f, r.topRight.y);
        EXPECT_FLOAT_EQ(10.0f * float(i + 1), r.xAdvance);
        EXPECT_FLOAT_EQ(8.0f, r.ascender);
        EXPECT_FLOAT_EQ(-2.0f, r.descender);
        // Width over height of the quad, 8 / 10.
        EXPECT_FLOAT_EQ(0.8f, r.aspectRatio);
        EXPECT_FLOAT_EQ(1.0f, r.scale);
        EXPECT_EQ(0, r.lineNumber);
        // The vertex records carry the corners.
        EXPECT_FLOAT_EQ(r.topRight.x, r.vertexTopRight.position.x);
        EXPECT_FLOAT_EQ(r.bottomLeft.y, r.vertexBottomLeft.position.y);
    }
    const RGX_LineInfo& line = LineOf(0);
    EXPECT_EQ(0, line.firstCharacterIndex);
    EXPECT_EQ(2, line.lastCharacterIndex);
    EXPECT_EQ(3, line.visibleCharacterCount);
    EXPECT_FLOAT_EQ(8.0f, line.ascender);
    EXPECT_FLOAT_EQ(-2.0f, line.descender);
    EXPECT_FLOAT_EQ(12.0f, line.lineHeight);
    // Extents follow the visible quads, not the pen: the last quad ends at 29 although the pen has
    // reached 30. In the same way the minimum is the first bearing, 1.
    EXPECT_FLOAT_EQ(29.0f, line.extents.max.x);
    EXPECT_FLOAT_EQ(1.0f, m_text->m_textExtents.min.x);
    EXPECT_FLOAT_EQ(29.0f, m_text->m_textExtents.max.x);
    EXPECT_FLOAT_EQ(8.0f, m_text->m_textAscender);
    EXPECT_FLOAT_EQ(7.0f, m_text->m_largestCapHeight);
    EXPECT_EQ(1, m_text->m_layoutPassCount);
}

TEST_F(LayoutWalkTest, HiddenPrefixGetsInvisibleZeroWidthSpaceRecords)
{
    // The first three elements still get records, so indices keep matching the text, but they must
    // not move the pen: record 3 starts at 0 as if it were the first.
    m_text->m_firstVisibleCharacter = 3;
    ASSERT_TRUE(Lay(u"ABCAB"));
    ASSERT_EQ(5, Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(u'\u200B', Rec(i).character) << i;
        EXPECT_FALSE(Rec(i).visible) << i;
    }
    EXPECT_EQ(u'A', Rec(3).character);
    EXPECT_TRUE(Rec(3).visible);
    EXPECT_EQ(0, Rec(3).lineNumber);
    EXPECT_FLOAT_EQ(0.0f, Rec(3).origin);
    EXPECT_FLOAT_EQ(1.0f, Rec(3).bottomLeft.x);
    EXPECT_FLOAT_EQ(10.0f, Rec(4).origin);
}

TEST_F(LayoutWalkTest, OrdinarySpacesHaveRecordsAndALineButNothingVisible)
{
    ASSERT_TRUE(Lay(u"   "));
    ASSERT_EQ(3, Count());
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Rec(i).visible) << i;
    // Spaces are invisible yet advance the pen by 10 each.
    EXPECT_FLOAT_EQ(30.0f, Rec(2).xAdvance);
    EXPECT_EQ(1, Lines());
    EXPECT_EQ(3, LineOf(0).characterCount);
    EXPECT_EQ(0, LineOf(0).visibleCharacterCount);
    EXPECT_EQ(3, LineOf(0).spaceCount);
    EXPECT_EQ(3, m_text->get_textInfo()->spaceCount);
    // With no visible quad nothing widens the extents, so they keep their inverted start values,
    // minimum above maximum. Code that takes a width from them has to expect this.
    EXPECT_EQ(RGX_TextBase::kLargePositiveVector.x, m_text->m_textExtents.min.x);
    EXPECT_EQ(RGX_TextBase::kLargePositiveVector.y, m_text->m_textExtents.min.y);
    EXPECT_EQ(RGX_TextBase::kLargeNegativeVector.x, m_text->m_textExtents.max.x);
    EXPECT_EQ(RGX_TextBase::kLargeNegativeVector.y, m_text->m_textExtents.max.y);
}

TEST_F(LayoutWalkTest, EmptyTextClearsAndZeroesThePreferredSize)
{
    // Preset to a non-zero value, so that the zero below can only come from the clearing.
    m_text->m_preferredWidth = 5;
    EXPECT_FALSE(Lay(u""));
    EXPECT_EQ(std::vector<RGX_TextBase::LayoutClear>{RGX_TextBase::LayoutClear::EmptyText}, m_text->clears);
    EXPECT_EQ(0.0f, m_text->m_preferredWidth);
}

// An element whose prepared record lacks its glyph or sprite entry is skipped; the next element takes the
// record, and so on every pass, also a regenerated one.
TEST_F(LayoutWalkTest, ElementWithNothingToShowIsSkippedAndTheNextTakesItsRecord)
{
    m_text->set_text(Tarvik::String::New("ABC"));
    // The steps of Request are run by hand, because the record has to be damaged between parsing
    // and layout; another parse would prepare it afresh.
    m_text->ParseInputText();
    (*m_text->get_textInfo()->characterInfo)[1].textElement = nullptr;
    m_text->ResetLayoutRequest();
    m_text->GenerateMesh();
    ASSERT_EQ(1, m_text->completed);
    ASSERT_EQ(2, Count());
    EXPECT_EQ(u"AC", Characters());
    // C moves up into record 1 and starts where B would have, so the skipped element takes no
    // width either.
    EXPECT_FLOAT_EQ(10.0f, Rec(1).origin);
    EXPECT_EQ(0, Rec(1).lineNumber);
    EXPECT_EQ(1, LineOf(0).lastCharacterIndex);
    // A second pass without parsing works on records that the first one has already moved
    // together; it must neither bring B back nor drop C.
    m_text->GenerateMesh();
    EXPECT_EQ(u"AC", Characters());

    // A sprite whose entry is not in its asset's table.
    m_text->m_spriteAsset = SpriteSheet({{0x2605, "star"}});
    // The star is given as UTF-8 bytes. The literal is split because a B directly after \x85 would
    // be read as another hex digit.
    m_text->set_text(Tarvik::String::New("A\xE2\x98\x85"
                                         "B"));
    m_text->ParseInputText();
    // Makes sure the star was prepared as a sprite, as otherwise the changed index would prove
    // nothing. The sheet has one entry, so index 7 finds none.
    ASSERT_EQ(RGX_TextElementType::Sprite, (*m_text->get_textInfo()->characterInfo)[1].elementType);
    (*m_text->get_textInfo()->characterInfo)[1].spriteIndex = 7;
    m_text->ResetLayoutRequest();
    m_text->GenerateMesh();
    EXPECT_EQ(u"AB", Characters());
    EXPECT_FLOAT_EQ(10.0f, Rec(1).origin);
}

// A buffer changed after the set-up pass has elements without prepared records: the walk ends at the last record.
TEST_F(LayoutWalkTest, ElementsPastThePreparedRecordsAreNotLaidOut)
{
    m_text->set_text(Tarvik::String::New("AB"));
    m_text->ParseInputText();
    // Puts twelve elements in the parse buffer while records are prepared for two only. The walk
    // has to stop at the records' end instead of following the buffer, and the pass still counts
    // as completed.
    m_text->StringToParseBuffer(Tarvik::String::New("ABCDEFGHIJKL"));
    m_text->ResetLayoutRequest();
    m_text->GenerateMesh();
    EXPECT_EQ(1, m_text->completed);
    EXPECT_EQ(u"AB", Characters());
    EXPECT_EQ(1, LineOf(0).lastCharacterIndex);
}

TEST_F(LayoutWalkTest, NoFontOrNoCharacterTableWarnsAndTouchesNothing)
{
    // Lays out a valid text first, so there are records that the failing passes could wrongly
    // change.
    ASSERT_TRUE(Lay(u"AB"));
    // Nothing fills this asset, so it stands for a font that exists but has no character table.
    RGX_FontAsset* tableless = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
    for (RGX_FontAsset* font : {static_cast<RGX_FontAsset*>(nullptr), tableless})
    {
        m_text->m_fontAsset = font;
        m_text->Forget();
        m_Log->Clear();
        m_text->ResetLayoutRequest();
        m_text->GenerateMesh();
        EXPECT_EQ(1, m_Log->Count(std::to_string(m_text->GetInstanceID())));
        EXPECT_EQ(1, m_Log->Count("has no font asset with a character table"));
        // Unlike an empty text, a text without a usable font is not cleared: its two old records
        // stay, B still at 10 + 1 = 11, and the pass is not counted.
        EXPECT_TRUE(m_text->clears.empty());
        EXPECT_EQ(0, m_text->m_layoutPassCount);
        EXPECT_EQ(2, Count());
        EXPECT_FLOAT_EQ(11.0f, Rec(1).bottomLeft.x);
    }
}

TEST_F(LayoutWalkTest, RequestStartsFromTheRequestedSizeAndClearedAdjustments)
{
    struct Case
    {
        bool autoSize;
        float requested;
        float size;
    };
    // With auto sizing the requested size is held between 10 and 72: 100 becomes 72, 4 becomes 10
    // and 30 stays. Without it the request is ignored and the current 36 remains.
    for (const Case& c : {Case{true, 100, 72}, Case{true, 4, 10}, Case{true, 30, 30}, Case{false, 100, 36}})
    {
        SCOPED_TRACE(testing::Message() << c.autoSize << " " << c.requested);
        m_text->m_enableAutoSizing = c.autoSize;
        m_text->m_autoSizeMinimum = 10;
        m_text->m_autoSizeMaximum = 72;
        m_text->m_fontSize = 36;
        m_text->m_fontSizeBase = c.requested;
        // From here on each field gets a value other than its reset value, so a field that the
        // reset skips is noticed.
        m_text->m_layoutPassCount = 9;
        m_text->m_widthSqueezeStep = 0.2f;
        m_text->m_autoLineSpacing = -3;
        m_text->m_wrapByCharacter = true;
        m_text->m_wasTruncated = true;
        m_text->ResetLayoutRequest();
        EXPECT_EQ(c.size, m_text->m_fontSize);
        // The search bounds are set in the last case too, where auto sizing is off.
        EXPECT_EQ(10.0f, m_text->m_autoSizeLow);
        EXPECT_EQ(72.0f, m_text->m_autoSizeHigh);
        EXPECT_EQ(0, m_text->m_layoutPassCount);
        EXPECT_EQ(0.0f, m_text->m_widthSqueezeStep);
        EXPECT_EQ(0.0f, m_text->m_autoLineSpacing);
        EXPECT_FALSE(m_text->m_wrapByCharacter);
        EXPECT_FALSE(m_text->m_wasTruncated);
    }
}

TEST_F(LayoutWalkTest, VisibleDescenderStopsAtTheVisibleLineLimit)
{
    m_text->m_maxVisibleLines = 1;
    ASSERT_TRUE(Lay(u"A\nA\nA"));
    // The baselines are 0, -12 and -24, so the last line's bottom is -24 - 2 = -26. With the limit
    // of 1 the visible descender stays at the line with index 1, -12 - 2 = -14.
    EXPECT_FLOAT_EQ(-26.0f, m_text->m_textDescender);
    EXPECT_FLOAT_EQ(-14.0f, m_text->m_maxVisibleDescender);
    m_text->m_useMaxVisibleDescender = false;
    ASSERT_TRUE(Lay(u"A\nA\nB"));
    // Without the stop it follows the text down to the last line.
    EXPECT_FLOAT_EQ(-26.0f, m_text->m_maxVisibleDescender);
}

TEST_F(LayoutWalkTest, ColourTagsReachTheRecordsUnlessOverridden)
{
    ASSERT_TRUE(Lay(u"A<color=#FF0000>B"));
    EXPECT_EQ(255, Rec(1).color.r);
    EXPECT_EQ(0, Rec(1).color.g);
    EXPECT_EQ(0, Rec(1).vertexTopLeft.color.g);
    // A stands before the tag and keeps the text's own colour, in which green is 255.
    EXPECT_EQ(255, Rec(0).vertexTopLeft.color.g);
    m_text->m_overrideHtmlColors = true;
    ASSERT_TRUE(Lay(u"A<color=#00FF00>B"));
    // A green tag that took effect would give red 0; 255 shows that the vertex colour was left
    // alone.
    EXPECT_EQ(255, Rec(1).vertexTopLeft.color.r);
}
} // namespace layoutwalktest
