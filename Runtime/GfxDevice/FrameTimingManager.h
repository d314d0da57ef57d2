#pragma once
// Per-frame CPU and GPU timings that scripts read for the last few frames. The plain manager, for devices
// that cannot measure frames, answers zeros; the buffered one keeps the three newest samples, which the back
// end fills, and hands readers a consistent copy.

#include "Runtime/Threads/Mutex.h"

#include <cstdint>

struct FrameTiming
{
    uint64_t cpuTimePresentCalled;
    double cpuFrameTime; // milliseconds
    uint64_t cpuTimeFrameComplete;
    double gpuFrameTime; // milliseconds
    float widthScale;
    float heightScale;
    uint32_t syncInterval;
};

class FrameTimingManager
{
public:
    static constexpr uint32_t kMaxFrames = 3;

    FrameTimingManager() = default;
    virtual ~FrameTimingManager() = default;
    FrameTimingManager(const FrameTimingManager&) = delete;
    FrameTimingManager& operator=(const FrameTimingManager&) = delete;

    // Capture the newest frames into the copy that readers get.
    virtual void CaptureFrameTimings() {}
    virtual void CaptureLatestFrameTimings(uint32_t frameCount) { (void)frameCount; }
    virtual float GetRefreshRate() { return 0.0f; }
    virtual uint64_t GetCpuTimerFrequency() { return 0; }
    virtual uint64_t GetGpuTimerFrequency() { return 0; }

    // Valid captured records, newest first.
    uint32_t GetCapturedCount() const { return m_CapturedCount; }
    const FrameTiming& GetCaptured(uint32_t i) const { return m_Captured[i]; }

protected:
    FrameTiming m_Captured[kMaxFrames];
    uint32_t m_CapturedCount = 0;
};

class FrameTimingManagerBuffered : public FrameTimingManager
{
public:
    FrameTimingManagerBuffered();

    void CaptureFrameTimings() override { CaptureLatestFrameTimings(kMaxFrames); }
    void CaptureLatestFrameTimings(uint32_t frameCount) override;

    // The back end calls this once per finished frame; the sample carries the settings stored last.
    void RecordFrame();
    void SetSettings(uint32_t syncInterval, float widthScale, float heightScale);

protected:
    virtual void FillFrameTiming(FrameTiming& timing) = 0;

private:
    FrameTiming m_Ring[kMaxFrames];
    uint32_t m_RingPosition = 0;
    uint32_t m_ValidSamples = 0;
    uint32_t m_SyncInterval = 0;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    Mutex m_Mutex;
};
