// The UI text: its font data's load-time clamps, the font update tracker's bookkeeping and event subscription,
// what each setter dirties, pixels per unit, anchor pivots, and the mesh it builds from the generator: cleared
// for an empty text, every quad shifted by one sub-pixel offset onto the pixel grid.

#include "packages/ui/Core/Tests/TextTestSupport.h"

#include <cmath>
#include <functional>

namespace
{
using ZorvaEngine::TextAnchor;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::UI::FontData;
using ZorvaEngine::UI::FontUpdateTracker;

int g_LayoutDirt = 0;
void CountLayoutDirt()
{
    ++g_LayoutDirt;
}

class UITextTest : public TextTest
{
protected:
    // The text rebuilt and its dirt forgotten; layout dirt counted from here on.
    void Settled(Text* text)
    {
        WillRender();
        g_LayoutDirt = 0;
        text->RegisterDirtyLayoutCallback(Text::DirtyCallback::Create<Text::DirtyCallback>(&CountLayoutDirt));
    }
    static int TrackedFonts()
    {
        return FontUpdateTracker::m_Tracked != nullptr ? FontUpdateTracker::m_Tracked->Count() : 0;
    }
    static int TrackedTexts(ZorvaEngine::Font* font)
    {
        ZorvaEngine::UI::IndexedSet<Text*>* texts = nullptr;
        if (FontUpdateTracker::m_Tracked == nullptr || !FontUpdateTracker::m_Tracked->TryGetValue(font, texts))
            return 0;
        return texts->get_Count();
    }
};

TEST_F(UITextTest, LoadedFontDataHasItsSizesClampedInOrder)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t expectedSize, expectedMin, expectedMax;
    };
    const Case cases[] = {
        {500, 600, 5, 300, 300, 300},
        {-4, 10, 40, 0, 0, 40},
        {20, -3, 10, 20, 0, 20},
        {14, 10, 40, 14, 10, 40},
    };
    for (const Case& c : cases)
    {
        FontData* data = FontData::get_defaultFontData();
        data->set_fontSize(c.size);
        data->set_minSize(c.min);
        data->set_maxSize(c.max);
        // Setters store as given; only loading clamps.
        EXPECT_EQ(c.size, data->get_fontSize());
        data->OnAfterDeserialize();
        EXPECT_EQ(c.expectedSize, data->get_fontSize()) << c.size;
        EXPECT_EQ(c.expectedMin, data->get_minSize()) << c.size;
        EXPECT_EQ(c.expectedMax, data->get_maxSize()) << c.size;
    }
    // Every call makes a new record with the defaults.
    FontData* a = FontData::get_defaultFontData();
    EXPECT_NE(a, FontData::get_defaultFontData());
    EXPECT_EQ(14, a->get_fontSize());
    EXPECT_TRUE(a->get_richText());
    EXPECT_EQ(1.0f, a->get_lineSpacing());
}

TEST_F(UITextTest, TheTrackerKeepsOneEntryPerTextAndListensOnlyWhileItTracksAny)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::Font* first = DynamicFont();
    ZorvaEngine::Font* second = StaticFont(16);
    Text* a = NewText("a", canvas, first, "A");
    ASSERT_EQ(1, TrackedTexts(first));
    FontUpdateTracker::TrackText(a);
    EXPECT_EQ(1, TrackedTexts(first)) << "tracking the same text twice keeps one entry";
    ASSERT_NE(nullptr, ZorvaEngine::Font::atlasRebuilt);

    Text* b = NewText("b", canvas, second, "B");
    EXPECT_EQ(2, TrackedFonts());
    FontUpdateTracker::UntrackText(a);
    EXPECT_EQ(1, TrackedFonts());
    EXPECT_NE(nullptr, ZorvaEngine::Font::atlasRebuilt) << "still tracking the second text";
    FontUpdateTracker::UntrackText(b);
    EXPECT_EQ(0, TrackedFonts());
    EXPECT_EQ(nullptr, ZorvaEngine::Font::atlasRebuilt) << "unsubscribed after the second";
    // Untracking again, a missing text and a text without a font do nothing.
    FontUpdateTracker::UntrackText(b);
    FontUpdateTracker::UntrackText(nullptr);
    Text* none = NewText("none", canvas, nullptr, "C");
    FontUpdateTracker::TrackText(none);
    EXPECT_EQ(0, TrackedFonts());
    EXPECT_EQ(nullptr, ZorvaEngine::Font::atlasRebuilt);

    // Disabling untracks, enabling tracks again; a new font moves the entry.
    FontUpdateTracker::TrackText(a);
    a->set_enabled(false);
    EXPECT_EQ(0, TrackedTexts(first));
    a->set_enabled(true);
    EXPECT_EQ(1, TrackedTexts(first));
    a->set_font(second);
    EXPECT_EQ(0, TrackedTexts(first));
    EXPECT_EQ(1, TrackedTexts(second));
}

TEST_F(UITextTest, AnAtlasRebuildRegeneratesTheFontsTextsButNotOneReportedDuringItsOwnPopulation)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::Font* font = DynamicFont();
    ZorvaEngine::Font* unused = DynamicFont();
    Text* text = NewText("label", canvas, font, "Hello");
    Settled(text);
    ASSERT_FALSE(QueuedForGraphics(text));

    // A font no text uses: nothing.
    ZorvaEngine::Font::InvokeTextureRebuilt_Internal(unused);
    EXPECT_FALSE(QueuedForGraphics(text));

    // Reported while the text lays itself out: ignored.
    text->m_DisableFontTextureRebuiltCallback = true;
    ZorvaEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_FALSE(QueuedForGraphics(text));
    text->m_DisableFontTextureRebuiltCallback = false;

    // Reported later: everything dirty, so the next pass regenerates it.
    ZorvaEngine::Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_TRUE(QueuedForGraphics(text));
    EXPECT_TRUE(text->m_VertsDirty);
    WillRender();
    EXPECT_FALSE(text->m_DisableFontTextureRebuiltCallback) << "population clears the suppression";

    // A real rebuild: a second text asking for many new glyphs grows the shared atlas while it populates; the
    // first text is regenerated, the second is not queued again by its own rebuild.
    int rebuilds = 0;
    static int* s_Rebuilds = nullptr;
    s_Rebuilds = &rebuilds;
    ZorvaEngine::Font::add_atlasRebuilt(
        ZorvaEngine::Font::AtlasRebuiltHandler::Create<ZorvaEngine::Font::AtlasRebuiltHandler>(+[](ZorvaEngine::Font*)
                                                                                               { ++*s_Rebuilds; }));
    // The first text's quads as laid out in the atlas before it grows.
    const ZorvaEngine::Vector2 uvBefore = (*text->get_cachedTextGenerator()->get_vertices())[0].uv0;
    Text* big =
        NewText("big", canvas, font, "The quick brown fox jumps over the lazy dog 0123456789 THE QUICK BROWN FOX JUMPS",
                Vector2(390, 290));
    big->set_fontSize(60);
    WillRender();
    ASSERT_GT(rebuilds, 0) << "the atlas had to grow";
    // Reported during the graphic rebuild: the first text regenerated at once, with its glyphs' new place in
    // the grown atlas; neither is queued again.
    const ZorvaEngine::Vector2 uvAfter = (*text->get_cachedTextGenerator()->get_vertices())[0].uv0;
    EXPECT_TRUE(uvAfter.x != uvBefore.x || uvAfter.y != uvBefore.y);
    EXPECT_FALSE(QueuedForGraphics(text));
    EXPECT_FALSE(QueuedForGraphics(big));
}

TEST_F(UITextTest, SettersDirtyOnlyWhatTheyChange)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    ZorvaEngine::Font* font = DynamicFont();
    struct Case
    {
        const char* what;
        const char* start;
        std::function<void(Text*)> change;
        bool vertices;
        int layout;
        const char* after;
    };
    const Case cases[] = {
        {"null over an empty text", "", [](Text* t) { t->set_text(nullptr); }, false, 0, ""},
        {"null over a text", "abc", [](Text* t) { t->set_text(nullptr); }, true, 0, ""},
        {"the same text", "abc", [](Text* t) { t->set_text(Tarvik::String::New("abc")); }, false, 0, "abc"},
        {"another text", "abc", [](Text* t) { t->set_text(Tarvik::String::New("abd")); }, true, 1, "abd"},
        {"align by geometry", "abc", [](Text* t) { t->set_alignByGeometry(true); }, true, 0, "abc"},
        {"the same size", "abc", [](Text* t) { t->set_fontSize(14); }, false, 0, "abc"},
        {"a size", "abc", [](Text* t) { t->set_fontSize(20); }, true, 1, "abc"},
        {"alignment", "abc", [](Text* t) { t->set_alignment(TextAnchor::MiddleCenter); }, true, 1, "abc"},
        {"line spacing", "abc", [](Text* t) { t->set_lineSpacing(1.5f); }, true, 1, "abc"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Text* text = NewText(c.what, canvas, font, c.start);
        Settled(text);
        ASSERT_FALSE(text->m_VertsDirty);
        c.change(text);
        EXPECT_EQ(c.vertices, text->m_VertsDirty);
        EXPECT_EQ(c.vertices, QueuedForGraphics(text));
        EXPECT_EQ(c.layout, g_LayoutDirt);
        EXPECT_EQ(std::string(c.after), text->get_text()->ToUtf8());
        WillRender();
    }
}

TEST_F(UITextTest, PixelsPerUnitComeFromAStaticFontsSizesOrTheCanvasScale)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    canvas->GetComponent<ZorvaEngine::Canvas>()->set_scaleFactor(1.5f);
    struct Case
    {
        const char* what;
        ZorvaEngine::Font* font;
        int32_t size;
        bool underCanvas;
        float expected;
    };
    const Case cases[] = {
        {"static 32 at 16", StaticFont(32), 16, true, 2.0f},
        {"static 32 at 0", StaticFont(32), 0, true, 1.0f},
        {"static 0 at 16", StaticFont(0), 16, true, 1.0f},
        {"dynamic", DynamicFont(), 16, true, 1.5f},
        {"no font", nullptr, 16, true, 1.5f},
        {"no canvas", StaticFont(32), 16, false, 1.0f},
    };
    for (const Case& c : cases)
    {
        Text* text = NewText(c.what, c.underCanvas ? canvas : nullptr, c.font, "x");
        text->set_fontSize(c.size);
        EXPECT_FLOAT_EQ(c.expected, text->get_pixelsPerUnit()) << c.what;
    }
}

TEST_F(UITextTest, EachAnchorHasItsPivotAndOthersGiveZero)
{
    const std::pair<int32_t, Vector2> cases[] = {
        {0, {0, 1}}, {1, {0.5f, 1}}, {2, {1, 1}}, {3, {0, 0.5f}}, {4, {0.5f, 0.5f}}, {5, {1, 0.5f}},
        {6, {0, 0}}, {7, {0.5f, 0}}, {8, {1, 0}}, {9, {0, 0}},    {-1, {0, 0}},
    };
    for (const auto& [anchor, pivot] : cases)
    {
        const Vector2 got = Text::GetTextAnchorPivot(static_cast<TextAnchor>(anchor));
        EXPECT_EQ(pivot.x, got.x) << anchor;
        EXPECT_EQ(pivot.y, got.y) << anchor;
    }
}

TEST_F(UITextTest, AnEmptyTextClearsTheMeshAndQuadsShiftByOneOffsetOntoThePixelGrid)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    canvas->GetComponent<ZorvaEngine::Canvas>()->set_pixelPerfect(true);
    ZorvaEngine::Font* font = DynamicFont();
    Text* text = NewText("label", canvas, font, "Snap me");
    WillRender();
    ASSERT_FALSE(BuiltPositions().empty());
    text->set_text(nullptr);
    WillRender();
    EXPECT_TRUE(BuiltPositions().empty()) << "an empty text clears the mesh";

    // Placed so that the first vertex lies on a whole pixel nothing moves; a quarter pixel off, every vertex
    // moves by the same offset, which puts the first one on the grid.
    text->set_text(Tarvik::String::New("Snap me"));
    WillRender();
    Tarvik::List<ZorvaEngine::UIVertex>* generated = text->get_cachedTextGenerator()->get_vertices();
    ASSERT_GT(generated->Count(), 4);
    const Vector3 local = (*generated)[0].position;
    const Vector2 onGrid(std::round(local.x) - local.x, std::round(local.y) - local.y);
    for (const float extra : {0.0f, 0.25f})
    {
        SCOPED_TRACE(extra);
        RectOf(text->get_gameObject())->set_anchoredPosition(Vector2(onGrid.x + extra, onGrid.y + extra));
        // A move alone rebuilds nothing.
        text->SetVerticesDirty();
        WillRender();
        const std::vector<Vector3> built = BuiltPositions();
        generated = text->get_cachedTextGenerator()->get_vertices();
        ASSERT_EQ(size_t(generated->Count() - 4), built.size());
        const float dx = built[0].x - (*generated)[0].position.x;
        const float dy = built[0].y - (*generated)[0].position.y;
        for (size_t i = 0; i < built.size(); ++i)
        {
            EXPECT_NEAR((*generated)[int32_t(i)].position.x + dx, built[i].x, 1e-4f) << i;
            EXPECT_NEAR((*generated)[int32_t(i)].position.y + dy, built[i].y, 1e-4f) << i;
        }
        if (extra == 0.0f)
        {
            EXPECT_NEAR(0.0f, dx, 1e-3f) << "on the grid: only scaled";
            EXPECT_NEAR(0.0f, dy, 1e-3f);
        }
        else
        {
            EXPECT_NEAR(-0.25f, dx, 1e-3f) << "a quarter pixel off: shifted back onto the grid";
            EXPECT_NEAR(-0.25f, dy, 1e-3f);
        }
    }
}
} // namespace

namespace
{
// Text that overflows sideways is laid out without a width limit but still placed in its rect by its anchor.
TEST_F(UITextTest, AnOverflowingTextIsPlacedInItsRectByItsAnchor)
{
    ZorvaEngine::GameObject* canvas = CanvasObject();
    Text* text = NewText("long", canvas, DynamicFont(), "A line longer than its rect by far", Vector2(100, 40));
    text->set_horizontalOverflow(1);
    struct Case
    {
        TextAnchor anchor;
        float left, right; // where the first quad's left edge may lie
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -52.0f, -40.0f},
        {TextAnchor::MiddleCenter, -200.0f, -50.0f},
        {TextAnchor::LowerRight, -400.0f, -100.0f},
    };
    for (const Case& c : cases)
    {
        text->set_alignment(c.anchor);
        WillRender();
        const std::vector<Vector3> built = BuiltPositions();
        ASSERT_FALSE(built.empty());
        EXPECT_GE(built[0].x, c.left) << int(c.anchor);
        EXPECT_LE(built[0].x, c.right) << int(c.anchor);
        for (const Vector3& v : built)
        {
            EXPECT_GT(v.y, -40.0f) << "within a line of the rect";
            EXPECT_LT(v.y, 40.0f);
        }
    }
}
} // namespace
