// The main display's Metal surface on the headless main screen (375 x 667 points at scale 2): which textures a
// rebuild makes and how the engine surfaces wrap them, the colour formats, the heap-descriptor mend, the
// drawable's present paced to the target frame rate, and a secondary display's own presentation.

#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/Zorva/CMVideoSampling.h"
#include "Classes/Zorva/CVTextureCache.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/Zorva/MetalHelper.h"
#include "Metal/MTLFramework.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MetalDeviceTestEnv.h"
#include "iOS/CFType.h"
#include "iOS/CoreVideo.h"
#include "iOS/Device.h"
#include "iOS/MetalLayer.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test a main display with a Metal surface on top of the engine harness. m_Main is
// borrowed from the DisplayManager: TearDown destroys the manager and never deletes the connection
// itself.
class MetalSurfaceTest : public EngineTest
{
protected:
    // The order matters. The build settings are in their slot before an API is selected, the
    // previous API, screens and displays are dropped before that too, and the Metal device exists
    // before the view and its surface are made.
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        m_Build->m_GraphicsAPIs.push_back(16);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        m_Facts = ios::GetDeviceFacts();
        ZorvaReleaseRenderingAPI();
        ios::Screen::ResetScreens();
        DisplayManager::Destroy();
        ASSERT_EQ(kRenderingAPIMetal, ZorvaSelectRenderingAPI());
        m_Env = std::make_unique<MetalDeviceTestEnv>();
        InitRenderingMTL();
        ZorvaRenderingView::InitializeForAPI(kRenderingAPIMetal);
        m_Main = DisplayManager::Instance().mainDisplay();
        const ios::ScreenSize size = ios::Screen::mainScreen()->bounds();
        const ios::Rect bounds{0.0, 0.0, size.width, size.height};
        ios::View* view = new ZorvaRenderingView(bounds);
        // 375 x 667 points at scale 2 make 750 x 1334 pixels, the drawable size against which the
        // tests choose their rendering sizes.
        view->setContentScaleFactor(2.0);
        m_Main->createWithWindow(new ios::Window(bounds), view);
        m_Main->initRendering();
    }
    void TearDown() override
    {
        // Work still running on the GPU may use the display's textures and the device, so it has
        // to end before either goes away.
        MTLExecution::WaitUntilIdle();
        DisplayManager::Destroy();
        m_Env.reset();
        ZorvaReleaseRenderingAPI();
        ZorvaRenderingView::InitializeForAPI(kRenderingAPINone);
        // The surface capabilities, the device facts and the target frame rate are global state
        // that the next test would inherit. Multisampling is switched off, and the facts go back
        // to the copy taken in SetUp.
        GlesSurfaceCaps caps = GetGlesSurfaceCaps();
        caps.multisampling = false;
        SetGlesSurfaceCaps(caps);
        ios::SetDeviceFacts(m_Facts);
        SetTargetFrameRate(-1);
        // The slot is cleared before the object is deleted, so it never points at a deleted one.
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }
    ZorvaDisplaySurfaceMTL* Surface() const { return m_Main->surfaceMTL(); }

    // What is not set here stays zero: depth and stencil are on and the texture cache is off
    // unless a test changes the result.
    static RenderingSurfaceParams Params(int32_t width, int32_t height, int32_t samples)
    {
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = samples;
        params.renderW = width;
        params.renderH = height;
        params.metalFramebufferOnly = 1;
        return params;
    }

    BuildSettings* m_Build = nullptr;
    ios::DeviceFacts m_Facts;
    std::unique_ptr<MetalDeviceTestEnv> m_Env;
    DisplayConnection* m_Main = nullptr;
};

TEST_F(MetalSurfaceTest, TheSurfacesPartsFollowRenderingSizeSamplingAndDepth)
{
    struct Case
    {
        const char* name;
        int32_t width, height, samples;
        bool disableDepth;
    };
    const Case cases[] = {
        {"drawable size, no multisampling", 750, 1334, 1, false},
        {"multisampling 4", 750, 1334, 4, false},
        {"lower rendering size", 375, 667, 1, false},
        {"no depth and stencil", 750, 1334, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Releasing and initializing again keeps a case from seeing textures made for the one
        // before it.
        m_Main->releaseRendering();
        m_Main->initRendering();
        RenderingSurfaceParams params = Params(c.width, c.height, c.samples);
        params.disableDepthAndStencil = c.disableDepth;
        m_Main->recreateSurface(params);
        ZorvaDisplaySurfaceMTL* surface = Surface();
        ASSERT_NE(nullptr, surface->layer);
        // The width stays 750 even in the case that renders at 375: the system size and the
        // proxies follow the display, not the rendering size.
        EXPECT_EQ(750u, surface->systemW);
        EXPECT_EQ(MTLPixelFormatBGRA8Unorm, surface->layer->pixelFormat());
        EXPECT_TRUE(surface->layer->framebufferOnly());
        for (MTLTexture* proxy : surface->drawableProxyRT)
        {
            ASSERT_NE(nullptr, proxy);
            EXPECT_EQ(750u, proxy->width());
        }
        const RenderSurfaceMetal* color = static_cast<const RenderSurfaceMetal*>(surface->engineColorBuffer);
        ASSERT_NE(nullptr, color);
        // With multisampling the engine's colour surface has two textures: the four-sample one is
        // the main texture and a one-sample one the second. Only the first is labelled here.
        if (c.samples > 1)
        {
            ASSERT_NE(nullptr, surface->targetAAColorRT);
            EXPECT_EQ("targetAAColorRT", surface->targetAAColorRT->label());
            EXPECT_EQ(4u, surface->targetAAColorRT->sampleCount());
            ASSERT_NE(nullptr, surface->targetColorRT);
            EXPECT_EQ("", surface->targetColorRT->label());
            EXPECT_EQ(1u, surface->targetColorRT->sampleCount());
            EXPECT_EQ(surface->targetAAColorRT, color->mainTexture);
            EXPECT_EQ(surface->targetColorRT, color->secondTexture);
        }
        else if (c.width != 750)
        {
            // At 375 x 667 the engine gets a colour texture of its own. The surface's null
            // displaySurface marks that rendering into it does not take the drawable.
            ASSERT_NE(nullptr, surface->targetColorRT);
            EXPECT_EQ("targetColorRT", surface->targetColorRT->label());
            EXPECT_EQ(375u, surface->targetColorRT->width());
            EXPECT_EQ(surface->targetColorRT, color->mainTexture);
            EXPECT_EQ(nullptr, color->displaySurface);
        }
        else
        {
            // The engine renders into the proxy, and the first pass into it takes the drawable.
            EXPECT_EQ(nullptr, surface->targetColorRT);
            EXPECT_EQ(nullptr, surface->targetAAColorRT);
            EXPECT_EQ(surface->drawableProxyRT[0], color->mainTexture);
            EXPECT_EQ(surface, color->displaySurface);
        }
        const RenderSurfaceMetalDepth* depth = static_cast<const RenderSurfaceMetalDepth*>(surface->engineDepthBuffer);
        // The engine's depth buffer exists even with depth disabled. That state is told by its
        // flag and its null texture, not by a null surface.
        ASSERT_NE(nullptr, depth);
        if (c.disableDepth)
        {
            EXPECT_EQ(nullptr, surface->depthRB);
            EXPECT_EQ(kMetalSurfaceNoTexture, depth->flags);
            EXPECT_EQ(nullptr, depth->mainTexture);
        }
        else
        {
            ASSERT_NE(nullptr, surface->depthRB);
            EXPECT_EQ(MTLPixelFormatDepth32Float_Stencil8, surface->depthRB->pixelFormat());
            // One combined depth and stencil texture serves both roles.
            EXPECT_EQ(surface->depthRB, surface->stencilRB);
            EXPECT_EQ(surface->depthRB, depth->mainTexture);
        }
    }
}

TEST_F(MetalSurfaceTest, TheColourFormatFollowsSRGBAndWideColour)
{
    struct Case
    {
        int32_t srgb, wideColor, displayGamut;
        uint32_t format;
    };
    // Wide colour needs both the request and a display gamut that has it: the last case asks for
    // it with gamut 0 and gets 81, as does {1, 0, 0}. sRGB raises the format by one in either
    // range, 80 to 81 and 554 to 555.
    const Case cases[] = {{0, 0, 0, 80}, {1, 0, 0, 81}, {0, 1, 1, 554}, {1, 1, 1, 555}, {1, 1, 0, 81}};
    for (const Case& c : cases)
    {
        // Each case starts from the saved facts and changes only the gamut; TearDown puts the
        // saved ones back.
        ios::DeviceFacts facts = m_Facts;
        facts.displayGamut = c.displayGamut;
        ios::SetDeviceFacts(facts);
        // The choice needs only the two flags and the device facts, so a zeroed surface without a
        // layer or a display is enough.
        ZorvaDisplaySurfaceMTL surface = {};
        surface.srgb = c.srgb;
        surface.wideColor = c.wideColor;
        EXPECT_EQ(c.format, ChooseColorFormatMTL(&surface)) << c.srgb << c.wideColor << c.displayGamut;
    }
}

TEST_F(MetalSurfaceTest, TheHeapDescriptorGetsOnlyTheSettersItsPropertiesLack)
{
    ObjCClass* heap = ObjCClass::Named("MTLHeapDescriptor");
    ASSERT_NE(nullptr, heap);
    // storageMode loses both its property and its setter, while size loses only the setter. The
    // patch goes by the property, so it has to add the first setter and leave the second one
    // missing.
    heap->withdrawProperty("storageMode");
    heap->withdrawSelector("setStorageMode:");
    heap->withdrawSelector("setSize:");
    PatchHeapDescriptorClassMTL(heap);
    EXPECT_TRUE(heap->instancesRespondToSelector("setStorageMode:"));
    // It has the size property: nothing is added for it.
    EXPECT_FALSE(heap->instancesRespondToSelector("setSize:"));
    // The class object is shared, so the withdrawals would reach later tests. The checks after
    // them are not fatal, so this line runs even when one fails.
    ObjCClass::RestoreAll();
}

TEST_F(MetalSurfaceTest, TheDrawableIsPresentedAfterOneFrameOfTheTargetRate)
{
    m_Main->recreateSurface(Params(750, 1334, 1));
    struct Case
    {
        int32_t rate;
        double duration;
        bool answersDuration;
    };
    // A rate of 60 gives 1/60 of a second and a rate of 0 falls back to 1/30. In the third case
    // the command buffer lacks the timed selector, so the plain present is expected and the 0.0 is
    // not compared.
    const Case cases[] = {{60, 1.0 / 60.0, true}, {0, 1.0 / 30.0, true}, {30, 0.0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        if (!c.answersDuration)
            ObjCClass::Named("MTLCommandBuffer")->withdrawSelector("presentDrawable:afterMinimumDuration:");
        SetTargetFrameRate(c.rate);
        // Recording starts before the drawable is acquired and is limited to three selectors, so
        // exactly two calls are expected: the acquisition, then one form of present.
        MetalRecording recording(
            MTLRecorder::Selectors({"presentDrawable:", "presentDrawable:afterMinimumDuration:", "nextDrawable"}));
        StartFrameRenderingMTL(Surface());
        // Nothing is rendered in this test, so the drawable is acquired by hand.
        ASSERT_NE(nullptr, AcquireDrawableMTL(Surface()));
        PresentMTL(Surface());
        const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
        ASSERT_EQ(2u, calls.size());
        EXPECT_EQ("nextDrawable", calls[0].selector);
        if (c.answersDuration)
        {
            EXPECT_EQ("presentDrawable:afterMinimumDuration:", calls[1].selector);
            // Argument 0 is the drawable and argument 1 the duration.
            EXPECT_DOUBLE_EQ(c.duration, calls[1].arguments[1].number);
        }
        else
            EXPECT_EQ("presentDrawable:", calls[1].selector);
        m_Env->device().FlushCommands();
        EndFrameRenderingMTL(Surface());
        ObjCClass::RestoreAll();
    }
}

// Handed to the test device as its present action. It takes no argument, so it looks the surface
// up at the moment of presenting.
void PresentMainDisplay()
{
    PresentMTL(ZorvaGetMainDisplaySurfaceMTL());
}

TEST_F(MetalSurfaceTest, OnlyAFrameThatRendersIntoTheBackBufferAcquiresADrawableAndItsLastCommandBufferPresentsIt)
{
    m_Main->recreateSurface(Params(750, 1334, 1));
    ZorvaDisplaySurfaceMTL* surface = Surface();
    // Makes the surface's engine buffers the device's back buffer, so that a frame without a
    // target of its own renders into the display.
    m_Env->SetDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    m_Env->SetPresentAction(&PresentMainDisplay);
    SetTargetFrameRate(60);
    RenderSurfaceMetal* offscreen = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    GfxDevice& device = m_Env->gfx();
    for (const bool backBuffer : {false, true})
    {
        SCOPED_TRACE(backBuffer ? "into the back buffer" : "off screen only");
        MetalRecording recording(
            MTLRecorder::Selectors({"nextDrawable", "presentDrawable:afterMinimumDuration:", "commit"}));
        StartFrameRenderingMTL(surface);
        device.BeginFrame();
        // Without this call the clear goes to the back buffer, which is what the second round
        // relies on.
        if (!backBuffer)
            device.SetRenderTargets(MetalDeviceTestEnv::Targets(offscreen));
        device.Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
        device.EndFrame();
        device.PresentFrame();
        EXPECT_EQ(backBuffer ? 1u : 0u, MTLRecorder::CallsTo("nextDrawable").size());
        const std::vector<MTLRecordedCall> presents = MTLRecorder::CallsTo("presentDrawable:afterMinimumDuration:");
        const std::vector<MTLRecordedCall> commits = MTLRecorder::CallsTo("commit");
        // The frame that stays off screen commits work as well. The check also guards the calls to
        // back() below, which need a non-empty list.
        ASSERT_FALSE(commits.empty());
        if (backBuffer)
        {
            // The present travels in the frame's last command buffer, committed after it.
            ASSERT_EQ(1u, presents.size());
            EXPECT_EQ(commits.back().receiver, presents[0].receiver);
            // Serials give the order of the recorded calls. Metal accepts a present only on a
            // command buffer that is not yet committed.
            EXPECT_LT(presents[0].serial, commits.back().serial);
            EXPECT_DOUBLE_EQ(1.0 / 60.0, presents[0].arguments[1].number);
        }
        else
            EXPECT_TRUE(presents.empty());
        EndFrameRenderingMTL(surface);
    }
}

TEST_F(MetalSurfaceTest, ThreeHeldDrawablesLeaveTheLayerWithoutOne)
{
    CAMetalLayer* layer = CAMetalLayer::Make();
    layer->setDevice(m_Env->layer().device());
    layer->setDrawableSize(CGSize{8.0, 8.0});
    // With no wait, a layer that has run out of drawables answers null at once instead of blocking
    // the test.
    layer->SetDrawableWait(0.0);
    std::vector<StrongRef<CAMetalDrawable>> held;
    for (int i = 0; i < 3; ++i)
    {
        // The pool drops the autoreleased reference at the end of each turn, leaving `held` as the
        // owner. Without it, the pop_back below would not free the drawable.
        NSAutoreleasePool pool;
        held.emplace_back(layer->nextDrawable());
        ASSERT_TRUE(held.back());
    }
    {
        NSAutoreleasePool pool;
        EXPECT_EQ(nullptr, layer->nextDrawable());
    }
    // One let go of: the next one comes.
    held.pop_back();
    {
        NSAutoreleasePool pool;
        // This drawable is not kept: it goes with its pool, so after the clear the layer counts
        // none as held.
        EXPECT_NE(nullptr, layer->nextDrawable());
    }
    held.clear();
    EXPECT_EQ(0, layer->HeldDrawableCount());
    layer->release();
}

TEST_F(MetalSurfaceTest, ASecondaryDisplaysPresentationIsCommittedAtTheFramesEnd)
{
    m_Main->recreateSurface(Params(750, 1334, 1));
    ZorvaDisplaySurfaceMTL* surface = Surface();
    StartFrameRenderingMTL(surface);
    ASSERT_NE(nullptr, AcquireDrawableMTL(surface));
    // Recording begins after the acquisition, so the list holds only what scheduling and ending
    // the frame do.
    MetalRecording recording(MTLRecorder::Selectors({"presentDrawable:", "enqueue", "commit"}));
    SchedulePresentMTL(surface);
    ASSERT_NE(nullptr, surface->presentCB);
    // Ending the frame sets presentCB to null. This reference keeps the command buffer alive so
    // that its status can still be read.
    StrongRef<MTLCommandBuffer> presentation(surface->presentCB);
    // Scheduling only records the present; the buffer is enqueued and committed by
    // EndFrameRenderingMTL.
    EXPECT_EQ(MTLCommandBufferStatusNotEnqueued, presentation->status());
    EndFrameRenderingMTL(surface);
    EXPECT_EQ(nullptr, surface->presentCB);
    EXPECT_EQ(nullptr, surface->drawable);
    const std::vector<std::string> expected = {"presentDrawable:", "enqueue", "commit"};
    EXPECT_EQ(expected, MTLRecorder::Selectors());
    // A commit returns before the work is done, so the status is read only after waiting.
    presentation->waitUntilCompleted();
    EXPECT_EQ(MTLCommandBufferStatusCompleted, presentation->status());
}
} // namespace

namespace
{
// The preparation comes first: a frame of lower size has to be drawn onto the drawable before the
// drawable is presented.
void PrepareAndPresentMainDisplay()
{
    PreparePresentMTL(ZorvaGetMainDisplaySurfaceMTL());
    PresentMTL(ZorvaGetMainDisplaySurfaceMTL());
}

TEST_F(MetalSurfaceTest, AFrameRenderedAtALowerSizeIsDrawnOntoTheDrawableByTheFinalBlit)
{
    m_Main->recreateSurface(Params(375, 667, 1));
    ZorvaDisplaySurfaceMTL* surface = Surface();
    ASSERT_NE(nullptr, surface->targetColorRT);
    m_Env->SetDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    m_Env->SetPresentAction(&PrepareAndPresentMainDisplay);
    GfxDevice& device = m_Env->gfx();
    MetalRecording recording(MTLRecorder::Selectors(
        {"setFragmentTexture:atIndex:", "drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:",
         "setTexture:"}));
    StartFrameRenderingMTL(surface);
    device.BeginFrame();
    device.Clear(1, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    EndFrameRenderingMTL(surface);
    MTLExecution::WaitUntilIdle();
    // The engine's lower-size frame is the blit's texture, the drawable's texture its attachment.
    const std::vector<MTLRecordedCall> textures = MTLRecorder::CallsTo("setFragmentTexture:atIndex:");
    // The frame itself only clears, so the one texture binding and the one indexed draw belong to
    // the blit.
    ASSERT_EQ(1u, textures.size());
    // The recorder keeps an object argument as its object number, so the texture is compared by
    // number and not by pointer.
    EXPECT_EQ(int64_t(surface->targetColorRT->objectNumber()), textures[0].arguments[0].integer);
    EXPECT_EQ(1u, MTLRecorder::CallsTo("drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:")
                      .size());
    ASSERT_NE(nullptr, m_Env->device().GetFinalBlitPipeline());
    // A pipeline's attachment format must match the texture it draws into, here the BGRA drawable.
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm,
              m_Env->device().GetFinalBlitPipeline()->Descriptor().colorAttachments()->objectAtIndexedSubscript(0)
                  ->pixelFormat());
}

TEST_F(MetalSurfaceTest, ATargetFromTheTextureCacheHoldsInItsPixelBufferWhatTheGPUClearedIntoIt)
{
    RenderingSurfaceParams params = Params(750, 1334, 1);
    // The size is still that of the drawable, for which the engine would otherwise render straight
    // into the proxy. The cache gives the surface a targetColorRT even so.
    params.useCVTextureCache = 1;
    m_Main->recreateSurface(params);
    ZorvaDisplaySurfaceMTL* surface = Surface();
    ASSERT_NE(nullptr, surface->cvTextureCache);
    ASSERT_NE(nullptr, surface->cvPixelBuffer);
    ASSERT_NE(nullptr, surface->targetColorRT);
    // The target is the cache's Metal texture of the readable pixel buffer, in the display's colour format.
    EXPECT_EQ(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture), surface->targetColorRT);
    // The general accessor answers the same texture as an integer that holds its pointer.
    EXPECT_EQ(uint64_t(reinterpret_cast<uintptr_t>(surface->targetColorRT)),
              GetTextureFromCVTextureCache(surface->cvTextureCacheTexture));
    EXPECT_EQ(MTLPixelFormatBGRA8Unorm, surface->targetColorRT->pixelFormat());
    EXPECT_EQ("targetColorRT", surface->targetColorRT->label());

    m_Env->SetDisplaySurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    GfxDevice& device = m_Env->gfx();
    device.BeginFrame();
    device.Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    device.EndFrame();
    device.PresentFrame();
    // The CPU may read the pixel buffer only after the GPU has finished the clear.
    MTLExecution::WaitUntilIdle();
    // A weak reference, so that the test does not keep the buffer alive. The shared one ends with
    // its block, before the rebuild that must free the buffer.
    std::weak_ptr<const ios::CVPixelBuffer> held;
    {
        const std::shared_ptr<const ios::CVPixelBuffer> buffer =
            ios::CFBridge<const ios::CVPixelBuffer>(surface->cvPixelBuffer);
        ASSERT_NE(nullptr, buffer);
        held = buffer;
        ASSERT_EQ(ios::kCVReturnSuccess, ios::CVPixelBufferLockBaseAddress(*buffer, ios::kCVPixelBufferLock_ReadOnly));
        // The pixel in row 3, column 5. Rows are bytesPerRow apart, which may exceed the width
        // times four, and a pixel takes four bytes, so it lies 20 bytes into its row.
        const uint8_t* pixel = ios::CVPixelBufferGetBaseAddress(*buffer) + 3 * buffer->bytesPerRow + 5 * 4;
        // BGRA: red third.
        EXPECT_EQ(0, pixel[0]);
        EXPECT_EQ(0, pixel[1]);
        EXPECT_EQ(255, pixel[2]);
        EXPECT_EQ(255, pixel[3]);
        ios::CVPixelBufferUnlockBaseAddress(*buffer, ios::kCVPixelBufferLock_ReadOnly);
    }
    // A rebuild without the cache gives its objects back: the cache, its texture and the buffer go.
    const std::weak_ptr<ios::CVMetalTextureCache> cache =
        ios::CFBridge<ios::CVMetalTextureCache>(surface->cvTextureCache);
    params.useCVTextureCache = 0;
    m_Main->recreateSurface(params);
    EXPECT_EQ(nullptr, Surface()->cvTextureCache);
    EXPECT_TRUE(held.expired());
    EXPECT_TRUE(cache.expired());
}

TEST_F(MetalSurfaceTest, VideoSamplingMakesEachFrameAMetalTextureOfItsPixelBufferAndFlushesThePrevious)
{
    CMVideoSampling sampling = {};
    CMVideoSampling_Initialize(&sampling);
    const std::shared_ptr<ios::CVMetalTextureCache> cache =
        ios::CFBridge<ios::CVMetalTextureCache>(sampling.cvTextureCache);
    ASSERT_NE(nullptr, cache) << "a Metal cache under Metal";
    EXPECT_EQ(static_cast<MTLDevice*>(ZorvaGetMetalDevice()), cache->GetDevice());
    uint64_t textures[2] = {};
    for (int frame = 0; frame < 2; ++frame)
    {
        // A new buffer for each frame; the test's own reference ends with the turn.
        std::shared_ptr<ios::CVPixelBuffer> buffer;
        ASSERT_EQ(ios::kCVReturnSuccess,
                  ios::CVPixelBufferCreate(8, 4, ios::kCVPixelFormatType_32BGRA, &buffer));
        // Only the red byte, third in BGRA, is written: 100 in the first frame and 101 in the
        // second, which tells the two frames apart.
        for (size_t at = 0; at < buffer->pixels.size(); at += 4)
            buffer->pixels[at + 2] = uint8_t(100 + frame);
        size_t width = 0, height = 0;
        textures[frame] = CMVideoSampling_ImageBuffer(&sampling, buffer, &width, &height);
        ASSERT_NE(0u, textures[frame]);
        EXPECT_EQ(8u, width);
        EXPECT_EQ(4u, height);
        MTLTexture* texture = reinterpret_cast<MTLTexture*>(uintptr_t(textures[frame]));
        EXPECT_EQ(MTLPixelFormatBGRA8Unorm, texture->pixelFormat());
        uint8_t pixel[4] = {};
        // Reads the last pixel of the 8 x 4 frame. It has to be read inside the loop, because
        // sampling the second frame gives up the first one's texture; afterwards textures[0] is a
        // stale handle.
        ASSERT_TRUE(texture->ReadRegion(MTLRegionMake2D(7, 3, 1, 1), 0, 0, pixel, 4, 4));
        EXPECT_EQ(100 + frame, pixel[2]) << "the frame's own bytes";
    }
    EXPECT_EQ(textures[1], CMVideoSampling_LastSampledTexture(&sampling));
    EXPECT_EQ(1, cache->CountLiveTextures()) << "the first frame's texture is gone";
    // Two frames make one flush, since the first has no predecessor to give up.
    EXPECT_EQ(1, cache->CountFlushes());
    CMVideoSampling_Uninitialize(&sampling);
}
} // namespace
