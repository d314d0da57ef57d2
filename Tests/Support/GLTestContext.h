#pragma once
// An OpenGL ES context for tests: a surfaceless EAGLContext made current on the calling thread for the
// fixture's life, the context record that the call layer's state reset reads, and pixel readback.
// The capabilities record is global: the fixture restores it, so that other tests see what they saw.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Tests/Support/GLDriver.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ios
{
class EAGLContext;
}
struct GraphicsCaps;

class GLTestContext
{
public:
    explicit GLTestContext(int api = 3);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    ios::EAGLContext* Context() const { return m_Context; }
    NativeContextGLES Native() const;
    // Default framebuffer {0, this context}; no vertex array object of its own.
    ContextRecordGLES Record() const;

    // One RGBA8 pixel of the bound read framebuffer.
    static std::array<uint8_t, 4> ReadPixel(ApiGLES& api, int x, int y);

private:
    ios::EAGLContext* m_Context = nullptr;
    ios::EAGLContext* m_Previous = nullptr;
    std::unique_ptr<GraphicsCaps> m_SavedCaps;
};
