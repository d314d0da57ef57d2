#pragma once
// The camera devices the platform reports, in the order it reports them: a name, two capability flags, a
// kind and the capture sizes each device offers. The webcam texture builds its script-side devices from
// this list and chooses the device it captures from.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct WebCamResolution
{
    int32_t width = 0;
    int32_t height = 0;
};

struct WebCamDeviceReport
{
    core::string name;
    bool isFrontFacing = false;
    bool isAutoFocusPointSupported = false;
    int32_t kind = 0;
    dynamic_array<WebCamResolution> resolutions{kMemWebCam};
};

class WebCamDeviceList
{
public:
    void AddDevice(const WebCamDeviceReport& device) { m_Devices.push_back(device); }
    size_t GetCount() const { return m_Devices.size(); }
    const WebCamDeviceReport& GetDevice(size_t index) const { return m_Devices[index]; }

private:
    dynamic_array<WebCamDeviceReport> m_Devices{kMemWebCam};
};
