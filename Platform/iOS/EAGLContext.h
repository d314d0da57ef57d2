#pragma once
// Stand-in for the platform's OpenGL ES context class on Mesa's EGL. Contexts live on EGL's surfaceless
// platform: no window and no pbuffer, so drawing goes into framebuffer objects, as it does on the device.
// Contexts created with a share group share their GL objects.
//
// The driver keeps threads of its own until its display is terminated, so the one display is opened
// with the first context and terminated with the last.

#include <map>
#include <memory>
#include <vector>

namespace ios
{
enum EAGLRenderingAPI
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
    // Host only: a desktop OpenGL 4.5 core context, for the engine's desktop OpenGL renderer.
    kEAGLRenderingAPIDesktopGL45 = 45,
};

struct Layer;

// The set of contexts that share GL objects.
class EAGLSharegroup;

class EAGLContext
{
public:
    // A new context of API 2, 3 or 45 with its own share group, or null when EGL cannot give one.
    static EAGLContext* Create(int api);
    // A new context in the share group of another (null: its own group).
    static EAGLContext* Create(int api, EAGLSharegroup* sharegroup);
    // A context current on this thread stops being current first.
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int API() const { return m_API; }
    EAGLSharegroup* sharegroup() const { return m_Sharegroup.get(); }
    // A small number that names the context in logs: 1 for the first context of the process, and so on.
    int handle() const { return m_Handle; }

    // The context current on the calling thread, or null.
    static EAGLContext* currentContext();
    // Makes the context current on the calling thread (null: none); false when EGL refuses.
    static bool setCurrentContext(EAGLContext* context);

    // The number of live contexts (the display is open while it is above 0).
    static int LiveContextCount();

    // renderbufferStorage:fromDrawable:: the bound renderbuffer gets RGBA8 storage of the layer's bounds
    // times its scale (headless: the layer's drawable is that renderbuffer); a null layer detaches it.
    // This context must be current. False when it is not or the layer has no pixels.
    bool renderbufferStorage(unsigned target, const Layer* layer);
    // presentRenderbuffer:: the bound renderbuffer's image is what the display shows; counted here. When
    // the host window shows the renderbuffer's layer, the image is copied into it.
    bool presentRenderbuffer(unsigned target);
    unsigned long long PresentedCount() const { return m_Presented; }

private:
    EAGLContext() = default;

    int m_API = 0;
    int m_Handle = 0;
    unsigned long long m_Presented = 0;
    void* m_EGLContext = nullptr;
    std::shared_ptr<EAGLSharegroup> m_Sharegroup;
    // The layer each renderbuffer was given storage from.
    std::map<unsigned, const Layer*> m_Drawables;
    std::vector<unsigned char> m_Readback;
};
} // namespace ios
