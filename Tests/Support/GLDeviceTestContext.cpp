/*
 * Builds the device objects bottom up: a current native context, the call layer initialised on it,
 * the state record and the constant buffers, then publishes pointers to them. Teardown unpublishes
 * first and runs while the native context still exists, because the two context members are
 * declared before the others and so are destroyed last. If no native context can be made, m_Api
 * stays null, which IsValid reports and the destructor checks.
 */
#include "Tests/Support/GLDeviceTestContext.h"

#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Tests/Support/GLDriver.h"
#include "Tests/Support/LogCapture.h"
#include "iOS/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

DesktopGLTestContext::DesktopGLTestContext()
{
    if (!m_Display.IsValid())
        return;
    // Read before the ES context is released: with no context current, EGL reports no current
    // display.
    EGLDisplay display = eglGetCurrentDisplay();
    // The ES context stops being current, so that its record of the current context stays true.
    ios::EAGLContext::setCurrentContext(nullptr);
    // The bound API is per-thread state that decides which kind of context eglCreateContext makes,
    // so both failure paths and the destructor set it back to ES.
    eglBindAPI(EGL_OPENGL_API);
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
    {
        eglBindAPI(EGL_OPENGL_ES_API);
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        eglDestroyContext(display, context);
        eglBindAPI(EGL_OPENGL_ES_API);
        return;
    }
    m_Context = context;
    KeepGLDriverLoaded();
}

DesktopGLTestContext::~DesktopGLTestContext()
{
    if (m_Context == nullptr)
        return;
    EGLDisplay display = eglGetCurrentDisplay();
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, m_Context);
    // ES is bound again before m_Display, which is destroyed after this body, deals with its own
    // context.
    eglBindAPI(EGL_OPENGL_ES_API);
}

GLDeviceTestContext::GLDeviceTestContext(int32_t level)
{
    NativeContextGLES native;
    if (level >= kContextLevelDesktopFirst)
    {
        m_Desktop.reset(new DesktopGLTestContext());
        if (!m_Desktop->IsValid())
            return;
        native = m_Desktop->Native();
    }
    else
    {
        m_ES.reset(new GLTestContext());
        if (!m_ES->IsValid())
            return;
        native = m_ES->Native();
    }
    m_Api.reset(new ApiGLES());
    {
        LogCapture quiet;
        m_Api->Init(level);
    }
    ContextRecordGLES record;
    record.context = native;
    record.defaultFramebuffer = {0, native};
    m_Api->ResetState(record);
    m_State.reset(new DeviceStateGLES(*m_Api));
    m_State->Reset(record);
    m_ConstantBuffers.reset(new ConstantBufferListGLES());
    m_DeviceContext = DeviceContextGLES{m_Api.get(), m_State.get(), m_ConstantBuffers.get()};
    SetDeviceContextGLES(&m_DeviceContext);
}

GLDeviceTestContext::~GLDeviceTestContext()
{
    if (m_Api == nullptr)
        return;
    // Unpublished first, so that the global pointer does not outlive the objects it leads to.
    SetDeviceContextGLES(nullptr);
    if (m_Renderbuffer != 0)
    {
        m_Api->DeleteFramebuffer(m_Target, {0, m_Target.context});
        m_Api->gl.glDeleteRenderbuffers(1, &m_Renderbuffer);
    }
    m_ConstantBuffers.reset();
    DestroyBufferManagerGLES();
    m_State.reset();
    m_Api.reset();
}

bool GLDeviceTestContext::IsValid() const
{
    return m_Api != nullptr;
}

// Needs a valid fixture, as m_Api is dereferenced unchecked.
void GLDeviceTestContext::MakeColorTarget(int width, int height)
{
    ApiGLES& api = *m_Api;
    api.gl.glGenRenderbuffers(1, &m_Renderbuffer);
    api.gl.glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffer);
    api.gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    m_Target = api.GenFramebuffer();
    // Both targets are bound: the attachment below goes through GL_DRAW_FRAMEBUFFER, while
    // ReadPixel reads from the read framebuffer.
    api.BindFramebuffer(0, m_Target);
    api.BindFramebuffer(1, m_Target);
    api.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffer);
    api.gl.glViewport(0, 0, width, height);
}
