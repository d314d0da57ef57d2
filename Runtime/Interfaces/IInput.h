#pragma once
// The input module's interface: platform back ends report devices and queue events through it. Null when the
// module is absent.

#include <cstdint>

struct InputEventHeader;
class InputDeviceCallbacks;

// The members of a device description; null members are written empty.
struct InputDeviceDescriptionFields
{
    const char* interfaceName = nullptr;
    const char* type = nullptr;
    const char* product = nullptr;
    const char* manufacturer = nullptr;
    const char* serial = nullptr;
    const char* version = nullptr;
    const char* capabilities = nullptr; // only the with-capabilities form writes it
};

class IInput
{
public:
    virtual void OnBackendStarted() = 0;
    virtual void OnBackendStopped() = 0;
    virtual void QueueDeviceConfigurationEvent(int32_t deviceId, double time) = 0;
    virtual double GetInputTime() = 0;
    virtual void SetBackendState(uint64_t value) = 0;
    virtual bool QueueEvent(const InputEventHeader* event) = 0;
    virtual bool QueueTextEvent(uint32_t type, int32_t deviceId, int32_t value, double time) = 0;
    virtual void RemoveDevice(int32_t deviceId, double time) = 0;
    // Device ids start at 1; 0 means the device was refused.
    virtual int32_t ReportNewInputDevice(const InputDeviceDescriptionFields& fields,
                                         InputDeviceCallbacks* callbacks) = 0;
    virtual int32_t ReportNewInputDeviceJSON(const char* description, InputDeviceCallbacks* callbacks) = 0;
    virtual int32_t ReportNewInputDeviceWithCapabilities(const InputDeviceDescriptionFields& fields,
                                                         InputDeviceCallbacks* callbacks) = 0;
    virtual ~IInput() = default;
};
