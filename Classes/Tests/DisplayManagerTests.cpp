// Display connections and their OpenGL ES surfaces on the headless main screen (375 x 667 points at
// scale 2): which GL objects a rebuild makes, what reaches the drawable and when requests apply.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/CVTextureCache.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Graphics/DisplaySizes.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/GLTestContext.h"
#include "iOS/CFType.h"
#include "iOS/CoreVideo.h"
#include "iOS/EAGLContext.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
// Four channel bytes in whatever order their source has them: RGBA from glReadPixels, BGRA from a
// pixel buffer. As a std::array it compares with ==, so one EXPECT_EQ covers the whole pixel and
// reports all four channels.
typedef std::array<uint8_t, 4> SurfacePixel;

// Test programs compile several files as one unit, some with the back end's prototype-free GL headers:
// the few calls here are looked up by name.
template <class F> F DisplayTestGL(const char* name)
{
    // The lookup goes by name alone and the cast takes the caller's word for the type, so F must
    // be the PFN type that belongs to that very name.
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// A width and height of -1 ask for the system size, so SurfaceParams(-1, -1) and
// SurfaceParams(750, 1334) come to the same surface on the main screen. The fields not set here
// stay zero, which leaves the texture cache off.
RenderingSurfaceParams SurfaceParams(int32_t width, int32_t height, int32_t samples = 1)
{
    RenderingSurfaceParams params = {};
    params.msaaSampleCount = samples;
    params.renderW = width;
    params.renderH = height;
    return params;
}

// One pixel of a framebuffer, read in the surface's context.
SurfacePixel ReadSurfacePixel(ios::EAGLContext* context, uint32_t framebuffer, int x, int y)
{
    ContextScopeGLES scope(context);
    SurfacePixel pixel = {};
    // Binding the read target alone leaves the draw binding as it was. The read binding is not put
    // back, so code that reads afterwards has to bind its own framebuffer.
    DisplayTestGL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_READ_FRAMEBUFFER, framebuffer);
    DisplayTestGL<PFNGLREADPIXELSPROC>("glReadPixels")(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Fills a framebuffer with one opaque colour. The tests use it in two ways: to stand in for what
// the engine draws, and to give the drawable a known colour first, so that a later read can tell
// whether present() wrote there.
void ClearSurfaceFramebuffer(ios::EAGLContext* context, uint32_t framebuffer, float r, float g, float b)
{
    ContextScopeGLES scope(context);
    DisplayTestGL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
    DisplayTestGL<PFNGLCLEARCOLORPROC>("glClearColor")(r, g, b, 1.0f);
    DisplayTestGL<PFNGLCLEARPROC>("glClear")(GL_COLOR_BUFFER_BIT);
}

// The main display connection of the default screen, its window and view made as the launch makes them.
class DisplaySurfaceTest : public ::testing::Test
{
protected:
    // The number reaches the GL test context before SetUp runs, so a derived fixture chooses its
    // API through its constructor and inherits the rest unchanged.
    explicit DisplaySurfaceTest(int api = 3) : m_Context(api) {}
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs; it therefore never
        // touches m_Main, which would be null then.
        ASSERT_TRUE(m_Context.IsValid());
        // Screens and the display manager are process-wide and may hold what an earlier test left.
        // Both are reset before Instance() is asked for the main display below.
        ios::Screen::ResetScreens();
        DisplayManager::Destroy();
        ZorvaSetEAGLContext(m_Context.Context());
        // The first flag allows discards and the second multisampling; later tests switch those
        // two off to see the surface do without them.
        SetGlesSurfaceCaps({true, true, true});
        // Counting from zero lets the tests compare plain totals, such as 3 objects or 1 present,
        // as well as differences.
        GetGlesHelperCounters() = {};
        m_Main = DisplayManager::Instance().mainDisplay();
        // The bounds are in points. With the view's scale of 2 the drawable becomes 375 * 2 = 750
        // by 667 * 2 = 1334 pixels, the system size expected throughout.
        const ios::Rect bounds{0.0, 0.0, 375.0, 667.0};
        ios::View* view = new ios::View(bounds);
        view->setContentScaleFactor(2.0);
        m_Main->createWithWindow(new ios::Window(bounds), view);
    }
    void TearDown() override
    {
        // The displays go while their GL context is still set and alive: m_Context is a member, so
        // it is destroyed only after TearDown returns.
        DisplayManager::Destroy();
        ZorvaSetEAGLContext(nullptr);
        SetGlesSurfaceCaps({});
        DeliverIosPlatformEvents();
        ResetDisplayList();
        ios::Screen::ResetScreens();
    }
    ZorvaDisplaySurfaceGLES* Surface() const { return m_Main->surfaceGLES(); }

    GLTestContext m_Context;
    // Borrowed from the manager. DisplayManager::Destroy() ends its life, so a test that destroys
    // the manager midway has to fetch it again before using it.
    DisplayConnection* m_Main = nullptr;
};

class DisplaySurfaceES2Test : public DisplaySurfaceTest
{
protected:
    DisplaySurfaceES2Test() : DisplaySurfaceTest(2) {}
};
} // namespace

// At the system size without multisampling the engine draws straight into the drawable, so there
// is neither a target nor a multisample framebuffer and present() has nothing to copy.
TEST_F(DisplaySurfaceTest, SystemSizeTargetRendersIntoTheDrawableAndTheSameParamsRebuildNothing)
{
    m_Main->recreateSurface(SurfaceParams(-1, -1));
    ZorvaDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(750u, surface->systemW);
    EXPECT_EQ(1334u, surface->systemH);
    EXPECT_EQ(surface->systemW, surface->targetW);
    EXPECT_EQ(surface->systemH, surface->targetH);
    EXPECT_NE(0u, surface->systemFB);
    EXPECT_EQ(0u, surface->targetFB);
    EXPECT_EQ(0u, surface->msaaFB);
    // The engine's framebuffer is the multisample one if it exists, else the off-screen target,
    // else the drawable's. This is the last of the three cases; the tests below cover the others.
    EXPECT_EQ(surface->systemFB, EngineFramebufferGLES(surface));
    EXPECT_EQ(surface->systemFB, ZorvaGetGLESSurfaceFramebuffer(surface->engineColorBuffer));
    EXPECT_EQ(nullptr, surface->systemColorBuffer);
    EXPECT_EQ(nullptr, surface->resolvedColorBuffer);
    EXPECT_EQ(0x88F0u, surface->depthFormat);
    {
        ContextScopeGLES scope(surface->context);
        DisplayTestGL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, surface->systemFB);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE),
                  DisplayTestGL<PFNGLCHECKFRAMEBUFFERSTATUSPROC>("glCheckFramebufferStatus")(GL_FRAMEBUFFER));
    }
    const uint32_t created = GetGlesHelperCounters().objectsCreated;
    EXPECT_EQ(3u, created); // drawable renderbuffer, its framebuffer, depth
    // Both calls resolve to 750 x 1334 with one sample, which the surface already has, so the
    // object count has to stay at 3.
    m_Main->recreateSurface(SurfaceParams(-1, -1));
    m_Main->recreateSurface(SurfaceParams(750, 1334));
    EXPECT_EQ(created, GetGlesHelperCounters().objectsCreated);
    // Presenting copies nothing: the engine drew into the drawable.
    ClearSurfaceFramebuffer(surface->context, surface->systemFB, 0.0f, 0.0f, 1.0f);
    m_Main->present();
    EXPECT_EQ(1u, GetGlesHelperCounters().presents);
    EXPECT_EQ(1u, surface->context->PresentedCount());
}

TEST_F(DisplaySurfaceTest, SmallerRenderSizeGetsAnOffscreenTargetAndAResolutionRequestWaitsForPresent)
{
    m_Main->recreateSurface(SurfaceParams(-1, -1));
    // The request is only noted here. The two checks after it see the old 750-wide surface without
    // a target, and present() then rebuilds it, so the size never changes in the middle of a
    // frame.
    m_Main->requestRenderingResolution(375, 667);
    EXPECT_EQ(750u, Surface()->targetW);
    EXPECT_EQ(0u, Surface()->targetFB);
    m_Main->present();
    ZorvaDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(375u, surface->targetW);
    EXPECT_EQ(667u, surface->targetH);
    EXPECT_NE(0u, surface->targetFB);
    EXPECT_NE(0u, surface->targetColorTex);
    EXPECT_EQ(surface->targetFB, EngineFramebufferGLES(surface));
    // The separate system buffers exist only beside an off-screen target. When the engine draws
    // into the drawable its own buffers already stand for it, and systemColorBuffer is null, as
    // the end of this test checks again.
    EXPECT_NE(nullptr, surface->systemColorBuffer);
    EXPECT_NE(nullptr, surface->systemDepthBuffer);
    EXPECT_EQ(std::make_pair(375.0, 667.0), m_Main->requestedRenderingSize());
    EXPECT_FALSE(m_Main->needRecreateSurface());
    // The display API reads both sizes through the manager's query; an unknown screen is not answered.
    DisplaySizes sizes;
    ASSERT_TRUE(ZorvaGetDisplaySizes(m_Main->screen(), sizes));
    EXPECT_EQ(750, sizes.systemWidth);
    EXPECT_EQ(1334, sizes.systemHeight);
    EXPECT_EQ(375, sizes.renderingWidth);
    EXPECT_EQ(667, sizes.renderingHeight);
    // The address of a local variable serves as a screen handle that cannot belong to a connected
    // screen.
    int unknownScreen = 0;
    EXPECT_FALSE(ZorvaGetDisplaySizes(&unknownScreen, sizes));
    // Back to the system size: the target goes again.
    m_Main->recreateSurface(SurfaceParams(-1, -1));
    EXPECT_EQ(0u, Surface()->targetFB);
    EXPECT_EQ(nullptr, Surface()->systemColorBuffer);
}

TEST_F(DisplaySurfaceTest, ATextureCacheTargetRendersIntoAPixelBufferTheCPUReadsAndGoesWithTheSurface)
{
    RenderingSurfaceParams params = SurfaceParams(-1, -1);
    params.useCVTextureCache = 1;
    m_Main->recreateSurface(params);
    ZorvaDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(nullptr, surface->cvTextureCache);
    ASSERT_NE(nullptr, surface->cvTextureCacheTexture);
    ASSERT_NE(nullptr, surface->cvPixelBuffer);
    // The target's colour texture is the cache's own texture, not a copy, so whatever GL draws
    // there lands in the pixel buffer's memory.
    EXPECT_EQ(GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture), surface->targetColorTex);
    ASSERT_NE(0u, surface->targetFB) << "the system size still renders off screen into the cache's texture";
    EXPECT_EQ(surface->targetFB, EngineFramebufferGLES(surface));

    ClearSurfaceFramebuffer(surface->context, surface->targetFB, 0.25f, 0.5f, 1.0f);
    // Weak references watch the buffer and the cache without keeping them alive. If they were
    // strong, expired() at the end could not show that the surface let go of both.
    std::weak_ptr<const ios::CVPixelBuffer> buffer = ios::CFBridge<const ios::CVPixelBuffer>(surface->cvPixelBuffer);
    std::weak_ptr<ios::CVOpenGLESTextureCache> cache =
        ios::CFBridge<ios::CVOpenGLESTextureCache>(surface->cvTextureCache);
    {
        // This strong reference has to end with the block, before the rebuild below, or the buffer
        // would outlive the surface's own reference.
        const ios::CVPixelBufferRef pixels = buffer.lock();
        ASSERT_EQ(750u, pixels->width);
        ASSERT_EQ(1334u, pixels->height);
        // CoreVideo asks for the base address to be locked around CPU access, and the unlock must
        // pass the same read-only flag as the lock.
        ASSERT_EQ(ios::kCVReturnSuccess, ios::CVPixelBufferLockBaseAddress(*pixels, ios::kCVPixelBufferLock_ReadOnly));
        const uint8_t* base = ios::CVPixelBufferGetBaseAddress(*pixels);
        ASSERT_NE(nullptr, base);
        // Samples the first pixel, the one at row 700 and column 400, and the last four bytes. The
        // row offset goes by bytesPerRow because a row may take more than 750 * 4 = 3000 bytes.
        for (const size_t offset : {size_t(0), pixels->bytesPerRow * 700 + 400 * 4, pixels->pixels.size() - 4})
        {
            const uint8_t* bgra = base + offset;
            // The buffer stores blue first. The clear to (0.25, 0.5, 1.0) gives red 63.75, rounded
            // to 64, green 127.5, rounded to 128, and blue 255, hence 255, 128, 64, 255.
            EXPECT_EQ((SurfacePixel{255, 128, 64, 255}), (SurfacePixel{bgra[0], bgra[1], bgra[2], bgra[3]}))
                << "at byte " << offset;
        }
        ios::CVPixelBufferUnlockBaseAddress(*pixels, ios::kCVPixelBufferLock_ReadOnly);
    }

    params.useCVTextureCache = 0;
    m_Main->recreateSurface(params);
    EXPECT_EQ(nullptr, surface->cvTextureCache);
    EXPECT_EQ(nullptr, surface->cvTextureCacheTexture);
    EXPECT_EQ(nullptr, surface->cvPixelBuffer);
    EXPECT_EQ(0u, surface->targetFB);
    EXPECT_TRUE(buffer.expired() && cache.expired()) << "released with the target";
}

TEST_F(DisplaySurfaceTest, MultisampledTargetIsResolvedIntoTheDrawableBeforePresenting)
{
    m_Main->recreateSurface(SurfaceParams(-1, -1, 4));
    ZorvaDisplaySurfaceGLES* surface = Surface();
    EXPECT_EQ(4, surface->msaaSamples);
    ASSERT_NE(0u, surface->msaaFB);
    EXPECT_EQ(surface->msaaFB, EngineFramebufferGLES(surface));
    // The drawable starts black and the multisample buffer green, so green read back from the
    // drawable can only have come through the resolve in present().
    ClearSurfaceFramebuffer(surface->context, surface->systemFB, 0.0f, 0.0f, 0.0f);
    ClearSurfaceFramebuffer(surface->context, surface->msaaFB, 0.0f, 1.0f, 0.0f);
    m_Main->present();
    EXPECT_EQ(1u, GetGlesHelperCounters().resolves);
    EXPECT_EQ((SurfacePixel{0, 255, 0, 255}), ReadSurfacePixel(surface->context, surface->systemFB, 100, 100));
    // Without multisampling support a request for 4 is no change and leaves 0.
    SetGlesSurfaceCaps({true, false, true});
    const uint32_t created = GetGlesHelperCounters().objectsCreated;
    // The connection is made anew so that its surface is built entirely under the reduced caps.
    // The counters are not zeroed, which is why the checks below work with differences.
    DisplayManager::Destroy();
    m_Main = DisplayManager::Instance().mainDisplay();
    const ios::Rect bounds{0.0, 0.0, 375.0, 667.0};
    ios::View* view = new ios::View(bounds);
    view->setContentScaleFactor(2.0);
    m_Main->createWithWindow(new ios::Window(bounds), view);
    m_Main->recreateSurface(SurfaceParams(-1, -1, 4));
    EXPECT_EQ(0, Surface()->msaaSamples);
    EXPECT_EQ(0u, Surface()->msaaFB);
    const uint32_t made = GetGlesHelperCounters().objectsCreated;
    // The same three objects as a plain surface: drawable renderbuffer, framebuffer and depth.
    EXPECT_EQ(created + 3, made);
    // The request still says 4 while the surface holds 0. Comparing those two numbers directly
    // would find a change on each call and rebuild every time, so the count must stand still.
    m_Main->recreateSurface(SurfaceParams(-1, -1, 4));
    EXPECT_EQ(made, GetGlesHelperCounters().objectsCreated);
}

TEST_F(DisplaySurfaceES2Test, DiscardHappensOnlyWithTheDiscardExtension)
{
    SetGlesSurfaceCaps({false, false, true});
    m_Main->recreateSurface(SurfaceParams(-1, -1));
    m_Main->present();
    EXPECT_EQ(0u, GetGlesHelperCounters().discards);
    // The surface is not rebuilt between the two presents, so the discard flag is looked at when
    // presenting and not when the surface is made.
    SetGlesSurfaceCaps({true, false, true});
    m_Main->present();
    EXPECT_EQ(1u, GetGlesHelperCounters().discards); // the drawable's depth and stencil
    EXPECT_EQ(2u, GetGlesHelperCounters().presents);
}

TEST_F(DisplaySurfaceTest, ScreensConnectIntoTheDisplayListAndDisconnectingDropsTheirConnection)
{
    // The records are looked up by index below: the main screen at 0 and the new one at 1. Entries
    // left in the list would shift them.
    ResetDisplayList();
    DisplayManager& manager = DisplayManager::Instance();
    EXPECT_EQ(1, manager.displayCount());
    // 960 x 540 points at scale 2 make the 1920 x 1080 pixels that the record and the resolution
    // query report.
    ios::Screen* tv = ios::Screen::Connect(ios::ScreenShape{960.0, 540.0, 2.0, 2.0, 60});
    EXPECT_EQ(2, manager.displayCount());
    ASSERT_EQ(2, GetDisplayRecordCount());
    EXPECT_EQ(ios::Screen::mainScreen(), GetDisplayRecord(0)->screen);
    // The first request activates the display: its connection makes view and surface.
    const DisplayRecord* record = GetDisplayRecord(1);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(1920, record->targetW);
    EXPECT_EQ(1080, record->targetH);
    DisplayConnection* connection = manager.display(tv);
    ASSERT_NE(nullptr, connection);
    ASSERT_NE(nullptr, connection->surface());
    // The second display renders in a context of its own, so GL work for it must not assume that
    // the main screen's context is current.
    EXPECT_NE(connection->surfaceGLES()->context, ZorvaGetMainScreenContextGLES());
    int32_t w = 0, h = 0;
    ZorvaDisplaySystemResolution(tv, &w, &h);
    EXPECT_EQ(1920, w);
    // This ends the connection and its record, so the pointers taken above must not be used after
    // it.
    ios::Screen::Disconnect(tv);
    EXPECT_EQ(1, manager.displayCount());
    EXPECT_FALSE(manager.displayAvailable(tv));
    EXPECT_EQ(nullptr, GetDisplayRecord(1));
}

namespace
{
// Handed to the device setup as a shell callback. It answers 3, the same number the fixture gives
// its GL context by default.
int32_t SelectDisplayDeviceInterface()
{
    return 3;
}
} // namespace

// With the OpenGL ES device: the engine renders into the display's engine framebuffer.
TEST_F(DisplaySurfaceTest, LowerResolutionFrameIsBlittedOntoTheDrawable)
{
    SetGfxDeviceShellCallbacks({&SelectDisplayDeviceInterface, nullptr});
    GfxDevice* previous = GetUncheckedRealGfxDevice();
    GfxDeviceGLES* device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
    ASSERT_NE(nullptr, device);
    SetRealGfxDevice(device);
    // No test code has called recreateSurface here: bringing up the device built the surface, and
    // deleting the device takes it away again.
    ZorvaDisplaySurfaceGLES* surface = Surface();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(750u, surface->targetW); // built with the device, at the system size
    m_Main->requestRenderingResolution(375, 667);
    m_Main->present();
    ASSERT_NE(0u, surface->targetFB);
    device->BeginFrame();
    device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(surface->targetFB, device->GetApi().GetFramebufferBinding(0).name);
    device->EndFrame();
    // Blue in the drawable before presenting means that the red read afterwards was put there by
    // the blit.
    ClearSurfaceFramebuffer(surface->context, surface->systemFB, 0.0f, 0.0f, 1.0f);
    m_Main->present();
    EXPECT_EQ((SurfacePixel{255, 0, 0, 255}), ReadSurfacePixel(surface->context, surface->systemFB, 10, 10));
    // The far corner proves the scaling. A 375 x 667 frame copied pixel for pixel would end well
    // short of (740, 1320) and leave this point blue.
    EXPECT_EQ((SurfacePixel{255, 0, 0, 255}), ReadSurfacePixel(surface->context, surface->systemFB, 740, 1320));
    // The earlier device is put back before this one is deleted, so the global pointer never
    // refers to a deleted device.
    SetRealGfxDevice(previous);
    ZORVA_DELETE(device, kMemGfxDevice);
    EXPECT_EQ(nullptr, m_Main->surface());
    SetGfxDeviceShellCallbacks({nullptr, nullptr});
}
