// The main directional light's shadow on Mesa: a small red quad between a 45-degree sun and a white plane
// darkens exactly the plane's pixels it hides from the light, in the rows where the quad itself is; the
// rest of the plane stays lit, and without shadows on the light the same pixels are lit. A caster outside the
// camera's view still throws its shadow into it, and the sun's caster list keeps only the renderers that can
// darken something in view.

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapJobHeader.h"
#include "Runtime/Camera/ShadowMapRendering.h"
#include "Runtime/Camera/ShadowMapSizes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/Billboard/Tests/BillboardTestSupport.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

namespace
{
class ForwardShadowPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        CurrentQuality().shadows = 1;
        // Close fit: the map covers the casters seen, so that its texels are finer than the pixels.
        CurrentQuality().shadowProjection = 0;
    }
    void TearDown() override
    {
        if (m_Tier != nullptr)
            *m_Tier = m_SavedTier;
        ReleaseScreenSpaceShadowMaterial();
        RenderLoopGLESTest::TearDown();
    }
    // The active tier's settings, put back at tear-down (the graphics settings are made when there are none).
    TierGraphicsSettings& Tier()
    {
        Graphics();
        if (m_Tier == nullptr)
        {
            m_Tier = const_cast<TierGraphicsSettings*>(GetActiveTierGraphicsSettings());
            m_SavedTier = *m_Tier;
        }
        return *m_Tier;
    }
    // A quad lying flat (normal +y) centred at `position`, `size` units square.
    void MakeFlatQuad(const char* name, const Vector3f& position, float size, const ColorRGBAf& color)
    {
        const float half = 0.5f * 3.14159265f / 2.0f;
        MakeLitQuad(name, position, size, color, Quaternionf(std::sin(half), 0, 0, std::cos(half)));
    }
    // Eight units above a floor at y -1, looking 30 degrees down along +z.
    Camera& MakeLookingDownCamera()
    {
        GameObject& go = NewGameObject("Camera");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 8, 0));
        const float half = 0.5f * 30.0f * 3.14159265f / 180.0f;
        go.GetTransformPtr()->SetRotation(Quaternionf(std::sin(half), 0, 0, std::cos(half)));
        Camera& camera = AddComponent<Camera>(go);
        camera.SetEnabled(false);
        camera.SetOrthographic(false);
        camera.SetFieldOfView(60);
        camera.SetNear(0.3f);
        camera.SetFar(100);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
        camera.SetHDR(false);
        camera.SetEnabled(true);
        return camera;
    }

    // Cascaded maps on the forward path, collected by the player data's screen-space shadow shader (mode 0:
    // the setting is off).
    void UseScreenSpaceShadows(int32_t mode = 1)
    {
        Tier().useCascadedShadowMaps = true;
        Tier().renderingPath = 1;
        BuiltinShaderSettings& setting = BuiltinShaderSetting(kBuiltinShaderScreenSpaceShadows);
        setting.m_Mode = mode;
        setting.m_Shader.SetInstanceID(LoadPlayerDataShader("Internal-ScreenSpaceShadows.shader")->GetInstanceID());
    }

    TierGraphicsSettings* m_Tier = nullptr;
    TierGraphicsSettings m_SavedTier;
    // A quad facing the camera (normal -z) with the lit diffuse material.
    void MakeLitQuad(const char* name, const Vector3f& position, float scale, const ColorRGBAf& color,
                     const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        MakeFacingQuad(name, position, {ColorMaterial("Lit-Diffuse.shader", color)}, scale, rotation);
    }
    // Travelling along (1, 0, 1), or along (1, -1, 0) over a floor: a caster's shadow lies as far along +x as the
    // caster stands before its receiver (in z on the plane z = 0, in y above the floor).
    static constexpr bool kSunSidewaysDown = true;
    Light& MakeSun(int32_t shadowType, bool sidewaysDown = false)
    {
        GameObject& go = NewGameObject("Sun");
        m_GameObjects.push_back(&go);
        const float half = 0.5f * 45.0f * 3.14159265f / 180.0f;
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -5));
        // Along (1, -1, 0): a quarter turn about (1, 1, 0).
        go.GetTransformPtr()->SetRotation(sidewaysDown ? Quaternionf(0.5f, 0.5f, 0, std::sqrt(0.5f))
                                                       : Quaternionf(0, std::sin(half), 0, std::cos(half)));
        Light& light = AddComponent<Light>(go);
        light.SetEnabled(false);
        light.GetSharedLightData()->type = kLightDirectional;
        light.GetSharedLightData()->shadows.m_Type = shadowType;
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(1);
        light.SetShadowStrength(1);
        light.CheckConsistency();
        light.SetEnabled(true);
        return light;
    }
    static bool IsRed(const Pixel& p) { return p[0] > 150 && p[1] < 30; }
    static bool IsDark(const Pixel& p) { return p[0] < 30 && p[1] < 30 && p[2] < 30; }
    // The dark pixels of one picture column, bottom-up or top-down as read back.
    static std::vector<int> DarkRows(const std::vector<Pixel>& pixels, int x)
    {
        std::vector<int> rows;
        for (int y = 0; y < 64; ++y)
            if (IsDark(At(pixels, x, y)))
                rows.push_back(y);
        return rows;
    }
};

// Sampled directly, and collected in screen space first (cascaded maps on: one cascade, the orthographic camera's
// depth rebuilt from its depth texture), hard and soft, the same pixels are in shadow. Cascaded maps are
// filtered, which softens the outline by one more pixel; soft shadows take four samples round each pixel.
TEST_F(ForwardShadowPixelTest, ACasterDarkensThePlaneExactlyWhereItsShadowFalls)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    // The plane fills the view; the caster, a quarter unit wide, floats half a unit in front of it, left of
    // the middle and a little off centre vertically, so that a flipped map would put the shadow elsewhere.
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    Light& sun = MakeSun(1);
    for (const char* mode : {"sampled directly", "collected in screen space", "collected soft"})
    {
        SCOPED_TRACE(mode);
        const bool collected = mode[0] == 'c';
        if (collected)
            UseScreenSpaceShadows();
        if (std::strcmp(mode, "collected soft") == 0)
        {
            CurrentQuality().shadows = 2;
            sun.GetSharedLightData()->shadows.m_Type = 2;
        }
        const std::vector<Pixel> pixels = Render(camera);

        // The caster's rows (it covers pixels 12 to 19 across).
        std::vector<int> casterRows;
        for (int y = 0; y < 64; ++y)
            if (IsRed(At(pixels, 16, y)))
                casterRows.push_back(y);
        ASSERT_GE(casterRows.size(), 6u);
        ASSERT_LE(casterRows.size(), 9u);
        EXPECT_NEAR(180, At(pixels, 16, casterRows[casterRows.size() / 2])[0], 4) << "the caster is lit";

        // On the plane its shadow covers x from -0.125 to 0.125, pixels 28 to 35, in exactly those rows. Pixels
        // just outside the outline may go either way for the map's texel grid; filtered, one more pixel each side.
        const int slack = collected ? 1 : 0;
        const int top = casterRows.front(), bottom = casterRows.back();
        for (int y = 0; y < 64; ++y)
            for (int x = 22; x < 42; ++x)
            {
                const Pixel& p = At(pixels, x, y);
                const int outsideBy = std::max({28 - x, x - 35, top - y, y - bottom});
                if (outsideBy <= -slack)
                {
                    EXPECT_TRUE(IsDark(p)) << x << "," << y << " should be in shadow";
                }
                else if (outsideBy > slack + 1)
                {
                    EXPECT_NEAR(180, p[1], 4) << x << "," << y << " should be lit";
                }
            }
        // Far from the shadow the plane is lit at cos 45.
        EXPECT_NEAR(180, At(pixels, 50, 10)[0], 4);
        EXPECT_NEAR(180, At(pixels, 50, 10)[2], 4);
    }
}

TEST_F(ForwardShadowPixelTest, WithoutShadowsOnTheLightThePlaneIsLitBehindTheCaster)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(0);
    const std::vector<Pixel> pixels = Render(camera);
    for (int y = 0; y < 64; ++y)
        for (int x = 28; x <= 35; ++x)
            EXPECT_NEAR(180, At(pixels, x, y)[1], 4) << x << "," << y;
}

TEST_F(ForwardShadowPixelTest, ACasterOutsideTheViewDarkensTheReceiverInsideIt)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    // Left of the view (x -1.625 to -1.375), one unit in front of the plane: the sun moves its shadow one unit
    // along +x, to x -0.625 .. -0.375 (pixels 12 to 19) and y 0.125 .. 0.375 (8 rows).
    MakeLitQuad("Outside", Vector3f(-1.5f, 0.25f, -1.0f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    const std::vector<Pixel> pixels = Render(camera);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_FALSE(IsRed(At(pixels, x, y))) << "the caster is outside the view";

    const std::vector<int> rows = DarkRows(pixels, 16);
    ASSERT_GE(rows.size(), 7u);
    ASSERT_LE(rows.size(), 9u);
    EXPECT_EQ(int(rows.size()) - 1, rows.back() - rows.front()) << "one unbroken run";
    const int middle = rows[rows.size() / 2];
    for (int x = 0; x < 64; ++x)
    {
        const bool inside = x >= 13 && x <= 18;
        const bool edge = x == 11 || x == 12 || x == 19 || x == 20;
        if (inside)
        {
            EXPECT_TRUE(IsDark(At(pixels, x, middle))) << x;
        }
        else if (!edge)
        {
            EXPECT_NEAR(180, At(pixels, x, middle)[1], 4) << x;
        }
    }
    // Far from the shadow's rows the plane is lit.
    EXPECT_NEAR(180, At(pixels, 16, (middle + 32) % 64)[1], 4);
}

TEST_F(ForwardShadowPixelTest, TheSunsCastersAreThoseThatCanDarkenTheViewAndTheirBounds)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    // Up the light from the view: casts into it.
    MakeLitQuad("Upstream", Vector3f(-3.0f, 0.0f, -2.5f), 0.5f, ColorRGBAf(1, 0, 0, 1));
    // Down the light, beyond the view's far side: its shadow goes away from the view.
    MakeLitQuad("Downstream", Vector3f(4.0f, 0.0f, 0.0f), 0.5f, ColorRGBAf(1, 0, 0, 1));
    // Above the view, out of the light's sweep through it.
    MakeLitQuad("Above", Vector3f(0.0f, 3.0f, -1.0f), 0.5f, ColorRGBAf(1, 0, 0, 1));
    MeshRenderer& noShadow = *m_GameObjects.back()->QueryComponent<MeshRenderer>();
    (void)noShadow;
    MakeLitQuad("NoCasting", Vector3f(-0.5f, 0.0f, -0.5f), 0.5f, ColorRGBAf(1, 0, 0, 1));
    m_GameObjects.back()->QueryComponent<MeshRenderer>()->SetShadowCastingMode(0);
    MakeSun(1);
    GetRendererScene().ApplyPendingChanges();

    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(1u, results.shadowedLights.size());
    ASSERT_EQ(0, results.visibleLights.lights[0].shadowSlot);
    ShadowedLight* sun = GetShadowedLight(results, results.visibleLights.lights[0]);
    ASSERT_NE(nullptr, sun);
    EXPECT_EQ((std::vector<std::string>{"Plane", "Upstream"}), ShadowCasterNames(results, *sun));
    // The plane spans -1..1 in x and y at z 0; the upstream quad -3.25..-2.75 at z -2.5.
    EXPECT_NEAR(-3.25f, sun->casterBounds.m_Min.x, 1e-4f);
    EXPECT_NEAR(1.0f, sun->casterBounds.m_Max.x, 1e-4f);
    EXPECT_NEAR(-2.5f, sun->casterBounds.m_Min.z, 1e-4f);
    EXPECT_NEAR(0.0f, sun->casterBounds.m_Max.z, 1e-4f);
}

// Stable fit covers the sphere round the view's shadow range instead of the casters: coarser texels, the same
// shadow but for its outline.
TEST_F(ForwardShadowPixelTest, StableFitDarkensThePixelsCloseFitDoesButForTheOutline)
{
    QualitySetting& quality = CurrentQuality();
    quality.shadowDistance = 12;
    quality.shadowResolution = 3;
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    quality.shadowProjection = 0;
    const std::vector<Pixel> close = Render(camera);
    quality.shadowProjection = 1;
    const std::vector<Pixel> stable = Render(camera);
    int dark = 0, differing = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            dark += IsDark(At(stable, x, y)) ? 1 : 0;
            differing += IsDark(At(stable, x, y)) != IsDark(At(close, x, y)) ? 1 : 0;
        }
    EXPECT_GE(dark, 40);
    EXPECT_LE(differing, 16);
    EXPECT_NEAR(180, At(stable, 50, 10)[1], 4);
}

// A near and a far caster over a floor seen from above at a slant, the sun sideways and down, the cascades
// collected in screen space: with two and four cascades the near shadow comes from the first tile and the far one
// from a later one (the collection picks the tile by view depth, or in stable fit by sphere), each where the
// single cascade puts it.
TEST_F(ForwardShadowPixelTest, NearAndFarReceiversAreShadowedFromTheirCascadesWhereOneCascadeShadowsThem)
{
    QualitySetting& quality = CurrentQuality();
    quality.shadowDistance = 50;
    quality.shadowResolution = 3;
    quality.shadowCascade2Split = 0.33f;
    UseScreenSpaceShadows();
    Camera& camera = MakeLookingDownCamera();
    MakeFlatQuad("Floor", Vector3f(0, -1, 20), 40.0f, ColorRGBAf(1, 1, 1, 1));
    // View depths about 9 to 12 (first cascade, up to 16.7) and 29 to 33 (second); their shadows fall one and
    // three units along +x.
    MakeFlatQuad("Near", Vector3f(0, 0, 6), 2.0f, ColorRGBAf(1, 0, 0, 1));
    MakeFlatQuad("Far", Vector3f(0, 2, 28), 4.0f, ColorRGBAf(1, 0, 0, 1));
    // The far tile's texels are half a unit wide: the bias follows the scene's scale.
    MakeSun(1, kSunSidewaysDown).SetShadowBias(0.3f);

    quality.shadowCascades = 1;
    const std::vector<Pixel> one = Render(camera);
    quality.shadowCascades = 4;
    const std::vector<Pixel> four = Render(camera);
    quality.shadowProjection = 1;
    const std::vector<Pixel> fourStable = Render(camera);
    quality.shadowProjection = 0;
    quality.shadowCascades = 2;
    const std::vector<Pixel> two = Render(camera);

    // The casters' rows in the middle column: the near one is the longer run.
    std::vector<std::vector<int>> runs;
    for (int y = 0; y < 64; ++y)
        if (IsRed(At(two, 32, y)))
        {
            if (runs.empty() || runs.back().back() != y - 1)
                runs.push_back({});
            runs.back().push_back(y);
        }
    ASSERT_EQ(2u, runs.size());
    // Shadowed: below two thirds of the lit floor. The single cascade's coarse texels blur the far shadow's
    // edge, which the finer cascades keep sharp.
    auto darkNear = [&](const std::vector<Pixel>& pixels, const std::vector<int>& run)
    {
        int dark = 0;
        for (int y = std::max(0, run.front() - 8); y <= std::min(63, run.back() + 8); ++y)
            for (int x = 32; x < 64; ++x)
                dark += !IsRed(At(pixels, x, y)) && At(pixels, x, y)[1] < 120 ? 1 : 0;
        return dark;
    };
    for (const std::vector<int>& run : runs)
    {
        SCOPED_TRACE(testing::Message() << "rows " << run.front() << ".." << run.back());
        const int withOne = darkNear(one, run);
        EXPECT_GE(withOne, 6) << "a shadow beside the caster";
        EXPECT_NEAR(withOne, darkNear(two, run), std::max(3, withOne / 3)) << "two cascades";
        EXPECT_NEAR(withOne, darkNear(four, run), std::max(3, withOne / 3)) << "four cascades";
        EXPECT_NEAR(withOne, darkNear(fourStable, run), std::max(3, withOne / 3)) << "four cascades, stable fit";
    }
    // The map the second picture was drawn with: two tiles side by side, the near caster only in the first,
    // the far one only in the second, the floor in both.
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_FALSE(results.visibleLights.lights.empty());
        ShadowMapJobHeader* header = PrepareShadowMap(results, results.visibleLights.lights[0]);
        ASSERT_NE(nullptr, header);
        CompleteFence(header->prepareFence);
        EXPECT_EQ(2, header->cascadeCount);
        EXPECT_TRUE(header->cascades[0].enabled && header->cascades[1].enabled);
        EXPECT_EQ(header->width / 2, header->height);
        EXPECT_EQ(2, header->gridColumns);
        std::map<std::string, int> masks;
        for (size_t r = 0; r < header->casterRanges.size(); ++r)
        {
            const RenderNode& node = header->renderNodeQueue.GetNode(uint32_t(header->casterRanges[r].nodeIndex));
            masks[static_cast<Renderer*>(node.renderer)->GetGameObject().GetName()] = header->casterSplitMasks[r];
        }
        EXPECT_EQ((std::map<std::string, int>{{"Far", 2}, {"Floor", 3}, {"Near", 1}}), masks);
        ReleaseShadowMapJobHeader(header);
    }
    // Left of the casters the floor is lit at cos 45 in every picture.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 20; ++x)
            if (At(two, x, y)[2] < 200 || At(two, x, y)[0] > 100)
                for (const std::vector<Pixel>* pixels : {&one, &two, &four, &fourStable})
                {
                    EXPECT_NEAR(180, At(*pixels, x, y)[1], 6) << x << "," << y;
                }
}

// With cascaded maps on but the screen-space shadow setting off, every shadowed sun warns once in the run, casts
// no shadow, and its map goes back to the pool.
TEST_F(ForwardShadowPixelTest, WithoutTheCollectionSettingTheSunWarnsOnceAndCastsNoShadow)
{
    UseScreenSpaceShadows(0);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    LogCapture log;
    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    const size_t lent = pool.GetLentCount();
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(lent, pool.GetLentCount()) << "the map went back";
    for (int y = 0; y < 64; ++y)
        for (int x = 28; x <= 35; ++x)
            EXPECT_NEAR(180, At(pixels, x, y)[1], 4) << x << "," << y;
    Render(camera);
    EXPECT_LE(log.Count("Screenspace cascaded shadow map support is disabled in graphics settings"), 1);
    EXPECT_EQ(lent, pool.GetLentCount());
}

// A spot light four units before the plane, looking at it: a caster halfway between throws a shadow twice its
// size, from x 0.5 to 1.5 and y 0 to 1 on the plane; the caster itself hides the shadow's lower left quarter.
class ForwardSpotShadowPixelTest : public ForwardShadowPixelTest
{
protected:
    Light& MakeSpot(int32_t shadowType, int32_t lightType = kLightSpot)
    {
        GameObject& go = NewGameObject("Spot");
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -4));
        Light& light = AddComponent<Light>(go);
        light.SetEnabled(false);
        light.GetSharedLightData()->type = lightType;
        light.GetSharedLightData()->shadows.m_Type = shadowType;
        light.SetRange(20);
        light.SetSpotAngle(60);
        light.SetColor(ColorRGBAf(1, 1, 1, 1));
        light.SetIntensity(1);
        light.SetShadowStrength(1);
        light.CheckConsistency();
        light.SetEnabled(true);
        return light;
    }
    // `events` may add command buffers to the light before the picture is drawn.
    std::vector<Pixel> RenderScene(int32_t shadowType, int32_t lightType = kLightSpot,
                                   const std::function<void(Light&)>& events = nullptr)
    {
        CurrentQuality().shadowResolution = 3;
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
        MakeLitQuad("Caster", Vector3f(0.5f, 0.25f, -2.0f), 0.5f, ColorRGBAf(1, 0, 0, 1));
        Light& light = MakeSpot(shadowType, lightType);
        if (events != nullptr)
            events(light);
        return Render(camera);
    }
    // The plane's pixels are dark exactly where the caster hides them from the light four units before it.
    void ExpectShadowOfTheCaster(const std::vector<Pixel>& pixels)
    {
        // The caster covers x 0.25 .. 0.75 (pixels 40 to 55) and the 16 rows of y 0 .. 0.5.
        std::vector<int> casterRows;
        for (int y = 0; y < 64; ++y)
            if (IsRed(At(pixels, 48, y)))
                casterRows.push_back(y);
        ASSERT_GE(casterRows.size(), 15u);
        ASSERT_LE(casterRows.size(), 17u);
        // Whether rows run bottom-up: the caster's rows are those of y 0 .. 0.5.
        const bool bottomUp = casterRows.front() >= 32;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 64; ++y)
            {
                const Pixel& p = At(pixels, x, y);
                if (IsRed(p))
                    continue;
                const float wx = (float(x) + 0.5f) / 32.0f - 1.0f;
                const float wy = bottomUp ? (float(y) + 0.5f) / 32.0f - 1.0f : 1.0f - (float(y) + 0.5f) / 32.0f;
                // One pixel of slack round the shadow's outline for the map's texels.
                const bool nearEdge =
                    std::fabs(wx - 0.5f) < 0.05f || std::fabs(wy) < 0.05f || std::fabs(wy - 1.0f) < 0.05f;
                if (nearEdge)
                    continue;
                const bool inShadow = wx > 0.5f && wy > 0.0f && wy < 1.0f;
                if (inShadow)
                {
                    EXPECT_TRUE(IsDark(p)) << x << "," << y << " should be in the light's shadow";
                }
                else
                {
                    EXPECT_TRUE(IsLitWhite(p)) << x << "," << y << " should be lit by the light";
                }
            }
    }
    static bool IsLitWhite(const Pixel& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
};

TEST_F(ForwardSpotShadowPixelTest, TheCasterDarkensExactlyTheRegionItHidesFromTheSpot)
{
    ExpectShadowOfTheCaster(RenderScene(1));
}

// The same caster before a point light where the spot stood: the cube face looking at the plane holds it.
TEST_F(ForwardSpotShadowPixelTest, APointLightsCubeDarkensTheSameRegion)
{
    ExpectShadowOfTheCaster(RenderScene(1, kLightPoint));
}

// A light command buffer that clears depth to 0 shadows everything in the face or map it runs on: before the
// pass of the +z face (4) the whole plane goes dark; before another face's pass, before the map (face 0 is
// active and cleared then) and after it (face 5), the caster's shadow alone is seen.
TEST_F(ForwardSpotShadowPixelTest, APointLightsEventsRunOnTheFacesTheirMasksName)
{
    struct Case
    {
        const char* name;
        int32_t event;
        uint32_t mask;
        bool planeDark;
    };
    const Case cases[] = {
        {"before the +z face's pass", kLightEventBeforeShadowMapPass, 1u << 4, true},
        {"before the -z face's pass", kLightEventBeforeShadowMapPass, 1u << 5, false},
        {"before the map", kLightEventBeforeShadowMap, kShadowMapPassPointFaces, false},
        {"after the map", kLightEventAfterShadowMap, kShadowMapPassPointFaces, false},
        {"a spot's pass mask", kLightEventBeforeShadowMapPass, kShadowMapPassSpot, false},
        {"a directional cascade's mask", kLightEventBeforeShadowMapPass, kShadowMapPassDirectionalCascade0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc, "Depth zero");
        const float black[4] = {0, 0, 0, 0};
        buffer->AddClearRenderTarget(kGfxClearDepth, black, 0.0f, 0);
        const std::vector<Pixel> pixels =
            RenderScene(1, kLightPoint,
                        [&](Light& light) { light.GetRenderingEvents().AddCommandBuffer(c.event, buffer, c.mask); });
        buffer->Release();
        if (c.planeDark)
        {
            for (int y = 0; y < 64; y += 7)
                for (int x = 0; x < 64; x += 7)
                    EXPECT_TRUE(IsDark(At(pixels, x, y))) << x << "," << y;
        }
        else
            ExpectShadowOfTheCaster(pixels);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

TEST_F(ForwardSpotShadowPixelTest, WithoutShadowsOnTheSpotThePlaneIsLitBehindTheCaster)
{
    const std::vector<Pixel> pixels = RenderScene(0);
    for (int y = 0; y < 64; ++y)
        for (int x = 57; x < 64; ++x)
            EXPECT_TRUE(IsLitWhite(At(pixels, x, y))) << x << "," << y;
}

// The camera's persistent maps: a second entry for a light keeps the first and its texture; a clear hands each
// texture back once, and a second clear nothing.
TEST_F(ForwardShadowPixelTest, PersistentMapsKeepTheFirstEntryAndReleaseEachTextureOnce)
{
    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    desc.flags = 0;
    RenderTexture* first = pool.GetTempBuffer(desc);
    RenderTexture* second = pool.GetTempBuffer(desc);
    RenderTexture* other = pool.GetTempBuffer(desc);
    ASSERT_TRUE(first != nullptr && second != nullptr && other != nullptr);
    const size_t lent = pool.GetLentCount();

    PersistentShadowMaps* cache = CreatePersistentShadowMaps();
    PersistentShadowMap entry;
    entry.shadowMap = first;
    entry.cascadeCount = 2;
    AddPersistentShadowMap(cache, entry, 7);
    entry.shadowMap = second;
    entry.cascadeCount = 4;
    AddPersistentShadowMap(cache, entry, 7);
    entry.shadowMap = other;
    AddPersistentShadowMap(cache, entry, -3);
    entry.shadowMap = nullptr;
    AddPersistentShadowMap(cache, entry, 12);
    ASSERT_NE(nullptr, FindPersistentShadowMap(cache, 7));
    EXPECT_EQ(first, FindPersistentShadowMap(cache, 7)->shadowMap);
    EXPECT_EQ(2, FindPersistentShadowMap(cache, 7)->cascadeCount);
    EXPECT_EQ(other, FindPersistentShadowMap(cache, -3)->shadowMap);
    EXPECT_EQ(nullptr, FindPersistentShadowMap(cache, 8));

    LogCapture log;
    ClearPersistentShadowMaps(cache);
    EXPECT_EQ(lent - 2, pool.GetLentCount());
    EXPECT_EQ(nullptr, FindPersistentShadowMap(cache, 7));
    ClearPersistentShadowMaps(cache);
    EXPECT_EQ(lent - 2, pool.GetLentCount());
    EXPECT_TRUE(log.Entries().empty()) << "no texture went back twice";
    DestroyPersistentShadowMaps(cache);
    DestroyPersistentShadowMaps(nullptr);
    pool.ReleaseTempBuffer(second);
}

// A map the camera already holds for the sun is bound without drawing another: one whose depth is 0
// everywhere shadows the whole plane, and the camera hands it back when its render ends.
TEST_F(ForwardShadowPixelTest, ACachedMapIsUsedWithoutDrawingAgain)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    Light& sun = MakeSun(1);

    RenderBufferManager::Textures& pool = GetRenderBufferManager().GetTextures();
    RenderTextureDesc desc;
    desc.width = desc.height = 16;
    desc.colorFormat = kFormatShadowAuto;
    desc.depthFormat = kDepthFormat16;
    desc.flags = 0;
    RenderTexture* zero = pool.GetTempBuffer(desc);
    ASSERT_NE(nullptr, zero);
    ASSERT_TRUE(zero->IsCreated() || zero->Create());
    RenderTexture::SetActive(zero);
    GraphicsHelper::Clear(kGfxClearDepth, ColorRGBAf(1, 1, 1, 1), 0.0f, 0, GetCameraRenderPassContext());
    RenderTexture::SetActive(nullptr);
    PersistentShadowMap entry;
    entry.shadowMap = zero;
    entry.cascadeCount = 1;
    entry.splitDistances[1] = 1000;
    for (Matrix4x4f& m : entry.worldToShadow)
    {
        m.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
        m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.5f;
    }
    AddPersistentShadowMap(camera.GetPersistentShadowMaps(), entry, sun.GetInstanceID());
    const int32_t created = pool.GetCreatedCount();
    const size_t lent = pool.GetLentCount();

    const std::vector<Pixel> pixels = Render(camera);
    for (int y = 0; y < 64; y += 5)
        for (int x = 0; x < 64; x += 5)
            EXPECT_TRUE(IsDark(At(pixels, x, y))) << x << "," << y;
    EXPECT_EQ(created, pool.GetCreatedCount()) << "no map was drawn";
    EXPECT_EQ(lent - 1, pool.GetLentCount());
    EXPECT_EQ(nullptr, FindPersistentShadowMap(camera.GetPersistentShadowMaps(), sun.GetInstanceID()));

    // Without the entry the map is drawn, kept for the render and handed back after it.
    const std::vector<Pixel> drawn = Render(camera);
    EXPECT_NEAR(180, At(drawn, 50, 10)[1], 4) << "lit again away from the caster";
    EXPECT_EQ(lent - 1, pool.GetLentCount());
}

// The sun's map is prepared for its receivers: their bounds grown by 0.01 on every side.
TEST_F(ForwardShadowPixelTest, AMapIsPreparedForItsReceiversBoundsGrownALittle)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    GetRendererScene().ApplyPendingChanges();
    CullResults results;
    camera.Cull(results);
    ASSERT_FALSE(results.visibleLights.lights.empty());
    ForwardShadowMaps maps;
    maps.mainLight = &results.visibleLights.lights[0];
    maps.mainBounds = MinMaxAABB(Vector3f(-1, -1, -0.1f), Vector3f(1, 1, 0.1f));
    RenderLoopContext context(kMemTempAlloc);
    context.camera = &camera;
    PrepareForwardShadowMaps(context, results, maps);
    ASSERT_NE(nullptr, maps.main.header);
    EXPECT_EQ(maps.mainLight, &results.visibleLights.lights[0]);
    const MinMaxAABB& bounds = maps.main.header->casterBounds;
    EXPECT_FLOAT_EQ(-1.01f, bounds.m_Min.x);
    EXPECT_FLOAT_EQ(-0.11f, bounds.m_Min.z);
    EXPECT_FLOAT_EQ(1.01f, bounds.m_Max.y);
    EXPECT_FLOAT_EQ(0.11f, bounds.m_Max.z);
    ReleaseForwardShadowMaps(maps);

    // Receivers with nothing in them give no map, and the light is no longer the main shadow light.
    ForwardShadowMaps none;
    none.mainLight = &results.visibleLights.lights[0];
    const float inf = std::numeric_limits<float>::infinity();
    none.mainBounds = MinMaxAABB(Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf));
    PrepareForwardShadowMaps(context, results, none);
    EXPECT_EQ(nullptr, none.main.header);
    EXPECT_EQ(nullptr, none.mainLight);
    ReleaseForwardShadowMaps(none);
}

// The cascade values: matrices 1 to 3, the splits' near and far distances, spheres and radii squared, texel
// scales against the first cascade (whose own scale is exactly 1), and the single-cascade keyword by count.
TEST_F(ForwardShadowPixelTest, CascadeValuesAndTheSingleCascadeKeywordByCount)
{
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f matrices[4];
    for (int32_t k = 0; k < 4; ++k)
        matrices[k].SetScale(Vector3f(0.5f / float(k + 1), 1, 1));
    const float splits[5] = {0.3f, 5, 12, 25, 50};
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 64}, {8, 9, 10, 100}, {11, 12, 13, 400}};
    for (int32_t count : {1, 2, 4})
    {
        SCOPED_TRACE(count);
        ShaderPassContext context(kMemTempAlloc);
        context.m_Keywords.Enable(kShadowKeywordSingleCascade);
        SetCascadedShadowShaderParams(matrices, count, splits, spheres, context, device);
        EXPECT_EQ(count < 2, context.m_Keywords.IsEnabled(kShadowKeywordSingleCascade));
    }
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(0.25f, values.matrices[7].Get(0, 0));
    EXPECT_EQ(0.125f, values.matrices[9].Get(0, 0));
    const float* nearSplits = values.vectors[54];
    const float* farSplits = values.vectors[55];
    EXPECT_EQ(0.3f, nearSplits[0]);
    EXPECT_EQ(25.0f, nearSplits[3]);
    EXPECT_EQ(5.0f, farSplits[0]);
    EXPECT_EQ(50.0f, farSplits[3]);
    EXPECT_EQ(7.0f, values.vectors[57][2]);
    const float* radii = values.vectors[60];
    EXPECT_EQ(64.0f, radii[1]);
    EXPECT_EQ(400.0f, radii[3]);
    const float* scales = values.vectors[61];
    EXPECT_EQ(1.0f, scales[0]);
    EXPECT_NEAR(2.0f, scales[1], 1e-4f);
    EXPECT_NEAR(4.0f, scales[3], 1e-4f);
}

// A sun's buffer that clears its map's depth to 0 runs before its first cascade's pass with that cascade's mask
// (every receiver goes dark) and never with a point light's face or a spot light's mask.
TEST_F(ForwardShadowPixelTest, ASunsPassEventsRunWithItsCascadesMaskOnly)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    Light& sun = MakeSun(1);
    RenderingCommandBuffer* buffer = RenderingCommandBuffer::Create(kMemTempAlloc, "Depth zero");
    const float black[4] = {0, 0, 0, 0};
    buffer->AddClearRenderTarget(kGfxClearDepth, black, 0.0f, 0);
    for (const auto& [mask, planeDark] : {std::pair{uint32_t(kShadowMapPassDirectionalCascade0), true},
                                          {uint32_t(kShadowMapPassSpot), false},
                                          {1u, false}})
    {
        SCOPED_TRACE(mask);
        sun.GetRenderingEvents().AddCommandBuffer(kLightEventBeforeShadowMapPass, buffer, mask);
        const std::vector<Pixel> pixels = Render(camera);
        sun.GetRenderingEvents().RemoveCommandBuffers(kLightEventBeforeShadowMapPass);
        EXPECT_EQ(planeDark, IsDark(At(pixels, 50, 10))) << "far from the caster's shadow";
        if (planeDark)
            continue;
        // The caster's shadow lies beside it, in its rows, pixels 28 to 35 across.
        int casterRow = -1;
        for (int y = 0; y < 64 && casterRow < 0; ++y)
            casterRow = IsRed(At(pixels, 16, y)) ? y + 2 : -1;
        ASSERT_GE(casterRow, 0);
        EXPECT_TRUE(IsDark(At(pixels, 31, casterRow))) << "in the caster's shadow";
    }
    buffer->Release();
}

TEST_F(ForwardShadowPixelTest, ABillboardFacesTheCameraAfterTheSunsShadowPass)
{
    // The shadow pass turns billboards to the sun's view; the camera's pass must see them turned back.
    ResolveStaticMeshVertexFormats();
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeLitQuad("Plane", Vector3f(0, 0, 0), 2.0f, ColorRGBAf(1, 1, 1, 1));
    MakeLitQuad("Caster", Vector3f(-0.5f, 0.25f, -0.5f), 0.25f, ColorRGBAf(1, 0, 0, 1));
    MakeSun(1);
    GameObject& go = NewGameObject("Billboard");
    m_GameObjects.insert(m_GameObjects.begin(), &go);
    go.GetTransformPtr()->SetPosition(Vector3f(0.5f, -0.5f, -1));
    AddComponent<BillboardRenderer>(go).SetBillboard(
        &billboardtest::MakeAtlasAsset(LoadPlayerDataShader("Billboard.shader"), m_Objects));
    const std::vector<Pixel> pixels = Render(camera);
    // Seen from the front: the whole unit square in image 3, not narrowed as the sun would see it.
    EXPECT_EQ(32 * 32, CountPixels(pixels, billboardtest::kImages[3]));
}
} // namespace
