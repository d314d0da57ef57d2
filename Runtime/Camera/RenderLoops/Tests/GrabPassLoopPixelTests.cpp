// Grab passes in a camera's frame on Mesa: the loop prepares the camera's grabs with the passes, a transparent
// quad samples what the opaque objects drew before it, and the grab textures go back to the pool after the
// camera, so that the next camera of the same frame grabs its own picture.

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/GrabPasses.h"

#include <gtest/gtest.h>

namespace
{
const shaderdraw::Pixel kRedPixel = {255, 0, 0, 255};
const shaderdraw::Pixel kGreenPixel = {0, 255, 0, 255};
const shaderdraw::Pixel kBluePixel = {0, 0, 255, 255};

class GrabPassLoopPixelTest : public RenderLoopGLESTest
{
protected:
    // A full-view transparent quad showing the grab with its channels rotated: red shows as green, blue as red,
    // green as blue.
    void MakeGrabQuad(const char* grabLine, const char* variant)
    {
        Shader* shader = TestShader(std::string("shader Test/Grab Rotate\n"
                                                "common ../../../../content/player/shaders/ZorvaCommon.glsl\n"
                                                "subshader\ntag Queue Transparent\n") +
                                    grabLine + "\npass\nzwrite 0\nztest 8\ncull 0\nvariant " + variant + "\n");
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.insert(m_Objects.begin(), material);
        MakeQuad("Grabbing", Vector3f(0, 0, -1), {material}, 2.0f);
    }
};

TEST_F(GrabPassLoopPixelTest, ATransparentGrabSamplesWhatWasDrawnBeforeItAndGivesTheTextureBack)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    // Red over the left half of the middle rows; the grab quad covers the whole view.
    MakeQuad("Red", Vector3f(-0.5f, 0, 0), {Opaque(ColorRGBAf(1, 0, 0, 1))});
    MakeGrabQuad("grabpass Behind", "GrabRotate.glsl");
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ(kGreenPixel, At(pixels, 8, 32));
    EXPECT_EQ(kGreenPixel, At(pixels, 30, 20));
    EXPECT_EQ(kRedPixel, At(pixels, 48, 32));
    EXPECT_EQ(kRedPixel, At(pixels, 8, 4));
    EXPECT_EQ(nullptr, GrabPasses::GetGrabTexture(GetPropertyID("_GrabTexture")));
    EXPECT_EQ(0u, GetRenderBufferManager().GetTextures().GetLentCount());
}

TEST_F(GrabPassLoopPixelTest, EachCameraOfAFrameGrabsItsOwnPictureIntoANamedTexture)
{
    MakeGrabQuad("grabpass Scene _SceneGrab", "GrabRotate.glsl SCENE_GRAB");
    Camera& blue = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Camera& green = MakeCamera(ColorRGBAf(0, 1, 0, 1));
    // One grab per camera: a named texture kept past the first camera would show its blue to the second.
    EXPECT_EQ(kRedPixel, At(Render(blue), 32, 32));
    EXPECT_EQ(kBluePixel, At(Render(green), 32, 32));
    EXPECT_EQ(nullptr, GrabPasses::GetGrabTexture(GetPropertyID("_SceneGrab")));
}

TEST_F(GrabPassLoopPixelTest, TheLoopMarksAGrabPassOnlyWhenTheCameraHoldsATextureForIt)
{
    MakeGrabQuad("grabpass Scene _SceneGrab", "GrabRotate.glsl SCENE_GRAB");
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    GetRendererScene().ApplyPendingChanges();
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    // Without the temporary pool there is nothing to grab into.
    for (bool pool : {true, false})
    {
        SCOPED_TRACE(pool);
        if (!pool)
            CleanupRenderBufferManager();
        CullResults results;
        camera.Cull(results);
        RenderLoopHolder holder;
        CreateRenderLoopContext(camera, results.PrepareForRendering(), holder);
        SetupRenderLoopSorting(holder, false);
        BuildRenderObjectLists(*holder.context, results);
        ForwardShaderRenderLoop* loop =
            PrepareForwardShaderRenderLoop(*holder.context, holder.context->transparentObjects, results, false, false);
        CompleteFence(loop->sortFence);
        ASSERT_EQ(2u, loop->passItems.size());
        EXPECT_EQ(pool, (loop->passItems[0].flags & kForwardItemGrabPass) != 0);
        EXPECT_EQ(0u, loop->passItems[1].flags & kForwardItemGrabPass);
        EXPECT_EQ(pool, (loop->loopFlags & kForwardLoopGrabPass) != 0);
        ASSERT_EQ(pool ? 1u : 0u, holder.context->grabPasses.GetCount());
        const int32_t name = GetPropertyID("_SceneGrab");
        if (pool)
        {
            RenderTexture* grab = GrabPasses::GetGrabTexture(name);
            ASSERT_NE(nullptr, grab);
            EXPECT_STREQ("GrabPass Temp", grab->GetName());
            EXPECT_EQ(grab, holder.context->grabPasses.Find(name)->texture);
        }
        loop->Release();
        ReleaseRenderLoopContext(holder);
        EXPECT_EQ(nullptr, GrabPasses::GetGrabTexture(name));
    }
    InitializeRenderBufferManager();
}
} // namespace
