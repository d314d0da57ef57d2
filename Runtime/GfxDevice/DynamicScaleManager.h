#pragma once
// The current dynamic-resolution scale factors and the set of render surfaces created with the scaled flag,
// so that the device can resize them; hands the device a per-frame snapshot of the factors for frame
// timing. Nothing changes the factors yet: they stay 1.0. Used from the thread that creates surfaces; no
// lock of its own.

#include <cstdint>
#include <set>

#include "Runtime/Allocator/STLAllocator.h"

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class DynamicScaleManager
{
public:
    DynamicScaleManager();

    float GetWidthScale() const { return m_WidthScale; }
    float GetHeightScale() const { return m_HeightScale; }

    void RegisterSurface(RenderSurfaceBase* surface);
    void UnregisterSurface(RenderSurfaceBase* surface, bool restore);
    bool IsRegistered(RenderSurfaceBase* surface) const { return m_Surfaces.count(surface) != 0; }
    size_t GetSurfaceCount() const { return m_Surfaces.size(); }

    // Fills the next of three records (the factors and the quality level's vertical-sync count) and returns it.
    const FrameTimingSettings* TakeFrameSnapshot();
    uint32_t GetSnapshotIndex() const { return m_SnapshotIndex; }

private:
    float m_WidthScale;
    float m_HeightScale;
    std::set<RenderSurfaceBase*, std::less<RenderSurfaceBase*>, stl_allocator<RenderSurfaceBase*, kMemGfxDeviceId>>
        m_Surfaces;
    FrameTimingSettings m_Snapshots[3];
    uint32_t m_SnapshotIndex;
};

// The instance, made on first use.
DynamicScaleManager& GetDynamicScaleManager();
// Made during graphics start-up, so that the device receives the first frame's snapshot.
void EnsureDynamicScaleManager();
