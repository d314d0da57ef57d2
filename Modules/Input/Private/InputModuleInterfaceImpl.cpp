/*
 * Forwards the IInput calls to the InputModuleState behind m_State, which does the registering,
 * queuing and polling. The report calls differ in how they build the JSON description before they
 * meet in RegisterDevice. The two free functions at the end serve the script side and go to
 * GetInputModuleState() directly, past any interface object.
 */
#include "Modules/Input/Private/InputModuleInterfaceImpl.h"

#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Utilities/LogAssert.h"

void InputModuleInterfaceImpl::OnBackendStarted()
{
    PrintConsole("New input system (experimental) initialized\n");
    m_State.SetBackendState(0);
}

void InputModuleInterfaceImpl::OnBackendStopped()
{
    // Stopping waits for the polling thread, so the new value is already stored while its last
    // round runs.
    m_State.SetBackendState(1);
    m_State.StopPollingThread();
}

void InputModuleInterfaceImpl::QueueDeviceConfigurationEvent(int32_t deviceId, double time)
{
    // An id outside 1 to the last one handed out is dropped without a sign to the caller.
    m_State.QueueDeviceEvent(kInputEventDeviceConfiguration, deviceId, time);
}

double InputModuleInterfaceImpl::GetInputTime()
{
    return GetElapsedRealtime();
}

void InputModuleInterfaceImpl::SetBackendState(uint64_t value)
{
    m_State.SetBackendState(value);
}

bool InputModuleInterfaceImpl::QueueEvent(const InputEventHeader* event)
{
    return m_State.QueueEvent(event);
}

bool InputModuleInterfaceImpl::QueueTextEvent(uint32_t type, int32_t deviceId, int32_t value, double time)
{
    return m_State.QueueTextEvent(type, deviceId, value, time);
}

void InputModuleInterfaceImpl::RemoveDevice(int32_t deviceId, double time)
{
    m_State.RemoveDevice(deviceId, time);
}

int32_t InputModuleInterfaceImpl::ReportNewInputDevice(const InputDeviceDescriptionFields& fields,
                                                       InputDeviceCallbacks* callbacks)
{
    // With the capabilities argument left out, the JSON has six members.
    return m_State.RegisterDevice(WriteDeviceDescriptionJSON(fields.interfaceName, fields.type, fields.product,
                                                             fields.manufacturer, fields.serial, fields.version),
                                  callbacks);
}

int32_t InputModuleInterfaceImpl::ReportNewInputDeviceJSON(const char* description, InputDeviceCallbacks* callbacks)
{
    // Null registers the device with an empty description, and it still gets an id.
    return m_State.RegisterDevice(core::string(description != nullptr ? description : ""), callbacks);
}

int32_t InputModuleInterfaceImpl::ReportNewInputDeviceWithCapabilities(const InputDeviceDescriptionFields& fields,
                                                                       InputDeviceCallbacks* callbacks)
{
    // Null capabilities become an empty string, because a null would leave the seventh member out.
    return m_State.RegisterDevice(WriteDeviceDescriptionJSON(fields.interfaceName, fields.type, fields.product,
                                                             fields.manufacturer, fields.serial, fields.version,
                                                             fields.capabilities != nullptr ? fields.capabilities : ""),
                                  callbacks);
}

void NativeInputSystem_CUSTOM_set_hasDeviceDiscoveredCallback(bool value)
{
    GetInputModuleState().SetDeviceDiscoveredCallback(value);
}

bool NativeInputSystem_CUSTOM_ShouldUpdateFallback(int32_t updateType)
{
    // The cast keeps the bits: the editor type 0x80000000 arrives as a negative number and matches
    // kInputUpdateEditor again.
    return GetInputModuleState().ShouldUpdateFallback(static_cast<uint32_t>(updateType));
}
