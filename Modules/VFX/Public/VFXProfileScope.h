#pragma once
// A profiler sample and a GPU profiling scope of the same marker around a piece of the module's GPU work.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Profiler/ProfilerMarker.h"

class VFXProfileScope
{
public:
    explicit VFXProfileScope(const ProfilerMarker& marker) : m_Sample(marker), m_Marker(marker)
    {
        if (HasGfxDevice())
        {
            m_Device = &GetGfxDevice();
            m_Device->BeginProfileEvent(&m_Marker);
        }
    }
    ~VFXProfileScope()
    {
        if (m_Device != nullptr)
            m_Device->EndProfileEvent(&m_Marker);
    }
    VFXProfileScope(const VFXProfileScope&) = delete;
    VFXProfileScope& operator=(const VFXProfileScope&) = delete;

private:
    ProfilerMarkerScope m_Sample;
    const ProfilerMarker& m_Marker;
    GfxDevice* m_Device = nullptr;
};
