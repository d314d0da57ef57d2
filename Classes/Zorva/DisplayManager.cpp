/*
 * Keeps one connection per screen, each owning the window, view and rendering surface through
 * which frames reach that screen. The manager, a single instance made on first use, registers
 * screens at start and as they connect, and passes frame start, frame end and presentation on to
 * the connections that have a surface. Surfaces are made lazily: a size query or an explicit
 * prepare leads to recreateSurface, which compares the wanted parameters with the stored ones and
 * rebuilds only what differs. Metal and OpenGL ES surfaces share a base whose api field decides
 * which cast and which helper family applies. The free functions at the end expose this to the
 * rest of the program.
 */
#include "Classes/Zorva/DisplayManager.h"

#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/Zorva/MetalHelper.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Graphics/DisplaySizes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/EAGLContext.h"
#include "iOS/MetalLayer.h"
#include "iOS/NotificationCenter.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
DisplayManager* s_Instance = nullptr;

ZorvaDisplaySurfaceGLES* MakeSurfaceGLES()
{
    // Zeroed memory gives null pointers and zero sizes, which recreateSurface reads as buffers not
    // yet built. The struct has to stay plain data for this: a member with a constructor would be
    // wiped after it ran.
    ZorvaDisplaySurfaceGLES* surface = new ZorvaDisplaySurfaceGLES;
    std::memset(static_cast<void*>(surface), 0, sizeof(*surface));
    return surface;
}

ZorvaDisplaySurfaceMTL* MakeSurfaceMTL()
{
    ZorvaDisplaySurfaceMTL* surface = new ZorvaDisplaySurfaceMTL;
    std::memset(static_cast<void*>(surface), 0, sizeof(*surface));
    return surface;
}

bool IsMetal(const ZorvaDisplaySurfaceBase* surface)
{
    // Null counts as not Metal, so callers that go on to use the surface check it for null
    // themselves.
    return surface != nullptr && surface->api == apiMetal;
}

// Surface activation of the display table: the screen's connection makes its surface and tells its size.
void ActivateDisplay(const void* screen, int32_t& targetW, int32_t& targetH)
{
    // An unknown screen leaves both sizes as the caller set them.
    ZorvaDisplayRenderingResolution(screen, &targetW, &targetH);
}

// The display API's size query: both sizes of a known screen, its surface made first.
bool QueryDisplaySizes(const void* screen, DisplaySizes& sizes);
} // namespace

DisplayConnection::DisplayConnection(ios::Screen* screen) : m_Screen(screen)
{
    m_Screen->setCurrentMode(m_Screen->preferredMode());
    m_Screen->setOverscanCompensation(2);
    // A first size taken from the screen mode; createWithWindow and recreateSurface replace it
    // with the view's size in pixels.
    m_ScreenSize = {m_Screen->currentMode().width, m_Screen->currentMode().height};
}

DisplayConnection::~DisplayConnection()
{
    // Rendering goes first because an OpenGL ES surface keeps a plain pointer to the layer inside
    // the view.
    releaseRendering();
    m_View.reset();
    m_Window.reset();
}

void DisplayConnection::releaseRendering()
{
    // Makes a second call harmless, such as the destructor's after ZorvaReleaseDisplaysRendering.
    if (m_Surface == nullptr)
        return;
    if (IsMetal(m_Surface))
    {
        // Fetched through the checked cast so that the object is deleted as its concrete type, and
        // before m_Surface is cleared.
        ZorvaDisplaySurfaceMTL* metal = surfaceMTL();
        ReleaseSurfaceObjectsMTL(metal);
        delete metal;
        m_Surface = nullptr;
        return;
    }
    ZorvaDisplaySurfaceGLES* surface = surfaceGLES();
    // The buffers belong to the surface's context, so they are released while it still exists.
    ReleaseDrawableBufferGLES(surface);
    ReleaseTargetBufferGLES(surface);
    ReleaseDepthBufferGLES(surface);
    ReleaseEngineSurfacesGLES(surface);
    // A deleted context must not stay current. When another display's context is current it is
    // left alone.
    if (GetCurrentContextGLES() == surface->context)
        SetCurrentContextGLES(nullptr);
    delete surface->context;
    delete surface;
    m_Surface = nullptr;
}

void DisplayConnection::createWithWindow(ios::Window* window, ios::View* view)
{
    // Takes ownership of both objects. The comparison matters when a pointer already held is
    // passed again: resetting to it would destroy the object and keep a dangling pointer.
    if (m_Window.get() != window)
        m_Window.reset(window);
    if (m_View.get() != view)
        m_View.reset(view);
    const ios::Rect bounds = m_View->layer().bounds;
    // Points are rounded before scaling: a width of 375.4 points at scale 2 gives 375 * 2 = 750
    // pixels.
    m_ScreenSize = {std::round(bounds.width) * m_View->contentScaleFactor(),
                    std::round(bounds.height) * m_View->contentScaleFactor()};
    // A Metal layer's drawables are of the view's pixel size.
    if (CAMetalLayer* layer = m_View->layer().metalLayer)
        layer->setDrawableSize(CGSize{m_ScreenSize.first, m_ScreenSize.second});
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    // The main screen's window and view come from outside through createWithWindow; this method
    // makes them for the other screens.
    AssertMsg(m_Screen != ios::Screen::mainScreen(),
              "DisplayConnection for mainScreen should be created with createWithWindow:andView:");
    if (m_View != nullptr)
        return;
    const ios::Rect bounds{0.0, 0.0, m_Screen->bounds().width, m_Screen->bounds().height};
    ios::Window* window = new ios::Window(bounds);
    window->setScreen(m_Screen);
    ios::View* view = useForRendering ? new ZorvaRenderingView(bounds) : new ios::View(bounds);
    // Set before createWithWindow, which multiplies the bounds by this factor to get the pixel
    // size.
    view->setContentScaleFactor(ZorvaScreenScale(m_Screen));
    createWithWindow(window, view);
    // Otherwise the window exists, but the view is not yet in it and has to be added before
    // anything can show.
    if (showRightAway)
    {
        window->addSubview(view);
        window->setHidden(false);
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (m_Window == nullptr)
        return;
    // Hiding also takes the window off its screen, and showing puts it back on the connection's
    // own screen.
    m_Window->setHidden(!show);
    m_Window->setScreen(show ? m_Screen : nullptr);
}

ZorvaDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    // A null surface passes through as null; only a surface of the other interface stops the
    // program, since the cast below would read it with the wrong layout. surfaceMTL mirrors this.
    if (m_Surface != nullptr && m_Surface->api == apiMetal)
    {
        ErrorString("_surface->api != apiMetal");
        std::abort();
    }
    return static_cast<ZorvaDisplaySurfaceGLES*>(m_Surface);
}

ZorvaDisplaySurfaceMTL* DisplayConnection::surfaceMTL() const
{
    if (m_Surface != nullptr && m_Surface->api != apiMetal)
    {
        ErrorString("_surface->api == apiMetal");
        std::abort();
    }
    return static_cast<ZorvaDisplaySurfaceMTL*>(m_Surface);
}

void DisplayConnection::initRendering()
{
    // An existing surface is kept, so recreateSurface can call this each time and still compare
    // against the old parameters.
    if (m_Surface != nullptr)
        return;
    if (ZorvaSelectedRenderingAPI() == apiMetal)
    {
        ZorvaDisplaySurfaceMTL* surface = MakeSurfaceMTL();
        surface->api = apiMetal;
        // Layer and device are retained here, unlike the OpenGL ES layer below, which is only
        // borrowed from the view.
        surface->layer = m_View != nullptr ? Retain(m_View->layer().metalLayer) : nullptr;
        surface->device = Retain(static_cast<MTLDevice*>(ZorvaGetMetalDevice()));
        // Without a device both queues stay null from the zeroed struct. One queue is handed out
        // for rendering and the other for presenting.
        if (surface->device != nullptr)
        {
            surface->commandQueue = surface->device->newCommandQueue();
            surface->drawableCommandQueue = surface->device->newCommandQueue();
        }
        m_Surface = surface;
        return;
    }
    ZorvaDisplaySurfaceGLES* surface = MakeSurfaceGLES();
    surface->layer = m_View != nullptr ? &m_View->layer() : nullptr;
    ios::EAGLContext* master = ZorvaGetEAGLContext();
    // Each surface gets a context of its own, created from the master context and deleted in
    // releaseRendering.
    surface->context = CreateContextGLES(master, ZorvaSelectedRenderingAPI());
    // A host that brought its own context chose no interface: the context's API stands for the choice.
    const int32_t selected = ZorvaSelectedRenderingAPI();
    surface->api = selected != 0 ? selected : master != nullptr && master->API() == 2 ? apiOpenGLES2 : apiOpenGLES3;
    m_Surface = surface;
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    initRendering();
    ZorvaDisplaySurfaceBase* surface = m_Surface;
    const bool metal = IsMetal(surface);
    // 2.
    const ios::Rect bounds = m_View != nullptr ? m_View->layer().bounds : ios::Rect{};
    const double scale = m_View != nullptr ? m_View->contentScaleFactor() : 1.0;
    // The size is read from the view each time, so a resized view is noticed here. Without a view
    // it is 0 by 0.
    const float systemW = static_cast<float>(bounds.width * scale);
    const float systemH = static_cast<float>(bounds.height * scale);
    m_ScreenSize = {systemW, systemH};
    // 3.
    const bool multisampling = GetGlesSurfaceCaps().multisampling;
    // The flags are worked out before the fields are overwritten, because they compare the new
    // values with the stored ones. Sizes are compared as whole pixels: 750.8 against a stored 750
    // is no change.
    const bool systemSizeChanged =
        surface->systemW != static_cast<uint32_t>(systemW) || surface->systemH != static_cast<uint32_t>(systemH);
    // Where multisampling is not supported the sample count is stored as 0 and a differing request
    // is ignored; otherwise each call would rebuild.
    const bool msaaChanged = multisampling && surface->msaaSamples != params.msaaSampleCount;
    // A size of 0 or less means following the system size. With a system width of 1920 and a
    // target width of 1280, a renderW of -1 counts as a change and brings the target back to 1920,
    // while a renderW of 1280 does not.
    const bool targetSizeChanged = (params.renderW > 0 && static_cast<uint32_t>(params.renderW) != surface->targetW) ||
                                   (params.renderH > 0 && static_cast<uint32_t>(params.renderH) != surface->targetH) ||
                                   (params.renderW <= 0 && surface->targetW != surface->systemW) ||
                                   (params.renderH <= 0 && surface->targetH != surface->systemH);
    const bool depthChanged = surface->disableDepthAndStencil != params.disableDepthAndStencil;
    const bool cacheChanged = surface->useCVTextureCache != params.useCVTextureCache;
    const bool memorylessChanged = surface->memorylessDepth != params.metalMemorylessDepth;
    // 4.
    surface->disableDepthAndStencil = params.disableDepthAndStencil;
    surface->systemW = static_cast<uint32_t>(systemW);
    surface->systemH = static_cast<uint32_t>(systemH);
    surface->targetW = params.renderW > 0 ? static_cast<uint32_t>(params.renderW) : surface->systemW;
    surface->targetH = params.renderH > 0 ? static_cast<uint32_t>(params.renderH) : surface->systemH;
    surface->msaaSamples = multisampling ? params.msaaSampleCount : 0;
    surface->srgb = params.srgb;
    surface->wideColor = params.wideColor;
    surface->useCVTextureCache = params.useCVTextureCache;
    surface->memorylessDepth = params.metalMemorylessDepth;
    if (metal)
        surfaceMTL()->framebufferOnly = params.metalFramebufferOnly;
    // 5.-8.
    const bool drawableMissing = metal ? surfaceMTL()->systemColorRB == nullptr : surfaceGLES()->systemFB == 0;
    const bool rebuildSystem = systemSizeChanged || drawableMissing;
    // Target and depth buffers have to agree in size and sample count, so those changes rebuild
    // both. A changed depth setting alone leaves the target as it is, and a changed texture-cache
    // setting leaves the depth buffer.
    const bool rebuildTarget = systemSizeChanged || targetSizeChanged || msaaChanged || cacheChanged;
    const bool rebuildDepth =
        systemSizeChanged || targetSizeChanged || msaaChanged || depthChanged || memorylessChanged;
    if (metal)
    {
        ZorvaDisplaySurfaceMTL* surfaceMetal = surfaceMTL();
        if (rebuildSystem)
            BuildDrawableBufferMTL(surfaceMetal);
        if (rebuildTarget)
            BuildTargetBufferMTL(surfaceMetal);
        if (rebuildDepth)
            BuildDepthBufferMTL(surfaceMetal);
        // Runs after the buffers and whenever one of them was rebuilt, so the engine's surfaces
        // don't go on describing the old ones.
        if (rebuildSystem || rebuildTarget || rebuildDepth)
            BuildEngineSurfacesMTL(surfaceMetal);
    }
    else
    {
        ZorvaDisplaySurfaceGLES* surfaceGL = surfaceGLES();
        if (rebuildSystem)
            BuildDrawableBufferGLES(surfaceGL);
        if (rebuildTarget)
            BuildTargetBufferGLES(surfaceGL);
        if (rebuildDepth)
            BuildDepthBufferGLES(surfaceGL);
        if (rebuildSystem || rebuildTarget || rebuildDepth)
            BuildEngineSurfacesGLES(surfaceGL);
    }
    // 9.
    ZorvaMarkDisplayInactive(m_Screen);
}

void DisplayConnection::requestRenderingResolution(double width, double height)
{
    // Only noted here: the rebuild waits for the next present, so the buffers do not change in the
    // middle of a frame. A later request before then replaces this one.
    m_RequestedRenderingSize = {width, height};
    m_NeedRecreateSurface = true;
}

void DisplayConnection::present()
{
    // Without a surface a pending resolution request stays pending.
    if (m_Surface == nullptr)
        return;
    ZorvaDisplaySurfaceBase* surface = m_Surface;
    if (IsMetal(surface))
    {
        // The finished frame is presented before any rebuild, which would replace the buffers that
        // hold it.
        PreparePresentMTL(surfaceMTL());
        PresentMTL(surfaceMTL());
    }
    else
    {
        PreparePresentGLES(surfaceGLES());
        PresentGLES(surfaceGLES());
    }
    if (m_NeedRecreateSurface)
    {
        RenderingSurfaceParams params = {};
        // Settings other than the size are carried over from the surface, so that they don't count
        // as changes.
        params.msaaSampleCount = surface->msaaSamples;
        // Fractions are cut off: 1280.7 asks for 1280. A result of 0 or less selects the system
        // size.
        params.renderW = static_cast<int32_t>(m_RequestedRenderingSize.first);
        params.renderH = static_cast<int32_t>(m_RequestedRenderingSize.second);
        params.srgb = surface->srgb;
        params.wideColor = surface->wideColor;
        params.disableDepthAndStencil = surface->disableDepthAndStencil;
        params.useCVTextureCache = surface->cvTextureCache != nullptr ? 1 : 0;
        // The surface object itself survives this call, which replaces only its contents, so the
        // pointer taken above stays usable below.
        recreateSurface(params);
        m_NeedRecreateSurface = false;
        // The size really in use replaces the request, so a request of 0 by 0 ends up as the
        // system size.
        m_RequestedRenderingSize = {static_cast<double>(surface->targetW), static_cast<double>(surface->targetH)};
        // The engine renders into the rebuilt surfaces from the next frame on.
        if (m_Screen == ios::Screen::mainScreen())
            ZorvaSetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
    }
}

void DisplayManager::Initialize()
{
    // The existing manager is kept; a second one would register every screen again.
    if (s_Instance != nullptr)
    {
        ErrorString("[DisplayManager Initialize] called after creating handler");
        return;
    }
    s_Instance = new DisplayManager();
}

DisplayManager& DisplayManager::Instance()
{
    // May create the manager as a side effect. Queries that must not do so ask HasInstance first.
    if (s_Instance == nullptr)
        s_Instance = new DisplayManager();
    return *s_Instance;
}

bool DisplayManager::HasInstance()
{
    return s_Instance != nullptr;
}

void DisplayManager::Destroy()
{
    delete s_Instance;
    s_Instance = nullptr;
}

DisplayManager::DisplayManager()
{
    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    // The callbacks capture this, so the destructor has to remove the observer before the object
    // goes. The notification's object is the screen concerned.
    center.AddObserver(this, ios::kScreenDidConnectNotification,
                       [this](const ios::Notification& n)
                       { screenDidConnect(static_cast<ios::Screen*>(const_cast<void*>(n.object))); });
    center.AddObserver(this, ios::kScreenDidDisconnectNotification,
                       [this](const ios::Notification& n)
                       { screenDidDisconnect(static_cast<ios::Screen*>(const_cast<void*>(n.object))); });
    for (ios::Screen* screen : ios::Screen::screens())
        registerScreen(screen);
    // Looked up after the loop, since display finds only registered screens.
    m_MainDisplay = display(ios::Screen::mainScreen());
    SetDisplayActivation(&ActivateDisplay);
    SetDisplaySizeQuery(&QueryDisplaySizes);
}

DisplayManager::~DisplayManager()
{
    // The outside world is cut off first: no notification or display query should reach a manager
    // whose connections are going away.
    ios::NotificationCenter::Default().RemoveObserver(this);
    SetDisplayActivation(nullptr);
    SetDisplaySizeQuery(nullptr);
    // Secondary displays first: their scopes may make the main context current again.
    while (!m_Connections.empty())
        m_Connections.pop_back();
}

void DisplayManager::registerScreen(ios::Screen* screen)
{
    // A screen already known is left alone, so a connect notification for one registered at start
    // adds no second connection.
    if (screen != nullptr && !displayAvailable(screen))
        m_Connections.emplace_back(screen, std::make_unique<DisplayConnection>(screen));
}

DisplayConnection* DisplayManager::display(const ios::Screen* screen) const
{
    for (const auto& entry : m_Connections)
        if (entry.first == screen)
            return entry.second.get();
    return nullptr;
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    // Connections without a surface are skipped, so the callbacks can use surface() without a null
    // check.
    for (const auto& entry : m_Connections)
        if (entry.second->surface() != nullptr)
            block(entry.second.get());
}

void DisplayManager::enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const
{
    for (const auto& entry : m_Connections)
        if (entry.second.get() != m_MainDisplay && entry.second->surface() != nullptr)
            block(entry.second.get());
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection* c)
        {
            if (IsMetal(c->surface()))
                StartFrameRenderingMTL(c->surfaceMTL());
            else
                StartFrameRenderingGLES(c->surfaceGLES());
        });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock(
        [](DisplayConnection* c)
        {
            if (IsMetal(c->surface()))
                EndFrameRenderingMTL(c->surfaceMTL());
            else
                EndFrameRenderingGLES(c->surfaceGLES());
        });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection* c) { c->present(); });
}

void DisplayManager::updateDisplayListCacheInZorva()
{
    std::vector<const void*> screens;
    // The main screen is put first whatever the order of registration, which is what lets
    // ZorvaMainDisplayIndex answer 0.
    screens.push_back(ios::Screen::mainScreen());
    for (const auto& entry : m_Connections)
        if (entry.first != ios::Screen::mainScreen())
            screens.push_back(entry.first);
    ZorvaUpdateDisplayList(screens.data(), static_cast<int32_t>(screens.size()));
}

void DisplayManager::screenDidConnect(ios::Screen* screen)
{
    registerScreen(screen);
    updateDisplayListCacheInZorva();
}

void DisplayManager::screenDidDisconnect(ios::Screen* screen)
{
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it)
    {
        if (it->first != screen)
            continue;
        // Cameras let go of the buffers before the erase below destroys the connection and its
        // surface with them.
        if (ZorvaDisplaySurfaceBase* surface = it->second->surface())
            ZorvaDetachDisplaySurfacesFromCameras(surface->engineColorBuffer, surface->engineDepthBuffer);
        // Keeps mainDisplay from pointing at a destroyed connection; the queries for the main
        // surface then answer null.
        if (it->second.get() == m_MainDisplay)
            m_MainDisplay = nullptr;
        m_Connections.erase(it);
        // The erase invalidates the iterator, so the loop must end here. A screen has one
        // connection at most.
        break;
    }
    updateDisplayListCacheInZorva();
}

int32_t ZorvaDisplayCount()
{
    return DisplayManager::Instance().displayCount();
}

int32_t ZorvaMainDisplayIndex()
{
    return 0;
}

void ZorvaPrepareDisplay(DisplayConnection* connection)
{
    // For the main display the view must already be set, because createView refuses the main
    // screen.
    if (connection->view() == nullptr)
        connection->createView(true);
    const ZorvaDisplaySurfaceBase* surface = connection->surface();
    // What counts as missing differs: a Metal surface needs its layer, an OpenGL ES one its system
    // framebuffer.
    const bool drawableMissing = surface != nullptr && (IsMetal(surface) ? connection->surfaceMTL()->layer == nullptr
                                                                         : connection->surfaceGLES()->systemFB == 0);
    if (surface == nullptr || drawableMissing)
    {
        RenderingSurfaceParams params = {};
        params.msaaSampleCount = ZorvaGetAntiAliasingSamples(1);
        // Negative sizes make the target follow the system size, so a newly prepared display
        // renders at full resolution.
        params.renderW = params.renderH = -1;
        params.srgb = ZorvaIsLinearColorSpace();
        params.metalFramebufferOnly = ZorvaGetMetalFramebufferOnly();
        params.metalMemorylessDepth = ZorvaUseMemorylessDepth();
        params.disableDepthAndStencil = ZorvaGetDisableDepthAndStencil();
        connection->recreateSurface(params);
        // The main display renders next: its context is made current again, or its frame starts.
        if (IsMetal(connection->surface()))
        {
            if (DisplayConnection* main = DisplayManager::Instance().mainDisplay(); main != nullptr && main->surface())
                StartFrameRenderingMTL(main->surfaceMTL());
        }
        else
            SetCurrentContextGLES(ZorvaGetMainDisplayContextGLES());
    }
}

namespace
{
DisplayConnection* ConnectionOf(const void* screen)
{
    // A null or unknown screen gives no connection, and the callers then leave their outputs
    // alone.
    if (screen == nullptr)
        return nullptr;
    return DisplayManager::Instance().display(static_cast<const ios::Screen*>(screen));
}
} // namespace

void ZorvaDisplaySystemResolution(const void* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = ConnectionOf(screen);
    if (connection == nullptr)
        return;
    // Makes sure there is a surface, so the reads below need no null check. A mere size query can
    // thus create a window, a view and buffers.
    ZorvaPrepareDisplay(connection);
    *width = static_cast<int32_t>(connection->surface()->systemW);
    *height = static_cast<int32_t>(connection->surface()->systemH);
}

void ZorvaDisplayRenderingResolution(const void* screen, int32_t* width, int32_t* height)
{
    DisplayConnection* connection = ConnectionOf(screen);
    if (connection == nullptr)
        return;
    ZorvaPrepareDisplay(connection);
    *width = static_cast<int32_t>(connection->surface()->targetW);
    *height = static_cast<int32_t>(connection->surface()->targetH);
}

namespace
{
bool QueryDisplaySizes(const void* screen, DisplaySizes& sizes)
{
    if (ConnectionOf(screen) == nullptr)
        return false;
    // The first call prepares the display if needed; the second then finds it ready and only reads
    // the target size.
    ZorvaDisplaySystemResolution(screen, &sizes.systemWidth, &sizes.systemHeight);
    ZorvaDisplayRenderingResolution(screen, &sizes.renderingWidth, &sizes.renderingHeight);
    return true;
}
} // namespace

ios::EAGLContext* ZorvaGetMainScreenContextGLES()
{
    ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    return surface != nullptr ? surface->context : nullptr;
}

ios::EAGLContext* ZorvaGetMainDisplayContextGLES()
{
    return ZorvaGetMainScreenContextGLES();
}

void ZorvaStartFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

void ZorvaDestroyDisplayRenderBuffers()
{
    // Nothing to release without a manager, and Instance would create one. Only the engine's
    // surfaces go; the connections and their surface objects stay.
    if (!DisplayManager::HasInstance())
        return;
    DisplayManager::Instance().enumerateDisplaysWithBlock(
        [](DisplayConnection* c)
        {
            if (IsMetal(c->surface()))
                ReleaseEngineSurfacesMTL(c->surfaceMTL());
            else
                ReleaseEngineSurfacesGLES(c->surfaceGLES());
        });
}

double ZorvaScreenScale(const ios::Screen* screen)
{
    double scale = screen->nativeScale();
    // A scale that is missing or not a number becomes 1, so sizes multiplied by it stay
    // meaningful.
    if (std::isnan(scale) || scale == 0.0)
        scale = 1.0;
    const double target = ZorvaGetTargetScaleFactor(scale);
    // A positive target wins over the screen's own scale: native 3 with target 2 gives 2, with
    // target 0 it gives 3.
    return target > 0.0 ? target : scale;
}

ZorvaDisplaySurfaceGLES* ZorvaGetMainDisplaySurfaceGLES()
{
    if (!DisplayManager::HasInstance() || DisplayManager::Instance().mainDisplay() == nullptr)
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // The interface is checked before the cast, so asking under Metal answers null instead of
    // stopping the program.
    return main->surface() != nullptr && main->surface()->api != apiMetal ? main->surfaceGLES() : nullptr;
}

ZorvaDisplaySurfaceMTL* ZorvaGetMainDisplaySurfaceMTL()
{
    if (!DisplayManager::HasInstance() || DisplayManager::Instance().mainDisplay() == nullptr)
        return nullptr;
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return IsMetal(main->surface()) ? main->surfaceMTL() : nullptr;
}

MTLCommandQueue* ZorvaGetMainDisplayCommandQueue()
{
    const ZorvaDisplaySurfaceMTL* surface = ZorvaGetMainDisplaySurfaceMTL();
    return surface != nullptr ? surface->commandQueue : nullptr;
}

MTLCommandQueue* ZorvaGetMainDisplayPresentQueue()
{
    const ZorvaDisplaySurfaceMTL* surface = ZorvaGetMainDisplaySurfaceMTL();
    return surface != nullptr ? surface->drawableCommandQueue : nullptr;
}

void ZorvaPresentDisplayConnection(DisplayConnection* connection)
{
    // Does nothing for a null connection, one without a surface, or an OpenGL ES one.
    if (connection != nullptr && IsMetal(connection->surface()))
        SchedulePresentMTL(connection->surfaceMTL());
}

void ZorvaSetMainScreenSize(int32_t width, int32_t height)
{
    // The manager goes first because its connections hold plain pointers to the screens about to
    // be reset. The next call to Instance registers the new ones.
    DisplayManager::Destroy();
    ios::ScreenShape shape;
    shape.widthPoints = width;
    shape.heightPoints = height;
    // At scale 1 points equal pixels, so 1024 by 768 is the size in both.
    shape.scale = shape.nativeScale = 1.0;
    ios::Screen::ResetScreens(shape);
}

void ZorvaReleaseDisplaysRendering()
{
    if (!DisplayManager::HasInstance())
        return;
    DisplayManager& manager = DisplayManager::Instance();
    // The main display's context goes last, after those of the other displays. Connections,
    // windows and views remain, and preparing a display again gives it a new surface.
    manager.enumerateNonMainDisplaysWithBlock([](DisplayConnection* c) { c->releaseRendering(); });
    if (DisplayConnection* main = manager.mainDisplay())
        main->releaseRendering();
}
