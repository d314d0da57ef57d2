#pragma once
// The Metal device's frame times: the CPU frame from the previous present's end to this present's end, and the
// GPU time that the frame's command buffers' completion handlers report. Times are in 100-ns units counted
// from 1970; the GPU times in seconds, written on Metal's thread.

#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <atomic>
#include <cstdint>

class FrameTimingManagerMetal final : public FrameTimingManagerBuffered
{
public:
    FrameTimingManagerMetal() = default;

    // The present's two clock readings; the record is captured with them, and the end starts the next frame.
    void RecordPresent(uint64_t presentCalled, uint64_t presentDone);
    void SetMainGPUTime(double seconds) { m_MainGPUSeconds.store(seconds, std::memory_order_relaxed); }
    void SetEarlyGPUTime(double seconds) { m_EarlyGPUSeconds.store(seconds, std::memory_order_relaxed); }
    uint64_t GetFrameStart() const { return m_FrameStart; }
    float GetRefreshRate() override;

protected:
    void FillFrameTiming(FrameTiming& timing) override;

private:
    uint64_t m_FrameStart = 0;
    uint64_t m_PresentCalled = 0;
    uint64_t m_PresentDone = 0;
    std::atomic<double> m_MainGPUSeconds{0.0};
    std::atomic<double> m_EarlyGPUSeconds{0.0};
};
