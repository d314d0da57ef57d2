#pragma once
// The camera devices the platform reports, in the order it reports them, as the webcam texture sees them: a
// name made unique within the list, the name of its depth camera (for depth devices), capability flags, a kind
// and the capture sizes each device offers. The webcam texture chooses the device it captures from here.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct WebCamResolution
{
    int32_t width = 0;
    int32_t height = 0;
    // The platform reports none.
    int32_t refreshRate = 0;
};

// What the platform reports of one device.
struct WebCamDeviceReport
{
    core::string name;
    bool isFrontFacing = false;
    bool isAutoFocusPointSupported = false;
    int32_t kind = 0;
    dynamic_array<WebCamResolution> resolutions{kMemWebCam};
};

// A device's kind that delivers depth data.
constexpr int32_t kWebCamKindDepth = 3;

enum WebCamDeviceFlags : int32_t
{
    kWebCamFrontFacing = 1 << 0,
    kWebCamAutoFocusPointSupported = 1 << 1,
};

struct WebCamDevice
{
    core::string name{kMemWebCam};
    // The name followed by " DepthData" for a depth device, else empty.
    core::string depthCameraName{kMemWebCam};
    int32_t flags = 0;
    int32_t kind = 0;
    dynamic_array<WebCamResolution> resolutions{kMemWebCam};
};

class WebCamDeviceList
{
public:
    // A name already used by an entry (as name or depth name) gets " 1", " 2", ... until it is unique.
    void AddDevice(const WebCamDeviceReport& device);
    size_t GetCount() const { return m_Devices.size(); }
    const WebCamDevice& GetDevice(size_t index) const { return m_Devices[index]; }

private:
    bool IsNameUsed(const core::string& name) const;

    dynamic_array<WebCamDevice> m_Devices{kMemWebCam};
};
