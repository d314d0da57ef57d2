#pragma once
// XR controllers as joysticks of the legacy input manager. A connected device with recognised usages (the
// generic "ButtonIdN" and "AxisIdN", and for left and right controllers the common controller usages) gets
// a joystick named after the device; at each frame update its buttons set that joystick's button keys, its
// axes the joystick's axes, the two triggers together the shared axis 2 of every XR joystick (left towards
// -1, right towards +1), and every button merged over all XR devices the any-joystick button keys.
// Main thread only.

#include "Modules/XR/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRInputManager : public IXRInputSubsystemListener
{
public:
    static constexpr int kButtonCount = 20;
    // A button no XR device reported in a frame.
    static constexpr uint8_t kButtonUnreported = 255;

    struct MappingItem
    {
        uint32_t featureIndex;
        int32_t featureType;
        // The button (Binary) or axis; the second axis of an Axis2D (or -1).
        int32_t targetA;
        int32_t targetB;
        bool invertY;
        // Non-zero for the triggers' share of the shared axis.
        float weight;
    };
    struct MappedDevice
    {
        XRInputDeviceId deviceId = XRInputDeviceId(-1);
        const ZorvaXRInputDeviceDefinition* definition = nullptr;
        dynamic_array<MappingItem> items{kMemVR};
    };

    static XRInputManager& Get();

    XRInputManager();
    ~XRInputManager() override;

    // Every button state unreported, parity 0.
    void Reset() override;
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition) override;
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition) override;
    // Frame updates only (type 0).
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<MappedDevice>& GetMappedDevices() const { return m_Devices; }

private:
    dynamic_array<MappedDevice> m_Devices{kMemVR};
    uint8_t m_ButtonStates[kButtonCount][2];
    uint32_t m_Parity = 0;
};
