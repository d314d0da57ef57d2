// The text generator against the font's glyph metrics: quads, uvs, character and line records, tags, colours,
// wrapping, alignment, truncation, best fit and the error word.

#include "Modules/TextRendering/Tests/TextLayoutTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace textlayouttest;
using TextRendering::Font;
using TextRendering::NativeTextGenerator;
using TextRendering::UIVertex;

// Tests on this fixture mostly use the static metric font, so expected positions are sums of
// 8-pixel advances, 4-pixel spaces and 18-pixel lines. Layout y grows downward and the generator's
// y upward, so a layout y of 12 is expected as -12.
class TextLayoutTest : public TextLayoutFixture
{
};

// The four corners of a quad: top-left, top-right, bottom-right, bottom-left (script y grows upward).
void ExpectQuad(const NativeTextGenerator& g, int32_t quad, float x0, float top, float x1, float bottom,
                const char* what)
{
    // Quad q owns vertices 4q to 4q+3, so quad 3 starts at vertex 12. The index is not checked
    // here; callers assert the vertex count first.
    const UIVertex* v = &g.m_Vertices[size_t(quad) * 4];
    EXPECT_FLOAT_EQ(x0, v[0].position.x) << what;
    EXPECT_FLOAT_EQ(top, v[0].position.y) << what;
    EXPECT_FLOAT_EQ(x1, v[1].position.x) << what;
    EXPECT_FLOAT_EQ(top, v[1].position.y) << what;
    EXPECT_FLOAT_EQ(x1, v[2].position.x) << what;
    EXPECT_FLOAT_EQ(bottom, v[2].position.y) << what;
    EXPECT_FLOAT_EQ(x0, v[3].position.x) << what;
    EXPECT_FLOAT_EQ(bottom, v[3].position.y) << what;
}

// Expects all four corners of a quad at one point. Characters that draw nothing still own four
// vertices, which keeps the character index and the quad index equal.
void ExpectDegenerateAt(const NativeTextGenerator& g, int32_t quad, float x, float y, const char* what)
{
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(x, g.m_Vertices[size_t(quad) * 4 + size_t(k)].position.x) << what << " corner " << k;
        EXPECT_FLOAT_EQ(y, g.m_Vertices[size_t(quad) * 4 + size_t(k)].position.y) << what << " corner " << k;
    }
}

TEST_F(TextLayoutTest, GlyphQuadsUVsCharactersAndLinesFollowTheFontMetrics)
{
    Font& font = MetricFont();
    NativeTextGenerator g;
    Request r = For(font, "ab c\nd");
    // Starts at a value that is not expected, so the 0 checked below must have been written by
    // Populate.
    uint32_t error = 99;
    ASSERT_TRUE(Populate(g, r, error));
    EXPECT_EQ(0u, error);
    // Six characters of text, the line feed included, and one record for the end position make 7,
    // with four vertices each.
    ASSERT_EQ(7u, g.m_Characters.size());
    ASSERT_EQ(28u, g.m_Vertices.size());
    ASSERT_EQ(2u, g.m_Lines.size());
    // Baseline of line 1 at the ascent (12): glyph boxes from 12 - 11 to 12.
    ExpectQuad(g, 0, 1, -1, 7, -12, "a");
    // The cursor stands at 8 after a, and the glyph box runs from 1 to 7, so b spans 9 to 15.
    ExpectQuad(g, 1, 9, -1, 15, -12, "b");
    ExpectQuad(g, 3, 21, -1, 27, -12, "c after a 4-pixel space");
    // Line 2 one line spacing (18) lower.
    ExpectQuad(g, 5, 1, -19, 7, -30, "d");
    // The v coordinate runs against the quad: the top-left corner of b, vertex 4, takes the upper
    // edge 0.25 + 0.5 = 0.75, and the bottom-right corner, vertex 6, takes 0.25.
    const Rectf uv = UVOf('b');
    EXPECT_FLOAT_EQ(uv.x, g.m_Vertices[4].uv0.x);
    EXPECT_FLOAT_EQ(uv.y + uv.height, g.m_Vertices[4].uv0.y);
    EXPECT_FLOAT_EQ(uv.x + uv.width, g.m_Vertices[6].uv0.x);
    EXPECT_FLOAT_EQ(uv.y, g.m_Vertices[6].uv0.y);
    EXPECT_FLOAT_EQ(0, g.m_Vertices[4].uv1.x);
    EXPECT_FLOAT_EQ(-1, g.m_Vertices[4].normal.z);
    EXPECT_FLOAT_EQ(-1, g.m_Vertices[4].tangent.w);
    const float xs[] = {0, 8, 16, 20, 28, 0, 8};
    const float widths[] = {8, 8, 4, 8, 0, 8, 0};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_FLOAT_EQ(xs[i], g.m_Characters[size_t(i)].cursorPos.x) << i;
        EXPECT_FLOAT_EQ(i < 5 ? 0.0f : -18.0f, g.m_Characters[size_t(i)].cursorPos.y) << i;
        EXPECT_FLOAT_EQ(widths[i], g.m_Characters[size_t(i)].charWidth) << i;
    }
    EXPECT_EQ(0, g.m_Lines[0].startCharIdx);
    EXPECT_EQ(18, g.m_Lines[0].height);
    EXPECT_FLOAT_EQ(0, g.m_Lines[0].topY);
    // Leading is what the line spacing adds to the font's own height: 18 - (12 + 4) = 2.
    EXPECT_FLOAT_EQ(2, g.m_Lines[0].leading);
    EXPECT_EQ(5, g.m_Lines[1].startCharIdx);
    EXPECT_FLOAT_EQ(-18, g.m_Lines[1].topY);
    EXPECT_EQ(0, g.GetFontSizeUsed()) << "a static font's own size";
}

// Empty text still yields the end record and one line while the rectangle has height. At height 0
// there are no records at all, yet Populate succeeds.
TEST_F(TextLayoutTest, EmptyTextAndTagCharactersKeepOneQuadPerCharacter)
{
    Font& font = MetricFont();
    struct Case
    {
        const char* text;
        float rectHeight;
        size_t characters, lines;
    } cases[] = {
        {"", 200, 1, 1},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator g;
        Request r = For(font, c.text);
        r.rect = Vector2f(400, c.rectHeight);
        uint32_t error = 0;
        EXPECT_TRUE(Populate(g, r, error));
        EXPECT_EQ(c.characters, g.m_Characters.size()) << c.rectHeight;
        EXPECT_EQ(c.characters * 4, g.m_Vertices.size()) << c.rectHeight;
        EXPECT_EQ(c.lines, g.m_Lines.size()) << c.rectHeight;
    }

    // a<b>c</b>: seven tag characters with zero-width quads at the cursor; quad i stays vertices 4i..4i+3.
    NativeTextGenerator g;
    Request r = For(font, "a<b>c</b>");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    // Nine characters of text, tags included, plus the end record.
    ASSERT_EQ(10u, g.m_Characters.size());
    ASSERT_EQ(40u, g.m_Vertices.size());
    ExpectQuad(g, 0, 1, -1, 7, -12, "a");
    for (int i : {1, 2, 3})
    {
        ExpectDegenerateAt(g, i, 8, -12, "opening tag");
        EXPECT_FLOAT_EQ(0, g.m_Characters[size_t(i)].charWidth);
        EXPECT_FLOAT_EQ(8, g.m_Characters[size_t(i)].cursorPos.x);
    }
    // The opening tag did not move the cursor, so c starts at 8 as if the tag were absent.
    ExpectQuad(g, 4, 9, -1, 15, -12, "c");
    for (int i : {5, 6, 7, 8})
    {
        ExpectDegenerateAt(g, i, 16, -12, "closing tag");
        EXPECT_FLOAT_EQ(0, g.m_Characters[size_t(i)].charWidth);
    }
    EXPECT_EQ(TextRendering::kStyleNotHonoured, error) << "the static font has no bold";

    // Tags that do not nest are all text.
    r.text = U16("<b>x</i>");
    // The error word still holds the style bit from the call before. The 0 expected below shows
    // that each call writes it anew, and that an unmatched tag asks for no bold.
    ASSERT_TRUE(Populate(g, r, error));
    ASSERT_EQ(9u, g.m_Characters.size());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_FLOAT_EQ(8.0f * float(i), g.m_Characters[size_t(i)].cursorPos.x) << i;
        EXPECT_FLOAT_EQ(8, g.m_Characters[size_t(i)].charWidth) << i;
    }
    EXPECT_EQ(0u, error);
}

// A tag's colour replaces the base colour, alpha included: the base alpha of 40 has no effect on
// the tagged x. Short hex forms double each digit, so #ff00 reads as ff, ff, 00, 00. An unknown
// name or a wrong number of digits gives opaque white, not the base colour.
TEST_F(TextLayoutTest, ColourTagsAndBaseColour)
{
    Font& font = MetricFont();
    struct Case
    {
        const char* text;
        ColorRGBA32 expected;
    } cases[] = {
        {"<color=#f00>x</color>", {255, 0, 0, 255}},
        {"<color=Red>x</color>", {255, 0, 0, 255}},
        {"<color=\"#ff000080\">x</color>", {255, 0, 0, 128}},
        {"<color=#ff00>x</color>", {255, 255, 0, 0}},
        {"<color=#12345678>x</color>", {0x12, 0x34, 0x56, 0x78}},
        {"<color=transparent>x</color>", {0, 0, 0, 0}},
        {"<color=nonsense>x</color>", {255, 255, 255, 255}},
        {"<color=#ff0000ff00>x</color>", {255, 255, 255, 255}},
        {"<a href=x>x</a>", {0, 0, 255, 255}},
        {"x", {10, 20, 30, 40}},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator g;
        Request r = For(font, c.text);
        r.color = ColorRGBA32(10, 20, 30, 40);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error)) << c.text;
        // The x is the first character after the opening tag.
        size_t x = r.text.find(u'>') == std::u16string::npos ? 0 : r.text.find(u'>') + 1;
        // Reads the first corner of the quad that belongs to x. For <color=#f00>x the bracket
        // closes at index 11, so x is character 12 and its quad starts at vertex 48.
        const ColorRGBA32 got = g.m_Vertices[x * 4].color;
        EXPECT_EQ(c.expected, got) << c.text << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                   << int(got.a);
    }
    ColorRGBA32 parsed;
    // Names match in any letter case and are opaque; a digit that is not hexadecimal makes the
    // parse fail.
    EXPECT_TRUE(TextRendering::TextLayout::ParseColorString("LightBlue", parsed));
    EXPECT_EQ(ColorRGBA32(173, 216, 230, 255), parsed);
    EXPECT_FALSE(TextRendering::TextLayout::ParseColorString("#12g", parsed));
}

TEST_F(TextLayoutTest, SizeAndMaterialTagsAreScaledAndChecked)
{
    Font& font = MetricFont();
    // The line height follows the largest character size of the line: 18 x size / 16.
    struct Case
    {
        const char* text;
        float scale;
        int32_t lineHeight;
    } cases[] = {
        // Capped at 500 pixels.
        {"x", 2, 18},
        {"<size=0>x</size>", 2, 36},
        {"<size=abc>x</size>", 2, 36},
        {"<size=10>x</size>", 2, 22},
        {"<size=9999>x</size>", 1, 562},
    };
    for (const Case& c : cases)
    {
        NativeTextGenerator g;
        Request r = For(font, c.text);
        r.scaleFactor = c.scale;
        // Height mode 0 drops lines that do not fit, so the rectangle has to be taller than the
        // 562-pixel line of the last case.
        r.rect = Vector2f(400, 1000);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error)) << c.text;
        ASSERT_EQ(1u, g.m_Lines.size()) << c.text;
        EXPECT_EQ(c.lineHeight, g.m_Lines[0].height) << c.text;
    }

    // The capture has to exist before Populate runs. A material number that is too high is
    // reported once and does not make the call fail.
    LogCapture log;
    NativeTextGenerator g;
    Request r = For(font, "<material=9>x</material>");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    EXPECT_EQ(1, log.Count("Only 8 materials are allowed per TextMesh."));

    // In a cached mesh the material lists decide the vertex order: material 0 first.
    const std::u16string materials = U16("a<material=2>b</material>c");
    TextRendering::TextMeshGenerator* mesh =
        TextRendering::TextMeshGenerator::Get(Units(materials), int32_t(materials.size()), &font, 0, 0, true, false,
                                              ColorRGBA32(255, 255, 255, 255), 0, 0, 4, 1, 1, 0, 5);
    // The list reaches up to the highest material used, so the unused material 1 has an entry of
    // 0. The counts sum to 3 quads: in a cached mesh the tag characters have none.
    ASSERT_EQ(3u, mesh->GetQuadsPerMaterial().size());
    EXPECT_EQ(2, mesh->GetQuadsPerMaterial()[0]);
    EXPECT_EQ(0, mesh->GetQuadsPerMaterial()[1]);
    EXPECT_EQ(1, mesh->GetQuadsPerMaterial()[2]);
    // Vertex 4 starts the second quad of material 0, which is c: its cursor is 16 and its box
    // starts 1 further. b keeps its place on the line at 8 + 1 = 9 although its vertices come
    // last.
    EXPECT_FLOAT_EQ(17, mesh->GetVertices()[4].position.x) << "c follows a";
    EXPECT_FLOAT_EQ(9, mesh->GetVertices()[8].position.x) << "b last";
}

TEST_F(TextLayoutTest, QuadTagDrawsItsRectangleAtTheCursor)
{
    Font& font = MetricFont();
    NativeTextGenerator g;
    Request r = For(font, "a<quad size=16 x=0.5 y=0.25 width=2 height=1>b");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    // Height 16 and width 16 x 2 / 1 from the cursor (8) at the baseline (12) upward.
    ExpectQuad(g, 1, 8, -(12 - 16), 40, -12, "quad");
    // The uv rectangle starts at (0.5, 0.25) and has size 2 x 1, so it ends at (2.5, 1.25). Vertex
    // 7 is the bottom-left corner and vertex 5 the top-right one.
    EXPECT_FLOAT_EQ(0.5f, g.m_Vertices[7].uv0.x);
    EXPECT_FLOAT_EQ(0.25f, g.m_Vertices[7].uv0.y);
    EXPECT_FLOAT_EQ(2.5f, g.m_Vertices[5].uv0.x);
    EXPECT_FLOAT_EQ(1.25f, g.m_Vertices[5].uv0.y);
    // The tag's first character carries the whole width of 32; the others add nothing, so b starts
    // at 8 + 32 = 40.
    EXPECT_FLOAT_EQ(32, g.m_Characters[1].charWidth);
    const size_t b = r.text.size() - 1;
    ExpectQuad(g, int32_t(b), 41, -1, 47, -12, "b after the quad");
}

TEST_F(TextLayoutTest, WrappingAlignmentAndTruncation)
{
    Font& font = MetricFont();
    // "aaa bbb" in 40 pixels: "aaa " fits, "bbb" wraps to line 2.
    {
        NativeTextGenerator g;
        Request r = For(font, "aaa bbb");
        r.rect = Vector2f(40, 200);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        ASSERT_EQ(2u, g.m_Lines.size());
        EXPECT_EQ(4, g.m_Lines[1].startCharIdx);
        EXPECT_FLOAT_EQ(0, g.m_Characters[4].cursorPos.x);
        EXPECT_FLOAT_EQ(-18, g.m_Characters[4].cursorPos.y);
    }
    // Right alignment: a blank before a wrap is not aligned, one before a line feed is.
    for (const char* text : {"aa  bbbbb", "aa  \nbbbbb"})
    {
        NativeTextGenerator g;
        Request r = For(font, text);
        // "aa" and two blanks take 24 pixels and "bbbbb" takes 40. Together they pass 48, so the
        // first text wraps at the blanks, while the second breaks at its line feed.
        r.rect = Vector2f(48, 200);
        r.anchor = TextRendering::kUpperRight;
        r.pivot = Vector2f(0, 1);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        ASSERT_EQ(2u, g.m_Lines.size()) << text;
        const bool lineFeed = text[4] == '\n';
        // The rectangle's right edge is at 48: the last kept character ends there.
        const float aEnd = g.m_Characters[1].cursorPos.x + g.m_Characters[1].charWidth;
        // With the line feed the two blanks count as 8 pixels of the aligned line, so the second a
        // ends at 40 instead of 48.
        EXPECT_FLOAT_EQ(lineFeed ? 48 - 8 : 48, aEnd) << text;
    }
    // A word wider than the line breaks inside it; best fit counts that as too large.
    {
        NativeTextGenerator g;
        Request r = For(font, "abcdefgh");
        r.rect = Vector2f(20, 200);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        // Two characters take 16 pixels and a third would reach 24, past the limit of 20, so the
        // eight characters make four lines.
        ASSERT_EQ(4u, g.m_Lines.size());
        EXPECT_EQ(2, g.m_Lines[1].startCharIdx);
        EXPECT_FLOAT_EQ(0, g.m_Characters[2].cursorPos.x);
    }
    // The broken word makes the layout not fit; words that wrap whole still fit.
    for (const auto& [text, fits] : {std::pair<const char*, bool>{"abcdefgh", false}, {"ab cd ef", true}})
    {
        const std::u16string units = U16(text);
        dynamic_array<TextRendering::TextVertex> vertices(kMemTempAlloc);
        TextRendering::TextLayoutSettings settings;
        settings.widthLimit = 20.0001f;
        settings.heightLimit = 200;
        TextRendering::TextLayout layout(Units(units), int32_t(units.size()), font.GetImpl(), settings, vertices);
        // Setup comes before LayoutCharacters, whose result tells whether the text fits. Here the
        // height of 200 is ample, so only the broken word can make it false.
        layout.Setup();
        EXPECT_EQ(fits, layout.LayoutCharacters()) << text;
    }
    // Height mode 0 drops the lines that do not fit, height mode 1 never does, keeping overflowing lines
    // keeps them too.
    struct Case
    {
        int32_t heightMode;
        bool keep;
        // Two lines take 36 of the 40 pixels and a third does not fit, so dropping leaves 2 of the
        // 5 lines.
        size_t lines;
    } cases[] = {{0, false, 2}, {1, false, 5}, {0, true, 5}};
    for (const Case& c : cases)
    {
        NativeTextGenerator g;
        Request r = For(font, "a\nb\nc\nd\ne");
        r.rect = Vector2f(100, 40);
        r.heightMode = c.heightMode;
        r.keepOverflowing = c.keep;
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        EXPECT_EQ(c.lines, g.m_Lines.size()) << c.heightMode << c.keep;
    }
}

// A tab moves to the next multiple of 16. The one after a goes from 8 to 16; the two after b go
// from 24 to 32 and from there a full 16 to 48, so a tab that starts on a stop still advances.
TEST_F(TextLayoutTest, TabsStopAtFourSpaces)
{
    Font& font = MetricFont();
    NativeTextGenerator g;
    Request r = For(font, "a\tb\t\tc");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    // Tab width 4 x 4 = 16.
    EXPECT_FLOAT_EQ(16, g.m_Characters[2].cursorPos.x);
    EXPECT_FLOAT_EQ(8, g.m_Characters[1].charWidth);
    EXPECT_FLOAT_EQ(48, g.m_Characters[5].cursorPos.x);
}

TEST_F(TextLayoutTest, KerningMovesTheNextGlyph)
{
    Font& font = MetricFont();
    // The key is the ordered pair of left and right character, so the entry for A then V does not
    // apply to V then A.
    font.GetImpl().m_KerningValues[{'A', 'V'}] = -3;
    NativeTextGenerator g;
    Request r = For(font, "AVA");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    ExpectQuad(g, 1, 8 - 3 + 1, -1, 8 - 3 + 7, -12, "V moved left");
    // The 3 pixels are taken from the cursor, not only from the V, so everything after it on the
    // line moves along: the second A starts at 13 instead of 16.
    ExpectQuad(g, 2, 16 - 3 + 1, -1, 16 - 3 + 7, -12, "A after V unkerned");
}

TEST_F(TextLayoutTest, ErrorsAndAnchors)
{
    Font& font = MetricFont();
    NativeTextGenerator g;
    Request r = For(font, "ab");
    uint32_t error = 0;
    ASSERT_TRUE(Populate(g, r, error));
    // Kept from a successful run to compare with after the failing one. A failed call turns
    // IsValid false but leaves the earlier vertices and width in place, so their presence does not
    // prove success.
    const size_t vertices = g.m_Vertices.size();
    const float width = g.GetWidth();

    // No font: error 4, outputs untouched.
    r.font = nullptr;
    EXPECT_FALSE(Populate(g, r, error));
    EXPECT_EQ(TextRendering::kTextErrorNoFont, error);
    EXPECT_FALSE(g.IsValid());
    EXPECT_EQ(vertices, g.m_Vertices.size());
    EXPECT_FLOAT_EQ(width, g.GetWidth());

    // A static font asked for another size and a style.
    r.font = &font;
    r.fontSize = 20;
    r.style = TextRendering::kStyleBold;
    ASSERT_TRUE(Populate(g, r, error));
    // Both bits are set together, and Populate still succeeds: the text is laid out in spite of
    // the size and style that the static font cannot give.
    EXPECT_EQ(TextRendering::kSizeNotHonoured | TextRendering::kStyleNotHonoured, error);

    // Anchors place the text rectangle (16 x 16) inside 100 x 50.
    struct Case
    {
        // The anchor modulo 3 picks the column and divided by 3 the row. Anchor 4 centres both
        // ways: (100 - 16) / 2 = 42 and (50 - 16) / 2 = 17 down. The height is 12 + 4 = 16,
        // without the leading.
        int32_t anchor;
        float x, top;
    } cases[] = {{0, 0, 0}, {4, 42, -17}, {8, 84, -34}, {2, 84, 0}, {6, 0, -34}};
    for (const Case& c : cases)
    {
        Request a = For(font, "ab");
        a.rect = Vector2f(100, 50);
        a.anchor = c.anchor;
        ASSERT_TRUE(Populate(g, a, error));
        EXPECT_FLOAT_EQ(c.x, g.m_Characters[0].cursorPos.x) << c.anchor;
        EXPECT_FLOAT_EQ(c.top, g.m_Characters[0].cursorPos.y) << c.anchor;
    }
}

class BestFitTest : public TextLayoutTest
{
};

// Compares the size that Populate picks with separate layouts at single sizes. The font is dynamic
// because a static one has no other size to offer.
TEST_F(BestFitTest, TheLargestFittingSizeIsChosen)
{
    Font& font = NewDynamicFont(16);
    const std::u16string text = U16("Hello world, fit me in");
    // A layout at one size, as best fit tries it.
    auto fitsAt = [&](int32_t size, Vector2f rect)
    {
        dynamic_array<TextRendering::TextVertex> vertices(kMemTempAlloc);
        TextRendering::TextLayoutSettings settings;
        settings.size = size;
        // The small margin keeps rounding from rejecting text that fills the rectangle exactly.
        settings.widthLimit = rect.x + 0.0001f;
        settings.heightLimit = rect.y + 0.0001f;
        TextRendering::TextLayout layout(Units(text), int32_t(text.size()), font.GetImpl(), settings, vertices);
        layout.Setup();
        return layout.LayoutCharacters();
    };
    for (Vector2f rect : {Vector2f(120, 60), Vector2f(300, 40), Vector2f(60, 200)})
    {
        NativeTextGenerator g;
        Request r;
        r.font = &font;
        r.text = text;
        r.fontSize = 16;
        r.bestFit = true;
        r.minSize = 6;
        r.maxSize = 60;
        r.rect = rect;
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        const int32_t used = g.GetFontSizeUsed();
        EXPECT_GE(used, 6);
        EXPECT_LE(used, 60);
        EXPECT_TRUE(fitsAt(used, rect)) << rect.x << " x " << rect.y << " at " << used;
        // The next size up must fail, otherwise a larger one would have fitted. At the upper bound
        // of 60 there is no next size to compare with.
        if (used < 60)
        {
            EXPECT_FALSE(fitsAt(used + 1, rect)) << rect.x << " x " << rect.y << " at " << used;
        }
        // A record for each character plus the end one shows that the chosen size drops no text.
        EXPECT_EQ(text.size() + 1, g.m_Characters.size()) << rect.x << " x " << rect.y << " at " << used;
    }

    // Nothing fits: the lower bound.
    {
        NativeTextGenerator g;
        Request r;
        r.font = &font;
        r.text = text;
        r.fontSize = 16;
        r.bestFit = true;
        r.minSize = 8;
        r.maxSize = 30;
        r.rect = Vector2f(10, 5);
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        // The lower bound is used even though it overflows, and the call still succeeds.
        EXPECT_EQ(8, g.GetFontSizeUsed());
        EXPECT_FALSE(fitsAt(8, r.rect));
    }
    // Both overflow modes switch best fit off.
    {
        NativeTextGenerator g;
        Request r;
        r.font = &font;
        r.text = text;
        r.fontSize = 16;
        r.bestFit = true;
        r.rect = Vector2f(10, 5);
        r.widthMode = r.heightMode = 1;
        uint32_t error = 0;
        ASSERT_TRUE(Populate(g, r, error));
        // The requested size is used as it is. With best fit active nothing would fit 10 x 5, and
        // the result would be the default lower bound of 10.
        EXPECT_EQ(16, g.GetFontSizeUsed());
    }
}
} // namespace
