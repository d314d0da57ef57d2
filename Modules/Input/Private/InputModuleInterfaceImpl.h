/*
 * Declares a thin adapter whose one member is a reference to the state, so what it does is seen at
 * once by other users of that state. The two script-facing functions are declared apart from the
 * class and need no instance.
 */
#pragma once
// IInput over the module's state; published while the module runs.

#include "Modules/Input/Private/InputSystem.h"
#include "Runtime/Interfaces/IInput.h"

class InputModuleInterfaceImpl final : public IInput
{
public:
    // The state is borrowed and must outlive this object. The tests pass a state of their own
    // here.
    explicit InputModuleInterfaceImpl(InputModuleState& state) : m_State(state) {}

    void OnBackendStarted() override;
    void OnBackendStopped() override;
    void QueueDeviceConfigurationEvent(int32_t deviceId, double time) override;
    double GetInputTime() override;
    void SetBackendState(uint64_t value) override;
    bool QueueEvent(const InputEventHeader* event) override;
    bool QueueTextEvent(uint32_t type, int32_t deviceId, int32_t value, double time) override;
    void RemoveDevice(int32_t deviceId, double time) override;
    // Returns an id from 1 to 65535, or 0 once they have run out. The callbacks may be null.
    int32_t ReportNewInputDevice(const InputDeviceDescriptionFields& fields, InputDeviceCallbacks* callbacks) override;
    int32_t ReportNewInputDeviceJSON(const char* description, InputDeviceCallbacks* callbacks) override;
    int32_t ReportNewInputDeviceWithCapabilities(const InputDeviceDescriptionFields& fields,
                                                 InputDeviceCallbacks* callbacks) override;

private:
    InputModuleState& m_State;
};

// The internal calls "ZorvaEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback" (whether
// updates announce discovered devices) and "ZorvaEngineInternal.Input.NativeInputSystem::ShouldUpdateFallback"
// (the module's own answer to whether an update of that type runs).
typedef void NativeInputSystem_set_hasDeviceDiscoveredCallback_Function(bool value);
typedef bool NativeInputSystem_ShouldUpdateFallback_Function(int32_t updateType);
// Declared through the typedef: a definition with other parameters would be a separate overload,
// and callers of this one would not link.
NativeInputSystem_set_hasDeviceDiscoveredCallback_Function NativeInputSystem_CUSTOM_set_hasDeviceDiscoveredCallback;
NativeInputSystem_ShouldUpdateFallback_Function NativeInputSystem_CUSTOM_ShouldUpdateFallback;
