/*
 * Creates OpenGL contexts without a window, tracks which one is current on each thread, and copies
 * presented renderbuffers to the host window. One process-wide display state, guarded by its
 * mutex, is opened by the first Create and closed when the last context is destroyed. To show an
 * image, a context is made current, renderbufferStorage ties the bound renderbuffer to a layer,
 * and presentRenderbuffer reads that renderbuffer back if the window shows the layer.
 */
#include "iOS/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include "Platform/iOS/HostWindow.h"
#include "Platform/iOS/View.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace ios
{
// Create and the context destructor change both lists together, under the display mutex. Contexts
// own the group through shared pointers, while the lists hold plain pointers, so the group does
// not keep its members alive.
class EAGLSharegroup
{
public:
    // Live members; a new member shares with the first.
    std::vector<EAGLContext*> members;
    std::vector<void*> eglContexts;
};

namespace
{
// The mutex guards the other fields and the share groups' lists. OpenDisplay and
// CloseDisplayIfUnused do not lock it themselves; their callers must hold it.
struct DisplayState
{
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
    int liveContexts = 0;
    int nextHandle = 1;
};

// Allocated once and not freed, so a context destroyed during process exit still finds its mutex
// and display.
DisplayState& GetDisplayState()
{
    static DisplayState* s_State = new DisplayState();
    return *s_State;
}

// Mirrors what EGL has current on this thread. It has to change together with the EGL call, since
// setCurrentContext skips EGL when the requested context is already recorded here.
thread_local EAGLContext* t_CurrentContext = nullptr;

EGLenum EGLAPIOf(int api)
{
    return api == kEAGLRenderingAPIDesktopGL45 ? EGL_OPENGL_API : EGL_OPENGL_ES_API;
}

// EGL keeps one current context per client API: the context of the other API is released first, so that
// at most one of ours is current on the thread. The ES API stays bound afterwards.
bool MakeCurrentEGL(EGLDisplay display, EAGLContext* previous, int previousAPI, int api, EGLContext context)
{
    if (previous != nullptr && EGLAPIOf(previousAPI) != EGLAPIOf(api))
    {
        // eglMakeCurrent acts on the bound API only, so the old API must be bound before its
        // context can be released.
        eglBindAPI(EGLAPIOf(previousAPI));
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglBindAPI(EGLAPIOf(api));
    const bool made = eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    eglBindAPI(EGL_OPENGL_ES_API);
    return made;
}

bool HasClientExtension(const char* name)
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length)
    {
        // Accepts whole names only: a search for EGL_EXT_a inside EGL_EXT_ab is rejected, because
        // the character after the match is neither a space nor the end.
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    }
    return false;
}

#if defined(__SANITIZE_ADDRESS__)
// The driver frees some of its own allocations only when the process ends. Kept mapped, its frames keep their
// module name in a leak report, so that the test configuration's suppressions can name the driver; once
// unloaded they would be unknown addresses.
void KeepDriverModulesLoaded()
{
    // RTLD_NOLOAD finds a module only if it is already in the process, and RTLD_NODELETE then pins
    // it. This has to run after eglInitialize, when the driver has been loaded.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name != nullptr && std::strstr(name, "/dri/") != nullptr)
                dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            // Zero continues the walk, as more than one module may match.
            return 0;
        },
        nullptr);
}
#else
void KeepDriverModulesLoaded() {}
#endif

// Opens the surfaceless display; the caller holds the lock.
EGLDisplay OpenDisplay(DisplayState& state)
{
    if (state.display != EGL_NO_DISPLAY)
        return state.display;
    if (!HasClientExtension("EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    // An extension function is not necessarily exported by the library, so its address is asked
    // for at run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    if (!eglInitialize(display, nullptr, nullptr))
    {
        eglReleaseThread();
        return EGL_NO_DISPLAY;
    }
    KeepDriverModulesLoaded();
    // Stored only after initialization has succeeded, so after a failure the next Create tries
    // again from the start.
    state.display = display;
    return display;
}

// With the last context the driver's threads go too.
void CloseDisplayIfUnused(DisplayState& state)
{
    // Does nothing while a context is alive, so it can be called after each failed creation or
    // destruction. Clearing the display lets a later Create open it anew.
    if (state.liveContexts > 0 || state.display == EGL_NO_DISPLAY)
        return;
    eglTerminate(state.display);
    eglReleaseThread();
    state.display = EGL_NO_DISPLAY;
}
} // namespace

EAGLContext* EAGLContext::Create(int api)
{
    return Create(api, nullptr);
}

// The group is given as a plain pointer, so one of its contexts must be alive during the call.
// Shared ownership is then copied from the group's first member.
EAGLContext* EAGLContext::Create(int api, EAGLSharegroup* sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3 && api != kEAGLRenderingAPIDesktopGL45)
        return nullptr;
    DisplayState& state = GetDisplayState();
    std::lock_guard<std::mutex> lock(state.mutex);
    EGLDisplay display = OpenDisplay(state);
    if (display == EGL_NO_DISPLAY)
        return nullptr;
    EGLContext share = EGL_NO_CONTEXT;
    if (sharegroup != nullptr && !sharegroup->eglContexts.empty())
        share = sharegroup->eglContexts.front();
    const bool desktop = api == kEAGLRenderingAPIDesktopGL45;
    // The API value doubles as the major version: 2 asks for ES 2.0 and 3 for ES 3.0.
    const EGLint es[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    const EGLint core[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    eglBindAPI(EGLAPIOf(api));
    EGLContext eglContext = eglCreateContext(display, EGL_NO_CONFIG_KHR, share, desktop ? core : es);
    eglBindAPI(EGL_OPENGL_ES_API);
    if (eglContext == EGL_NO_CONTEXT)
    {
        // If this was to be the first context, the display was opened just for it and is closed
        // again; with other contexts alive it stays open.
        CloseDisplayIfUnused(state);
        return nullptr;
    }
    EAGLContext* context = new EAGLContext();
    context->m_API = api;
    // The counter is not reset when the display closes, so a handle is not given out twice.
    context->m_Handle = state.nextHandle++;
    context->m_EGLContext = eglContext;
    // A group lives as long as any of its contexts.
    if (sharegroup != nullptr && !sharegroup->members.empty())
        context->m_Sharegroup = sharegroup->members.front()->m_Sharegroup;
    else
        context->m_Sharegroup = std::make_shared<EAGLSharegroup>();
    context->m_Sharegroup->members.push_back(context);
    context->m_Sharegroup->eglContexts.push_back(eglContext);
    ++state.liveContexts;
    return context;
}

EAGLContext::~EAGLContext()
{
    DisplayState& state = GetDisplayState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (t_CurrentContext == this)
    {
        // Released before it is destroyed, because EGL puts off destroying a context that is still
        // current. No previous context is passed, as only this context's own API is involved.
        MakeCurrentEGL(state.display, nullptr, m_API, m_API, EGL_NO_CONTEXT);
        t_CurrentContext = nullptr;
    }
    eglDestroyContext(state.display, m_EGLContext);
    auto& members = m_Sharegroup->members;
    auto& eglContexts = m_Sharegroup->eglContexts;
    members.erase(std::find(members.begin(), members.end(), this));
    eglContexts.erase(std::find(eglContexts.begin(), eglContexts.end(), m_EGLContext));
    // The count must drop before the check below, or the last context would leave the display
    // open.
    --state.liveContexts;
    CloseDisplayIfUnused(state);
}

EAGLContext* EAGLContext::currentContext()
{
    return t_CurrentContext;
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    DisplayState& state = GetDisplayState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (context == t_CurrentContext)
        return true;
    if (state.display == EGL_NO_DISPLAY)
    {
        // No context is alive, so none can be current.
        t_CurrentContext = nullptr;
        return context == nullptr;
    }
    const EGLContext eglContext = context != nullptr ? context->m_EGLContext : EGL_NO_CONTEXT;
    // The ES 3 value is only a filler: with no current context, MakeCurrentEGL ignores the
    // previous API, and a null request has already returned above.
    const int previousAPI = t_CurrentContext != nullptr ? t_CurrentContext->m_API : kEAGLRenderingAPIOpenGLES3;
    // Releasing makes the current context's API let go of it.
    const int api = context != nullptr ? context->m_API : previousAPI;
    if (!MakeCurrentEGL(state.display, t_CurrentContext, previousAPI, api, eglContext))
        return false;
    t_CurrentContext = context;
    return true;
}

int EAGLContext::LiveContextCount()
{
    DisplayState& state = GetDisplayState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.liveContexts;
}
} // namespace ios

namespace ios
{
bool EAGLContext::renderbufferStorage(unsigned target, const Layer* layer)
{
    // GL calls go to the thread's current context, so without this check another context's
    // renderbuffer would be changed.
    if (currentContext() != this)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    if (layer == nullptr)
    {
        // Detaching leaves the renderbuffer without storage.
        glRenderbufferStorage(target, GL_RGBA8, 0, 0);
        m_Drawables.erase(static_cast<unsigned>(bound));
        return true;
    }
    // Fractions are cut off: a width of 10.25 at scale 1.5 is 15.375 and gives 15 pixels.
    const int width = static_cast<int>(layer->bounds.width * layer->contentsScale);
    const int height = static_cast<int>(layer->bounds.height * layer->contentsScale);
    // Refused before any storage call, so the renderbuffer keeps its earlier storage and layer.
    if (width <= 0 || height <= 0)
        return false;
    glRenderbufferStorage(target, GL_RGBA8, width, height);
    // Keyed by renderbuffer name, so new storage for the same renderbuffer replaces its layer. The
    // map does not own the layer.
    m_Drawables[static_cast<unsigned>(bound)] = layer;
    return true;
}

bool EAGLContext::presentRenderbuffer(unsigned target)
{
    if (currentContext() != this)
        return false;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    auto drawable = m_Drawables.find(static_cast<unsigned>(bound));
    // A renderbuffer without a shown layer skips the costly readback, but is still flushed and
    // counted as presented.
    if (drawable != m_Drawables.end() && HostWindow::Shows(drawable->second))
    {
        GLint width = 0, height = 0, previous = 0;
        glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_WIDTH, &width);
        glGetRenderbufferParameteriv(target, GL_RENDERBUFFER_HEIGHT, &height);
        if (width > 0 && height > 0)
        {
            // Read through a framebuffer of our own; the engine's binding comes back after.
            // OpenGL ES 2 has the combined target only.
            const GLenum read = m_API == kEAGLRenderingAPIOpenGLES2 ? GL_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
            glGetIntegerv(read == GL_FRAMEBUFFER ? GL_FRAMEBUFFER_BINDING : GL_READ_FRAMEBUFFER_BINDING, &previous);
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(read, framebuffer);
            glFramebufferRenderbuffer(read, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, GLuint(bound));
            // Four bytes a pixel: 640 by 960 needs 2,457,600. The width is widened first so that
            // the product is computed in size_t. The buffer is a member, so its memory is reused
            // from frame to frame.
            m_Readback.resize(static_cast<size_t>(width) * height * 4);
            // The first row read is the bottom one, as GL's origin is the lower left. Rows of
            // four-byte pixels need no padding at the default pack alignment.
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, m_Readback.data());
            glBindFramebuffer(read, GLuint(previous));
            glDeleteFramebuffers(1, &framebuffer);
            HostWindow::Present(m_Readback.data(), width, height);
        }
    }
    glFlush();
    ++m_Presented;
    return true;
}
} // namespace ios
