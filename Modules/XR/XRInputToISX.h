#pragma once
// XR input devices in the new input system: while the player setting
// "enableNativePlatformBackendsForNewInputSystem" is on when a device connects, it is registered as an
// "XRInputV1" device whose capabilities describe its features (enough to rebuild the state layout), and at
// every update whose state bytes differ from those last sent, the whole state goes as one "STAT" event.
// Main thread only.

#include "Modules/Input/Private/InputSystem.h"
#include "Modules/XR/IXRInputSubsystemListener.h"
#include "Modules/XR/Subsystems/Input/XRInputDeviceDefinition.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr uint32_t kXRInputStateFormat = InputFourCC('X', 'R', 'S', '0');
constexpr uint32_t kXRInputCommandQueryRIB = InputFourCC('Q', 'R', 'I', 'B');
constexpr uint32_t kXRInputCommandSync = InputFourCC('S', 'Y', 'N', 'C');

// One bridged device: its registration, its outgoing state event and its command handler. Destroying it
// removes the device from the new input system.
class XRToISXDevice : public InputDeviceCallbacks
{
public:
    // Registers the device; a refused registration leaves the input system's id 0.
    explicit XRToISXDevice(const ZorvaXRInputDeviceDefinition& definition);
    ~XRToISXDevice() override;

    long IOCTL(uint32_t command, void* buffer, int size) override;
    bool WantsPolling() override { return false; }

    // Queues the state event when the definition's state differs from the bytes last sent.
    void SendStateIfChanged();

    int32_t GetInputDeviceId() const { return m_InputDeviceId; }
    XRInputDeviceId GetXRDeviceId() const { return m_XRDeviceId; }
    const core::string& GetSerialNumber() const { return m_SerialNumber; }
    const dynamic_array<uint8_t>& GetEvent() const { return m_Event; }

private:
    void QueueStateEvent();

    int32_t m_InputDeviceId = 0;
    XRInputDeviceId m_XRDeviceId;
    const ZorvaXRInputDeviceDefinition* m_Definition;
    dynamic_array<uint8_t> m_Event{kMemVR};
    core::string m_SerialNumber{kMemVR};
};

class XRInputToISX : public IXRInputSubsystemListener
{
public:
    static XRInputToISX& Get();

    XRInputToISX();
    ~XRInputToISX() override;

    void Reset() override {}
    void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition) override;
    void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition) override;
    void OnUpdate(int32_t updateType) override;

    const dynamic_array<XRToISXDevice*>& GetDevices() const { return m_Devices; }

private:
    dynamic_array<XRToISXDevice*> m_Devices{kMemDynamicArray};
};

// The compact capabilities text of the device description.
core::string WriteXRInputCapabilitiesJSON(const ZorvaXRInputDeviceDefinition& definition);
