#pragma once
// The OpenGL ES side of a display's surface: its context, the drawable's framebuffer, the optional
// off-screen target at the rendering size, the optional multisample framebuffer, the shared depth-stencil
// renderbuffer and the engine surfaces that wrap them; before presenting, the multisample image is
// resolved, the off-screen image copied to the drawable and what need not survive is discarded.
// Main thread only: OpenGL ES renders without a render thread.

#include <cstdint>

struct ZorvaDisplaySurfaceBase;
struct ZorvaDisplaySurfaceGLES;
namespace ios
{
class EAGLContext;
}

// Capability flags, set by InitRenderingGLES from the selected interface and the context's extensions.
struct GlesSurfaceCaps
{
    bool discard;
    bool multisampling;
    bool packedDepthStencil;
};
const GlesSurfaceCaps& GetGlesSurfaceCaps();
// Hosts and tests that know better than the extension list.
void SetGlesSurfaceCaps(const GlesSurfaceCaps& caps);

// What the surface code asked of GL since the last reset: objects generated, discards and resolves.
struct GlesHelperCounters
{
    uint32_t objectsCreated;
    uint32_t discards;
    uint32_t resolves;
    uint32_t presents;
};
GlesHelperCounters& GetGlesHelperCounters();

// From the main display surface's interface (2 or 3); the extensions are asked of the current context.
void InitRenderingGLES();
// With a share context: its API and share group; otherwise `api` in a group of its own.
ios::EAGLContext* CreateContextGLES(ios::EAGLContext* share, int32_t api);
void SetCurrentContextGLES(ios::EAGLContext* context);
ios::EAGLContext* GetCurrentContextGLES();

// Makes a context current for its lifetime and hands it to the back end; the previous one comes back after.
class ContextScopeGLES
{
public:
    explicit ContextScopeGLES(ios::EAGLContext* context);
    // A Metal surface makes the scope do nothing.
    explicit ContextScopeGLES(const ZorvaDisplaySurfaceBase* surface);
    ~ContextScopeGLES();
    ContextScopeGLES(const ContextScopeGLES&) = delete;
    ContextScopeGLES& operator=(const ContextScopeGLES&) = delete;

private:
    void Enter(ios::EAGLContext* context);
    ios::EAGLContext* m_Previous = nullptr;
    ios::EAGLContext* m_Wanted = nullptr;
    bool m_Switched = false;
};

void BuildDrawableBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void ReleaseDrawableBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void BuildTargetBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void ReleaseTargetBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void BuildDepthBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void ReleaseDepthBufferGLES(ZorvaDisplaySurfaceGLES* surface);
void BuildEngineSurfacesGLES(ZorvaDisplaySurfaceGLES* surface);
void ReleaseEngineSurfacesGLES(ZorvaDisplaySurfaceGLES* surface);
void StartFrameRenderingGLES(ZorvaDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(ZorvaDisplaySurfaceGLES* surface);
void PreparePresentGLES(ZorvaDisplaySurfaceGLES* surface);
void PresentGLES(ZorvaDisplaySurfaceGLES* surface);
// The framebuffer the engine renders into: the multisample one, else the off-screen one, else the drawable's.
uint32_t EngineFramebufferGLES(const ZorvaDisplaySurfaceGLES* surface);
// The fourth deferred shell request reaches this; it has no effect.
void ZorvaGLESReservedRequest();
