#pragma once
// The active VR device's headset, tracked nodes and controllers as XR input devices: one definition and state per
// device, written each frame from the records the input tracker collects, announced to the XR input registry, and
// the haptic and recenter commands passed on to the device. One instance for the process, made at start-up; it
// gets devices only while a VR device's tracker has initialised it. Main thread only.

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRInputRecords.h"
#include "Modules/XR/IXRInputSubsystem.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class VRHaptics;

// Indices of position, rotation, velocity, angular velocity, acceleration and angular acceleration; -1 for none.
struct PoseFeatureIndices
{
    int32_t index[6];
};

struct VRInputDevice
{
    explicit VRInputDevice(const ZorvaXRInputDeviceDefinition& definition);
    ~VRInputDevice();
    VRInputDevice(const VRInputDevice&) = delete;
    VRInputDevice& operator=(const VRInputDevice&) = delete;

    uint32_t localId;
    // A copy of the definition with its state built.
    ZorvaXRInputDeviceDefinition* state;
    bool updated = false;
    PoseFeatureIndices device;
    PoseFeatureIndices leftEye;
    PoseFeatureIndices rightEye;
    PoseFeatureIndices centerEye;
    int32_t trackingState;
    int32_t isTracked;
};

enum VRInputDeviceCommand : uint32_t
{
    kVRCommandHapticCapabilities = 0x58484330, // 'XHC0'
    kVRCommandHapticImpulse = 0x58484930,      // 'XHI0'
    kVRCommandHapticState = 0x58485330,        // 'XHS0'
    kVRCommandHapticStop = 0x58485354,         // 'XHST'
    kVRCommandHapticBuffer = 0x58485530,       // 'XHU0'
    kVRCommandRecenter = 0x58524330,           // 'XRC0'
};
constexpr uint32_t kVRHapticBufferBytes = 1024;

class VRInputSubsystem : public IXRInputSubsystem
{
public:
    VRInputSubsystem() = default;
    ~VRInputSubsystem() override;
    VRInputSubsystem(const VRInputSubsystem&) = delete;
    VRInputSubsystem& operator=(const VRInputSubsystem&) = delete;

    void Initialize(VRDeviceBlock* block, VRHaptics* haptics);
    void Shutdown();
    void UpdateTrackedNodes(const VRNodeState* records, uint32_t count);
    void UpdateControllers(const VRControllerState* records, uint32_t count);
    void SyncDeviceConnections();

    // IXRInputSubsystem: a frame update syncs connections; commands; lookups by the id's low half.
    void Update(int32_t updateType) override;
    bool SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer, uint32_t size) override;
    ZorvaXRInputDeviceDefinition* GetOwnedDevice(XRInputDeviceId id) override;
    dynamic_array<XRInputDeviceId>* GetDeviceIds() override;
    ZorvaXRInputDeviceDefinition* FindDevice(XRInputDeviceId id) override;
    ZorvaXRInputDeviceDefinition* GetDeviceStateByLocalId(uint32_t localId);

    int32_t GetSubsystemIndex() const { return m_SubsystemIndex; }
    bool IsConnected() const { return m_Connected; }
    const dynamic_array<VRInputDevice*>& GetDevices() const { return m_Devices; }

private:
    VRInputDevice* AddDevice(const ZorvaXRInputDeviceDefinition& definition);
    void DestroyDevice(VRInputDevice* device);
    VRInputDevice* CreateNodeDevice(const VRNodeState& record);
    VRInputDevice* CreateControllerDevice(const VRControllerState& record);
    void Announce(VRInputDevice& device, bool connect);

    bool m_Connected = true;
    int32_t m_SubsystemIndex = -1;
    bool m_SweepPending = false;
    dynamic_array<VRInputDevice*> m_Devices{kMemVR};
    VRHaptics* m_Haptics = nullptr;
    VRDeviceBlock* m_Block = nullptr;
};

VRInputSubsystem& GetVRInputSubsystem();
