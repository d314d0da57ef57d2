// The legacy GUI layer on Mesa: GUI textures drawn by a camera's GUI layer at their pixel rectangles, smaller
// local z first, hit-tested with the largest z winning and layer 2 never hit; the nine-slice geometry of GUI
// textures and of DrawGUITexture; GUI-space pixel snapping; DrawGUITexture's pixels and its refusals.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"

#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};
const shaderdraw::Pixel kWhite = {255, 255, 255, 255};
const shaderdraw::Pixel kYellow = {255, 255, 0, 255};

class GUITextureGLESTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        ResolveStaticMeshVertexFormats();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        m_Mapper->AddShader(*LoadPlayerDataShader("Internal-GUITexture.shader"));
    }
    void TearDown() override
    {
        SetGUIScreenSize(0, 0);
        SetGUIMatrices(Matrix4x4f::identity, Matrix4x4f::identity);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        ReleaseGUITextureMaterial();
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }

    // 8 x 8 point-sampled texels in quadrants: rows 0..3 (v low) `bottomLeft` and `bottomRight`, rows 4..7 the
    // two others.
    Texture2D* QuadrantTexture(const ColorRGBA32& bottomLeft, const ColorRGBA32& bottomRight,
                               const ColorRGBA32& topLeft, const ColorRGBA32& topRight)
    {
        Texture2D* texture = CreateObjectFromCode<Texture2D>();
        m_Objects.insert(m_Objects.begin(), texture);
        EXPECT_TRUE(texture->InitTexture(8, 8, 4, 0));
        std::vector<ColorRGBA32> texels(64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                texels[size_t(y * 8 + x)] = y < 4 ? (x < 4 ? bottomLeft : bottomRight) : (x < 4 ? topLeft : topRight);
        texture->SetPixels32(0, texels.data(), int64_t(texels.size()));
        texture->SetFilterMode(0);
        texture->UploadTexture();
        return texture;
    }
    Texture2D* SolidTexture(const ColorRGBA32& color) { return QuadrantTexture(color, color, color, color); }

    // A GUI texture centred at viewport (x, y) spanning `size` of the viewport, at local z.
    GUITexture& MakeGUITexture(const char* name, Texture* texture, float x, float y, float size, float z,
                               uint32_t layer = 0)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.SetLayer(layer);
        go.GetTransformPtr()->SetPosition(Vector3f(x, y, z));
        go.GetTransformPtr()->SetLocalScale(Vector3f(size, size, 1));
        GUITexture& element = AddComponent<GUITexture>(go);
        element.SetTexture(texture);
        return element;
    }
    GUILayer& AddLayer(Camera& camera) { return AddComponent<GUILayer>(camera.GetGameObject()); }

    // The back buffer cleared blue with a GUI-space projection: x right and y down over 64 x 64 pixels.
    void BeginGUIFrame()
    {
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        Matrix4x4f projection;
        projection.SetOrtho(0, 64, 64, 0, -1, 100);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(GUITextureGLESTest, TheLayerDrawsSmallerZFirstAndHitTestsTheLargestZOutsideLayerTwo)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    GUILayer& layer = AddLayer(camera);
    // Red at z 2 is made first: the order comes from z, not from the registry.
    GUITexture& red = MakeGUITexture("Red", SolidTexture(ColorRGBA32(255, 0, 0, 255)), 0.5f, 0.5f, 0.5f, 2.0f);
    GUITexture& green = MakeGUITexture("Green", SolidTexture(ColorRGBA32(0, 255, 0, 255)), 0.375f, 0.375f, 0.5f, 1.0f);
    // Layer 2 is in the culling mask: drawn, but the hit test never answers it.
    GUITexture& white =
        MakeGUITexture("White", SolidTexture(ColorRGBA32(255, 255, 255, 255)), 0.875f, 0.125f, 0.25f, 5.0f, 2);
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(32, 32))) << "the registry changes only when the layer renders";

    const std::vector<Pixel> pixels = Render(camera);
    // Red covers 16..47, green 8..39; where they overlap the later-drawn red is on top.
    EXPECT_EQ(kRed, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 16, 16));
    EXPECT_EQ(kGreen, At(pixels, 12, 12));
    EXPECT_EQ(kGreen, At(pixels, 8, 39));
    EXPECT_EQ(kBlue, At(pixels, 7, 20));
    EXPECT_EQ(kRed, At(pixels, 47, 47));
    EXPECT_EQ(kBlue, At(pixels, 48, 47));
    // White spans 48..63 x 0..15.
    EXPECT_EQ(kWhite, At(pixels, 56, 8));
    EXPECT_EQ(kBlue, At(pixels, 47, 8));

    struct HitCase
    {
        Vector2f point;
        GUIElement* expected;
    };
    const HitCase cases[] = {
        {Vector2f(32, 32), &red},    {Vector2f(10, 10), &green},  {Vector2f(16, 16), &red},
        {Vector2f(47.9f, 30), &red}, {Vector2f(48, 30), nullptr}, {Vector2f(56, 8), nullptr},
        {Vector2f(-1, 32), nullptr}, {Vector2f(64, 32), nullptr},
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.expected, layer.HitTest(c.point));
    }
    // Without layer 0 in the mask neither red nor green is drawn or hit.
    camera.SetCullingMask(1u << 2);
    const std::vector<Pixel> masked = Render(camera);
    EXPECT_EQ(kBlue, At(masked, 32, 32));
    EXPECT_EQ(kWhite, At(masked, 56, 8));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(32, 32)));
    (void)white;
}

TEST_F(GUITextureGLESTest, DisabledElementsAndLayersDrawNothing)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    GUILayer& layer = AddLayer(camera);
    GUITexture& red = MakeGUITexture("Red", SolidTexture(ColorRGBA32(255, 0, 0, 255)), 0.5f, 0.5f, 0.5f, 0.0f);
    EXPECT_EQ(kRed, At(Render(camera), 32, 32));
    red.SetEnabled(false);
    EXPECT_EQ(kBlue, At(Render(camera), 32, 32));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(32, 32)));
    red.SetEnabled(true);
    layer.SetEnabled(false);
    EXPECT_EQ(kBlue, At(Render(camera), 32, 32));
    layer.SetEnabled(true);
    // The pixel inset moves the rectangle by whole pixels.
    red.SetPixelInset(Rectf(4, -2, 0, 0));
    const std::vector<Pixel> moved = Render(camera);
    EXPECT_EQ(kRed, At(moved, 20, 14));
    EXPECT_EQ(kBlue, At(moved, 19, 14));
    EXPECT_EQ(kBlue, At(moved, 20, 46));
    EXPECT_EQ(kRed, At(moved, 51, 45));
}

struct NineSliceCase
{
    Rectf rect;
    int32_t left, right, top, bottom;
    float xs[4];
    float ys[4];
    float us[4];
    float vs[4];
};

TEST_F(GUITextureGLESTest, TheNineSliceOfAGUITextureHasSixteenVerticesOnWholePixels)
{
    GameObject& go = NewGameObject("Element");
    m_GameObjects.push_back(&go);
    GUITexture& element = AddComponent<GUITexture>(go);
    GUITextureVertex vertices[kGUINineSliceVertices];
    uint16_t indices[kGUINineSliceIndices];
    EXPECT_FALSE(element.BuildGeometry(Rectf(0, 0, 8, 8), vertices, indices)) << "nothing without a texture";

    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(16, 32, 4, 0));
    element.SetTexture(texture);
    const NineSliceCase cases[] = {
        // All borders 0: the cells degenerate but all sixteen vertices remain.
        {Rectf(10.4f, 20.6f, 30, 40), 0, 0, 0, 0, {10, 10, 40, 40}, {21, 21, 61, 61}, {0, 0, 1, 1}, {0, 0, 1, 1}},
        // The far edges round as a whole: 10.4 + 30.2 = 40.6 rounds to 41.
        {Rectf(10.4f, 20.6f, 30.2f, 40),
         3,
         5,
         8,
         2,
         {10, 13, 36, 41},
         {21, 23, 53, 61},
         {0, 3.0f / 16, 1 - 5.0f / 16, 1},
         {0, 2.0f / 32, 1 - 8.0f / 32, 1}},
    };
    for (const NineSliceCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        element.SetBorders(c.left, c.right, c.top, c.bottom);
        ASSERT_TRUE(element.BuildGeometry(c.rect, vertices, indices));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
            {
                const GUITextureVertex& vertex = vertices[row * 4 + column];
                EXPECT_FLOAT_EQ(c.xs[column], vertex.x);
                EXPECT_FLOAT_EQ(c.ys[row], vertex.y);
                EXPECT_FLOAT_EQ(c.us[column], vertex.u);
                EXPECT_FLOAT_EQ(c.vs[row], vertex.v);
            }
    }
    // Cell (1, 2): k = 6.
    EXPECT_EQ(6, indices[30]);
    EXPECT_EQ(10, indices[31]);
    EXPECT_EQ(7, indices[32]);
    EXPECT_EQ(11, indices[35]);
    // The default colour 0.5 becomes 128 in every channel.
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), vertices[5].color);
}

TEST_F(GUITextureGLESTest, DrawTextureGeometryMapsTheSourceRectangleAndBorders)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    m_Objects.insert(m_Objects.begin(), texture);
    ASSERT_TRUE(texture->InitTexture(64, 32, 4, 0));
    GUITextureVertex vertices[kGUINineSliceVertices];
    uint16_t indices[kGUINineSliceIndices];
    int32_t indexCount = 0;
    const ColorRGBA32 color(1, 2, 3, 4);
    // No border: four corners, the bottom edge (y + height) carrying v-min.
    ASSERT_EQ(4, BuildGUITextureGeometry(Rectf(2, 3, 10, 20), *texture, Rectf(0.25f, 0.5f, 0.5f, 0.25f), 0, 0, 0, 0,
                                         color, vertices, indices, indexCount));
    EXPECT_EQ(6, indexCount);
    EXPECT_FLOAT_EQ(23, vertices[0].y);
    EXPECT_FLOAT_EQ(0.25f, vertices[0].u);
    EXPECT_FLOAT_EQ(0.5f, vertices[0].v);
    EXPECT_FLOAT_EQ(12, vertices[3].x);
    EXPECT_FLOAT_EQ(3, vertices[3].y);
    EXPECT_FLOAT_EQ(0.75f, vertices[3].u);
    EXPECT_FLOAT_EQ(0.75f, vertices[3].v);
    EXPECT_EQ(color, vertices[2].color);

    // A left border of 4 on the 64-wide texture: the inner u is u-min + 4 / 64; rows start at the bottom.
    ASSERT_EQ(16, BuildGUITextureGeometry(Rectf(2, 3, 40, 20), *texture, Rectf(0.25f, 0, 0.5f, 1), 4, 0, 0, 2, color,
                                          vertices, indices, indexCount));
    EXPECT_EQ(54, indexCount);
    EXPECT_FLOAT_EQ(0.25f + 4.0f / 64, vertices[1].u);
    EXPECT_FLOAT_EQ(0.75f, vertices[2].u);
    EXPECT_FLOAT_EQ(6, vertices[1].x);
    EXPECT_FLOAT_EQ(42, vertices[2].x);
    EXPECT_FLOAT_EQ(23, vertices[0].y);
    EXPECT_FLOAT_EQ(21, vertices[4].y);
    EXPECT_FLOAT_EQ(2.0f / 32, vertices[4].v);
    EXPECT_FLOAT_EQ(1, vertices[12].v);
}

struct SnapCase
{
    int32_t width, height;
    Vector2f point;
    Vector2f expected;
};

TEST_F(GUITextureGLESTest, PointsSnapToPixelsThroughTheGUIMatrixOnlyOnceTheScreenSizeIsSet)
{
    // GUI pixels to -1..1 over a 100 x 50 screen, as the immediate-mode GUI sets it.
    Matrix4x4f scale, shift, matrix, inverse;
    shift.SetTranslate(Vector3f(-1, -1, 0));
    scale.SetScale(Vector3f(2.0f / 100, 2.0f / 50, 1));
    matrix = shift;
    matrix *= scale;
    ASSERT_TRUE(matrix.InvertFull(inverse));
    SetGUIMatrices(matrix, inverse);
    const SnapCase cases[] = {
        {0, 0, Vector2f(10.3f, 20.7f), Vector2f(10.3f, 20.7f)},
        {100, 0, Vector2f(10.3f, 20.7f), Vector2f(10.3f, 20.7f)},
        {100, 50, Vector2f(10.3f, 20.7f), Vector2f(10, 21)},
        // Rounding is at .52 (0.48 added, then the floor).
        {100, 50, Vector2f(10.53f, 20.51f), Vector2f(11, 20)},
        {100, 50, Vector2f(-3.6f, 49.0f), Vector2f(-4, 49)},
    };
    for (const SnapCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.point.x << ", " << c.point.y);
        SetGUIScreenSize(c.width, c.height);
        const Vector2f snapped = SnapPointToPixels(c.point);
        EXPECT_NEAR(c.expected.x, snapped.x, 1e-4f);
        EXPECT_NEAR(c.expected.y, snapped.y, 1e-4f);
    }
    Rectf pixels;
    const Rectf rect = SnapRectToPixels(Rectf(10.3f, 20.7f, 5.4f, 3.0f), &pixels);
    EXPECT_NEAR(10, rect.x, 1e-4f);
    EXPECT_NEAR(21, rect.y, 1e-4f);
    EXPECT_NEAR(5, rect.width, 1e-4f);
    EXPECT_NEAR(3, rect.height, 1e-4f);
    EXPECT_FLOAT_EQ(10, pixels.x);
    EXPECT_FLOAT_EQ(5, pixels.width);
}

TEST_F(GUITextureGLESTest, DrawGUITextureLandsAtItsPixelRectangleTheRightWayUp)
{
    Texture2D* texture = QuadrantTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255),
                                         ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 0, 255));
    BeginGUIFrame();
    const int32_t drawsBefore = m_Device->GetFrameStats().GetDrawStats().drawCalls;
    // Half colour: the shader doubles it back to the texture's own.
    DrawGUITexture(Rectf(8, 8, 32, 16), texture, ColorRGBA32(128, 128, 128, 128), nullptr, -1);
    EXPECT_EQ(drawsBefore + 1, m_Device->GetFrameStats().GetDrawStats().drawCalls);
    const std::vector<Pixel> pixels = CaptureAll();
    // GUI rows 8..23 are read-back rows 40..55; the texture's top half lands at the top.
    EXPECT_EQ(kWhite, At(pixels, 10, 53));
    EXPECT_EQ(kYellow, At(pixels, 37, 53));
    EXPECT_EQ(kRed, At(pixels, 10, 42));
    EXPECT_EQ(kGreen, At(pixels, 37, 42));
    EXPECT_EQ(kBlue, At(pixels, 7, 42));
    EXPECT_EQ(kBlue, At(pixels, 40, 42));
    EXPECT_EQ(kBlue, At(pixels, 20, 39));
    EXPECT_EQ(kBlue, At(pixels, 20, 56));

    // Nine-sliced with 2-pixel borders the corners keep their texels: the 8-wide texture's corner quadrant
    // colours reach the rectangle's corners whatever its size.
    BeginGUIFrame();
    DrawGUITexture(Rectf(4, 4, 56, 56), texture, 2, 2, 2, 2, ColorRGBA32(128, 128, 128, 128), nullptr, -1);
    const std::vector<Pixel> sliced = CaptureAll();
    EXPECT_EQ(kWhite, At(sliced, 4, 59));
    EXPECT_EQ(kYellow, At(sliced, 59, 59));
    EXPECT_EQ(kRed, At(sliced, 4, 4));
    EXPECT_EQ(kGreen, At(sliced, 59, 4));
    EXPECT_EQ(kBlue, At(sliced, 3, 3));
}

TEST_F(GUITextureGLESTest, DrawGUITextureRefusesANullTextureAndAPassPastTheMaterial)
{
    Texture2D* texture = SolidTexture(ColorRGBA32(255, 0, 0, 255));
    Material* guiMaterial = GetGUITextureMaterial();
    ASSERT_NE(nullptr, guiMaterial);
    guiMaterial->SetName("GUIMat");
    struct RefusalCase
    {
        Texture* texture;
        int32_t pass;
        const char* message;
    };
    const RefusalCase cases[] = {
        {nullptr, -1, "DrawGUITexture: texture is null"},
        {texture, 2, "Invalid pass number (2) for Graphics.DrawTexture. Material=GUIMat, npasses=1"},
        {texture, 1, "Invalid pass number (1) for Graphics.DrawTexture. Material=GUIMat, npasses=1"},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.message);
        BeginGUIFrame();
        LogCapture log;
        DrawGUITexture(Rectf(0, 0, 64, 64), c.texture, ColorRGBA32(128, 128, 128, 128), nullptr, c.pass);
        EXPECT_EQ(1, log.Count(c.message));
        EXPECT_EQ(kBlue, At(CaptureAll(), 32, 32));
    }
    // Pass 0 of the same material draws.
    BeginGUIFrame();
    DrawGUITexture(Rectf(0, 0, 64, 64), texture, ColorRGBA32(128, 128, 128, 128), guiMaterial, 0);
    EXPECT_EQ(kRed, At(CaptureAll(), 32, 32));
}
} // namespace

namespace
{
// The viewport test comes first: an element that reaches past the camera's viewport is not hit there.
TEST_F(GUITextureGLESTest, APointOutsideTheCamerasViewportHitsNothingEvenOverAnElement)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 1));
    GUILayer& layer = AddLayer(camera);
    GUITexture& red = MakeGUITexture("Red", SolidTexture(ColorRGBA32(255, 0, 0, 255)), 0.5f, 0.5f, 1.0f, 0.0f);
    // Half the viewport's width wider to the right: 0..64 on the screen.
    red.SetPixelInset(Rectf(0, 0, 32, 0));
    Render(camera);
    EXPECT_EQ(&red, layer.HitTest(Vector2f(16, 32)));
    EXPECT_EQ(&red, layer.HitTest(Vector2f(31, 32)));
    EXPECT_EQ(nullptr, layer.HitTest(Vector2f(40, 32)));
}
} // namespace
