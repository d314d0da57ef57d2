// The frame pump and the rendering-interface choice of the application controller: a display link on the
// main run loop runs one repaint per refresh at the rate the engine's target frame rate asks for.

#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/Zorva/MetalHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/ApplicationMain.h"
#include "iOS/Device.h"
#include "iOS/DisplayLink.h"
#include "iOS/MetalLayer.h"
#include "iOS/RunLoop.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <algorithm>

void ZorvaAppController::selectRenderingAPI()
{
    ZorvaSelectRenderingAPI();
}

int32_t ZorvaAppController::renderingAPI() const
{
    const int32_t api = ZorvaSelectedRenderingAPI();
    if (api == kRenderingAPINone)
        AssertMsg(false, "[ZorvaAppController renderingAPI] called before [ZorvaAppController selectRenderingApi]");
    return api;
}

void ZorvaAppController::createDisplayLink()
{
    m_DisplayLink = std::make_unique<ios::DisplayLink>([this] { repaintDisplayLink(); });
    callbackFramerateChange(-1);
    m_DisplayLink->addToRunLoop(ios::RunLoop::Main());
    // The engine tells the shell when scripts change the target frame rate.
    SetTargetFrameRateListener(&ZorvaNotifyFramerateChange);
}

void ZorvaAppController::destroyDisplayLink()
{
    if (m_DisplayLink == nullptr)
        return;
    m_DisplayLink->invalidate();
    // A quit request comes from inside the link's own callback: the link goes once that has returned.
    std::shared_ptr<ios::DisplayLink> released(m_DisplayLink.release());
    ios::RunLoop::Main().DispatchAsync([released] {});
    SetTargetFrameRateListener(nullptr);
}

void ZorvaAppController::repaintDisplayLink()
{
    // The link was released by a quit request during a frame: nothing to resume.
    ios::DisplayLink* link = m_DisplayLink.get();
    link->setPaused(true);
    if (!GetShellFlags().inactive)
    {
        repaint();
        processTouchEvents();
    }
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPaused(false);
}

void ZorvaAppController::repaint()
{
    checkOrientationRequest();
    if (m_ZorvaView != nullptr)
        m_ZorvaView->recreateRenderingSurfaceIfNeeded();
    ZorvaProcessDeferredShellRequests();
    if (!ZorvaIsPausedState())
        ZorvaRenderFrame();
}

void ZorvaAppController::processTouchEvents()
{
    if (m_InputPump && !ios::IsIgnoringInteractionEvents())
        ios::RunLoop::Main().RunOnce(0.0); // a limit date long past: handle what is pending, never wait
}

void ZorvaAppController::callbackGfxInited()
{
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
        InitRenderingMTL();
    else
        InitRenderingGLES();
    GetShellFlags().graphicsReady = true;
    shouldAttachRenderDelegate();
    ZorvaDisplaySurfaceBase* surface = m_MainDisplay != nullptr ? m_MainDisplay->surface() : nullptr;
    if (m_RenderDelegate != nullptr)
        m_RenderDelegate->MainDisplayInited(surface);
    if (m_ZorvaView != nullptr)
        m_ZorvaView->recreateRenderingSurface();
    if (m_MainDisplay != nullptr && m_MainDisplay->surface() != nullptr)
        m_MainDisplay->surface()->allowScreenshot = 1;
}

void ZorvaAppController::callbackPresent(const ZorvaFrameStats*)
{
    const ZorvaShellFlags& flags = GetShellFlags();
    if (flags.presentSuppressed || flags.inactive)
        return;
    if (!DisplayManager::HasInstance())
        return;
    DisplayManager& manager = DisplayManager::Instance();
    if (ZorvaSelectedRenderingAPI() == kRenderingAPIMetal)
    {
        if (DisplayConnection* main = manager.mainDisplay())
            main->present();
        manager.enumerateNonMainDisplaysWithBlock(&ZorvaPresentDisplayConnection);
    }
    else
        manager.present();
}

void ZorvaAppController::callbackFramerateChange(int32_t rate)
{
    const int32_t maximum = ios::Screen::mainScreen()->maximumFramesPerSecond();
    if (rate <= 0)
        rate = GetDisplayLinkFrameRate();
    m_InputPump = rate >= maximum && ios::GetDeviceFacts().processorCount > 1;
    if (m_DisplayLink != nullptr)
        m_DisplayLink->setPreferredFramesPerSecond(std::min(rate, maximum));
}

int32_t GetDisplayLinkFrameRate()
{
    const int32_t target = GetTargetFrameRate();
    if (target >= 1)
        return target;
    // An active headset answers its refresh rate, an inactive one 0.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->GetRefreshRate() >= 1.0f)
        return static_cast<int32_t>(vr->GetRefreshRate());
    return 30;
}

void ZorvaNotifyGfxInited()
{
    if (ZorvaAppController* controller = GetAppController())
        controller->callbackGfxInited();
}

void ZorvaNotifyPresent(const ZorvaFrameStats* stats)
{
    if (ZorvaAppController* controller = GetAppController())
        controller->callbackPresent(stats);
}

void ZorvaNotifyFramerateChange(int32_t rate)
{
    if (ZorvaAppController* controller = GetAppController())
        controller->callbackFramerateChange(rate);
}

void ZorvaRenderFrame()
{
    NSAutoreleasePool pool;
    ContextScopeGLES scope(static_cast<const ZorvaDisplaySurfaceBase*>(ZorvaGetMainDisplaySurfaceGLES()));
    ZorvaUpdateInputForFrame();
    ZorvaRunPlayerLoopStep();
}

void ZorvaInitMainDisplayRendering()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const bool metal = ZorvaSelectedRenderingAPI() == kRenderingAPIMetal;
    // Nothing without a rendering-interface context or device.
    if (main == nullptr || (metal ? ZorvaGetMetalDevice() == nullptr : ZorvaGetEAGLContext() == nullptr))
        return;
    if (main->view() == nullptr)
    {
        // A host without the application controller (tools, tests): the window and view the launch makes.
        const ios::Screen* screen = main->screen();
        const ios::Rect bounds{0.0, 0.0, screen->bounds().width, screen->bounds().height};
        if (metal)
            ZorvaRenderingView::InitializeForAPI(kRenderingAPIMetal);
        ios::View* view = metal ? new ZorvaRenderingView(bounds) : new ios::View(bounds);
        view->setContentScaleFactor(ZorvaScreenScale(screen));
        main->createWithWindow(new ios::Window(bounds), view);
    }
    main->initRendering();
    // Metal builds the surface's parts once its device exists (the first frame's surfaces ask for them).
    if (metal)
        return;
    // The surface's capabilities decide how its parts are built.
    InitRenderingGLES();
    // Headless the view's layer exists from launch: the drawable is built now, not at the first layout.
    ZorvaPrepareDisplay(main);
}

bool ZorvaGetMainDisplaySurfacesMTL(RenderSurfaceBase*& color, RenderSurfaceBase*& depth)
{
    DisplayConnection* main = DisplayManager::HasInstance() ? DisplayManager::Instance().mainDisplay() : nullptr;
    ZorvaDisplaySurfaceMTL* surface = ZorvaGetMainDisplaySurfaceMTL();
    if (main == nullptr || surface == nullptr)
        return false;
    if (surface->engineColorBuffer == nullptr)
    {
        // A host without the application controller: the parts are built at the first frame.
        main->recreateSurface(ZorvaMainViewSurfaceParams());
        StartFrameRenderingMTL(surface);
        SetScreenSize(surface->engineColorBuffer->width, surface->engineColorBuffer->height);
    }
    color = surface->engineColorBuffer;
    depth = surface->engineDepthBuffer;
    return color != nullptr;
}

RenderSurfaceBase* ZorvaGetMainDisplayColorSurface()
{
    const ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    return surface != nullptr ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* ZorvaGetMainDisplayDepthSurface()
{
    const ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    return surface != nullptr ? surface->engineDepthBuffer : nullptr;
}

void ZorvaEndFrameRendering()
{
    if (DisplayManager::HasInstance())
        DisplayManager::Instance().endFrameRendering();
}
