// GI inspection overlays on Mesa: a system texture drawn over the game view from (5, 5) inside its one-pixel
// border, at its own size (amber border) or fitted to the screen (white), with the device's viewport kept.

#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
TEST(GIOverlaySizeTest, TheTextureFitsTheScreenLessItsMarginTimesTheScale)
{
    struct Case
    {
        int32_t screenWidth, screenHeight, textureWidth, textureHeight;
        float scale;
        int32_t width, height;
    };
    // The margin is 10 pixels in each direction, so 1034 x 778 leaves 1024 x 768. The smaller of
    // the two ratios wins, which keeps the aspect: 256 x 128 could grow 4 times across and 6 times
    // up, giving 1024 x 512, while 128 x 256 is held to 3 times by its height, giving 384 x 768. A
    // scale of 0.5 halves the fitted size; a scale of 0 means the texture's own size, not an empty
    // one.
    for (const Case& c : {Case{1034, 778, 256, 128, 1.0f, 1024, 512}, Case{1034, 778, 128, 256, 1.0f, 384, 768},
                          Case{1034, 778, 256, 128, 0.5f, 512, 256}, Case{1034, 778, 256, 128, 0.0f, 256, 128}})
    {
        int32_t width = 0, height = 0;
        ComputeTextureOverlaySize(c.screenWidth, c.screenHeight, c.textureWidth, c.textureHeight, c.scale, width,
                                  height);
        EXPECT_EQ(width, c.width) << c.textureWidth << "x" << c.textureHeight << " at " << c.scale;
        EXPECT_EQ(height, c.height) << c.textureWidth << "x" << c.textureHeight << " at " << c.scale;
    }
}

// Gives each test a script mapper of its own, holding the three shaders loaded here, in the global
// manager slot.
class GIDebugViewTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        for (const char* file : {"Unlit-ColorPlain.shader", "GIDebug-TextureUV.shader", "GIDebug-UV1sAsPositions.shader"})
            m_Mapper->AddShader(*LoadPlayerDataShader(file));
    }
    void TearDown() override
    {
        // The debug materials go first, while the mapper and its shaders are still there; the slot
        // is then emptied before the mapper is deleted, so that it never holds a dead pointer.
        ReleaseGIDebugMaterials();
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        RenderLoopGLESTest::TearDown();
    }
    ScriptMapper* m_Mapper = nullptr;
};

TEST_F(GIDebugViewTest, ATextureAtItsOwnSizeDrawsFromFiveFiveInsideAnAmberBorder)
{
    Texture2D* texture = BuildSystemTexture(16, 8, kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    ImageReference image;
    ASSERT_TRUE(texture->GetWritableImageData(image));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x)
        {
            uint8_t* texel = image.GetRowPtr(y) + x * 4;
            texel[0] = 255;
            // Green climbs by 16 a column, from 0 to 240, so an overlay shifted by a pixel or
            // blended between neighbours shows up as a wrong colour.
            texel[1] = uint8_t(x * 16);
            texel[2] = 0;
            texel[3] = 255;
        }
    // The loop wrote to the CPU copy; the device sees the texels only after this upload.
    texture->UploadTexture();

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    m_Device->SetRenderTargets(BackBufferSetup());
    m_Device->SetViewport(RectInt(0, 0, 64, 64));
    // Scale 0 keeps the 16 x 8 size, so the texels cover x 5 to 20 and y 5 to 12, and the border
    // falls on 4 and 21 across, 4 and 13 up.
    DrawTextureOverlay(texture, nullptr, kGITextureAlbedo, 0.0f);
    const RectInt viewport = m_Device->GetViewport();
    EXPECT_EQ(viewport.width, 64);
    EXPECT_EQ(viewport.x, 0);
    const std::vector<Pixel> pixels = CaptureAll();
    const auto at = [&](int x, int y) { return pixels[size_t(y * 64 + x)]; };
    const Pixel amber = {242, 184, 68, 255};
    const Pixel blue = {0, 0, 255, 255};
    // The border: (4, 4) to (21, 13).
    for (const auto& p : {std::pair<int, int>{4, 4}, {21, 4}, {4, 13}, {21, 13}, {12, 4}})
        EXPECT_EQ(at(p.first, p.second), amber) << p.first << "," << p.second;
    // The texels, point-sampled, one pixel each.
    for (int x = 0; x < 16; ++x)
    {
        const Pixel texel = {255, uint8_t(x * 16), 0, 255};
        EXPECT_EQ(at(5 + x, 5), texel) << x;
        EXPECT_EQ(at(5 + x, 12), texel) << x;
    }
    // Outside, the game view.
    EXPECT_EQ(at(3, 3), blue);
    // One pixel past the right border at 21, and on the next line one past the border at 13.
    EXPECT_EQ(at(22, 8), blue);
    EXPECT_EQ(at(10, 14), blue);
    DestroyObjectHighLevel(texture);
}

TEST_F(GIDebugViewTest, ATextureScaledToTheScreenFillsItInsideAWhiteBorder)
{
    Texture2D* texture = BuildSystemTexture(8, 8, kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    ImageReference image;
    ASSERT_TRUE(texture->GetWritableImageData(image));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            uint8_t* texel = image.GetRowPtr(y) + x * 4;
            texel[0] = 0;
            texel[1] = 255;
            texel[2] = 0;
            texel[3] = 255;
        }
    texture->UploadTexture();
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    m_Device->SetRenderTargets(BackBufferSetup());
    m_Device->SetViewport(RectInt(0, 0, 64, 64));
    // Without a screen the viewport is the screen: 64 x 64 less the margin is 54 x 54.
    DrawTextureOverlay(texture, nullptr, kGITextureAlbedo, 1.0f);
    const std::vector<Pixel> pixels = CaptureAll();
    const auto at = [&](int x, int y) { return pixels[size_t(y * 64 + x)]; };
    const Pixel white = {255, 255, 255, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    EXPECT_EQ(at(4, 4), white);
    EXPECT_EQ(at(59, 59), white);
    EXPECT_EQ(at(5, 5), green);
    EXPECT_EQ(at(58, 58), green);
    EXPECT_EQ(at(60, 60), blue);
    DestroyObjectHighLevel(texture);
}

// The overlay type chooses which of the terrain's two lightmap placements is outlined: albedo
// takes the realtime one, baked charting the static one. The layout shows only when the terrain
// component itself is selected, not its game object, and only at a scale above 0.
TEST_F(GIDebugViewTest, OverASelectedTerrainItsLightmapLayoutShowsInTheSecondUVColour)
{
    ITerrainManager* terrains = GetITerrainManager();
    ASSERT_NE(terrains, nullptr);
    GameObject& ground = CreateGameObject("Ground", "Transform", "Terrain", nullptr);
    Terrain* terrain = terrains->ToTerrain(ground.QueryComponent<Terrain>());
    ASSERT_NE(terrain, nullptr);
    // The realtime set covers the overlay's middle half, the static set its lower-left quarter.
    terrain->SetLightmapScaleOffset(Vector4f(0.25f, 0.25f, 0.0f, 0.0f), 0);
    // Scale comes first, then offset: 0.5 and 0.25 cover 0.25 to 0.75 of the overlay, which over
    // 54 pixels from 5 is 18.5 to 45.5.
    terrain->SetLightmapScaleOffset(Vector4f(0.5f, 0.5f, 0.25f, 0.25f), 1);
    Texture2D* texture = BuildSystemTexture(8, 8, kGITextureAlbedo);
    ASSERT_NE(texture, nullptr);
    ImageReference image;
    ASSERT_TRUE(texture->GetWritableImageData(image));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            uint8_t* texel = image.GetRowPtr(y) + x * 4;
            texel[0] = 0;
            texel[1] = 255;
            texel[2] = 0;
            texel[3] = 255;
        }
    texture->UploadTexture();
    struct Case
    {
        int32_t type;
        Object* selected;
        float scale;
        bool middle, corner;
    };
    // The overlay spans (5, 5) to (58, 58): the middle half from about 19 to 45, the lower-left quarter to 18.
    for (const Case& c : {Case{kGITextureAlbedo, terrain, 1.0f, true, false},
                          Case{kGITextureBakedCharting, terrain, 1.0f, false, true},
                          Case{kGITextureAlbedo, nullptr, 1.0f, false, false},
                          Case{kGITextureAlbedo, &ground, 1.0f, false, false},
                          Case{kGITextureAlbedo, terrain, 0.0f, false, false}})
    {
        // Every case starts from a fresh blue target, or yellow left by the case before would be
        // counted again.
        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        DrawTextureOverlay(texture, c.selected, c.type, c.scale);
        const std::vector<Pixel> pixels = CaptureAll();
        const auto yellow = [&](int x, int y)
        {
            // Neither the green texture nor the blue background can pass for the layout colour,
            // since both have no red.
            const Pixel& p = pixels[size_t(y * 64 + x)];
            return p[0] == 250 && p[1] == 250 && p[2] == 0;
        };
        EXPECT_EQ(yellow(32, 32), c.middle) << "type " << c.type << " scale " << c.scale;
        // In the scale 0 case the overlay is only 8 pixels wide, from 5 to 12, and its middle half
        // would run from 7 to 11. So (10, 10) is the pixel that proves no layout is drawn there,
        // while (32, 32) is plain background.
        EXPECT_EQ(yellow(10, 10), c.corner) << "type " << c.type << " scale " << c.scale;
        // This pixel lies about 0.88 of the way across the fitted overlay, outside both
        // placements, so a layout stretched over the whole texture would fail here.
        EXPECT_FALSE(yellow(52, 52)) << "type " << c.type;
    }
    DestroyObjectHighLevel(texture);
    DestroyObjectHighLevel(&ground);
}
} // namespace
