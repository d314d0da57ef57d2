#pragma once
// What hears of XR input devices through the input registry: connections, disconnections, the frame
// updates and resets. A listener joins the registry at the end of its own constructor with JoinRegistry,
// which also replays every device connected before it existed; it leaves in its destructor. Listeners add
// or remove nothing (listeners, sources, devices) from inside a notification. Main thread only.

#include <cstdint>

class ZorvaXRInputDeviceDefinition;

class IXRInputSubsystemListener
{
public:
    virtual ~IXRInputSubsystemListener();

    virtual void Reset() = 0;
    virtual void OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition) = 0;
    virtual void OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition) = 0;
    virtual void OnUpdate(int32_t updateType) = 0;

protected:
    IXRInputSubsystemListener() = default;
    // Adds this listener and calls its own OnDeviceConnected for every connected device, in order.
    void JoinRegistry();
};
