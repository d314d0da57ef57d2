#pragma once
// The table of connected displays that the engine's display API reads: at most eight records, each holding a
// platform screen (null for an empty record) and, once activated, the size the engine renders to. A display
// keeps its record while it stays connected, so the indices of the others never move. Main thread only.

#include <cstdint>

struct DisplayRecord
{
    const void* screen = nullptr;
    int32_t targetW = 0;
    int32_t targetH = 0;
};

enum
{
    kMaxDisplayRecords = 8
};

// Activates a screen's display (its connection creates the rendering surface) and answers the surface's
// target size; installed by the display manager.
typedef void (*DisplayActivation)(const void* screen, int32_t& targetW, int32_t& targetH);
void SetDisplayActivation(DisplayActivation activation);

// Empties the records of screens no longer connected, enters new screens in the first empty record (or a
// new one while fewer than eight are used), clears every activated flag and queues the displays-changed event.
void ZorvaUpdateDisplayList(const void* const* screens, int32_t count);
void ZorvaMarkDisplayInactive(const void* screen);
// Null for an index outside the used records or an empty record; the first request after activation was
// cleared activates the display.
DisplayRecord* GetDisplayRecord(int32_t index);
bool ZorvaIsMainDisplayIndex(int32_t index);
// The used records, empty ones included.
int32_t GetDisplayRecordCount();
// Empties the table (start-up).
void ResetDisplayList();

// Screen-manager queries of the views.
void ZorvaGetRequestedScreenSize(int32_t* width, int32_t* height);
int32_t ZorvaReportViewSize(uint32_t width, uint32_t height, int32_t orientation);
void ZorvaReportSafeArea(float x, float y, float width, float height);
int32_t ZorvaGetScreenOrientation();
// Whether orientation 1..4 is among the screen manager's allowed auto-rotation orientations.
bool ZorvaIsOrientationEnabled(int32_t orientation);
bool ZorvaIsOrientationRequestPending();
bool ZorvaIsAutorotationRequested();
bool ZorvaHaveAllowedOrientationsChanged();
// Commits a request: the changed flag, the pending flag and the requested orientation go; automatic
// rotation stays as it was asked.
void ZorvaClearOrientationRequest();
// -1 unless resolution scaling to a fixed density applies; then the screen scale that keeps the density.
double ZorvaGetTargetScaleFactor(double nativeScale);
// The same from its inputs: scaling mode, target density, the quality level's fixed-DPI factor, the
// screen's DPI and native scale.
double ZorvaTargetScaleFactor(int32_t mode, int32_t targetDensity, double fixedDPIFactor, double dpi,
                              double nativeScale);

// Settings for surface creation.
bool ZorvaGetDisableDepthAndStencil();
bool ZorvaGetPreserveFramebufferAlpha();
bool ZorvaGetMetalFramebufferOnly();
// The quality level's anti-aliasing when quality settings exist, else fallback; above 4 is 4, below 2 is 1.
int32_t ZorvaGetAntiAliasingSamples(int32_t fallback);
bool ZorvaIsLinearColorSpace();
bool ZorvaUseMemorylessDepth();
// Colour gamuts: 0 sRGB always, 3 Display P3 where wide colour can be shown; the active one is the first
// of the player setting's list that is supported.
bool ZorvaCanUseWideColor();
bool ZorvaIsColorGamutSupported(int32_t gamut);
bool ZorvaIsWideColorGamutActive();

// Render-surface glue of the OpenGL ES back end. A description: size, depth 1, samples, back buffer.
struct RenderSurfaceBase;
namespace ios
{
class EAGLContext;
}
struct ZorvaRenderSurfaceDesc
{
    uint32_t width, height, depth, samples;
    bool backBuffer;
};
// Metal: creates the record when *surface is null (on the Metal device), else updates it: a colour surface of
// the texture, with an optional resolve texture (registered under the same ID) and an optional link to the
// display surface whose drawable the first pass into it takes.
class MTLTexture;
void ZorvaCreateMetalColorSurface(RenderSurfaceBase** surface, MTLTexture* texture, MTLTexture* resolveTexture,
                                  const ZorvaRenderSurfaceDesc& desc, void* displaySurfaceLink);
// A depth surface of the depth texture, keeping the stencil texture.
void ZorvaCreateMetalDepthSurface(RenderSurfaceBase** surface, MTLTexture* depthTexture, MTLTexture* stencilTexture,
                                  const ZorvaRenderSurfaceDesc& desc);
// A surface of the texture's pixel format, memoryless where the texture is and the device has memoryless
// targets; the texture is registered under the surface's ID.
void ZorvaCreateMetalRenderSurface(RenderSurfaceBase** surface, bool isColor, MTLTexture* texture,
                                   const ZorvaRenderSurfaceDesc& desc);
// The Metal sides of the three below.
void ZorvaRecreateMetalRenderSurface(RenderSurfaceBase** surface, bool isColor, const ZorvaRenderSurfaceDesc& desc);
void ZorvaDestroyMetalRenderSurface(RenderSurfaceBase* surface);
void ZorvaSetMetalBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Creates the record when *surface is null, else updates it: a colour or depth surface of a GL texture
// (isTexture) or renderbuffer in a format.
void ZorvaCreateGLESRenderSurface(RenderSurfaceBase** surface, bool isColor, uint32_t format, uint32_t glName,
                                  bool isTexture, const ZorvaRenderSurfaceDesc& desc);
// A dummy surface (no GL storage) of the description's size; none for the rendering interface 0.
void ZorvaRecreateRenderSurface(RenderSurfaceBase** surface, bool isColor, const ZorvaRenderSurfaceDesc& desc);
void ZorvaDestroyRenderSurface(RenderSurfaceBase* surface);
// The framebuffer a colour and depth pair belongs to.
void ZorvaBindGLESTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
uint32_t ZorvaGetGLESSurfaceFramebuffer(const RenderSurfaceBase* surface);
uint32_t ZorvaGetGLESSurfaceName(const RenderSurfaceBase* surface);
// The pair becomes the device's back buffer and render target; the screen size follows the colour surface.
void ZorvaSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Draws the engine's lower-resolution frame in `source` onto the pair (cleared to zero first).
void ZorvaBlitLowerResTexture(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The same on the Metal device: its final blit draws the frame's texture onto the display's surface.
void ZorvaBlitLowerResTextureMetal(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// OpenGL ES finishes its work; cameras drawing into these surfaces go back to the default target.
void ZorvaDetachDisplaySurfacesFromCameras(RenderSurfaceBase* color, RenderSurfaceBase* depth);
bool ZorvaHasGLESExtension(const char* name);
void ZorvaFinishRendering();
// Kind 0 draw (or both), 1 read; through the back end's binding cache when its context is current.
void ZorvaBindGLESFramebuffer(int32_t kind, uint32_t framebuffer);
// While set, the OpenGL ES device discards what is drawn into the main display's back buffer; render textures
// still draw. Nothing without an OpenGL ES device.
void ZorvaDiscardBackBufferDrawing(bool discard);
bool ZorvaIsBackBufferDrawingDiscarded();
// Whether something read the back buffer's pixels while its drawing was discarded, since the last call.
bool ZorvaTakeDiscardedBackBufferRead();
void ZorvaSetGLESContextRecord(ios::EAGLContext* context);
void ZorvaForgetGLESTexture(uint32_t texture);
// No screenshot-capture module: nothing waits and nothing is captured.
bool ZorvaIsScreenshotCapturePending();
bool ZorvaCaptureScreenshotNow();
