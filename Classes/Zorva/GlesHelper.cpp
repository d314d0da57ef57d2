/*
 * Builds, rebuilds, resolves and presents the OpenGL ES framebuffers behind one display surface.
 * The builders depend on each other's results: drawable first (it sets the colour format), then
 * target, then depth, then the engine's surface records. At the end of a frame PreparePresentGLES
 * resolves multisampling, scales the picture up to the system size and discards what is no longer
 * needed, after which PresentGLES shows the system renderbuffer. GL names live in the surface
 * record, where 0 means absent and decides which layout is in force. Capabilities and counters are
 * shared by the surfaces, and GL work runs inside a ContextScopeGLES.
 */
#include "Classes/Zorva/GlesHelper.h"

#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/CVTextureCache.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/CFType.h"
#include "iOS/EAGLContext.h"
#include "iOS/View.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
// The extension header needs the core header first.
#include <GLES2/gl2ext.h>

#include <initializer_list>

namespace
{
// All false until InitRenderingGLES or SetGlesSurfaceCaps fills it; a surface built before that
// gets no multisampling and a depth buffer without stencil.
GlesSurfaceCaps s_Caps = {};
GlesHelperCounters s_Counters = {};

constexpr uint32_t kColorFormatRGBA8 = 0x8058;
constexpr uint32_t kDepth24Stencil8 = 0x88F0;
constexpr uint32_t kDepthComponent24 = 0x81A6;

// Extension entry points are looked up by name: the platform's multisample calls are not in Mesa.
template <class F> F Proc(const char* name)
{
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

// Goes by the version of the live context, not the surface's api field. Without a context the
// answer is false, which sends callers down the extension route.
bool IsES3(const ZorvaDisplaySurfaceGLES* surface)
{
    return surface->context != nullptr && surface->context->API() > 2;
}

uint32_t GenRenderbuffer()
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    ++s_Counters.objectsCreated;
    return name;
}

uint32_t GenFramebuffer()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    ++s_Counters.objectsCreated;
    return name;
}

// Takes the name by reference and zeroes it, because the rest of the code reads a non-zero name as
// "this part exists". A second call then deletes nothing.
void DeleteRenderbuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteRenderbuffers(1, &name);
    name = 0;
}

void DeleteFramebuffer(uint32_t& name)
{
    if (name != 0)
        glDeleteFramebuffers(1, &name);
    name = 0;
}

// Allocates for the renderbuffer currently bound, so the caller binds it first. The size is the
// rendering size, not the system size.
void MultisampleStorage(const ZorvaDisplaySurfaceGLES* surface, uint32_t format)
{
    if (IsES3(surface))
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW,
                                         surface->targetH);
    else if (auto storage = Proc<PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC>("glRenderbufferStorageMultisampleAPPLE"))
        storage(GL_RENDERBUFFER, surface->msaaSamples, format, surface->targetW, surface->targetH);
}

// Discards attachments of the framebuffer bound to `target` (read or draw).
void Discard(const ZorvaDisplaySurfaceGLES* surface, GLenum target, int count, const GLenum* attachments)
{
    ++s_Counters.discards;
    if (IsES3(surface))
        glInvalidateFramebuffer(target, count, attachments);
    else if (auto discard = Proc<PFNGLDISCARDFRAMEBUFFEREXTPROC>("glDiscardFramebufferEXT"))
        discard(GL_FRAMEBUFFER, count, attachments); // OpenGL ES 2 knows only the combined target
    (void)target;
}

// A sample count of 0 or 1 means plain rendering, and so does a count of 4 when the capability is
// missing. The builders and the resolve step both ask here, so they agree on the layout.
bool UsesMultisampling(const ZorvaDisplaySurfaceGLES* surface)
{
    return s_Caps.multisampling && surface->msaaSamples > 1;
}

// The sample count is raised to at least 1: a surface with msaaSamples 0 is described with 1, one
// with 4 keeps 4.
ZorvaRenderSurfaceDesc TargetDesc(const ZorvaDisplaySurfaceGLES* surface)
{
    return ZorvaRenderSurfaceDesc{surface->targetW, surface->targetH, 1,
                                  static_cast<uint32_t>(surface->msaaSamples > 1 ? surface->msaaSamples : 1), true};
}

ZorvaRenderSurfaceDesc SystemDesc(const ZorvaDisplaySurfaceGLES* surface)
{
    return ZorvaRenderSurfaceDesc{surface->systemW, surface->systemH, 1, 1, true};
}
} // namespace

const GlesSurfaceCaps& GetGlesSurfaceCaps()
{
    return s_Caps;
}

void SetGlesSurfaceCaps(const GlesSurfaceCaps& caps)
{
    s_Caps = caps;
}

GlesHelperCounters& GetGlesHelperCounters()
{
    return s_Counters;
}

// Fills the capabilities that the builders read, so it has to run before them. The main display's
// surface decides the interface; without one the selected rendering API does.
void InitRenderingGLES()
{
    const ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    const int32_t api = surface != nullptr ? surface->api : ZorvaSelectedRenderingAPI();
    AssertMsg(api == apiOpenGLES2 || api == apiOpenGLES3, "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES2)
    {
        // Extensions can only be queried on a current context, hence the scope. Without a surface
        // it re-enters the context already current, which switches nothing.
        ContextScopeGLES scope(surface != nullptr ? surface->context : GetCurrentContextGLES());
        s_Caps.discard = ZorvaHasGLESExtension("GL_EXT_discard_framebuffer");
        s_Caps.multisampling = ZorvaHasGLESExtension("GL_APPLE_framebuffer_multisample");
        s_Caps.packedDepthStencil = ZorvaHasGLESExtension("GL_OES_packed_depth_stencil");
    }
    else
        s_Caps = GlesSurfaceCaps{true, true, true};
}

// With a context to share from, the api argument is ignored: contexts in one sharegroup must use
// the same API version, so the new one copies it from share.
ios::EAGLContext* CreateContextGLES(ios::EAGLContext* share, int32_t api)
{
    if (share != nullptr)
        return ios::EAGLContext::Create(share->API(), share->sharegroup());
    return ios::EAGLContext::Create(api);
}

void SetCurrentContextGLES(ios::EAGLContext* context)
{
    ios::EAGLContext::setCurrentContext(context);
}

ios::EAGLContext* GetCurrentContextGLES()
{
    return ios::EAGLContext::currentContext();
}

ContextScopeGLES::ContextScopeGLES(ios::EAGLContext* context)
{
    Enter(context);
}

// The cast holds only for records that are not Metal, so api is checked first. For a null or Metal
// surface Enter is skipped and the current context stays as it is.
ContextScopeGLES::ContextScopeGLES(const ZorvaDisplaySurfaceBase* surface)
{
    if (surface != nullptr && surface->api != apiMetal)
        Enter(static_cast<const ZorvaDisplaySurfaceGLES*>(surface)->context);
}

// Switches only when the wanted context differs from the current one, so nested scopes on the same
// context cost nothing. The engine's context record is changed together with the real context;
// changing one alone would let them disagree.
void ContextScopeGLES::Enter(ios::EAGLContext* context)
{
    m_Previous = GetCurrentContextGLES();
    m_Wanted = context;
    if (m_Wanted != m_Previous)
    {
        SetCurrentContextGLES(m_Wanted);
        ZorvaSetGLESContextRecord(m_Wanted);
        m_Switched = true;
    }
}

// Puts back the context found on entry, even when that was none. Scopes must therefore end in
// reverse order of their creation, as block scoping ensures.
ContextScopeGLES::~ContextScopeGLES()
{
    if (!m_Switched)
        return;
    SetCurrentContextGLES(m_Previous);
    ZorvaSetGLESContextRecord(m_Previous);
}

// Needs a live context if a system renderbuffer exists. Bindings are cleared first so that no
// deleted object stays bound through this path.
void ReleaseDrawableBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ContextScopeGLES scope(surface->context);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    ZorvaBindGLESFramebuffer(0, 0);
    if (surface->systemColorRB != 0)
    {
        glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
        // A null drawable detaches the layer's storage from the bound renderbuffer; this has to
        // happen while the name still exists and is bound.
        surface->context->renderbufferStorage(GL_RENDERBUFFER, nullptr);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        DeleteRenderbuffer(surface->systemColorRB);
    }
    // With neither a target nor a multisample framebuffer, the depth buffer is attached to the
    // system framebuffer and goes with it. Otherwise it belongs to one of the other two and is
    // kept.
    if (surface->targetFB == 0 && surface->msaaFB == 0)
        DeleteRenderbuffer(surface->depthRB);
    DeleteFramebuffer(surface->systemFB);
}

// Releases the old drawable first, so it can be called again after a size change. Layer properties
// are set before storage is requested from the layer.
void BuildDrawableBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ReleaseDrawableBufferGLES(surface);
    ContextScopeGLES scope(surface->context);
    if (surface->layer != nullptr)
    {
        if (ZorvaGetPreserveFramebufferAlpha())
        {
            // To let content beneath show through, the layer stops being opaque and gets a white
            // background with alpha 0.
            surface->layer->opaque = false;
            const float clear[4] = {1.0f, 1.0f, 1.0f, 0.0f};
            for (int i = 0; i < 4; ++i)
                surface->layer->backgroundColor[i] = clear[i];
        }
        else
            surface->layer->opaque = true;
        // The picture is not kept after presenting, so a new frame cannot count on finding the
        // previous one in the buffer.
        surface->layer->retainedBacking = false;
    }
    // Set here because BuildTargetBufferGLES allocates its multisample colour storage with this
    // format.
    surface->colorFormat = kColorFormatRGBA8;
    surface->systemColorRB = GenRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    surface->context->renderbufferStorage(GL_RENDERBUFFER, surface->layer);
    surface->systemFB = GenFramebuffer();
    ZorvaBindGLESFramebuffer(0, surface->systemFB);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRB);
}

// Removes the texture target and the multisample colour parts but leaves depthRB alone; that has
// its own release function.
void ReleaseTargetBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ContextScopeGLES scope(surface->context);
    if (surface->targetColorTex != 0)
    {
        // A cache texture's name is the cache's to delete.
        if (surface->cvTextureCacheTexture == nullptr)
            glDeleteTextures(1, &surface->targetColorTex);
        // Reported for both kinds of texture, since GL may hand the same name out again for
        // another texture.
        ZorvaForgetGLESTexture(surface->targetColorTex);
    }
    surface->targetColorTex = 0;
    ZorvaBindGLESFramebuffer(0, 0);
    ZorvaBindGLESFramebuffer(1, 0);
    // Order matters: the texture is released before the pixel buffer behind it, and the cache
    // last. CFRelease must not be given null, hence the check.
    for (void** reference : {&surface->cvTextureCacheTexture, &surface->cvPixelBuffer, &surface->cvTextureCache})
    {
        if (*reference != nullptr)
            ios::CFRelease(*reference);
        *reference = nullptr;
    }
    DeleteFramebuffer(surface->targetFB);
    DeleteRenderbuffer(surface->msaaColorRB);
    DeleteFramebuffer(surface->msaaFB);
}

// Chooses between four layouts, as the texture target and multisampling are decided independently.
// Rendering at 1280x720 on a 1920x1080 system size makes a texture target; at equal sizes without
// the texture cache there is none, and the frame goes straight to the system buffer or is resolved
// into it.
void BuildTargetBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ReleaseTargetBufferGLES(surface);
    ContextScopeGLES scope(surface->context);
    const bool offscreen = surface->targetW != surface->systemW || surface->targetH != surface->systemH;
    if (offscreen || surface->useCVTextureCache)
    {
        // Only a surface that asks for the texture cache renders into a pixel buffer the CPU reads back.
        if (surface->useCVTextureCache)
            surface->cvTextureCache = CreateCVTextureCache();
        if (surface->cvTextureCache != nullptr)
        {
            surface->cvTextureCacheTexture = CreateReadableRTFromCVTextureCache(
                surface->cvTextureCache, surface->targetW, surface->targetH, &surface->cvPixelBuffer);
            surface->targetColorTex = GetGLTextureFromCVTextureCache(surface->cvTextureCacheTexture);
        }
        // Still 0 when no cache was asked for or creating it gave nothing; an ordinary texture
        // then takes its place.
        if (surface->targetColorTex == 0)
            glGenTextures(1, &surface->targetColorTex);
        ++s_Counters.objectsCreated;
        // The caller's texture binding is saved here and restored at the end of the block, so
        // building a target doesn't disturb it.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, surface->targetColorTex);
        // The default minifying filter expects mipmaps, which this texture lacks, and OpenGL ES 2
        // requires clamping for sizes that are not powers of two. Linear filtering also smooths
        // the later scaling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A cache texture already has its storage in the pixel buffer; only an ordinary one is
        // allocated here.
        if (surface->cvTextureCacheTexture == nullptr)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetW, surface->targetH, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        surface->targetFB = GenFramebuffer();
        ZorvaBindGLESFramebuffer(0, surface->targetFB);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorTex, 0);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    if (UsesMultisampling(surface))
    {
        surface->msaaColorRB = GenRenderbuffer();
        glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRB);
        surface->msaaFB = GenFramebuffer();
        ZorvaBindGLESFramebuffer(0, surface->msaaFB);
        MultisampleStorage(surface, surface->colorFormat);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRB);
    }
}

void ReleaseDepthBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ContextScopeGLES scope(surface->context);
    DeleteRenderbuffer(surface->depthRB);
}

// Must follow the drawable and target builders, because it attaches to whichever framebuffer they
// left for the engine to draw into.
void BuildDepthBufferGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ReleaseDepthBufferGLES(surface);
    // The old buffer is already gone at this point, so depthRB stays 0 and BuildEngineSurfacesGLES
    // makes a depth record with no GL buffer of ours behind it.
    if (surface->disableDepthAndStencil)
        return;
    ContextScopeGLES scope(surface->context);
    surface->depthFormat = s_Caps.packedDepthStencil ? kDepth24Stencil8 : kDepthComponent24;
    surface->depthRB = GenRenderbuffer();
    glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRB);
    // Depth must have the same sample count as the colour attachment, or the framebuffer is
    // incomplete.
    if (!UsesMultisampling(surface))
        glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetW, surface->targetH);
    else
        MultisampleStorage(surface, surface->depthFormat);
    ZorvaBindGLESFramebuffer(0, surface->msaaFB != 0     ? surface->msaaFB
                                : surface->targetFB != 0 ? surface->targetFB
                                                         : surface->systemFB);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
    // Depth and stencil share one packed renderbuffer, attached at both points. Without the packed
    // format there is no stencil.
    if (s_Caps.packedDepthStencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRB);
}

// The multisample framebuffer wins over the target, and the target over the system one.
// BuildDepthBufferGLES makes the same choice, so a change to one must be made in the other.
uint32_t EngineFramebufferGLES(const ZorvaDisplaySurfaceGLES* surface)
{
    return surface->msaaFB != 0 ? surface->msaaFB : surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
}

// Translates the GL names into engine records. With 4 samples at a reduced size, the engine draws
// into msaaColorRB, resolvedColorBuffer wraps targetColorTex and systemColorBuffer wraps
// systemColorRB. Without multisampling the engine record wraps targetColorTex itself and
// resolvedColorBuffer stays null.
void BuildEngineSurfacesGLES(ZorvaDisplaySurfaceGLES* surface)
{
    ContextScopeGLES scope(surface->context);
    // Parts that the new layout does not have go.
    if (surface->msaaFB == 0 && surface->targetFB == 0)
    {
        // When the engine draws directly into the system framebuffer, its own colour and depth
        // records stand for it, so separate system records would be left over from an earlier
        // layout.
        for (RenderSurfaceBase** part : {&surface->systemColorBuffer, &surface->systemDepthBuffer})
        {
            ZorvaDestroyRenderSurface(*part);
            *part = nullptr;
        }
    }
    if (surface->msaaFB == 0 || surface->targetFB == 0)
    {
        ZorvaDestroyRenderSurface(surface->resolvedColorBuffer);
        surface->resolvedColorBuffer = nullptr;
    }
    const uint32_t framebuffer = EngineFramebufferGLES(surface);
    const bool msaa = surface->msaaFB != 0;
    const bool target = !msaa && surface->targetFB != 0;
    // Must pick the colour attachment of the framebuffer chosen above. Only the target case is a
    // texture; the other two are renderbuffers, which is what the flag passed below tells the
    // engine.
    const uint32_t colorSource = msaa     ? surface->msaaColorRB
                                 : target ? surface->targetColorTex
                                          : surface->systemColorRB;
    const ZorvaRenderSurfaceDesc targetDesc = TargetDesc(surface);
    ZorvaCreateGLESRenderSurface(&surface->engineColorBuffer, true, surface->colorFormat, colorSource, target,
                                 targetDesc);
    if (surface->depthRB != 0)
        ZorvaCreateGLESRenderSurface(&surface->engineDepthBuffer, false, surface->depthFormat, surface->depthRB, false,
                                     targetDesc);
    else
        ZorvaRecreateRenderSurface(&surface->engineDepthBuffer, false, targetDesc);
    ZorvaBindGLESTargets(surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);
    if (surface->msaaFB != 0 || surface->targetFB != 0)
    {
        ZorvaCreateGLESRenderSurface(&surface->systemColorBuffer, true, surface->colorFormat, surface->systemColorRB,
                                     false, SystemDesc(surface));
        ZorvaRecreateRenderSurface(&surface->systemDepthBuffer, false, SystemDesc(surface));
        ZorvaBindGLESTargets(surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFB);
        if (surface->msaaFB != 0 && surface->targetFB != 0)
        {
            ZorvaCreateGLESRenderSurface(&surface->resolvedColorBuffer, true, surface->colorFormat,
                                         surface->targetColorTex, true, targetDesc);
            // Resolving and scaling need colour only, so no depth record is paired with the target
            // framebuffer.
            ZorvaBindGLESTargets(surface->resolvedColorBuffer, nullptr, surface->targetFB);
        }
    }
}

void ReleaseEngineSurfacesGLES(ZorvaDisplaySurfaceGLES* surface)
{
    for (RenderSurfaceBase** part :
         {&surface->engineColorBuffer, &surface->systemColorBuffer, &surface->engineDepthBuffer,
          &surface->systemDepthBuffer, &surface->resolvedColorBuffer})
    {
        ZorvaDestroyRenderSurface(*part);
        *part = nullptr;
    }
}

void StartFrameRenderingGLES(ZorvaDisplaySurfaceGLES*) {}

void EndFrameRenderingGLES(ZorvaDisplaySurfaceGLES*) {}

// Steps run in a fixed order: resolve, screenshot, delegate, scaling, discard. Discarding earlier
// would destroy contents that a later step still reads.
void PreparePresentGLES(ZorvaDisplaySurfaceGLES* surface)
{
    {
        ContextScopeGLES scope(surface->context);
        if (UsesMultisampling(surface) && surface->msaaFB != 0)
        {
            // With a target the resolve lands there and is scaled afterwards; without one it goes
            // directly into the system framebuffer.
            const uint32_t destination = surface->targetFB != 0 ? surface->targetFB : surface->systemFB;
            // Target 0 may bind both: the draw side first.
            ZorvaBindGLESFramebuffer(0, destination);
            ZorvaBindGLESFramebuffer(1, surface->msaaFB);
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // The resolve copies colour only, so multisampled depth and stencil are dropped
            // beforehand and need not be written back to memory.
            if (IsES3(surface) || s_Caps.discard)
                Discard(surface, GL_READ_FRAMEBUFFER, 2, depthStencil);
            ++s_Counters.resolves;
            // Source and destination rectangles are identical because a multisample blit cannot
            // scale; scaling is left to the texture blit below.
            if (IsES3(surface))
                glBlitFramebuffer(0, 0, surface->targetW, surface->targetH, 0, 0, surface->targetW, surface->targetH,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
            else if (auto resolve =
                         Proc<PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC>("glResolveMultisampleFramebufferAPPLE"))
                resolve();
        }
        // A frame whose drawing was discarded holds no picture: the capture waits for the next, which is filled.
        if (surface->allowScreenshot && ZorvaIsScreenshotCapturePending() && !ZorvaIsBackBufferDrawingDiscarded())
        {
            // Reads from the resolved, single-sample framebuffer, since pixels cannot be read
            // directly from a multisampled one. The capture is taken at the rendering size, before
            // scaling.
            ZorvaBindGLESFramebuffer(1, surface->targetFB != 0 ? surface->targetFB : surface->systemFB);
            ZorvaCaptureScreenshotNow();
        }
    }
    RenderPluginDelegate* delegate = ZorvaGetRenderDelegate();
    // Called only if the delegate's mask announces it, once the picture is resolved but not yet
    // scaled, and after the surface's context scope has closed.
    if (delegate != nullptr && (delegate->RenderRespondsTo() & RenderPluginDelegate::kOnFrameResolved) != 0)
        delegate->OnFrameResolved();
    if (surface->targetColorTex != 0)
    {
        ContextScopeGLES scope(ZorvaGetMainScreenContextGLES());
        AssertMsg(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr,
                  "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // The source has to be a texture: the resolved one under multisampling, otherwise the
        // engine's colour buffer, which is then the target texture itself.
        ZorvaBlitLowerResTexture(surface->resolvedColorBuffer != nullptr ? surface->resolvedColorBuffer
                                                                         : surface->engineColorBuffer,
                                 surface->systemColorBuffer, surface->systemDepthBuffer);
    }
    if (s_Caps.discard)
    {
        ContextScopeGLES scope(surface->context);
        const GLenum all[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFB != 0)
        {
            ZorvaBindGLESFramebuffer(1, surface->msaaFB);
            Discard(surface, GL_READ_FRAMEBUFFER, 3, all);
        }
        if (surface->targetFB != 0)
        {
            ZorvaBindGLESFramebuffer(0, surface->targetFB);
            Discard(surface, GL_DRAW_FRAMEBUFFER, 3, all);
        }
        ZorvaBindGLESFramebuffer(0, surface->systemFB);
        // Starts at the second entry, leaving out colour: the system colour buffer holds the
        // picture PresentGLES is about to show.
        Discard(surface, GL_DRAW_FRAMEBUFFER, 2, all + 1);
    }
}

// Does nothing before the drawable is built or after it is released. Presenting shows whichever
// renderbuffer is bound, so the system one is bound first, and only a successful present is
// counted.
void PresentGLES(ZorvaDisplaySurfaceGLES* surface)
{
    if (surface->context == nullptr || surface->systemColorRB == 0)
        return;
    ContextScopeGLES scope(surface->context);
    glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRB);
    if (surface->context->presentRenderbuffer(GL_RENDERBUFFER))
        ++s_Counters.presents;
}

void ZorvaGLESReservedRequest() {}
