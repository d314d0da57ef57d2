/*
 * Measures a frame from its present's clock readings and the GPU seconds last stored.
 */
#include "Runtime/GfxDevice/metal/FrameTimingManagerMetal.h"

#include "Runtime/Misc/PlatformShell.h"

void FrameTimingManagerMetal::RecordPresent(uint64_t presentCalled, uint64_t presentDone)
{
    m_PresentCalled = presentCalled;
    m_PresentDone = presentDone;
    // The record must come before the frame start moves on, since its CPU time is measured from
    // the old start.
    RecordFrame();
    m_FrameStart = presentDone;
}

void FrameTimingManagerMetal::FillFrameTiming(FrameTiming& timing)
{
    // The first frame starts when its present was called.
    if (m_FrameStart == 0)
        m_FrameStart = m_PresentCalled;
    timing.cpuTimePresentCalled = m_PresentCalled;
    // Dividing 100-ns units by 10000 gives milliseconds: 166,000 units are 16.6 ms.
    timing.cpuFrameTime = double(m_PresentDone - m_FrameStart) / 10000.0;
    timing.cpuTimeFrameComplete = m_PresentDone;
    timing.gpuFrameTime =
        (m_MainGPUSeconds.load(std::memory_order_relaxed) + m_EarlyGPUSeconds.load(std::memory_order_relaxed)) * 1000.0;
}

float FrameTimingManagerMetal::GetRefreshRate()
{
    return float(ShellMainScreenRefreshRate());
}
