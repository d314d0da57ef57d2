#pragma once
// The player's platform hooks: what the OpenGL ES device calls of the platform (the master context and the
// main display surface's context, context validity, the main display's back buffer, the hand-off of each
// finished frame to the application controller), and the bridge for unhandled script exceptions.

#include "Runtime/GfxDevice/FrameTimingManager.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/ZorvaFrameStats.h"

#include "Runtime/Misc/PlatformShell.h"

#include <cstdint>

namespace ios
{
class EAGLContext;
}

// Remembers the rendering interface's context, lets the main display create its surface and makes the
// surface's context current; answers whether a master context exists.
bool CreateMasterGraphicsContext();
// Makes the main display surface's context current (the master context once the display has none); true.
bool MakeMasterContextCurrent();
void ClearCurrentGraphicsContext();
ios::EAGLContext* GetCurrentGraphicsContext();
ios::EAGLContext* GetMasterGraphicsContext();
// Usable; lost is always false here.
bool CheckGraphicsContextValid(bool& lost);
// For the main display's context: the framebuffer the engine renders into and its size; false for others.
bool GetMainDisplayBackBufferGLES(uintptr_t context, uint32_t& framebuffer, int32_t& width, int32_t& height);
// What the device hands over with each frame it presents: the frame's statistics, its newest timing and
// the number of frames presented so far.
struct PresentedFrameGLES
{
    GfxDrawStats stats;
    FrameTiming timing;
    uint64_t frame;
};
// After the device presents: the frame's record is kept and handed to the application controller.
void ReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing);
// The Metal device's present: the record it made is counted and handed to the application controller.
void ReportPresentedFrame(const ZorvaFrameStats& record);
const PresentedFrameGLES& GetLastPresentedFrameGLES();
// The device is gone: the displays' rendering state and the remembered contexts are released.
void ReleaseGraphicsContexts();

// The script runtime's last word on an exception nobody caught: on the main thread the texts go to the
// crash glue and the process ends at once, abnormally; any other thread returns.
void ReportNativeUnhandledException(const char* typeName, const char* message, const char* stackTrace);

// Reads the device's advertising identifier and tracking flag into the answer; true.
bool FillAdvertisingIdentifier(AdvertisingIdentifierAnswer& answer);
