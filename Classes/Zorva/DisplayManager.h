#pragma once
// One connection per connected screen, each owning its window, view and rendering-surface record; the
// display manager keeps them, rebuilds surfaces when size, sampling or options change, brackets each frame
// for all displays and hands the engine its display list. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct RenderSurfaceBase;
class CAMetalDrawable;
class CAMetalLayer;
class MTLCommandBuffer;
class MTLCommandQueue;
class MTLDevice;
class MTLTexture;
namespace ios
{
class EAGLContext;
class Screen;
class View;
class Window;
struct Layer;
} // namespace ios

enum : int32_t
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The rendering surface of one display, zero-filled when made.
struct ZorvaDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer;
    RenderSurfaceBase* engineDepthBuffer;
    RenderSurfaceBase* systemColorBuffer;
    RenderSurfaceBase* systemDepthBuffer;
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvPixelBuffer;
    uint32_t targetW, targetH;
    uint32_t systemW, systemH;
    int32_t msaaSamples;
    int32_t useCVTextureCache;
    int32_t srgb;
    int32_t wideColor;
    int32_t disableDepthAndStencil;
    int32_t allowScreenshot;
    int32_t memorylessDepth;
    int32_t api;
};

struct ZorvaDisplaySurfaceGLES : ZorvaDisplaySurfaceBase
{
    ios::Layer* layer;
    ios::EAGLContext* context;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorTex;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    RenderSurfaceBase* resolvedColorBuffer;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// The Metal surface: the layer, the queues, three proxies standing in for the drawable until the engine needs it,
// the optional target at the rendering size with its multisample companion, the shared depth-stencil texture.
// Object fields hold one reference each.
struct ZorvaDisplaySurfaceMTL : ZorvaDisplaySurfaceBase
{
    CAMetalLayer* layer;
    MTLDevice* device;
    MTLCommandQueue* commandQueue;
    MTLCommandQueue* drawableCommandQueue;
    MTLCommandBuffer* presentCB;
    CAMetalDrawable* drawable;
    MTLTexture* drawableProxyRT[3];
    int32_t unused0;
    int32_t frameIndex;
    int32_t proxySwapCount;
    int32_t proxyState[3];
    MTLTexture* systemColorRB;
    MTLTexture* targetColorRT;
    MTLTexture* targetAAColorRT;
    MTLTexture* depthRB;
    MTLTexture* stencilRB;
    uint32_t colorFormat;
    uint32_t unused1;
    int32_t framebufferOnly;
};

// Options that rebuild a surface; a render size of 0 or less means the system size.
struct RenderingSurfaceParams
{
    int32_t msaaSampleCount;
    int32_t renderW, renderH;
    int32_t srgb;
    int32_t wideColor;
    int32_t metalFramebufferOnly;
    int32_t metalMemorylessDepth;
    int32_t disableDepthAndStencil;
    int32_t useCVTextureCache;
};

class DisplayConnection
{
public:
    // init:: the screen's preferred mode becomes current, no overscan compensation.
    explicit DisplayConnection(ios::Screen* screen);
    // dealloc: the surface's parts are destroyed, then the record, the view and the window.
    ~DisplayConnection();
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    // The connection owns window and view from here on.
    void createWithWindow(ios::Window* window, ios::View* view);
    void createView(bool useForRendering, bool showRightAway = true);
    void shouldShowWindow(bool show);
    void initRendering();
    void recreateSurface(RenderingSurfaceParams params);
    // Applied at the next present.
    void requestRenderingResolution(double width, double height);
    void present();
    // The surface's parts, its context and the record go; window and view stay.
    void releaseRendering();

    ios::Screen* screen() const { return m_Screen; }
    ios::Window* window() const { return m_Window.get(); }
    ios::View* view() const { return m_View.get(); }
    std::pair<double, double> screenSize() const { return m_ScreenSize; }
    std::pair<double, double> requestedRenderingSize() const { return m_RequestedRenderingSize; }
    bool needRecreateSurface() const { return m_NeedRecreateSurface; }
    ZorvaDisplaySurfaceBase* surface() const { return m_Surface; }
    // The record typed for one interface; the other one is a programming error that stops the process.
    ZorvaDisplaySurfaceGLES* surfaceGLES() const;
    ZorvaDisplaySurfaceMTL* surfaceMTL() const;

private:
    bool m_NeedRecreateSurface = false;
    std::pair<double, double> m_RequestedRenderingSize{-1.0, -1.0};
    ios::Screen* m_Screen;
    std::unique_ptr<ios::Window> m_Window;
    std::unique_ptr<ios::View> m_View;
    std::pair<double, double> m_ScreenSize;
    ZorvaDisplaySurfaceBase* m_Surface = nullptr;
};

class DisplayManager
{
public:
    // Creates the single instance; a second call is a programming error and does nothing more.
    static void Initialize();
    // The instance, created on first use.
    static DisplayManager& Instance();
    static bool HasInstance();
    // Drops the instance and every connection (shutdown, tests).
    static void Destroy();

    ~DisplayManager();
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int32_t displayCount() const { return static_cast<int32_t>(m_Connections.size()); }
    DisplayConnection* display(const ios::Screen* screen) const;
    bool displayAvailable(const ios::Screen* screen) const { return display(screen) != nullptr; }

    // Connections with a surface, in connection order.
    void enumerateDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;
    void enumerateNonMainDisplaysWithBlock(const std::function<void(DisplayConnection*)>& block) const;
    void startFrameRendering();
    void endFrameRendering();
    void present();
    void updateDisplayListCacheInZorva();
    void screenDidConnect(ios::Screen* screen);
    void screenDidDisconnect(ios::Screen* screen);

private:
    DisplayManager();
    void registerScreen(ios::Screen* screen);

    std::vector<std::pair<ios::Screen*, std::unique_ptr<DisplayConnection>>> m_Connections;
    DisplayConnection* m_MainDisplay = nullptr;
};

int32_t ZorvaDisplayCount();
int32_t ZorvaMainDisplayIndex();
// Nothing for a null screen (or one without a connection); otherwise the display is prepared first.
void ZorvaDisplaySystemResolution(const void* screen, int32_t* width, int32_t* height);
void ZorvaDisplayRenderingResolution(const void* screen, int32_t* width, int32_t* height);
void ZorvaPrepareDisplay(DisplayConnection* connection);
ios::EAGLContext* ZorvaGetMainScreenContextGLES();
ios::EAGLContext* ZorvaGetMainDisplayContextGLES();
void ZorvaStartFrameRendering();
void ZorvaDestroyDisplayRenderBuffers();
double ZorvaScreenScale(const ios::Screen* screen);

// The main display's OpenGL ES record, null without one (hosts and tests).
ZorvaDisplaySurfaceGLES* ZorvaGetMainDisplaySurfaceGLES();
// The main display's Metal record, null without one.
ZorvaDisplaySurfaceMTL* ZorvaGetMainDisplaySurfaceMTL();
// The main display surface's two queues (rendering, presenting); null without a Metal surface.
MTLCommandQueue* ZorvaGetMainDisplayCommandQueue();
MTLCommandQueue* ZorvaGetMainDisplayPresentQueue();
// Metal: a secondary display's drawable is presented on its own command buffer.
void ZorvaPresentDisplayConnection(DisplayConnection* connection);
// Hosts and tests: the main screen becomes one of width x height pixels at scale 1, and the display
// manager starts over with it.
void ZorvaSetMainScreenSize(int32_t width, int32_t height);
// Every connection lets go of its surface (GL objects and context); the connections stay.
void ZorvaReleaseDisplaysRendering();
