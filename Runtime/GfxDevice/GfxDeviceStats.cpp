/*
 * Adds the wall time between paired begin and end calls to running totals; both pairs share one
 * start time and one inside-frame flag, so on one record a second begin before the first end would
 * overwrite the start.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include "Runtime/Input/TimeManager.h"

void GfxDeviceStats::BeginFrameStats()
{
    m_InsideFrame = true;
    m_FrameStartTime = TimeManager::GetRealTime();
}

void GfxDeviceStats::EndFrameStats()
{
    m_InsideFrame = false;
    m_RenderTime += (float)(TimeManager::GetRealTime() - m_FrameStartTime);
}

void GfxDeviceStats::SaveDrawStats()
{
    m_SavedDraw = m_Draw;
    m_SavedRenderTime = m_RenderTime;
    m_SavedRenderThreadTime = m_RenderThreadTime;
}

void GfxDeviceStats::RestoreDrawStats()
{
    m_Draw = m_SavedDraw;
    m_RenderTime = m_SavedRenderTime;
    m_RenderThreadTime = m_SavedRenderThreadTime;
}

void GfxDeviceStats::BeginRenderThreadFrame()
{
    m_InsideFrame = true;
    m_FrameStartTime = TimeManager::GetRealTime();
}

void GfxDeviceStats::EndRenderThreadFrame(double idleSeconds)
{
    m_InsideFrame = false;
    m_RenderThreadTime += (float)(TimeManager::GetRealTime() - m_FrameStartTime);
    // A 16 ms frame with 6 ms idle adds 10 ms.
    m_RenderThreadTime -= (float)idleSeconds;
}
