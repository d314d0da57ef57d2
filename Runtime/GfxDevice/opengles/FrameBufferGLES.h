#pragma once
// Identity of GL framebuffer and vertex array objects, the per-context record that the call layer reads at a
// state reset, and FrameBufferGLES: one per native context, the cache of framebuffer objects keyed by their
// attachments, the pending and the current render-target setup (applied lazily, with load and store
// actions), the viewport and scissor cache, and the context's back-buffer surfaces.

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

// A native GL context (an EAGLContext of the platform layer), or kNoNativeContext.
typedef uintptr_t NativeContextGLES;
constexpr NativeContextGLES kNoNativeContext = 0xDEADDEADDEADDEADull;
// The context half of "no particular context" handles such as {0, all bits set}.
constexpr NativeContextGLES kAnyNativeContext = ~NativeContextGLES(0);

// A GL object name and the native context that owns it. Name 0 is the context's default object.
struct FramebufferHandle
{
    uint32_t name = 0xFFFFFFFFu;
    NativeContextGLES context = kNoNativeContext;

    bool operator==(const FramebufferHandle& other) const { return name == other.name && context == other.context; }
    bool operator!=(const FramebufferHandle& other) const { return !(*this == other); }
};
// Vertex array objects are named the same way.
typedef FramebufferHandle VertexArrayHandle;

constexpr FramebufferHandle kUnsetFramebufferHandle = {0xFFFFFFFFu, kNoNativeContext};

class ApiGLES;
class FrameBufferGLES;

// One per native context.
struct ContextRecordGLES
{
    NativeContextGLES context = kNoNativeContext;
    ApiGLES* api = nullptr;
    FrameBufferGLES* frameBuffer = nullptr;
    // The context's back buffer: name 0 of this context.
    FramebufferHandle defaultFramebuffer = {0, kAnyNativeContext};
    // Name 0 with all context bits set when vertex array objects are unsupported.
    VertexArrayHandle defaultVertexArray = {0, kAnyNativeContext};
};

// The EAGLContext current on the calling thread, or kNoNativeContext.
NativeContextGLES GetCurrentNativeContext();

// The OpenGL ES surface record: the common part, then the GL objects behind it.
struct RenderSurfaceGLES : RenderSurfaceBase
{
    // Shared by the aliases of one surface.
    int32_t* referenceCount;
    uint32_t renderbuffer;
    uint32_t format;
    uint32_t stencilRenderbuffer;
};

// Surface flags the framebuffer code reads.
constexpr uint32_t kSurfaceVRDeviceStorage = 0x4;
constexpr uint32_t kSurfaceShadowCompare = 0x8;
// One bit with the device layer's failed-creation flag: a surface that failed to create holds no storage.
constexpr uint32_t kSurfaceNoStorage = kSurfaceCreateFailed;
constexpr uint32_t kSurfaceRegenerateMips = 0x80;
constexpr uint32_t kSurfaceMultiview = 0x200;
constexpr uint32_t kSurfaceVRDeviceCreates = 0x400;
constexpr uint32_t kSurfaceMultisampledTexture = 0x4000;

struct FramebufferKeyGLES
{
    uint32_t colorCount = 0;
    uint32_t colorTextures[kMaxColorRenderTargets] = {};
    uint32_t colorRenderbuffers[kMaxColorRenderTargets] = {};
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t depthSlice = 0;
    int32_t cubeFace = 0;
    bool hasDepth = false;

    static FramebufferKeyGLES Of(const RenderTargetSetup& setup);
    bool operator<(const FramebufferKeyGLES& other) const;
    bool operator==(const FramebufferKeyGLES& other) const { return !(*this < other) && !(other < *this); }
    bool References(const RenderSurfaceGLES& surface) const;
};

// What the framebuffer code needs of the device that owns it.
class FrameBufferDeviceGLES
{
public:
    // The device clear path: blend, depth and stencil variants that let the clear write, then the GL clear.
    virtual void ClearBuffers(bool color, bool depth, bool stencil, const float colorValue[4], int32_t stencilValue,
                              int32_t colorCount, float depthValue) = 0;
    // Deferred mipmap generation of rendered textures.
    virtual void QueueMipmapGeneration(TextureID texture) = 0;
    virtual void DrainMipmapQueue() = 0;
    virtual void ForgetMipmapGeneration(TextureID texture) = 0;
    // GL texture name and target of a texture ID; name 0 when the ID has none.
    virtual uint32_t GetTextureName(TextureID texture, uint32_t& target, int32_t& mipCount) = 0;

protected:
    ~FrameBufferDeviceGLES() = default;
};

class ContextManagerGLES;

class FrameBufferGLES
{
public:
    FrameBufferGLES(ApiGLES& api, ContextRecordGLES& context, FrameBufferDeviceGLES& device);
    ~FrameBufferGLES() = default;
    FrameBufferGLES(const FrameBufferGLES&) = delete;
    FrameBufferGLES& operator=(const FrameBufferGLES&) = delete;

    FramebufferHandle GetFramebuffer(const RenderTargetSetup& setup);
    void RegisterFramebuffer(const RenderTargetSetup& setup, FramebufferHandle handle);
    void SetRenderTargets(const RenderTargetSetup& setup);
    void ApplyPendingRenderTargets(bool skipEmulatedClear = false);
    void BindBackBuffer();
    // The context's default framebuffer (the shell's for the main display) wraps the back buffer of the
    // given size; the two back-buffer surfaces are answered.
    void Reinitialize(FramebufferHandle backBuffer, int32_t width, int32_t height, RenderSurfaceBase*& color,
                      RenderSurfaceBase*& depth);
    void InvalidateState();
    void BeginFrame();
    void EndFrame(bool separateStencil);
    void InvalidateAttachments(const bool* colors, bool depth, bool separateStencil);
    void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil);
    void SetViewport(const int32_t rect[4]);
    void SetScissor(const int32_t rect[4]);
    void DiscardContents(RenderSurfaceGLES& surface);
    // Unbinds and deletes every framebuffer that uses the surface here and queues it for the other contexts.
    void ReleaseSurface(RenderSurfaceGLES& surface, ContextManagerGLES& contexts);
    // Another context released the surface: drop it from the setups, delete its framebuffers when current.
    void ForgetSurface(const RenderSurfaceGLES& surface);

    const RenderTargetSetup& GetPendingSetup() const { return m_Pending; }
    const RenderTargetSetup& GetCurrentSetup() const { return m_Current; }
    FramebufferHandle GetCurrentHandle() const { return m_CurrentHandle; }
    FramebufferHandle GetDefaultHandle() const { return m_DefaultHandle; }
    bool IsPendingApplied() const { return !m_PendingNotApplied; }
    size_t GetCachedFramebufferCount() const { return m_Cache.size(); }
    RenderSurfaceGLES& GetBackBufferColor() { return m_BackColor; }
    RenderSurfaceGLES& GetBackBufferDepth() { return m_BackDepth; }
    // Resolves of multisampled layered surfaces go through it; unset (name -1) until such a setup is used.
    FramebufferHandle GetScratchHandle() const { return m_ScratchHandle; }

private:
    void MakeDefaultSetup(RenderTargetSetup& setup);
    void DeleteCachedIf(bool (*match)(const FramebufferKeyGLES&, const void*), const void* context);
    void IssueViewportAndScissor();
    void RunDeferredDeletions();
    void AttachTexture(uint32_t target, uint32_t attachment, const RenderTargetSetup& setup,
                       const RenderSurfaceGLES& surface, uint32_t name, uint32_t textureTarget, int32_t mipCount);
    void LabelFramebuffer(const FramebufferKeyGLES& key, uint32_t name);

    ApiGLES& m_Api;
    ContextRecordGLES& m_Context;
    FrameBufferDeviceGLES& m_Device;
    std::map<FramebufferKeyGLES, FramebufferHandle> m_Cache;
    RenderTargetSetup m_Default;
    RenderTargetSetup m_Current;
    FramebufferHandle m_CurrentHandle = {0, kAnyNativeContext};
    int32_t m_CurrentViewport[4] = {};
    int32_t m_CurrentScissor[4] = {};
    bool m_CurrentValid = false;
    RenderTargetSetup m_Pending;
    FramebufferHandle m_PendingHandle = {0, kAnyNativeContext};
    int32_t m_PendingViewport[4] = {};
    int32_t m_PendingScissor[4] = {};
    bool m_PendingValid = false;
    int32_t m_PendingLoad[kMaxColorRenderTargets + 1] = {};
    int32_t m_CurrentStore[kMaxColorRenderTargets + 1] = {};
    bool m_PendingNotApplied = true;
    FramebufferHandle m_DefaultHandle = {0, kAnyNativeContext};
    RenderSurfaceGLES m_BackColor = {};
    RenderSurfaceGLES m_BackDepth = {};
    dynamic_array<uint32_t> m_DeferredTextures;
    std::vector<uint32_t> m_DeferredRenderbuffers;
    FramebufferHandle m_ScratchHandle = {0xFFFFFFFFu, kNoNativeContext};
};
