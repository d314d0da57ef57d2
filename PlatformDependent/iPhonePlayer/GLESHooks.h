#pragma once
// What the OpenGL ES device calls of the platform: the master context and the main display surface's
// context, context validity, and the hand-off of each finished frame to the display.

#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <cstdint>

namespace ios
{
class EAGLContext;
}

// Remembers the rendering interface's context, lets the main display create its surface and makes the
// surface's context current (none when the display has none); answers whether a master context exists.
bool CreateMasterGraphicsContext();
// Makes the main display surface's context current; true.
bool MakeMasterContextCurrent();
void ClearCurrentGraphicsContext();
ios::EAGLContext* GetCurrentGraphicsContext();
ios::EAGLContext* GetMasterGraphicsContext();
// Usable; lost is always false here.
bool CheckGraphicsContextValid(bool& lost);
// What the device hands over with each frame it presents: the frame's statistics, its newest timing and
// the number of frames presented so far.
struct PresentedFrameGLES
{
    GfxDrawStats stats;
    FrameTiming timing;
    uint64_t frame;
};
// After the device presents: the frame's record is kept and the main display shows the frame.
void ReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing);
const PresentedFrameGLES& GetLastPresentedFrameGLES();
// The device is gone: the display's surface and the remembered contexts are released.
void ReleaseGraphicsContexts();
