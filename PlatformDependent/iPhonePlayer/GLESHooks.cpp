#include "PlatformDependent/iPhonePlayer/GLESHooks.h"

#include "Classes/MainDisplayGLES.h"
#include "iOS/EAGLContext.h"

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
    s_SurfaceContext = nullptr;
    ios::EAGLContext::setCurrentContext(SurfaceContext());
    return s_MasterContext != nullptr;
}

bool MakeMasterContextCurrent()
{
    ios::EAGLContext::setCurrentContext(SurfaceContext());
    return true;
}

void ClearCurrentGraphicsContext()
{
    ios::EAGLContext::setCurrentContext(nullptr);
}

ios::EAGLContext* GetCurrentGraphicsContext()
{
    return ios::EAGLContext::currentContext();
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

void ReportFrameStats(const GfxDrawStats& stats, const FrameTimingManager* timing)
{
    s_LastFrame.stats = stats;
    s_LastFrame.timing = timing != nullptr && timing->GetCapturedCount() > 0 ? timing->GetCaptured(0) : FrameTiming();
    ++s_LastFrame.frame;
    ZorvaPresentMainDisplay();
}

const PresentedFrameGLES& GetLastPresentedFrameGLES()
{
    return s_LastFrame;
}

void ReleaseGraphicsContexts()
{
    ZorvaDestroyMainDisplayRendering();
    s_SurfaceContext = nullptr;
    s_MasterContext = nullptr;
}
