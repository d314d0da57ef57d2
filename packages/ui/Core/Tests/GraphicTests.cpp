// The graphic base: dirtying, the mesh of its rect, the canvas registry, the hit test's walk over the
// filters above, and colour cross-fades on a hand-moved clock; the raw image's texture and uv rectangle.

#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include "Modules/UI/CanvasGroup.h"

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::RawImage;

// At namespace scope because the callback below is a lambda without captures; the test resets it
// before use.
int s_VertsDirtied = 0;

TEST_F(GraphicTest, TheSameColourTwiceDirtiesTheVerticesOnce)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    // Drains the rebuild queued when the image was made, so that the later checks see only the
    // colour changes.
    WillRender();
    s_VertsDirtied = 0;
    image->RegisterDirtyVerticesCallback(ZorvaEngine::UI::Graphic::DirtyCallback::FromLambda([] { ++s_VertsDirtied; }));
    image->set_color(Color(1, 0, 0, 1));
    image->set_color(Color(1, 0, 0, 1));
    EXPECT_EQ(1, s_VertsDirtied);
    EXPECT_TRUE(QueuedForGraphics(image));
    WillRender();
    EXPECT_FALSE(QueuedForGraphics(image)) << "rebuilt and cleaned";
    EXPECT_FALSE(image->m_VertsDirty);
}

TEST_F(GraphicTest, ARectOfWidthZeroStillMakesAQuadANegativeOneNone)
{
    struct Case
    {
        float width;
        size_t vertices;
    };
    for (const Case& c : {Case{100, 4}, Case{0, 4}, Case{-10, 0}})
    {
        SCOPED_TRACE(c.width);
        RawImage* image = NewRawImage("image", CanvasObject(), Vector2(c.width, 50));
        WillRender();
        // The work mesh is shared by all graphics and holds whichever was rebuilt last, so it is
        // read right after the render.
        const std::vector<ZorvaEngine::Vector3> built = BuiltPositions();
        ASSERT_EQ(c.vertices, built.size());
        if (c.vertices == 4)
        {
            // Vertices 0, 1 and 2 are bottom left, top left and top right. Around a centred pivot,
            // width 100 gives x from -50 to 50 and height 50 puts the top at 25.
            EXPECT_NEAR(-c.width / 2, built[0].x, 1e-4f);
            EXPECT_NEAR(c.width / 2, built[2].x, 1e-4f);
            EXPECT_NEAR(25, built[1].y, 1e-4f);
        }
        // Takes this image out of the way before the next case reads the same work mesh.
        image->set_enabled(false);
    }
}

TEST_F(GraphicTest, TheRegistryForgetsACanvasWithItsLastGraphic)
{
    ZorvaEngine::GameObject* canvasObject = CanvasObject();
    auto* canvas = canvasObject->GetComponent<ZorvaEngine::Canvas>();
    RawImage* first = NewRawImage("first", canvasObject);
    RawImage* second = NewRawImage("second", canvasObject);
    using ZorvaEngine::UI::GraphicRegistry;
    EXPECT_EQ(2, GraphicRegistry::GetGraphicsForCanvas(canvas)->Count());
    EXPECT_EQ(canvas, first->get_canvas());
    first->set_enabled(false);
    ASSERT_EQ(1, GraphicRegistry::GetGraphicsForCanvas(canvas)->Count());
    EXPECT_EQ(second, (*GraphicRegistry::GetGraphicsForCanvas(canvas))[0]);
    second->set_enabled(false);
    // A canvas without an entry yields an empty list, not null, so callers can count it directly.
    EXPECT_EQ(0, GraphicRegistry::GetGraphicsForCanvas(canvas)->Count());
    EXPECT_FALSE(GraphicRegistry::get_instance()->m_Graphics->ContainsKey(canvas));
    // Both images are disabled and the dictionary is empty by now, so an entry for the null canvas
    // would show in the count.
    GraphicRegistry::RegisterGraphicForCanvas(nullptr, first);
    EXPECT_EQ(0, GraphicRegistry::get_instance()->m_Graphics->Count()) << "no canvas, no entry";
}

TEST_F(GraphicTest, WithOnlyDisabledCanvasesAboveTheCachedCanvasStays)
{
    ZorvaEngine::GameObject* canvasObject = CanvasObject();
    auto* canvas = canvasObject->GetComponent<ZorvaEngine::Canvas>();
    RawImage* image = NewRawImage("image", canvasObject);
    ASSERT_EQ(canvas, image->get_canvas());
    // The only canvas above the image is now disabled, so the lookup in OnEnable has no enabled
    // one to find.
    canvas->set_enabled(false);
    // Enabling looks the canvas up again without forgetting the one it had.
    image->m_Canvas = canvas;
    image->OnEnable();
    EXPECT_EQ(canvas, image->m_Canvas);
    canvas->set_enabled(true);
}

TEST_F(GraphicTest, TheHitTestStopsAtGroupsIgnoringParentsAndAtSortingCanvases)
{
    struct Case
    {
        const char* name;
        bool innerIgnoresParents;
        bool nestedSortingCanvas;
        bool hit;
    };
    const Case cases[] = {
        {"a blocking group above refuses", false, false, false},
        {"a group ignoring its parents is not overruled", true, false, true},
        {"nothing above a sorting canvas is asked", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ZorvaEngine::GameObject* root = CanvasObject();
        ZorvaEngine::GameObject* outer = UIObject("outer", root);
        // Present in all three cases: this group refuses the hit unless the walk upwards ends
        // before reaching it.
        AddComponent<UI::CanvasGroup>(*Native(outer)).SetBlocksRaycasts(false);
        ZorvaEngine::GameObject* inner = UIObject("inner", outer);
        if (c.nestedSortingCanvas)
        {
            UI::Canvas& nested = AddComponent<UI::Canvas>(*Native(inner));
            // The inner object gets either a sorting canvas or a group, never both, so each case
            // tests one way of ending the walk.
            nested.SetOverrideSorting(true);
        }
        else
            AddComponent<UI::CanvasGroup>(*Native(inner)).SetIgnoreParentGroups(c.innerIgnoresParents);
        RawImage* image = NewRawImage("image", inner);
        // Every object is centred on its parent, so the image covers screen point (200, 150), the
        // middle of the frame. The position alone would hit in each case and only the filters
        // decide.
        EXPECT_EQ(c.hit, image->Raycast(Vector2(200, 150), nullptr));
    }
}

class CrossFadeTest : public GraphicTest
{
protected:
    // A cross-fade moves the canvas renderer's colour, so the tests read it there and not from the
    // graphic's own colour.
    static Color RendererColour(RawImage* image) { return image->get_canvasRenderer()->GetColor(); }
};

TEST_F(CrossFadeTest, AFadeReachesItsTargetAndAFadeToTheCurrentColourStopsIt)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    image->CrossFadeColor(Color(1, 0, 0, 1), 0.2f, true, true);
    // Four frames make 0.4 s for a fade of 0.2 s, which leaves room for a first frame that only
    // starts it.
    for (int i = 0; i < 4; ++i)
        Frame(0.1);
    EXPECT_EQ(Color(1, 0, 0, 1), RendererColour(image));

    // Long on purpose: after one frame the fade has barely begun, and left running it would go on
    // raising blue in the two frames below.
    image->CrossFadeColor(Color(0, 0, 1, 1), 10.0f, true, true);
    Frame(0.1);
    const Color midway = RendererColour(image);
    EXPECT_GT(midway.b, 0.0f);
    EXPECT_LT(midway.b, 0.5f);
    // The target equals the colour the renderer has now, so there is nothing to fade; the call
    // must still end the fade under way.
    image->CrossFadeColor(midway, 1.0f, true, true);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(midway.b, RendererColour(image).b) << "the running fade stopped";
    // Checks the runner as well, since an unchanged colour alone could also come from a new fade
    // between equal colours.
    EXPECT_EQ(nullptr, image->m_ColorTweenRunner->m_Tween);
}

TEST_F(CrossFadeTest, AFadeOnAnInactiveObjectAppliesAtOnce)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    image->get_gameObject()->SetActive(false);
    // No frame is run after this call, so the target can only show if the duration of 5 s is
    // skipped.
    image->CrossFadeAlpha(0.25f, 5.0f, false);
    EXPECT_EQ(Color(1, 1, 1, 0.25f), RendererColour(image)) << "alpha only: the colour's RGB stays";
}

TEST_F(CrossFadeTest, OnlyAFadeIgnoringTheTimeScaleMovesAtTimeScaleZero)
{
    // The frame that follows lets the time manager update once with the scale at zero before a
    // fade starts. The hand-moved real clock keeps advancing.
    m_Time->SetTimeScale(0.0f);
    Frame(0.1);
    for (bool ignoreTimeScale : {false, true})
    {
        SCOPED_TRACE(ignoreTimeScale);
        RawImage* image = NewRawImage("image", CanvasObject());
        image->CrossFadeColor(Color(0, 0, 0, 1), 1.0f, ignoreTimeScale, true);
        // Lets the fade get going first, so that the difference measured below covers two full
        // frames.
        Frame(0.1);
        const float before = RendererColour(image).r;
        Frame(0.1);
        Frame(0.1);
        const float after = RendererColour(image).r;
        // From white to black in 1 s, red falls by 0.1 in each frame of 0.1 s, so two frames take
        // 0.2. The scaled fade gets no time and stays exactly where it was.
        if (ignoreTimeScale)
            EXPECT_NEAR(0.2f, before - after, 0.01f) << "two frames of a tenth of its second";
        else
            EXPECT_EQ(before, after);
    }
}

TEST_F(GraphicTest, RawImageShowsItsUvRectangleAndSizesToIt)
{
    // No texels are given because only the size matters here.
    ZorvaEngine::Texture2D* texture = ScriptTexture(256, 128, {});
    RawImage* image = NewRawImage("image", CanvasObject());
    image->set_texture(texture);
    image->set_uvRect(ZorvaEngine::Rect(0, 0, 0.5f, 1));
    WillRender();
    Tarvik::Array<Vector2>* uv = ZorvaEngine::UI::Graphic::get_workerMesh()->get_uv();
    ASSERT_EQ(4, uv->Length());
    // In vertex order: bottom left, top left, top right, bottom right. The rectangle is half as
    // wide as the texture, so u ends at 0.5.
    const Vector2 expected[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(0.5f, 1), Vector2(0.5f, 0)};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], (*uv)[i]) << i;
    image->SetNativeSize();
    // 256 x 0.5 and 128 x 1 give 128 x 128. The anchors must coincide for sizeDelta to be the size
    // itself.
    EXPECT_EQ(Vector2(128, 128), RectOf(image->get_gameObject())->get_sizeDelta());
    EXPECT_EQ(RectOf(image->get_gameObject())->get_anchorMin(), RectOf(image->get_gameObject())->get_anchorMax());

    // A negative width runs from x to x + width: mirrored.
    image->set_uvRect(ZorvaEngine::Rect(1, 0, -1, 1));
    WillRender();
    uv = ZorvaEngine::UI::Graphic::get_workerMesh()->get_uv();
    // The left edge now has u = 1 and the right edge u = 1 - 1 = 0.
    EXPECT_EQ(Vector2(1, 0), (*uv)[0]);
    EXPECT_EQ(Vector2(0, 1), (*uv)[2]);

    // Equal values dirty nothing.
    image->set_texture(texture);
    image->set_uvRect(ZorvaEngine::Rect(1, 0, -1, 1));
    // The last render emptied the queue, so the image would be in it only if one of the two
    // setters had marked it dirty.
    EXPECT_FALSE(QueuedForGraphics(image));
    // A change in the height alone must be enough.
    image->set_uvRect(ZorvaEngine::Rect(1, 0, -1, 0.5f));
    EXPECT_TRUE(QueuedForGraphics(image));
}

TEST_F(GraphicTest, RawImageWithoutATextureDrawsTheMaterialsTexture)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    // Neither the image nor the default material has a texture, so the last fallback answers.
    EXPECT_EQ(ZorvaEngine::UI::Graphic::s_WhiteTexture, image->get_mainTexture());
    ZorvaEngine::Texture2D* texture = ScriptTexture(4, 4, {});
    // A material of its own, so that the class-wide default one keeps having no texture. Keep
    // holds it by a strong handle until TearDown.
    auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
    m_Objects.insert(m_Objects.begin(), static_cast<Object*>(material->GetCachedPtr()));
    material->set_mainTexture(texture);
    image->set_material(material);
    EXPECT_EQ(texture, image->get_mainTexture());
}
} // namespace

namespace
{
TEST_F(CrossFadeTest, AWhiteToRedFadeReadsRedAfterItsTime)
{
    RawImage* image = NewRawImage("image", CanvasObject());
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(PixelOf(255, 255, 255), At(pixels, 200, 150)));
    image->CrossFadeColor(Color(1, 0, 0, 1), 0.1f, false, true);
    Frame(0.05);
    pixels = DrawFrame();
    const canvaspixels::Pixel midway = At(pixels, 200, 150);
    // White and red both have full red, so that channel must not move during the fade; green is
    // the one that shows progress.
    EXPECT_EQ(255, midway[0]);
    EXPECT_GT(midway[1], 0);
    EXPECT_LT(midway[1], 255) << "on its way";
    // Together with the first step this makes 0.15 s, past the fade's 0.1 s, so the end colour
    // must be exact and not merely near.
    Frame(0.05);
    Frame(0.05);
    pixels = DrawFrame();
    EXPECT_TRUE(canvaspixels::SameColour(canvaspixels::kRed, At(pixels, 200, 150)));
}
} // namespace
