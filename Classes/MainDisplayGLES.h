#pragma once
// The main display's OpenGL ES rendering surface, headless: instead of a layer's drawable, an RGBA8 colour
// renderbuffer of the main screen's size, a D24S8 depth renderbuffer and the framebuffer that holds both,
// on a context that shares the rendering interface's API and share group. Presenting counts frames.
// The screen size and the rendering interface's context are injectable (tests, headless runs).

#include <cstdint>

namespace ios
{
class EAGLContext;
}

struct MainDisplaySurfaceGLES
{
    ios::EAGLContext* context = nullptr;
    uint32_t colorBuffer = 0;
    uint32_t depthBuffer = 0;
    uint32_t framebuffer = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t presentedFrames = 0;
};

// The context made when the rendering interface was chosen; null when none was made.
void ZorvaSetEAGLContext(ios::EAGLContext* context);
ios::EAGLContext* ZorvaGetEAGLContext();
// The main screen's size in pixels.
void ZorvaSetMainScreenSize(int32_t width, int32_t height);

// Creates the surface once (nothing without a rendering-interface context); leaves the surface's context
// current when it made one.
void ZorvaInitMainDisplayRendering();
ios::EAGLContext* ZorvaGetMainDisplayContextGLES();
const MainDisplaySurfaceGLES& ZorvaGetMainDisplaySurfaceGLES();
// presentRenderbuffer: counts the frame; false without a surface.
bool ZorvaPresentMainDisplay();
// Deletes the surface's GL objects and its context.
void ZorvaDestroyMainDisplayRendering();
