#pragma once
// The shell's video-texture tests: a Mesa context brought by the test, the main display's surface record with
// a context of its share group (what the texture cache is made on) current for the fixture's life, and
// reads of a texture's pixels and parameters. Test programs compile several files as one unit, some with the
// back end's prototype-free GL headers: the few calls here are looked up by name.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "Runtime/Export/ShellEvents.h"
#include "Tests/Support/GLTestContext.h"
#include "iOS/EAGLContext.h"
#include "iOS/Screen.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace video_texture_test
{
template <class F> F GL(const char* name)
{
    return reinterpret_cast<F>(eglGetProcAddress(name));
}

typedef std::array<uint8_t, 4> Rgba;

// One RGBA pixel of a 2D texture, read through a framebuffer of its own; the bindings are restored.
inline Rgba TexturePixel(uint32_t texture, int x, int y)
{
    GLint previous = 0;
    GL<PFNGLGETINTEGERVPROC>("glGetIntegerv")(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    GL<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers")(1, &framebuffer);
    GL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, framebuffer);
    GL<PFNGLFRAMEBUFFERTEXTURE2DPROC>("glFramebufferTexture2D")(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                                                texture, 0);
    Rgba pixel = {};
    GL<PFNGLREADPIXELSPROC>("glReadPixels")(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    GL<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer")(GL_FRAMEBUFFER, GLuint(previous));
    GL<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers")(1, &framebuffer);
    return pixel;
}

inline GLint GLTextureParameter(uint32_t texture, GLenum parameter)
{
    GLint previous = 0, value = 0;
    GL<PFNGLGETINTEGERVPROC>("glGetIntegerv")(GL_TEXTURE_BINDING_2D, &previous);
    GL<PFNGLBINDTEXTUREPROC>("glBindTexture")(GL_TEXTURE_2D, texture);
    GL<PFNGLGETTEXPARAMETERIVPROC>("glGetTexParameteriv")(GL_TEXTURE_2D, parameter, &value);
    GL<PFNGLBINDTEXTUREPROC>("glBindTexture")(GL_TEXTURE_2D, GLuint(previous));
    return value;
}

inline GLint BoundTexture()
{
    GLint bound = 0;
    GL<PFNGLGETINTEGERVPROC>("glGetIntegerv")(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

inline bool Near(int expected, int actual)
{
    return std::abs(expected - actual) <= 8;
}

// The main display's surface record on the test's context (API 2 or 3), its context current.
class MainDisplayContext
{
public:
    explicit MainDisplayContext(int api) : m_Context(api)
    {
        if (!m_Context.IsValid())
            return;
        ios::Screen::ResetScreens();
        DisplayManager::Destroy();
        ZorvaSetEAGLContext(m_Context.Context());
        DisplayManager::Instance().mainDisplay()->initRendering();
        m_Scope.reset(new ContextScopeGLES(ZorvaGetMainDisplayContextGLES()));
    }
    ~MainDisplayContext()
    {
        m_Scope.reset();
        DisplayManager::Destroy();
        ZorvaSetEAGLContext(nullptr);
        DeliverIosPlatformEvents();
        ResetDisplayList();
        ios::Screen::ResetScreens();
    }
    bool IsValid() const { return m_Context.IsValid() && ZorvaGetMainDisplayContextGLES() != nullptr; }

private:
    GLTestContext m_Context;
    std::unique_ptr<ContextScopeGLES> m_Scope;
};
} // namespace video_texture_test
