/*
 * Keeps the main engine view and the engine's picture of it in step. Each layout compares the
 * bounds with the size last reported, marks the surface stale on a difference, then reports pixel
 * size, orientation and safe area. The surface itself is rebuilt separately, through
 * recreateRenderingSurfaceIfNeeded or when a rotation ends, and that rebuild clears the mark. The
 * layer class is one choice shared by the whole program, so InitializeForAPI has to run before a
 * view is constructed if that view is to get a Metal layer.
 */
#include "Classes/UI/ZorvaView.h"

#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "iOS/Bundle.h"
#include "iOS/MetalLayer.h"
#include "iOS/Screen.h"

namespace
{
const char* s_LayerClass = nullptr;

// Metal's layer class, by name from the QuartzCore framework's bundle; null without either.
const ObjCClass* MetalLayerClass()
{
    ios::FrameworkBundle* bundle = ios::BundleWithPath(kQuartzCoreFrameworkPath);
    return bundle != nullptr ? dynamic_cast<const ObjCClass*>(bundle->classNamed("CAMetalLayer")) : nullptr;
}
} // namespace

ZorvaRenderingView::ZorvaRenderingView(const ios::Rect& frame) : ios::View(frame)
{
    // The view's layer is of its class's layer class.
    if (s_LayerClass != nullptr && std::string(s_LayerClass) == "CAMetalLayer")
        if (const ObjCClass* cls = MetalLayerClass())
            if (CAMetalLayer* layer = dynamic_cast<CAMetalLayer*>(cls->alloc()))
            {
                setMetalLayer(layer);
                // alloc gave this code a reference of its own, which is given up once the view has
                // been handed the layer.
                layer->release();
            }
}

const char* ZorvaRenderingView::layerClass()
{
    return s_LayerClass;
}

// An api value that matches none of the three leaves the earlier choice standing. Metal without
// its framework sets the name to null, and a view constructed after that gets no Metal layer here.
void ZorvaRenderingView::InitializeForAPI(int32_t api)
{
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        s_LayerClass = "CAEAGLLayer";
    else if (api == apiMetal)
        s_LayerClass = MetalLayerClass() != nullptr ? "CAMetalLayer" : nullptr;
}

ZorvaView::ZorvaView(const ios::Rect& frame, double scaleFactor) : ZorvaRenderingView(frame)
{
    multipleTouchEnabled = true;
    exclusiveTouch = true;
    isAccessibilityElement = true;
    accessibilityTraits = 1u << 17; // allows direct interaction
    // The scale has to be set before the size is reported, because onUpdateSurfaceSize multiplies
    // by contentScaleFactor. Recording the size here also means that a first layout with the same
    // bounds does not mark the surface for a rebuild.
    setContentScaleFactor(scaleFactor);
    onUpdateSurfaceSize(frame.width, frame.height);
}

void ZorvaView::touchesBegan(const ios::TouchSet& touches, const ios::Event& event)
{
    ZorvaSendTouchesBegin(touches, event);
}

void ZorvaView::touchesMoved(const ios::TouchSet& touches, const ios::Event& event)
{
    ZorvaSendTouchesMoved(touches, event);
}

void ZorvaView::touchesEnded(const ios::TouchSet& touches, const ios::Event& event)
{
    ZorvaSendTouchesEnded(touches, event);
}

void ZorvaView::touchesCancelled(const ios::TouchSet& touches, const ios::Event& event)
{
    ZorvaSendTouchesCancelled(touches, event);
}

ZorvaView* ZorvaView::initFromMainScreen()
{
    const ios::Screen* screen = ios::Screen::mainScreen();
    const ios::ScreenSize size = screen->bounds();
    return new ZorvaView(ios::Rect{0.0, 0.0, size.width, size.height}, ZorvaScreenScale(screen));
}

// Takes a size in points and passes it on in pixels, with fractions cut off: 390 by 844 at scale 3
// gives 1170 by 2532, and a width of 375.5 gives 1126. The Metal drawable gets the same truncated
// numbers as the engine, so the two cannot differ by a pixel.
void ZorvaView::onUpdateSurfaceSize(double width, double height)
{
    m_SurfaceWidth = width;
    m_SurfaceHeight = height;
    const double scale = contentScaleFactor();
    // The orientation goes in as the current value and is replaced by the one the engine answers
    // with.
    m_CurOrientation = ZorvaReportViewSize(static_cast<uint32_t>(width * scale), static_cast<uint32_t>(height * scale),
                                           m_CurOrientation);
    reportSafeArea();
    if (CAMetalLayer* metal = layer().metalLayer)
        metal->setDrawableSize(
            CGSize{double(static_cast<uint32_t>(width * scale)), double(static_cast<uint32_t>(height * scale))});
}

// Sends a rectangle in pixels whose origin is the left and bottom inset, not the top. With bounds
// of 390 by 844, insets of 47 at the top and 34 at the bottom and scale 3, the report is 0, 102,
// 1170, 2289. On systems before 11 the insets are zero and the rectangle covers the whole view.
void ZorvaView::reportSafeArea()
{
    const ios::Rect b = bounds();
    const ios::EdgeInsets insets = ZorvaOSVersionAtLeast11_0() ? safeAreaInsets() : ios::EdgeInsets();
    const float scale = static_cast<float>(contentScaleFactor());
    const auto pixels = [](double v) { return static_cast<float>(static_cast<uint32_t>(v)); };
    ZorvaReportSafeArea(pixels(insets.left * scale), pixels(insets.bottom * scale),
                        pixels((b.width - insets.left - insets.right) * scale),
                        pixels((b.height - insets.top - insets.bottom) * scale));
}

void ZorvaView::layoutSubviews()
{
    const ios::Rect b = bounds();
    // This comparison must come before onUpdateSurfaceSize, which overwrites the stored size and
    // would make the two equal. Only the mark is set here; no surface is rebuilt during layout.
    if (m_SurfaceWidth != b.width || m_SurfaceHeight != b.height)
        m_ShouldRecreateView = true;
    onUpdateSurfaceSize(b.width, b.height);
    // Observers are told after the report, so one that reads contentOrientation gets the updated
    // value.
    for (ios::View* child : subviews())
        if (auto* observer = dynamic_cast<ZorvaViewLayoutObserver*>(child))
            observer->onZorvaUpdateViewLayout();
    ZorvaRenderingView::layoutSubviews();
}

// Insets can change while the bounds stay the same, so the safe area is reported alone and the
// surface is not marked.
void ZorvaView::safeAreaInsetsDidChange()
{
    reportSafeArea();
}

RenderingSurfaceParams ZorvaMainViewSurfaceParams()
{
    RenderingSurfaceParams params = {};
    params.msaaSampleCount = ZorvaGetAntiAliasingSamples(1);
    ZorvaGetRequestedScreenSize(&params.renderW, &params.renderH);
    params.srgb = ZorvaIsLinearColorSpace();
    params.wideColor = ZorvaIsWideColorGamutActive();
    params.metalFramebufferOnly = ZorvaGetMetalFramebufferOnly();
    params.metalMemorylessDepth = ZorvaUseMemorylessDepth();
    params.disableDepthAndStencil = ZorvaGetDisableDepthAndStencil();
    params.useCVTextureCache = 0;
    return params;
}

// Compares the live surface with the current settings and returns early when they agree. A stale
// mark or a missing surface skips the comparison and goes straight to the rebuild.
void ZorvaView::recreateRenderingSurfaceIfNeeded()
{
    DisplayConnection* main = DisplayManager::HasInstance() ? DisplayManager::Instance().mainDisplay() : nullptr;
    const ZorvaDisplaySurfaceBase* surface = main != nullptr ? main->surface() : nullptr;
    if (!m_ShouldRecreateView && surface != nullptr)
    {
        const RenderingSurfaceParams wanted = ZorvaMainViewSurfaceParams();
        // A requested size of zero or less stands for the system size: renderW 0 with systemW 1170
        // is compared as 1170, so an unset request does not count as a change.
        const uint32_t targetW = wanted.renderW > 0 ? static_cast<uint32_t>(wanted.renderW) : surface->systemW;
        const uint32_t targetH = wanted.renderH > 0 ? static_cast<uint32_t>(wanted.renderH) : surface->systemH;
        // Where multisampling is not supported, a different sample count is no reason to rebuild.
        const bool msaaSame = !GetGlesSurfaceCaps().multisampling || surface->msaaSamples == wanted.msaaSampleCount;
        if (surface->targetW == targetW && surface->targetH == targetH &&
            surface->disableDepthAndStencil == wanted.disableDepthAndStencil && msaaSame &&
            surface->srgb == wanted.srgb && surface->wideColor == wanted.wideColor &&
            surface->memorylessDepth == wanted.metalMemorylessDepth)
            return;
    }
    recreateRenderingSurface();
}

void ZorvaView::recreateRenderingSurface()
{
    ZorvaShellFlags& flags = GetShellFlags();
    DisplayConnection* main = DisplayManager::HasInstance() ? DisplayManager::Instance().mainDisplay() : nullptr;
    // Until graphics are ready and a main display exists, the call does nothing but clear the
    // mark. recreateRenderingSurfaceIfNeeded still comes back here as long as there is no surface.
    if (flags.graphicsReady && main != nullptr)
    {
        // The delegate receives a pointer to these parameters before they are used, so whatever it
        // changes in them reaches recreateSurface. Each delegate call is made only if its bit is
        // set in RenderRespondsTo.
        RenderingSurfaceParams params = ZorvaMainViewSurfaceParams();
        RenderPluginDelegate* delegate = ZorvaGetRenderDelegate();
        if (delegate != nullptr &&
            (delegate->RenderRespondsTo() & RenderPluginDelegate::kOnBeforeMainDisplaySurfaceRecreate) != 0)
            delegate->OnBeforeMainDisplaySurfaceRecreate(&params);
        main->recreateSurface(params);
        const ZorvaDisplaySurfaceBase* surface = main->surface();
        // The engine must be pointed at the new surface's buffers before the frames below are
        // drawn into them.
        ZorvaSetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        if (delegate != nullptr &&
            (delegate->RenderRespondsTo() & RenderPluginDelegate::kOnAfterMainDisplaySurfaceRecreate) != 0)
            delegate->OnAfterMainDisplaySurfaceRecreate();
        if (flags.engineStarted)
        {
            // The frames that fill the new surface are not shown.
            flags.presentSuppressed = true;
            // A paused engine draws nothing here; otherwise one frame is drawn, or two during a
            // rotation.
            if (!ZorvaIsPausedState())
            {
                ZorvaRenderFrame();
                if (m_ViewIsRotating)
                    ZorvaRenderFrame();
            }
            flags.presentSuppressed = false;
        }
    }
    m_ShouldRecreateView = false;
}

// With no known starting orientation (0) the target is taken as it is. Otherwise the turn between
// the two is applied to the content's own orientation, which need not equal the interface's.
void ZorvaView::willRotateToOrientation(int32_t to, int32_t from)
{
    to = SanitizeOrientation(to);
    from = SanitizeOrientation(from);
    if (from == 0)
        m_CurOrientation = to;
    else
        m_CurOrientation = OrientationAfterTransform(m_CurOrientation, TransformBetweenOrientations(from, to));
    m_ViewIsRotating = true;
}

void ZorvaView::didRotate()
{
    // The rebuild comes before the flag is cleared, since recreateRenderingSurface reads
    // m_ViewIsRotating to decide on its second frame.
    if (m_ShouldRecreateView)
        recreateRenderingSurface();
    m_ViewIsRotating = false;
}
