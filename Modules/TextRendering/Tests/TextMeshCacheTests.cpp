// The text mesh cache: keys, eviction by age, cursor and selection queries, link rectangles, the 64K-vertex
// limit, and the module's flushes on frames, scene loads and graphics device events.

#include "Modules/TextRendering/Tests/TextLayoutTestSupport.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace textlayouttest;
using TextRendering::Font;
using TextRendering::TextMeshGenerator;

// The cache is shared by all callers, and the base fixture flushes it in TearDown before the fonts
// are destroyed. Tests tell a hit from a miss by comparing the returned pointers, which belong to
// the cache: after an eviction or a flush they must not be used.
class TextMeshCacheTest : public TextLayoutFixture
{
protected:
    TextMeshGenerator* Get(const std::u16string& text, Font* font, int32_t anchor = 0, int32_t alignment = 0,
                           ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255), int32_t fontSize = 0, float wrap = 0,
                           int32_t style = 0)
    {
        // Rich text is on and the settings that these tests do not vary are fixed here, so two
        // calls differ only in the arguments a test passes.
        return TextMeshGenerator::Get(Units(text), int32_t(text.size()), font, anchor, alignment, true, false, color,
                                      fontSize, wrap, 4, 1, 1, style, 5);
    }
};

TEST_F(TextMeshCacheTest, EntriesAreKeyedByEverySettingAndAnchorNineMatchesAny)
{
    Font& font = MetricFont();
    // Anchor 4 with alignment 1 is the reference entry. Taking the alignment from the anchor gives
    // 4 mod 3 = 1, the same key.
    TextMeshGenerator* first = Get(U16("hello"), &font, 4, 1);
    EXPECT_EQ(first, Get(U16("hello"), &font, 4, 1));
    EXPECT_EQ(first, Get(U16("hello"), &font, 4, TextRendering::kAlignFromAnchor)) << "alignment 3 is anchor mod 3";
    // With the any-anchor value the alignment is not compared either: this asks for 2 and still
    // finds the entry made with 1.
    EXPECT_EQ(first, Get(U16("hello"), &font, TextRendering::kAnyAnchor, 2));
    EXPECT_EQ(1u, TextMeshGenerator::GetCacheSize());
    TextMeshGenerator* red = Get(U16("hello"), &font, 4, 1, ColorRGBA32(255, 0, 0, 255));
    EXPECT_NE(first, red);
    EXPECT_NE(first, Get(U16("hellp"), &font, 4, 1));
    EXPECT_NE(first, Get(U16("hello"), &font, 5, 1));
    EXPECT_NE(first, Get(U16("hello"), &font, 4, 1, ColorRGBA32(255, 255, 255, 255), 0, 30));
    // The first entry plus one each for the colour, the text, the anchor and the wrap width.
    EXPECT_EQ(5u, TextMeshGenerator::GetCacheSize());
    // A miss with anchor 9 is stored under anchor 0.
    TextMeshGenerator* any = Get(U16("other"), &font, TextRendering::kAnyAnchor, 0);
    EXPECT_EQ(any, Get(U16("other"), &font, 0, 0));
}

TEST_F(TextMeshCacheTest, OverridesOnAStaticFontWarnAndAreDropped)
{
    Font& font = MetricFont();
    LogCapture log;
    TextMeshGenerator* plain = Get(U16("x"), &font);
    TextMeshGenerator* sized = Get(U16("x"), &font, 0, 0, ColorRGBA32(255, 255, 255, 255), 30, 0, 1);
    // Size 30 and style 1 are dropped before the lookup, so the request finds the plain entry. The
    // warning comes only when a mesh is made, as for "y" below.
    EXPECT_EQ(plain, sized) << "the key keeps size and style 0";
    EXPECT_EQ(0, log.Count("Font size and style overrides are only supported for dynamic fonts."))
        << "a hit warns nothing";
    Get(U16("y"), &font, 0, 0, ColorRGBA32(255, 255, 255, 255), 30);
    EXPECT_EQ(1, log.Count("Font size and style overrides are only supported for dynamic fonts."));
}

// An entry's age counts from the last frame in which it was asked for. "old" survives collections
// at ages 1 to 5 and goes at age 6.
TEST_F(TextMeshCacheTest, AnEntryNotAskedForDuringSixFramesIsEvicted)
{
    Font& font = MetricFont();
    Get(U16("kept"), &font);
    Get(U16("old"), &font);
    for (int frame = 1; frame <= 5; ++frame)
    {
        NextFrame();
        // Asking again resets the age of "kept", so it has to happen before the collection in the
        // same frame.
        Get(U16("kept"), &font);
        TextMeshGenerator::GarbageCollect();
        EXPECT_EQ(2u, TextMeshGenerator::GetCacheSize()) << frame;
    }
    NextFrame();
    Get(U16("kept"), &font);
    TextMeshGenerator::GarbageCollect();
    ASSERT_EQ(1u, TextMeshGenerator::GetCacheSize());
    TextMeshGenerator::Flush();
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize());
}

TEST_F(TextMeshCacheTest, CursorQueriesAndSelection)
{
    Font& font = MetricFont();
    // Two lines, offset by the rectangle (10, 20).
    TextMeshGenerator* mesh = Get(U16("abc\nde"), &font);
    const Rectf rect(10, 20, 200, 100);
    EXPECT_EQ(Vector2f(10, 20), mesh->GetCursorPosition(rect, -5));
    EXPECT_EQ(Vector2f(10 + 16, 20 + 18), mesh->GetCursorPosition(rect, 100)) << "the end position";
    EXPECT_EQ(Vector2f(10 + 8, 20), mesh->GetCursorPosition(rect, 1));
    struct Case
    {
        Vector2f point;
        int32_t index;
    } cases[] = {
        {{5, 25}, 0},    // left of the first line
        {{13, 25}, 0},   // on the left half of a
        {{15, 25}, 1},   // on the right half of a
        {{300, 25}, 3},  // right of the first line: the line break
        {{5, 45}, 4},    // left of the second line
        {{300, 45}, 6},  // right of the last line: the end
        {{50, -100}, 0}, // above the text
    };
    // A point picks its line by y first, then the nearer edge of a character by x: 13 is 3 pixels
    // into a, before its middle at 4, and 15 is 5 pixels in. Above the text the result is 0
    // whatever x is.
    for (const Case& c : cases)
        EXPECT_EQ(c.index, mesh->GetCursorIndexAtPosition(rect, c.point)) << c.point.x << "," << c.point.y;

    TextMeshGenerator* tagged = Get(U16("a<b>cd</b>e"), &font);
    // Indices count the raw text with its tags, and the end is exclusive: 0 to 6 covers "a<b>cd",
    // from which the tag is left out. The bounds may come in either order.
    EXPECT_EQ("acd", std::string(tagged->GetTextBetween(0, 6).c_str()));
    EXPECT_EQ(std::string(tagged->GetTextBetween(5, 2).c_str()), std::string(tagged->GetTextBetween(2, 5).c_str()));
    // Beyond Latin-1 the units become UTF-8, a surrogate pair one character.
    std::u16string wide = u"\u00e9\u4e2d\U0001F600";
    TextMeshGenerator* unicode = Get(wide, &font);
    // The four units are one each for the first two characters and two for the pair; they become 2
    // + 3 + 4 = 9 bytes.
    EXPECT_EQ("\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", std::string(unicode->GetTextBetween(0, 4).c_str()));
}

TEST_F(TextMeshCacheTest, LinkRectanglesFollowTheirLinesAndTheRectangle)
{
    Font& font = MetricFont();
    TextMeshGenerator* mesh = Get(U16("x <a href=1>ab cd</a>"), &font, 0, 0, ColorRGBA32(255, 255, 255, 255), 0, 40);
    const dynamic_array<Rectf> rects = mesh->GetLinkRects(Rectf(100, 50, 40, 100));
    // "x " and "ab " take 12 + 20 = 32 pixels and "cd" would end at 48, past the wrap width of 40.
    // The link spans two lines and gets one rectangle on each.
    ASSERT_EQ(2u, rects.size());
    // "x " then the link's tag at 12 and "ab " on line 1; "cd" wraps to line 2.
    EXPECT_FLOAT_EQ(100 + 12, rects[0].x);
    EXPECT_FLOAT_EQ(50, rects[0].y);
    EXPECT_FLOAT_EQ(100, rects[1].x);
    EXPECT_FLOAT_EQ(50 + 18, rects[1].y);
    EXPECT_FLOAT_EQ(16, rects[1].width);
    EXPECT_FLOAT_EQ(18, rects[1].height);
}

TEST_F(TextMeshCacheTest, MeshIndicesStopAt64KVertices)
{
    Font& font = MetricFont();
    TextMeshGenerator* small = Get(U16("ab"), &font);
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    m_Objects.push_back(mesh);
    std::vector<Vector3f> positions(8, Vector3f(0, 0, 0));
    mesh->SetVertices(positions.data(), 8);
    // The call fills in indices only, so the mesh is given its 8 vertices beforehand. Two quads of
    // two triangles make 12 indices.
    ASSERT_TRUE(small->FillMeshIndices(*mesh, 0));
    ASSERT_EQ(12u, mesh->GetSubMesh(0).indexCount);

    // 16385 glyphs make 65540 vertices.
    std::u16string many(16385, u'a');
    TextMeshGenerator* big = Get(many, &font);
    EXPECT_EQ(65540u, big->GetVertices().size());
    LogCapture log;
    EXPECT_FALSE(big->FillMeshIndices(*mesh, 0));
    EXPECT_EQ(1, log.Count("Text mesh generation is limited to 64K vertices!"));
}

TEST_F(TextMeshCacheTest, TheModulePublishesTheInterfaceAndEvictsThroughTheFrameHook)
{
    // The engine's module list initialised the module.
    TextRendering::ITextRendering* rendering = GetITextRendering();
    ASSERT_NE(nullptr, rendering);
    Font& font = MetricFont();
    const std::u16string text = U16("hook");
    TextMeshGenerator* mesh = rendering->GetTextMesh(Units(text), 4, &font, 0, 0, true, false,
                                                     ColorRGBA32(255, 255, 255, 255), 0, 0, 0, 4, 1, 1, 5);
    // The interface takes its arguments in another order than the cache does, and the equal
    // pointer shows that both lead to the same key.
    EXPECT_EQ(mesh, Get(text, &font));
    EXPECT_EQ(4, rendering->GetCharacterIndexAtWidth(font, Units(text), 4, 0, 0, 1000));
    // Two characters take 16 pixels and a third would reach 24, so 2 fit in 20. A width of 1000
    // gives the full length of 4.
    EXPECT_EQ(2, rendering->GetCharacterIndexAtWidth(font, Units(text), 4, 0, 0, 20));
    // Six frames without a request bring the entry to the age at which the hook evicts it.
    for (int i = 0; i < 6; ++i)
        NextFrame();
    PlayerFrameHook hook = GetPlayerLoopCallbacks().hooks[kFrameHookTextCleanupCachedData];
    ASSERT_NE(nullptr, hook);
    hook(0);
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize());
    Get(text, &font);
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 0);
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize()) << "a scene load flushes";
    Get(text, &font);
    rendering->FlushCache();
    EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize());

    // A device going takes the cached meshes; a new device resets every dynamic atlas, which flushes them too.
    Font& dynamicFont = NewDynamicFont(16);
    ASSERT_TRUE(Prepare(dynamicFont, u"ab", 16));
    ASSERT_EQ(2u, dynamicFont.GetImpl().m_CharacterRects.size());
    // Shutdown has to come first: it leaves the two glyph records alone, and initialising then
    // clears them. In the other order the records would already be gone at shutdown.
    for (int32_t event : {int32_t(kGfxDeviceEventShutdown), int32_t(kGfxDeviceEventInitialize)})
    {
        // Fills the cache again for each event, so that the size of 0 below is the work of that
        // event.
        Get(text, &font);
        GetModuleCallbackRecord().gfxDeviceEvent.Invoke(event);
        EXPECT_EQ(0u, TextMeshGenerator::GetCacheSize()) << event;
        EXPECT_EQ(event == kGfxDeviceEventShutdown ? 2u : 0u, dynamicFont.GetImpl().m_CharacterRects.size()) << event;
    }
}
} // namespace
