// The vertex pass through the recording text as a 3D-like and a canvas-like component: block and line
// placement, second texture coordinates, visible limits, quads in the buffers and the uploaded mesh, words,
// decorations and the counts.

#include "packages/text/layout/Tests/LayoutTestSupport.h"

#include "ScriptAPI/Core/Mesh.h"
#include "packages/text/core/RGX_MeshInfo.h"
#include "packages/text/layout/RGX_VertexPass.h"

#include <cmath>

namespace layouttest
{
namespace
{
using ZorvaEngine::Color32;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// Tests go through Draw and then compare up to three places: the records (Rec), the vertex buffers
// in the text info (Buffer) and the mesh uploaded from them. Buffer, Info and Words look at
// m_text, so a test on another component reads it through Rec with that component.
class VertexPassTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        // The underscore is what Draw looks up for the decorations. The soft hyphen, zero width
        // space and word joiner serve the justification test, and the curly apostrophe serves the
        // word test.
        m_font = SampleFont(u"abcdefghijklmnopqrstuvwxyz '!_-.\u00A0\u00AD\u200B\u2060\u2019");
        m_font->m_atlasWidth = 100;
        m_font->m_atlasHeight = 200;
        m_font->m_faceMetrics.m_UnderlineOffset = -1.0f;
        m_font->m_faceMetrics.m_UnderlineThickness = 1.0f;
        // StrikethroughSplitsAtASizeChange repeats this 3 as a literal, so a change here has to be
        // made there too.
        m_font->m_faceMetrics.m_StrikethroughOffset = 3.0f;
        m_text = NewVertexText(RecordingText::Variant::Mesh);
    }
    RecordingText* NewVertexText(RecordingText::Variant variant)
    {
        RecordingText* text = NewRecordingText();
        text->variant = variant;
        return text;
    }
    // The underline glyph is set before Lay because the vertex pass emits the decorations during
    // that call. Without it the geometry builders add nothing and log a warning.
    bool Draw(const std::u16string& s, RecordingText* on = nullptr)
    {
        RecordingText* text = on == nullptr ? m_text : on;
        RGX_FontCharacter* underline = nullptr;
        m_font->get_characterLookup()->TryGetValue(u'_', underline);
        text->m_underlineCharacter = underline;
        return Lay(s, text);
    }
    RGX_MeshInfo& Buffer(int32_t m = 0) { return (*m_text->get_textInfo()->meshInfo)[m]; }
    RGX_TextInfo& Info() { return *m_text->get_textInfo(); }
    std::vector<std::pair<int32_t, int32_t>> Words()
    {
        // The records this pass wrote: each also counted on its line (wordCount alone is 1 for none).
        int32_t written = 0;
        // For "!!" the lines add up to 0 words and the result is empty, although Info().wordCount
        // is 1.
        for (int32_t l = 0; l < Info().lineCount; ++l)
            written += (*Info().lineInfo)[l].wordCount;
        std::vector<std::pair<int32_t, int32_t>> words;
        // The second bound keeps a wrong line count from reading past the word array.
        for (int32_t w = 0; w < written && w < Info().wordInfo->Length(); ++w)
        {
            const RGX_WordInfo& word = (*Info().wordInfo)[w];
            words.emplace_back(word.firstCharacterIndex, word.lastCharacterIndex);
        }
        return words;
    }
};

TEST_F(VertexPassTest, WordsFollowLettersDigitsHyphensAndInnerApostrophes)
{
    struct Case
    {
        // Word pairs are the first and last record index, both inclusive. In "'quoted' text" the
        // opening apostrophe is record 0, so the words are 1..6 and 9..12.
        std::u16string text;
        std::vector<std::pair<int32_t, int32_t>> words;
        int32_t wordCount;
    };
    const Case cases[] = {
        {u"well-known", {{0, 9}}, 1},
        {u"don't", {{0, 4}}, 1},
        {u"don\u2019t go", {{0, 4}, {6, 7}}, 2},
        {u"'quoted' text", {{1, 6}, {9, 12}}, 2},
        // A closing apostrophe never keeps the word open.
        {u"ab'", {{0, 1}}, 1},
        // A leading space gives an empty first word.
        {u" ab", {{0, -1}, {1, 2}}, 2},
        {u"!!", {}, 1},
    };
    for (const Case& c : cases)
    {
        // Narrowing the UTF-16 units to char garbles U+2019, which affects the failure label and
        // nothing else.
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        ASSERT_TRUE(Draw(c.text));
        EXPECT_EQ(c.words, Words());
        EXPECT_EQ(c.wordCount, Info().wordCount);
        if (!c.words.empty() && c.words[0].second == -1)
        {
            // First 0 and last -1 give -1 - 0 + 1 = 0 characters.
            EXPECT_EQ(0, (*Info().wordInfo)[0].characterCount);
        }
    }
}

TEST_F(VertexPassTest, EveryAlignmentSumPlacesTheBlockByItsVerticalRow)
{
    RecordingText& t = *m_text;
    // AnchorOffset is called directly on fields set by hand, with no layout in between. The
    // corners are symmetric about y 0, so the middle rows show their offset alone; x is the left
    // edge -50 plus the left margin 3.
    t.cornerBottomLeft = Vector3{-50, -100, 0};
    t.cornerTopLeft = Vector3{-50, 100, 0};
    t.m_margin = ZorvaEngine::Vector4{3, 4, 6, 5};
    t.m_textAscender = 8;
    t.m_maxVisibleDescender = -2;
    t.m_largestCapHeight = 7;
    t.m_textExtents.min = Vector2{0, -1};
    t.m_textExtents.max = Vector2{20, 9};
    struct Row
    {
        int32_t flag;
        Vector3 anchor;
    };
    // Worked out, the y values are 88 for top, -2.5 for middle, -93 for bottom, 0 for baseline,
    // -3.5 for geometry and 1 for capline. Margin 4 is the top one and 5 the bottom one.
    const Row rows[] = {
        {kAlignTop, {-47, 100 - 8 - 4, 0}},
        {kAlignMiddle, {-47, -0.5f * (4 + 8 - 2 - 5), 0}},
        {kAlignBottom, {-47, -100 + 5 + 2, 0}},
        {kAlignBaseline, {-47, 0, 0}},
        {kAlignGeometry, {-47, -0.5f * (4 + 9 - 1 - 5), 0}},
        {kAlignCapline, {-47, -0.5f * (7 - 4 - 5), 0}},
    };
    for (const Row& row : rows)
        for (int32_t horizontal : {1, 2, 4, 8, 16, 32})
        {
            // One row flag plus one horizontal flag makes a valid sum, 36 in all, and the
            // horizontal part must not change the anchor.
            t.m_textAlignment = row.flag + horizontal;
            SCOPED_TRACE(t.m_textAlignment);
            const Vector3 anchor = RGX_VertexPass::AnchorOffset(t);
            EXPECT_FLOAT_EQ(row.anchor.x, anchor.x);
            EXPECT_FLOAT_EQ(row.anchor.y, anchor.y);
        }
    // None of these is one row plus one horizontal flag: 259 ends in the two bits 1 and 2, 256 has
    // no horizontal flag, 1 has no row, and 64 is not among the six horizontal ones. Such sums
    // give a zero offset.
    for (int32_t odd : {259, 256, 1, 768, 256 + 64})
    {
        t.m_textAlignment = odd;
        const Vector3 anchor = RGX_VertexPass::AnchorOffset(t);
        EXPECT_EQ(0.0f, anchor.x) << odd;
        EXPECT_EQ(0.0f, anchor.y) << odd;
    }
}

TEST_F(VertexPassTest, JustifiedLinesSpreadTheirGapOverSpacesAndLetters)
{
    m_text->m_wrapWords = true;
    m_text->m_innerWidth = 135.0f;
    m_text->m_textAlignment = kAlignTop + kAlignLeft;
    ASSERT_TRUE(Draw(u"abc abc abc abc"));
    ASSERT_EQ(2, Info().lineCount);
    // Drawing again overwrites the records, so the left-aligned positions are copied out first and
    // serve as the baseline for the shifts.
    std::vector<float> left;
    for (int32_t i = 0; i < Count(); ++i)
        left.push_back(Rec(i).bottomLeft.x);

    m_text->m_textAlignment = kAlignTop + kAlignJustified;
    ASSERT_TRUE(Draw(u"abc abc abc abc"));
    const RGX_LineInfo& first = LineOf(0);
    const float gap = first.width - first.maxAdvance;
    // With no gap to spread, the shifts below would all be zero and prove nothing.
    ASSERT_GT(gap, 1.0f);
    // Ratio 0.4 over 8 letter steps and 0.6 over 2 gaps: the line's last letter takes the whole gap.
    EXPECT_FLOAT_EQ(0.0f, Rec(0).bottomLeft.x - left[0]);
    // For a gap of 20 a letter step is 20 * 0.4 / 8 = 1 and a space adds 20 * 0.6 / 2 = 6. Record
    // 1 moves by 1, record 3 (the first space) by 2 + 6 = 8, and record 10 by 8 + 12 = 20.
    EXPECT_NEAR(gap * 0.4f / 8, Rec(1).bottomLeft.x - left[1], 1e-4f);
    EXPECT_NEAR(gap * 0.4f / 8 * 2 + gap * 0.6f / 2, Rec(3).bottomLeft.x - left[3], 1e-4f);
    EXPECT_NEAR(gap, Rec(10).bottomLeft.x - left[10], 1e-4f);
    // The paragraph's last line is laid out like Left.
    for (int32_t i = LineOf(1).firstCharacterIndex; i < Count(); ++i)
        EXPECT_FLOAT_EQ(left[i], Rec(i).bottomLeft.x) << i;

    // Soft hyphen, zero width space and word joiner take the offset of the character before them.
    const std::u16string joined = u"ab\u200Bc\u2060d\u00ADe abc abc abc";
    m_text->m_textAlignment = kAlignTop + kAlignLeft;
    ASSERT_TRUE(Draw(joined));
    left.clear();
    for (int32_t i = 0; i < Count(); ++i)
        left.push_back(Rec(i).bottomLeft.x);
    m_text->m_textAlignment = kAlignTop + kAlignJustified;
    ASSERT_TRUE(Draw(joined));
    ASSERT_EQ(joined.size(), size_t(Count()));
    for (int32_t i : {2, 4, 6})
        EXPECT_FLOAT_EQ(Rec(i - 1).bottomLeft.x - left[i - 1], Rec(i).bottomLeft.x - left[i]) << i;
}

TEST_F(VertexPassTest, FlushLineWithoutGlyphGapsStaysFinite)
{
    // A flush line whose counts leave no glyph gap to widen (v = 0): the letter step is skipped.
    m_text->m_textAlignment = kAlignTop + kAlignFlush;
    m_text->m_innerWidth = 100.0f;
    ASSERT_TRUE(Draw(u"ab"));
    RGX_LineInfo& line = (*Info().lineInfo)[0];
    // The counts are changed between the layout and a second vertex pass, since "ab" by itself has
    // a glyph gap. One visible character less one leaves 0 to divide by.
    line.visibleCharacterCount = 1;
    line.controlCharacterCount = 0;
    m_text->RunVertexPass();
    for (int32_t i = 0; i < Count(); ++i)
    {
        EXPECT_TRUE(std::isfinite(Rec(i).bottomLeft.x)) << i;
        EXPECT_TRUE(std::isfinite(Rec(i).vertexBottomLeft.position.x)) << i;
    }
}

TEST_F(VertexPassTest, SecondCoordinatesPackTheMappingAndTheSignedScale)
{
    // The packed value is floor(u * 511) * 4096 + floor(v * 511). For (0.5, 0.5) both floors are
    // 255, giving 255 * 4096 + 255 = 1044735. Values stay below 2^24, so a float holds them
    // exactly and EXPECT_EQ is fitting.
    EXPECT_EQ(511.0f, RGX_TextBase::PackUv(0, 1));
    EXPECT_EQ(2093056.0f, RGX_TextBase::PackUv(1, 0));
    EXPECT_EQ(2093567.0f, RGX_TextBase::PackUv(1, 1));
    EXPECT_EQ(1044735.0f, RGX_TextBase::PackUv(0.5f, 0.5f));
    EXPECT_EQ(Vector2(1044735.0f, 3.0f), RGX_TextBase::PackUv(0.5f, 0.5f, 3.0f));

    ASSERT_TRUE(Draw(u"a<b>b</b>"));
    const RGX_CharacterInfo& a = Rec(0);
    // The corners map to (0, 0), (0, 1), (1, 1) and (1, 0), clockwise from the bottom left.
    // Buffers use the same order, which is why vertex 2 is the top right and vertex 3 the bottom
    // right.
    EXPECT_EQ(0.0f, a.vertexBottomLeft.uv2.x);
    EXPECT_EQ(511.0f, a.vertexTopLeft.uv2.x);
    EXPECT_EQ(2093567.0f, a.vertexTopRight.uv2.x);
    EXPECT_EQ(2093056.0f, a.vertexBottomRight.uv2.x);
    EXPECT_GT(a.vertexBottomLeft.uv2.y, 0.0f);
    // Synthetic bold from the regular typeface flips the sign.
    EXPECT_FLOAT_EQ(-a.vertexBottomLeft.uv2.y, Rec(1).vertexBottomLeft.uv2.y);
    // The copies in the buffer and the uploaded mesh carry the same values.
    EXPECT_EQ(2093567.0f, (*Buffer().texCoords1)[2].x);
    Tarvik::Array<Vector2>* uploaded = m_text->m_mesh->get_uv2();
    ASSERT_NE(nullptr, uploaded);
    EXPECT_EQ(2093056.0f, (*uploaded)[3].x);
}

TEST_F(VertexPassTest, LineOffsetOfTheMappingWrapsAtOne)
{
    m_text->m_horizontalMapping = 1;
    m_text->m_uvLineOffset = 0.5f;
    ASSERT_TRUE(Draw(u"a\nb\nc"));
    // Line 0 starts at u 0, line 1 at 0.5, line 2 at 1.0 mod 1 = 0.
    EXPECT_EQ(RGX_TextBase::PackUv(0, 0), Rec(0).vertexBottomLeft.uv2.x);
    EXPECT_EQ(RGX_TextBase::PackUv(0.5f, 0), Rec(2).vertexBottomLeft.uv2.x);
    EXPECT_EQ(RGX_TextBase::PackUv(0, 0), Rec(4).vertexBottomLeft.uv2.x);
}

TEST_F(VertexPassTest, ZeroExtentsMapToZeroNotToNaN)
{
    // A glyph of no size: the line and the block have no width or height.
    RGX_FontCharacter* dot = nullptr;
    m_font->get_characterLookup()->TryGetValue(u'.', dot);
    ASSERT_NE(nullptr, dot);
    // Zero width and height make the extents zero, so a mapping that divides by them would compute
    // 0 / 0. The advance of 10 stays. The glyph is changed in the font itself and must be set
    // before Draw.
    dot->get_glyph()->m_Metrics = ZorvaEngine::TextCore::GlyphMetrics{0, 0, 0, 0, 10};
    struct Case
    {
        int32_t horizontal;
        int32_t vertical;
    };
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{1, 3}})
    {
        m_text->m_horizontalMapping = c.horizontal;
        m_text->m_verticalMapping = c.vertical;
        ASSERT_TRUE(Draw(u"."));
        for (int32_t v = 0; v < Buffer().usedVertexCount; ++v)
        {
            EXPECT_TRUE(std::isfinite((*Buffer().texCoords1)[v].x)) << c.horizontal << c.vertical << v;
            EXPECT_TRUE(std::isfinite((*Buffer().texCoords1)[v].y)) << c.horizontal << c.vertical << v;
        }
    }
}

TEST_F(VertexPassTest, MappingsThatKeepTheirValuesDoNotGrowOverGenerations)
{
    struct Case
    {
        int32_t horizontal;
        int32_t vertical;
    };
    for (Case c : {Case{4, 1}, Case{1, 4}, Case{3, 3}})
    {
        m_text->m_horizontalMapping = c.horizontal;
        m_text->m_verticalMapping = c.vertical;
        ASSERT_TRUE(Draw(u"ab"));
        // Kept by value from the first generation, because the later draws rewrite the record.
        const Vector2 first = Rec(1).vertexTopRight.uv2;
        // A mapping that added its offset to what the record already held would drift with each of
        // these five draws; comparing with the first one shows it.
        for (int32_t generation = 0; generation < 5; ++generation)
            ASSERT_TRUE(Draw(u"ab"));
        EXPECT_EQ(first, Rec(1).vertexTopRight.uv2) << c.horizontal << c.vertical;
        // Vertex 6 is the top right corner of the second quad: 4 + 2.
        EXPECT_TRUE(std::isfinite((*Buffer().texCoords1)[6].x)) << c.horizontal << c.vertical;
    }
}

TEST_F(VertexPassTest, CharactersPastTheLimitCollapseButStayInTheBuffer)
{
    m_text->m_maxVisibleCharacters = 2;
    m_text->m_maxVisibleLines = 1;
    ASSERT_TRUE(Draw(u"abcd\nef"));
    EXPECT_TRUE(Rec(0).visible);
    EXPECT_TRUE(Rec(1).visible);
    // Record 4 is the line feed, which has no quad to collapse. Records 2 and 3 pass the character
    // limit; 5 and 6 pass the line limit as well.
    for (int32_t i : {2, 3, 5, 6})
    {
        EXPECT_FALSE(Rec(i).visible) << i;
        EXPECT_EQ(Vector3{}, Rec(i).vertexTopRight.position) << i;
    }
    // Hidden characters keep their place: "c" still starts at 2 * 4 = 8, and the six letters use
    // 24 vertices.
    EXPECT_EQ(8, Rec(2).vertexIndex);
    EXPECT_EQ(24, Buffer().usedVertexCount);
    Tarvik::Array<Vector3>* uploaded = m_text->m_mesh->get_vertices();
    ASSERT_NE(nullptr, uploaded);
    // Vertex 6 is the top right corner of "b", the last visible letter, so the zeros after it come
    // from the limit and not from an empty upload.
    EXPECT_NE(Vector3{}, (*uploaded)[6]);
    for (int32_t v = 8; v < 16; ++v)
        EXPECT_EQ(Vector3{}, (*uploaded)[v]) << v;
    // The records still moved, and the count of lines covers the hidden one.
    EXPECT_EQ(2, Info().lineCount);
    EXPECT_EQ(Rec(0).bottomLeft.y, Rec(3).bottomLeft.y);
}

TEST_F(VertexPassTest, RecordsOnlyModeLeavesTheMeshAlone)
{
    m_text->m_renderMode = 0;
    // Words, lines and extents are computed in this mode too; the upload is the step left out.
    ASSERT_TRUE(Draw(u"ab cd"));
    EXPECT_EQ(2, Info().wordCount);
    EXPECT_EQ(1, Info().lineCount);
    EXPECT_EQ(5, Info().characterCount);
    EXPECT_LT(LineOf(0).extents.min.x, LineOf(0).extents.max.x);
    EXPECT_TRUE(m_text->uploads.empty());
    // The mesh keeps the zeroed vertices the set-up gave it, while the buffer holds the placed quads.
    Tarvik::Array<Vector3>* vertices = m_text->m_mesh->get_vertices();
    for (int32_t v = 0; vertices != nullptr && v < vertices->Length(); ++v)
        EXPECT_EQ(Vector3{}, (*vertices)[v]) << v;
    EXPECT_NE(Vector3{}, (*Buffer().positions)[2]);

    m_text->m_renderMode = RGX_TextBase::kRenderAll;
    ASSERT_TRUE(Draw(u"ab cd"));
    EXPECT_EQ(std::vector<int32_t>{0}, m_text->uploads);
    ASSERT_NE(nullptr, m_text->m_mesh->get_vertices());
    // Whole buffers are uploaded, unused vertices included, so the length to compare with is the
    // buffer's and not the used count.
    EXPECT_EQ(Buffer().positions->Length(), m_text->m_mesh->get_vertices()->Length());
    // Top-left anchoring: the first glyph's top is the rectangle's top minus the ascender, at x 1.
    EXPECT_FLOAT_EQ(1.0f, (*m_text->m_mesh->get_vertices())[0].x);
}

TEST_F(VertexPassTest, QuadColoursAndVolumetricBackFaces)
{
    m_text->m_fontColor = ZorvaEngine::Color{1, 1, 1, 128 / 255.0f};
    ASSERT_TRUE(Draw(u"a<alpha=#40>b"));
    ASSERT_EQ(128, m_text->m_fontColor32.a);
    for (int32_t v = 0; v < 4; ++v)
        EXPECT_EQ(128, (*Buffer().colors)[v].a) << v;
    // The tag's 0x40 is 64. The smaller of the two alphas is expected here, not their product,
    // which would be about 32.
    for (int32_t v = 4; v < 8; ++v)
        EXPECT_EQ(64, (*Buffer().colors)[v].a) << v;

    m_text->m_fontColor = ZorvaEngine::Color{1, 1, 1, 1};
    m_text->m_isVolumetricText = true;
    m_text->m_fontScale = 1.0f;
    ASSERT_TRUE(Draw(u"ab"));
    // A volumetric character takes eight vertices, the front face first and the back face four
    // further on, so the second letter starts at 8.
    EXPECT_EQ(0, Rec(0).vertexIndex);
    EXPECT_EQ(8, Rec(1).vertexIndex);
    EXPECT_EQ(16, Buffer().usedVertexCount);
    const float depth = m_text->m_fontSize * m_text->m_fontScale;
    for (int32_t k = 0; k < 4; ++k)
    {
        const Vector3 front = (*Buffer().positions)[k];
        const Vector3 back = (*Buffer().positions)[k + 4];
        EXPECT_FLOAT_EQ(front.z + depth, back.z) << k;
        EXPECT_EQ(front.x, back.x) << k;
        const Color32 c = (*Buffer().colors)[k + 4];
        EXPECT_EQ((std::vector<int>{255, 255, 128, 255}), (std::vector<int>{c.r, c.g, c.b, c.a})) << k;
    }
}

TEST_F(VertexPassTest, UnderlineRunsCoverTheirLettersOnly)
{
    ASSERT_TRUE(Draw(u"<u>a</u>"));
    // lineRuns holds the underline and strikethrough runs of the latest draw, so the expected
    // count starts afresh with each Draw.
    ASSERT_EQ(1u, m_text->lineRuns.size());
    EXPECT_FLOAT_EQ(Rec(0).bottomLeft.x, m_text->lineRuns[0].start.x);
    EXPECT_FLOAT_EQ(Rec(0).topRight.x, m_text->lineRuns[0].end.x);
    EXPECT_FLOAT_EQ(Rec(0).scale, m_text->lineRuns[0].maxScale);
    // The decorations follow the main material's glyph quads.
    EXPECT_EQ(4, m_text->lineRuns[0].index);

    // A trailing underlined space at the line end is not underlined; LF never starts a run.
    ASSERT_TRUE(Draw(u"<u>ab \ncd</u>"));
    ASSERT_EQ(2u, m_text->lineRuns.size());
    // Records are a 0, b 1, space 2, line feed 3, c 4 and d 5. The first run ends at "b" and the
    // second begins at "c".
    EXPECT_FLOAT_EQ(Rec(1).topRight.x, m_text->lineRuns[0].end.x);
    EXPECT_FLOAT_EQ(Rec(4).bottomLeft.x, m_text->lineRuns[1].start.x);
    EXPECT_FLOAT_EQ(Rec(5).topRight.x, m_text->lineRuns[1].end.x);
    // Each run adds 12 vertices past the glyphs.
    EXPECT_EQ(16, m_text->lineRuns[0].index);
    // Four letters use 16 vertices, so the runs start at 16 and 16 + 12 = 28. The space and the
    // line feed add no quad.
    EXPECT_EQ(28, m_text->lineRuns[1].index);

    // Past the visible limit the run still covers the hidden character 3.
    m_text->m_maxVisibleCharacters = 3;
    ASSERT_TRUE(Draw(u"<u>abcdef</u>"));
    ASSERT_FALSE(m_text->lineRuns.empty());
    EXPECT_FLOAT_EQ(Rec(3).topRight.x, m_text->lineRuns[0].end.x);
}

TEST_F(VertexPassTest, StrikethroughSplitsAtASizeChange)
{
    ASSERT_TRUE(Draw(u"<s>ab<size=20>cd</size></s>"));
    // The tag is left open across the size change, yet the run is closed after "b" and a new one
    // begins at "c", since a run is drawn with a single scale.
    ASSERT_EQ(2u, m_text->lineRuns.size());
    EXPECT_FLOAT_EQ(Rec(1).topRight.x, m_text->lineRuns[0].end.x);
    EXPECT_FLOAT_EQ(Rec(2).bottomLeft.x, m_text->lineRuns[1].start.x);
    // Drawn at the baseline plus the font's strikethrough offset times the run's scale.
    EXPECT_FLOAT_EQ(Rec(0).baseLine + 3.0f * Rec(0).scale, m_text->lineRuns[0].start.y);
}

TEST_F(VertexPassTest, HighlightColoursMeetHalfway)
{
    ASSERT_TRUE(Draw(u"<mark=#FF000080>ab</mark><mark=#0000FF80>cd</mark>"));
    ASSERT_EQ(2u, m_text->highlightRuns.size());
    // Glyphs are 8 wide on advances of 10, so "b" ends 2 units before "c" begins and each
    // highlight takes 1 of them, leaving neither a gap nor an overlap.
    const float seam = (Rec(1).topRight.x + Rec(2).bottomLeft.x) * 0.5f;
    EXPECT_FLOAT_EQ(seam, m_text->highlightRuns[0].end.x);
    EXPECT_FLOAT_EQ(seam, m_text->highlightRuns[1].start.x);
    EXPECT_FLOAT_EQ(Rec(3).topRight.x, m_text->highlightRuns[1].end.x);
    // A highlight adds 4 vertices.
    EXPECT_EQ(m_text->highlightRuns[0].index + 4, m_text->highlightRuns[1].index);
}

TEST_F(VertexPassTest, LineGeometryVerticesAndPackedCoordinates)
{
    ASSERT_TRUE(Draw(u"ab"));
    // Two letters fill vertices 0 to 7. The builder takes the index by reference and moves it past
    // the 12 vertices it writes.
    int32_t index = 8;
    m_text->BuildUnderlineGeometry(Vector3{0, 5, 0}, Vector3{100, 3, 0}, index, 1, 1, 1, -2,
                                   Color32{10, 20, 30, 255});
    EXPECT_EQ(20, index);
    RGX_MeshInfo& b = Buffer();
    // Both ends at the lower y; the caps are half the glyph wide (8 x 0.5).
    EXPECT_FLOAT_EQ(3.0f - 1.0f, (*b.positions)[8].y);
    EXPECT_FLOAT_EQ(3.0f, (*b.positions)[9].y);
    EXPECT_FLOAT_EQ(4.0f, (*b.positions)[10].x);
    // The far cap starts at 100 - 4 = 96, mirroring the near one that ends at 4.
    EXPECT_FLOAT_EQ(96.0f, (*b.positions)[14].x);
    EXPECT_EQ(0.0f, (*b.texCoords1)[8].x);
    EXPECT_EQ(511.0f, (*b.texCoords1)[9].x);
    // The near cap ends at 4 / 100 of the run, so u is 0.04 and packs as floor(20.44) * 4096 + 511
    // = 82431.
    EXPECT_EQ(RGX_TextBase::PackUv(0.04f, 1), (*b.texCoords1)[10].x);
    EXPECT_EQ(2093567.0f, (*b.texCoords1)[18].x);
    EXPECT_EQ(2093056.0f, (*b.texCoords1)[19].x);
    // The scale passed in is -2 and the vertices carry its magnitude.
    EXPECT_EQ(2.0f, (*b.texCoords1)[12].y);

    // A run of no length: inner u are 0, not NaN, so vertices 2 to 9 pack (0, 1) or (0, 0).
    index = 8;
    m_text->BuildUnderlineGeometry(Vector3{7, 0, 0}, Vector3{7, 0, 0}, index, 1, 1, 1, 1, Color32{});
    // 511 is the packed (0, 1) and 0 the packed (0, 0), so every inner u here is 0.
    const float inner[8] = {511, 0, 0, 511, 511, 0, 0, 511};
    for (int32_t v = 10; v < 18; ++v)
        EXPECT_EQ(inner[v - 10], (*b.texCoords1)[v].x) << v;

    // No underline glyph: no geometry, one warning per call, index unchanged.
    m_text->m_underlineCharacter = nullptr;
    // The capture begins after the successful calls and sees just the two below, one warning from
    // each builder.
    LogCapture log;
    index = 8;
    m_text->BuildUnderlineGeometry(Vector3{}, Vector3{10, 0, 0}, index, 1, 1, 1, 1, Color32{});
    m_text->BuildHighlightGeometry(Vector3{}, Vector3{10, 10, 0}, index, Color32{});
    EXPECT_EQ(8, index);
    EXPECT_EQ(2, log.Count("has no underline character (U+005F)"));
}

TEST_F(VertexPassTest, DecorationsGrowTheMainBufferAFewTimesAndNeverPastItsCap)
{
    ASSERT_TRUE(Draw(u"ab"));
    RGX_MeshInfo& b = Buffer();
    // Two hundred runs one after the other: each growth copies the buffer whole, so it must not grow for each.
    const int32_t start = b.positions->Length();
    int32_t index = start, growths = 0;
    for (int32_t run = 0; run < 200; ++run)
    {
        // Growing replaces the array, so a changed pointer counts as one growth.
        const Tarvik::Array<Vector3>* before = b.positions;
        m_text->BuildUnderlineGeometry(Vector3{0, 0, 0}, Vector3{10, 0, 0}, index, 1, 1, 1, 1, Color32{});
        growths += b.positions != before ? 1 : 0;
    }
    EXPECT_EQ(start + 200 * 12, index);
    EXPECT_GE(b.positions->Length(), index);
    // The 200 runs add 2400 vertices. Doubling from 8, for example, would pass that in 9 growths,
    // while growing by a fixed 12 would take about 200.
    EXPECT_LE(growths, 10);
    EXPECT_FLOAT_EQ(10.0f, (*b.positions)[index - 1].x) << "the last run's far end";

    // A run that cannot fit under the cap is dropped without touching the buffer.
    const Tarvik::Array<Vector3>* kept = b.positions;
    // Eight vertices remain below the cap and a run needs twelve, so the index must come back
    // unchanged and the array must be the same object.
    index = RGX_MeshInfo::kMaxVertices - 8;
    m_text->BuildUnderlineGeometry(Vector3{0, 0, 0}, Vector3{10, 0, 0}, index, 1, 1, 1, 1, Color32{});
    EXPECT_EQ(RGX_MeshInfo::kMaxVertices - 8, index);
    EXPECT_EQ(kept, b.positions);
    // A highlight fills the buffer to its cap; nothing after it gets in, nor copies the buffer again.
    index = RGX_MeshInfo::kMaxVertices - 4;
    // Four vertices remain and a highlight needs exactly four: reaching the cap is allowed,
    // passing it is not.
    m_text->BuildHighlightGeometry(Vector3{0, 0, 0}, Vector3{10, 10, 0}, index, Color32{});
    EXPECT_EQ(RGX_MeshInfo::kMaxVertices, index);
    ASSERT_EQ(RGX_MeshInfo::kMaxVertices, b.positions->Length());
    const Tarvik::Array<Vector3>* full = b.positions;
    m_text->BuildUnderlineGeometry(Vector3{0, 0, 0}, Vector3{10, 0, 0}, index, 1, 1, 1, 1, Color32{});
    m_text->BuildHighlightGeometry(Vector3{0, 0, 0}, Vector3{10, 10, 0}, index, Color32{});
    EXPECT_EQ(RGX_MeshInfo::kMaxVertices, index);
    EXPECT_EQ(full, b.positions);
}

TEST_F(VertexPassTest, SubMeshesUploadExceptAMissingOne)
{
    RGX_SpriteAsset* sheet = SpriteSheet({{0xE000, "star"}});
    m_text->m_spriteAsset = sheet;
    ASSERT_TRUE(Draw(u"a<sprite=0>b"));
    // The sprite brings a second material, so its quad goes to sub mesh 1 while both letters stay
    // in mesh 0.
    ASSERT_GE(Info().materialCount, 2);
    ASSERT_NE(nullptr, m_text->meshSubObjects);
    ZorvaEngine::Mesh* spriteMesh = m_text->SubMeshObjectMesh(1);
    ASSERT_NE(nullptr, spriteMesh);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), m_text->uploads);
    ASSERT_NE(nullptr, spriteMesh->get_vertices());
    // Vertex numbering starts afresh in each material, so the sprite's first corner is vertex 0 of
    // its own mesh although it is record 1 of the text.
    EXPECT_EQ(Rec(1).vertexBottomLeft.position, (*spriteMesh->get_vertices())[0]);

    // Mesh 1 is now reported as null. The pass has to skip it and still upload the main mesh, and
    // the list shows the latest draw alone.
    m_text->nullSubMesh = 1;
    ASSERT_TRUE(Draw(u"a<sprite=0>c"));
    EXPECT_EQ(std::vector<int32_t>{0}, m_text->uploads);
}

TEST_F(VertexPassTest, CanvasForcesItsShaderChannelsOnceAndScalesByRenderMode)
{
    RecordingText* canvas = NewVertexText(RecordingText::Variant::Canvas);
    // 25 is 16 + 8 + 1. With all three bits present nothing is written; from 3 (2 + 1) the missing
    // ones are added and bit 2 is kept, giving 27.
    canvas->shaderChannels = 25;
    ASSERT_TRUE(Draw(u"ab", canvas));
    EXPECT_EQ(0, canvas->shaderChannelWrites);
    canvas->shaderChannels = 3;
    ASSERT_TRUE(Draw(u"ab", canvas));
    EXPECT_EQ(27, canvas->shaderChannels);
    EXPECT_EQ(1, canvas->shaderChannelWrites);

    struct Case
    {
        int32_t mode;
        bool camera;
        float factor;
    };
    // With a scale factor of 2, mode 0 halves the scale stored in uv2.y, while modes 1 and 2 leave
    // it as the record has it, with or without a camera for mode 1.
    canvas->canvasScaleFactor = 2.0f;
    for (Case c : {Case{0, false, 0.5f}, Case{1, false, 1.0f}, Case{1, true, 1.0f}, Case{2, false, 1.0f}})
    {
        canvas->canvasRenderMode = c.mode;
        canvas->canvasHasCamera = c.camera;
        ASSERT_TRUE(Draw(u"a", canvas));
        EXPECT_FLOAT_EQ(Rec(0, canvas).scale * c.factor, Rec(0, canvas).vertexBottomLeft.uv2.y) << c.mode;
    }
}

TEST_F(VertexPassTest, PagesAreAlignedOnTheirOwn)
{
    m_text->m_overflow = 5;
    m_text->m_marginHeight = 20.0f;
    m_text->cornerTopLeft = Vector3{0, 20, 0};
    m_text->m_textAlignment = kAlignTop + kAlignLeft;
    // The page to display counts from one and pageNumber from zero, so 2 here shows the records
    // whose pageNumber is 1.
    m_text->m_pageToDisplay = 2;
    ASSERT_TRUE(Draw(u"a\nb\nc\nd"));
    // Searching avoids assuming how many lines a page holds. The index stays -1 when there is no
    // second page, and the ASSERT below then stops before Rec is called with it.
    int32_t firstOnPage = -1;
    for (int32_t i = 0; i < Count() && firstOnPage < 0; ++i)
        if (Rec(i).pageNumber == 1)
            firstOnPage = i;
    ASSERT_GE(firstOnPage, 0);
    EXPECT_TRUE(Rec(firstOnPage).visible);
    EXPECT_FALSE(Rec(0).visible);
    // The shown page's first line starts at the rectangle's top, as the first page's would.
    EXPECT_NEAR(20.0f, Rec(firstOnPage).ascender, 1e-3f);
}
} // namespace
} // namespace layouttest
