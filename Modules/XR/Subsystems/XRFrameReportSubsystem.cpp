#include "Modules/XR/Subsystems/XRFrameReportSubsystem.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Threads/Thread.h"

void CompleteFenceOnWorkers(JobFence& fence)
{
    if (fence.IsEmpty())
        return;
    // A report is a few microseconds of provider work: spin briefly before sleeping.
    for (int spins = 0; !IsFenceDone(fence); ++spins)
    {
        if (spins < 256)
            Thread::YieldProcessor();
        else
            Thread::Sleep(0.0001);
    }
    CompleteFence(fence);
}

uint32_t GetTrackingFrameCount()
{
    return GetTimeManagerPtr() != nullptr ? uint32_t(GetTimeManager().GetFrameCount()) : 0u;
}
