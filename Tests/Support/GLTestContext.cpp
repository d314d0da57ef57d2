/*
 * Makes a new context current and, at the end, puts back the previous one together with a copy of
 * the global capabilities taken before the context existed.
 */
#include "Tests/Support/GLTestContext.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "iOS/EAGLContext.h"

GLTestContext::GLTestContext(int api) : m_SavedCaps(new GraphicsCaps(GetGraphicsCaps()))
{
    m_Previous = ios::EAGLContext::currentContext();
    m_Context = ios::EAGLContext::Create(api);
    if (m_Context != nullptr && !ios::EAGLContext::setCurrentContext(m_Context))
    {
        // A context that cannot be made current is dropped, so a non-null m_Context means that it
        // was current after construction.
        delete m_Context;
        m_Context = nullptr;
    }
    if (m_Context != nullptr)
        KeepGLDriverLoaded();
}

GLTestContext::~GLTestContext()
{
    // The previous context comes back before the delete, so the context being deleted is no longer
    // current.
    ios::EAGLContext::setCurrentContext(m_Previous);
    delete m_Context;
    GetGraphicsCaps() = *m_SavedCaps;
}

NativeContextGLES GLTestContext::Native() const
{
    return reinterpret_cast<NativeContextGLES>(m_Context);
}

ContextRecordGLES GLTestContext::Record() const
{
    ContextRecordGLES record;
    record.context = Native();
    record.defaultFramebuffer = {0, Native()};
    return record;
}

std::array<uint8_t, 4> GLTestContext::ReadPixel(ApiGLES& api, int x, int y)
{
    std::array<uint8_t, 4> pixel = {0, 0, 0, 0};
    api.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}
