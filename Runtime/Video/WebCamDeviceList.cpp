/*
 * Turns platform reports into list entries, settling a device's name against the entries already
 * there before its depth name is built from it.
 */
#include "Runtime/Video/WebCamDeviceList.h"

#include <cstdio>

bool WebCamDeviceList::IsNameUsed(const core::string& name) const
{
    for (const WebCamDevice& device : m_Devices)
        if (device.name == name || device.depthCameraName == name)
            return true;
    return false;
}

void WebCamDeviceList::AddDevice(const WebCamDeviceReport& report)
{
    WebCamDevice device;
    device.name = report.name;
    // With "Cam" listed, another "Cam" tries "Cam 1", then "Cam 2". Each try starts again from the
    // reported name, so suffixes do not pile up.
    for (int suffix = 1; IsNameUsed(device.name); ++suffix)
    {
        char number[16];
        std::snprintf(number, sizeof(number), " %d", suffix);
        device.name = report.name;
        device.name += number;
    }
    if (report.kind == kWebCamKindDepth)
    {
        device.depthCameraName = device.name;
        device.depthCameraName += " DepthData";
    }
    device.flags = (report.isFrontFacing ? kWebCamFrontFacing : 0) |
                   (report.isAutoFocusPointSupported ? kWebCamAutoFocusPointSupported : 0);
    device.kind = report.kind;
    for (const WebCamResolution& resolution : report.resolutions)
        device.resolutions.push_back({resolution.width, resolution.height, 0});
    // Added last, so the name search above does not compare the device with itself.
    m_Devices.push_back(device);
}
