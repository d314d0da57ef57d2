/*
 * Keeps one off-screen render target, with its own GL context, in a file-wide surface record that
 * the other functions read. The interface context and the screen size have to be set before the
 * surface is made, because they are read only then. A non-null surface context is the mark that a
 * surface exists: creating, presenting and destroying all test it first. Destroying resets the
 * record, after which a new surface can be made.
 */
#include "Classes/MainDisplayGLES.h"

#include "Runtime/GfxDevice/opengles/EntryPointsGLES.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "iOS/EAGLContext.h"

namespace
{
ios::EAGLContext* s_InterfaceContext = nullptr;
int32_t s_ScreenWidth = 640;
int32_t s_ScreenHeight = 1136;
MainDisplaySurfaceGLES s_Surface;

template <class F> F Proc(const char* name)
{
    // The entry point is looked up by name at each call and nothing is cached, so F must match the
    // named function's signature.
    return reinterpret_cast<F>(GetGLProcAddress(name));
}

// Needs a current context. The renderbuffer binding is left at 0, not at what it was before.
uint32_t MakeRenderbuffer(uint32_t internalFormat, int32_t width, int32_t height)
{
    GLuint name = 0;
    Proc<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers")(1, &name);
    Proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, name);
    Proc<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage")(GL_RENDERBUFFER, internalFormat, width, height);
    Proc<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer")(GL_RENDERBUFFER, 0);
    return name;
}
} // namespace

void ZorvaSetEAGLContext(ios::EAGLContext* context)
{
    s_InterfaceContext = context;
}

ios::EAGLContext* ZorvaGetEAGLContext()
{
    return s_InterfaceContext;
}

void ZorvaSetMainScreenSize(int32_t width, int32_t height)
{
    s_ScreenWidth = width;
    s_ScreenHeight = height;
}

void ZorvaInitMainDisplayRendering()
{
    // A second call changes nothing, so a new screen size takes effect only after the surface is
    // destroyed and made again.
    if (s_Surface.context != nullptr || s_InterfaceContext == nullptr)
        return;
    ios::EAGLContext* context = ios::EAGLContext::Create(s_InterfaceContext->API(), s_InterfaceContext->sharegroup());
    if (context == nullptr || !ios::EAGLContext::setCurrentContext(context))
    {
        // The context is not in the record yet, so a failure leaves no surface and a later call
        // can try again.
        delete context;
        return;
    }
    s_Surface.context = context;
    s_Surface.width = s_ScreenWidth;
    s_Surface.height = s_ScreenHeight;
    s_Surface.presentedFrames = 0;
    s_Surface.colorBuffer = MakeRenderbuffer(GL_RGBA8, s_ScreenWidth, s_ScreenHeight);
    s_Surface.depthBuffer = MakeRenderbuffer(GL_DEPTH24_STENCIL8, s_ScreenWidth, s_ScreenHeight);

    // The framebuffer binding is saved and put back at the end, so the new framebuffer is bound
    // only while its buffers are attached.
    GLint previous = 0;
    Proc<PFNGLGETINTEGERVPROC>("glGetIntegerv")(GL_FRAMEBUFFER_BINDING, &previous);
    Proc<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &s_Surface.framebuffer);
    Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, s_Surface.framebuffer);
    auto attach = Proc<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s_Surface.colorBuffer);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s_Surface.depthBuffer);
    // One packed buffer serves both attachments, since its format holds 24 depth bits and 8
    // stencil bits.
    attach(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s_Surface.depthBuffer);
    Proc<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, GLuint(previous));
}

ios::EAGLContext* ZorvaGetMainDisplayContextGLES()
{
    return s_Surface.context;
}

const MainDisplaySurfaceGLES& ZorvaGetMainDisplaySurfaceGLES()
{
    return s_Surface;
}

bool ZorvaPresentMainDisplay()
{
    if (s_Surface.context == nullptr)
        return false;
    ++s_Surface.presentedFrames;
    return true;
}

void ZorvaDestroyMainDisplayRendering()
{
    if (s_Surface.context == nullptr)
        return;
    ios::EAGLContext* previous = ios::EAGLContext::currentContext();
    // The names belong to the surface's context, so it must be current while they are deleted.
    if (ios::EAGLContext::setCurrentContext(s_Surface.context))
    {
        Proc<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")(1, &s_Surface.framebuffer);
        const GLuint buffers[2] = {s_Surface.colorBuffer, s_Surface.depthBuffer};
        Proc<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers")(2, buffers);
    }
    // The caller's context comes back, unless it is the one about to be deleted; then none stays
    // current.
    ios::EAGLContext::setCurrentContext(previous != s_Surface.context ? previous : nullptr);
    delete s_Surface.context;
    s_Surface = MainDisplaySurfaceGLES();
}
