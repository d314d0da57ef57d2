#pragma once
// The device description events: "deviceInfo" (in full, or only the advertising identifier) and its XR
// companion "xrDeviceInfo", and the state that decides when a new description is due.

#include "Modules/ZorvaAnalytics/Public/AnalyticsDeviceFacts.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Math/Vector3.h"

class DeviceInfoEvent : public BaseAnalyticsEvent
{
public:
    // The identity read from the device, with its fingerprint; the details stay empty until FillDetails.
    DeviceInfoEvent();
    // An identity given by the caller (a device other than this one).
    explicit DeviceInfoEvent(const AnalyticsDeviceFacts& identity);
    // Only the advertising identifier and the tracking flag; the fingerprint is 0.
    DeviceInfoEvent(const core::string& advertisingId, bool trackingEnabled);
    void WriteFields(JSONWrite& writer) override;
    void FillDetails() { ReadAnalyticsDeviceDetails(m_Facts); }

    uint32_t GetFingerprint() const { return m_Fingerprint; }
    const AnalyticsDeviceFacts& GetFacts() const { return m_Facts; }
    AnalyticsDeviceFacts& GetFacts() { return m_Facts; }

private:
    AnalyticsDeviceFacts m_Facts;
    uint32_t m_Fingerprint = 0;
    bool m_AdsOnly = false;
    core::string m_AdsId{kMemCloudService};
    bool m_AdsTracking = false;
};

// What the VR device tells of itself; each value absent as built.
struct AnalyticsXRFacts
{
    core::string deviceName{kMemString};
    core::string deviceModel{kMemString};
    float refreshRate = 0.0f;
    Vector3f playAreaDimension{0, 0, 0};
    Vector3f trackedAreaDimension{0, 0, 0};
    dynamic_array<Vector3f> playAreaGeometry{kMemDynamicArray};
    dynamic_array<Vector3f> trackedAreaGeometry{kMemDynamicArray};
    float renderScale = 0.0f;
    float aspectRatio = -1.0f;
    float fieldOfView = 0.0f;
    float userDeviceIPD = 0.0f;
    int32_t mirrorMode = -1;
    int32_t stereoRenderingMode = -1;
};

// From the active VR device (absent values without one).
void ReadAnalyticsXRFacts(AnalyticsXRFacts& facts);

class XRDeviceInfoEvent : public BaseAnalyticsEvent
{
public:
    XRDeviceInfoEvent();
    explicit XRDeviceInfoEvent(const AnalyticsXRFacts& facts);
    void WriteFields(JSONWrite& writer) override;

private:
    AnalyticsXRFacts m_Facts;
};

// The identity last seen in this process; Update answers the fingerprint to keep, and fills the event's
// details when a new description is due.
class DeviceInfoState
{
public:
    uint32_t Update(DeviceInfoEvent& event, uint32_t storedFingerprint, bool countAppVersion);

private:
    core::string m_OSVersion{kMemString};
    core::string m_AppVersion{kMemString};
    core::string m_EngineVersion{kMemString};
    bool m_Rooted = false;
    bool m_DebugBuild = false;
};
