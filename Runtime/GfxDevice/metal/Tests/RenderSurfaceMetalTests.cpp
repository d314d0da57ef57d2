/*
 * Checks the render surfaces a Metal device creates, covering sample counts, dynamic scale,
 * memoryless storage, depth formats and the flags that last for one use. Surfaces made during a
 * test go into m_Made, and TearDown destroys them before the base fixture goes down. Most tests
 * compare the surface's own fields with what Textures() holds for the same id. Where drawing
 * matters, the test binds other targets, flushes and waits until execution is idle before it ends
 * or reads a pixel.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalTextureTestFixture.h"

#include "Runtime/GfxDevice/RenderSurface.h"

#include <string>

class MetalRenderSurfaceTest : public MetalTextureTest
{
protected:
    void SetUp() override
    {
        MetalTextureTest::SetUp();
        // The last scale is reached through a static call, not through a surface or the device, so
        // a value left by one test could make the next one's first scale count as already waited
        // for.
        RenderSurfaceMetalOps::ResetLastScale();
    }
    void TearDown() override
    {
        // Must come before the base TearDown, while the device that made the surfaces can still
        // destroy them.
        for (RenderSurfaceBase*& surface : m_Made)
            Device().DestroyRenderSurface(surface);
        m_Made.clear();
        MetalTextureTest::TearDown();
    }
    RenderSurfaceMetal* Color(TextureID id, int32_t edge, int32_t samples, uint32_t flags = 0)
    {
        // One edge serves as width and height. The literals 1 and 2 fill the depth and dimension
        // slots that the Depth helper takes as parameters.
        RenderSurfaceBase* surface = Device().CreateRenderColorSurface(id, edge, edge, samples, 1, 2,
                                                                       TextureFormatToGraphicsFormat(4, false), flags);
        m_Made.push_back(surface);
        return static_cast<RenderSurfaceMetal*>(surface);
    }
    RenderSurfaceMetalDepth* Depth(TextureID id, int32_t edge, int32_t depth, int32_t dimension, uint32_t format)
    {
        // Samples are fixed at 1 and flags at 0, so a test that needs multisampled depth has to
        // call the device itself and push the result to m_Made.
        RenderSurfaceBase* surface = Device().CreateRenderDepthSurface(id, edge, edge, 1, depth, dimension, format, 0);
        m_Made.push_back(surface);
        return static_cast<RenderSurfaceMetalDepth*>(surface);
    }

    std::vector<RenderSurfaceBase*> m_Made;
};

TEST_F(MetalRenderSurfaceTest, SampleCountsAreClampedAndMultisampledSurfacesGetAResolvedTexture)
{
    struct Case
    {
        int32_t samples;
        uint8_t clamped;
    };
    // 0 is raised to 1, 3 goes up to 4 and 8 comes down to 4, while 1 and 4 pass through
    // unchanged.
    const Case cases[] = {{0, 1}, {1, 1}, {3, 4}, {4, 4}, {8, 4}};
    TextureID id = 100;
    for (const Case& c : cases)
    {
        RenderSurfaceMetal* surface = Color(id, 8, c.samples);
        EXPECT_EQ(c.clamped, surface->samples) << c.samples;
        ASSERT_NE(nullptr, surface->mainTexture) << c.samples;
        EXPECT_EQ(NSUInteger(c.clamped), surface->mainTexture->sampleCount()) << c.samples;
        // The id maps to the multisampled texture; the resolved one hangs off the same entry as
        // its second texture.
        EXPECT_EQ(surface->mainTexture, Textures().GetTexture(id));
        if (c.clamped > 1)
        {
            ASSERT_NE(nullptr, surface->secondTexture) << c.samples;
            EXPECT_EQ(MTLTextureType2DMultisample, surface->mainTexture->textureType());
            EXPECT_EQ(1u, surface->secondTexture->sampleCount());
            EXPECT_EQ(MTLTextureType2D, surface->secondTexture->textureType());
            EXPECT_EQ(surface->secondTexture, Textures().GetEntry(id)->secondTexture);
        }
        else
            EXPECT_EQ(nullptr, surface->secondTexture) << c.samples;
        // A fresh id per case keeps each surface's entry apart from the earlier ones, which live
        // until TearDown.
        ++id;
    }
}

TEST_F(MetalRenderSurfaceTest, ScaledSurfacesAreMadeAnewOncePerSizeWithOneGPUWaitPerScalePair)
{
    // One surface with a resolved texture and one without, so both shapes go through the rescale.
    RenderSurfaceMetal* first = Color(110, 16, 4, kMetalSurfaceDynamicScale);
    RenderSurfaceMetal* second = Color(111, 16, 1, kMetalSurfaceDynamicScale);
    Device().SetRenderSurfaceName(first, "Scaled");
    // Copied into strings because the textures that carry these labels are replaced below.
    const std::string mainLabel = first->mainTexture->label(), secondLabel = first->secondTexture->label();
    ASSERT_FALSE(mainLabel.empty());
    ASSERT_FALSE(secondLabel.empty());
    // Heap placements that the next size may alias.
    ASSERT_NE(nullptr, first->mainTexture->heap());
    EXPECT_TRUE(first->mainTexture->isAliasable());

    MTLTexture* before = first->mainTexture;
    // The scale already in force must not replace the texture, so the pointer stays the same.
    Device().SetRenderSurfaceScale(first, 1.0f, 1.0f);
    EXPECT_EQ(before, first->mainTexture);

    // Each scale applies to the original edge of 16, giving 8 and then 4. Scaling the previous
    // size instead would give 2 in the second round.
    for (const float scale : {0.5f, 0.25f})
    {
        Context().EnsureRenderEncoder(); // work in flight that the new textures may alias
        // Only these two selectors are asked for, so the calls that create textures don't appear
        // in the list compared below.
        MetalRecording recording(MTLRecorder::Selectors({"commit", "waitUntilCompleted"}));
        Device().SetRenderSurfaceScale(first, scale, scale);
        Device().SetRenderSurfaceScale(second, scale, scale);
        // Two surfaces are rescaled but one commit and one wait are expected: the second call
        // brings the same scale pair, for which the GPU has already been waited on.
        EXPECT_EQ((std::vector<std::string>{"commit", "waitUntilCompleted"}), MTLRecorder::Selectors()) << scale;
        const NSUInteger edge = NSUInteger(16 * scale);
        EXPECT_EQ(edge, first->mainTexture->width()) << scale;
        EXPECT_EQ(edge, first->secondTexture->width()) << scale;
        EXPECT_EQ(edge, second->mainTexture->width()) << scale;
        EXPECT_EQ(mainLabel, first->mainTexture->label());
        EXPECT_EQ(secondLabel, first->secondTexture->label());
        // The new textures hold none of the old contents, so the next pass has to clear and not
        // load.
        EXPECT_EQ(kLoadActionClear, first->loadAction);
        EXPECT_EQ(1, first->firstUse);
        EXPECT_EQ(first->mainTexture, Textures().GetTexture(110));
    }
}

TEST_F(MetalRenderSurfaceTest, AMemorylessSurfaceResolvesItsClearIntoPrivateStorage)
{
    RenderSurfaceMetal* surface = Color(120, 4, 4, kMetalSurfaceMemoryless);
    ASSERT_NE(nullptr, surface->mainTexture);
    ASSERT_NE(nullptr, surface->secondTexture);
    EXPECT_EQ(MTLStorageModeMemoryless, surface->mainTexture->storageMode());
    EXPECT_EQ(MTLStorageModePrivate, surface->secondTexture->storageMode());

    RenderTargetSetup setup = MetalDeviceTestEnv::Targets(surface);
    setup.colorLoadAction[0] = kLoadActionClear;
    setup.colorStoreAction[0] = kStoreActionStore;
    Device().SetRenderTargets(setup);
    Device().Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    // Binding another target closes the cleared pass, and with it the resolve. Flush and wait then
    // make the result readable.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    Device().FlushCommands();
    MTLExecution::WaitUntilIdle();
    // Read from the resolved texture, since memoryless contents exist only during a pass. The
    // clear colour (0, 1, 0, 1) becomes the bytes 0, 255, 0, 255.
    EXPECT_EQ((std::array<uint8_t, 4>{0, 255, 0, 255}), m_Env->Pixel(surface->secondTexture, 1, 2));
}

TEST_F(MetalRenderSurfaceTest, DepthSurfacesAreTwoDimensionalAndShareTheirStencilTexture)
{
    // Asks for depth 4 and dimension 3; the surface must still come out as dimension 2 with a
    // plain 2D texture.
    RenderSurfaceMetalDepth* volume = Depth(130, 8, 4, 3, 1);
    EXPECT_EQ(2u, volume->dim);
    ASSERT_NE(nullptr, volume->mainTexture);
    EXPECT_EQ(MTLTextureType2D, volume->mainTexture->textureType());
    EXPECT_EQ(MTLPixelFormatDepth32Float, volume->mainTexture->pixelFormat());
    EXPECT_EQ(nullptr, volume->stencilTexture);

    RenderSurfaceMetalDepth* stencil = Depth(131, 8, 1, 2, 2);
    ASSERT_NE(nullptr, stencil->mainTexture);
    EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, stencil->mainTexture->pixelFormat());
    // Depth and stencil live in one combined texture, so both fields point to the same object.
    EXPECT_EQ(stencil->mainTexture, stencil->stencilTexture);
}

TEST_F(MetalRenderSurfaceTest, AMultisampledSurfaceTheNewTargetsLeaveLosesItsPerUseFlags)
{
    RenderSurfaceMetal* multisampled = Color(140, 4, 4);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(multisampled));
    // Set while the surface is bound: binding it again keeps the flag, and only a setup without
    // the surface clears it.
    multisampled->perUseFlags = kMetalPerUseKeepMultisampled;
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(multisampled));
    EXPECT_EQ(kMetalPerUseKeepMultisampled, multisampled->perUseFlags);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    EXPECT_EQ(0u, multisampled->perUseFlags);
}

TEST_F(MetalRenderSurfaceTest, AMultisampledDepthKeptWithoutDepthResolveRendersIntoItsSingleSampleTexture)
{
    MTLDeviceFacts facts;
    facts.featureSets = {0, 1, 2, 3, 5, 6}; // no depth resolve
    // Called before any surface exists, so the one created below comes from the device with these
    // facts.
    Start(facts);
    RenderSurfaceBase* base = Device().CreateRenderDepthSurface(150, 4, 4, 4, 1, 2, 1, 0);
    m_Made.push_back(base);
    RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(base);
    ASSERT_NE(nullptr, depth->mainTexture);
    EXPECT_EQ(4u, depth->mainTexture->sampleCount());

    // The pass must keep the contents: only a single-sample texture stays, used with single-sample colour.
    depth->perUseFlags = kMetalPerUseKeepMultisampled;
    RenderSurfaceMetalOps::CreateSingleSampleDepth(depth, 1);
    EXPECT_EQ(nullptr, depth->mainTexture);
    ASSERT_NE(nullptr, depth->secondTexture);
    EXPECT_EQ(1u, depth->secondTexture->sampleCount());
    // From here a whole pass is driven, from binding to completion, with a depth surface whose
    // mainTexture is null, so the attachment has to come from secondTexture.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target, depth));
    Device().Clear(2, ColorRGBAf(0, 0, 0, 0), 0.25f, 0);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    Device().FlushCommands();
    MTLExecution::WaitUntilIdle();
}
