/*
 * Keeps the newest frame samples in a ring that runs backwards and copies them out newest first;
 * recording, capturing and settings changes are serialised by one mutex.
 */
#include "Runtime/GfxDevice/FrameTimingManager.h"

#include <cstring>

FrameTimingManagerBuffered::FrameTimingManagerBuffered()
{
    memset(m_Ring, 0, sizeof(m_Ring));
    memset(m_Captured, 0, sizeof(m_Captured));
}

void FrameTimingManagerBuffered::RecordFrame()
{
    Mutex::AutoLock lock(m_Mutex);
    // Stepping back by one keeps the newest sample at m_RingPosition, so position + i is i frames
    // old: from 0 it goes to 2, then 1, then 0.
    m_RingPosition = (m_RingPosition + kMaxFrames - 1) % kMaxFrames;
    FrameTiming& timing = m_Ring[m_RingPosition];
    FillFrameTiming(timing);
    timing.widthScale = m_WidthScale;
    timing.heightScale = m_HeightScale;
    timing.syncInterval = m_SyncInterval;
    if (m_ValidSamples < kMaxFrames)
        ++m_ValidSamples;
}

void FrameTimingManagerBuffered::CaptureLatestFrameTimings(uint32_t frameCount)
{
    Mutex::AutoLock lock(m_Mutex);
    for (uint32_t i = 0; i < kMaxFrames; ++i)
        m_Captured[i] = m_Ring[(m_RingPosition + i) % kMaxFrames];
    m_CapturedCount = frameCount < m_ValidSamples ? frameCount : m_ValidSamples;
}

void FrameTimingManagerBuffered::SetSettings(uint32_t syncInterval, float widthScale, float heightScale)
{
    Mutex::AutoLock lock(m_Mutex);
    m_SyncInterval = syncInterval;
    m_WidthScale = widthScale;
    m_HeightScale = heightScale;
}
