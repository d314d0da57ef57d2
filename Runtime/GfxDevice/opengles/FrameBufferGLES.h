#pragma once
// Identity of GL framebuffer and vertex array objects, and the per-context record that the call layer
// reads at a state reset. The framebuffer cache and the context manager that own these records build on
// them; until they exist, the context record is filled by whoever makes a context current.

#include <cstdint>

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
