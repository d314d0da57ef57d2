// The scene's fog through the forward loop on Mesa: the render settings' mode picks the flat-colour shader's fog
// variant and its parameters mix the fog colour in by each quad's eye depth; the objects a deferred loop hands
// back draw without fog on path 3 (and fog is on again afterwards), with fog on path 2.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class ForwardFogPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        ASSERT_EQ(nullptr, GetRenderSettingsPtr());
        m_Settings = CreateObjectFromCode<RenderSettings>();
        SetManagerInSlot(ManagerContext::kRenderSettings, m_Settings);
        m_Settings->SetFogColor(ColorRGBAf(0, 1, 0, 1));
        m_Settings->SetLinearFog(5, 15);
    }
    void TearDown() override
    {
        m_Settings->SetFogEnabled(false);
        SetManagerInSlot(ManagerContext::kRenderSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        RenderLoopGLESTest::TearDown();
    }
    // Red quads at eye depths 7.5 (left half) and 12.5 (right half) before the camera at z = -10.
    Camera& MakeScene()
    {
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Material* red = Opaque(ColorRGBAf(1, 0, 0, 1));
        MakeQuad("Near", Vector3f(-0.5f, 0, -2.5f), {red});
        MakeQuad("Far", Vector3f(0.5f, 0, 2.5f), {red});
        return camera;
    }
    // Red mixed with the green fog colour by the factor.
    static void ExpectFogged(const Pixel& pixel, float factor)
    {
        EXPECT_NEAR(255.0f * factor, pixel[0], 2.0f);
        EXPECT_NEAR(255.0f * (1.0f - factor), pixel[1], 2.0f);
        EXPECT_EQ(0, pixel[2]);
    }

    RenderSettings* m_Settings = nullptr;
};

struct FogCase
{
    int32_t mode;
    float density;
    // The factor at eye depth d, written out from the fog formulas.
    float (*factor)(float depth);
};

TEST_F(ForwardFogPixelTest, TheFogModeMixesTheFogColourByEyeDepth)
{
    const FogCase cases[] = {
        {RenderSettings::kFogLinear, 0.0f, [](float d) { return (15.0f - d) / (15.0f - 5.0f); }},
        {RenderSettings::kFogExponential, 0.05f, [](float d) { return std::exp(-0.05f * d); }},
        {RenderSettings::kFogExponentialSquared, 0.1f, [](float d) { return std::exp(-(0.1f * d) * (0.1f * d)); }},
    };
    Camera& camera = MakeScene();
    for (const FogCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        m_Settings->SetFogMode(c.mode);
        m_Settings->SetFogDensity(c.density);
        m_Settings->SetFogEnabled(true);
        const std::vector<Pixel> pixels = Render(camera);
        ExpectFogged(At(pixels, 16, 32), c.factor(7.5f));
        ExpectFogged(At(pixels, 48, 32), c.factor(12.5f));
        // The background is a clear, not fogged geometry.
        EXPECT_EQ((Pixel{0, 0, 255, 255}), At(pixels, 32, 60));
    }
    // Fog off: the flat colour again.
    m_Settings->SetFogEnabled(false);
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 16, 32));
    EXPECT_EQ((Pixel{255, 0, 0, 255}), At(pixels, 48, 32));
}

TEST_F(ForwardFogPixelTest, LeftoversOfDeferredShadingDrawWithoutFogAndFogReturnsAfterwards)
{
    Camera& camera = MakeScene();
    m_Settings->SetFogMode(RenderSettings::kFogLinear);
    m_Settings->SetFogEnabled(true);
    for (const int32_t path : {3, 2})
    {
        SCOPED_TRACE(path);
        GetRendererScene().ApplyPendingChanges();
        if (RendererUpdateManager* updates = GetRendererUpdateManagerPtr())
            updates->UpdateAll(GetRendererScene());
        CullResults results;
        RenderLoopHolder holder;
        camera.Cull(results);
        CreateRenderLoopContext(camera, results.PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, results);
        ASSERT_EQ(2u, holder.context->opaqueObjects.size());

        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        SetCameraViewProjection(camera, true);
        dynamic_array<RenderObjectEntry> leftovers = holder.context->opaqueObjects;
        RenderLeftoverForwardObjects(path, *holder.context, results, false, nullptr, nullptr, leftovers);
        const std::vector<Pixel> pixels = CaptureAll();
        ReleaseRenderLoopContext(holder);

        ExpectFogged(At(pixels, 16, 32), path == 3 ? 1.0f : 0.75f);
        ExpectFogged(At(pixels, 48, 32), path == 3 ? 1.0f : 0.25f);
        EXPECT_TRUE(m_Settings->GetFog());
        EXPECT_TRUE(GetGlobalPassContext().m_Keywords.IsEnabled(kKeywordFogLinear));
    }
}
} // namespace
