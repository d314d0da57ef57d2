/*
 * Connects the OpenGL ES device to the application controller's display.
 * CreateMasterGraphicsContext comes first: it stores the master context, lets the display set up
 * its rendering and makes the display's own context current. From then on frames flow outward,
 * each report updating the one last-frame record before the controller is notified. Both contexts
 * are remembered as raw pointers, and ReleaseGraphicsContexts forgets them after the displays have
 * released their rendering state.
 */
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/Threads/Thread.h"
#include "iOS/EAGLContext.h"

#include <cstdlib>

namespace
{
ios::EAGLContext* s_MasterContext = nullptr;
ios::EAGLContext* s_SurfaceContext = nullptr;
PresentedFrameGLES s_LastFrame = {};

ios::EAGLContext* SurfaceContext()
{
    // A display that is still connecting answers nil the first time.
    for (int attempt = 0; attempt < 2 && s_SurfaceContext == nullptr; ++attempt)
        s_SurfaceContext = ZorvaGetMainDisplayContextGLES();
    return s_SurfaceContext;
}
} // namespace

bool CreateMasterGraphicsContext()
{
    s_MasterContext = ZorvaGetEAGLContext();
    ZorvaInitMainDisplayRendering();
    // Cleared after the display has been initialised, so that SurfaceContext asks the display
    // again instead of returning a context remembered from an earlier setup.
    s_SurfaceContext = nullptr;
    SetCurrentContextGLES(SurfaceContext());
    // Cameras that follow the screen's aspect are reset here once cameras exist.
    return s_MasterContext != nullptr;
}

bool MakeMasterContextCurrent()
{
    ios::EAGLContext* context = SurfaceContext();
    // After the displays let go of their surfaces, the device still tidies up in the shared group.
    SetCurrentContextGLES(context != nullptr ? context : s_MasterContext);
    return true;
}

void ClearCurrentGraphicsContext()
{
    SetCurrentContextGLES(nullptr);
}

ios::EAGLContext* GetCurrentGraphicsContext()
{
    return GetCurrentContextGLES();
}

ios::EAGLContext* GetMasterGraphicsContext()
{
    return s_MasterContext;
}

bool CheckGraphicsContextValid(bool& lost)
{
    lost = false;
    return true;
}

bool GetMainDisplayBackBufferGLES(uintptr_t context, uint32_t& framebuffer, int32_t& width, int32_t& height)
{
    const ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    // Contexts are compared by address, and zero is refused up front, so a surface without a
    // context cannot match a zero handle. On false the output arguments are left untouched.
    if (surface == nullptr || context == 0 || reinterpret_cast<uintptr_t>(surface->context) != context)
        return false;
    framebuffer = EngineFramebufferGLES(surface);
    width = static_cast<int32_t>(surface->targetW);
    height = static_cast<int32_t>(surface->targetH);
    return true;
}

void ReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing)
{
    s_LastFrame.stats = stats;
    s_LastFrame.timing = timing != nullptr && timing->GetCapturedCount() > 0 ? timing->GetCaptured(0) : FrameTiming();
    // Counted before the record is made, so after a fresh start the first frame reported this way
    // carries number 1, not 0.
    ++s_LastFrame.frame;
    const ZorvaFrameStats record = MakeZorvaFrameStats(stats, s_LastFrame.frame);
    ZorvaNotifyPresent(&record);
}

void ReportPresentedFrame(const ZorvaFrameStats& record)
{
    // Only the frame number is taken over; the stats and timing keep their previous values.
    s_LastFrame.frame = record.frame;
    ZorvaNotifyPresent(&record);
}

const PresentedFrameGLES& GetLastPresentedFrameGLES()
{
    return s_LastFrame;
}

void ReleaseGraphicsContexts()
{
    ZorvaReleaseDisplaysRendering();
    s_SurfaceContext = nullptr;
    s_MasterContext = nullptr;
}

void ReportNativeUnhandledException(const char* typeName, const char* message, const char* stackTrace)
{
    if (!Thread::CurrentThreadIsMainThread())
        return;
    ZorvaSetManagedExceptionForCrashLog(typeName, message, stackTrace);
    // At once, as a crash: the crash report carries the texts.
    std::abort();
}

bool FillAdvertisingIdentifier(AdvertisingIdentifierAnswer& answer)
{
    const char* identifier = ZorvaGetAdvertisingIdentifier();
    // A null identifier becomes an empty string before it reaches the answer.
    answer.identifier = identifier != nullptr ? identifier : "";
    answer.trackingEnabled = ZorvaIsAdvertisingTrackingEnabled();
    return true;
}
