#pragma once
// One record per native GL context: the context's FrameBufferGLES and its default vertex array object.
// Framebuffer objects are not shared between contexts, so each context keeps its own cache; a context that
// releases a surface reaches the others through their deferred deletions.

#include "Runtime/GfxDevice/opengles/FrameBufferGLES.h"

#include <map>
#include <memory>

// MakeCurrent's "whatever context is current on this thread".
constexpr NativeContextGLES kCurrentNativeContext = 1;

class ContextManagerGLES
{
public:
    explicit ContextManagerGLES(FrameBufferDeviceGLES& device) : m_Device(device) {}
    ~ContextManagerGLES();
    ContextManagerGLES(const ContextManagerGLES&) = delete;
    ContextManagerGLES& operator=(const ContextManagerGLES&) = delete;

    // Null when no context can be made current.
    ContextRecordGLES* MakeCurrent(ApiGLES& api, NativeContextGLES context);
    FrameBufferGLES* GetCurrentFrameBuffer() const { return m_CurrentRecord ? m_CurrentRecord->frameBuffer : nullptr; }
    ContextRecordGLES* GetCurrentRecord() const { return m_CurrentRecord; }
    VertexArrayHandle GetCurrentVertexArray(ApiGLES& api);
    // Every context but the current one forgets the surface (deferred deletion).
    void ForgetSurfaceInOtherContexts(const RenderSurfaceGLES& surface);
    // The contexts were lost: caches emptied without GL deletes.
    void ReleaseAll(ApiGLES& api);
    size_t GetContextCount() const { return m_Records.size(); }

private:
    FrameBufferDeviceGLES& m_Device;
    std::map<NativeContextGLES, std::unique_ptr<ContextRecordGLES>> m_Records;
    NativeContextGLES m_Current = kNoNativeContext;
    ContextRecordGLES* m_CurrentRecord = nullptr;
    NativeContextGLES m_Primary = kNoNativeContext;
    ContextRecordGLES* m_PrimaryRecord = nullptr;
};
