/*
 * Connects the engine's input updates to four optional script delegates. For an update the engine
 * can ask ShouldRunUpdate, announce it through NotifyBeforeUpdate and deliver the queued events
 * through NotifyUpdate; discovered devices arrive separately. The delegates live in static slots
 * shared by the whole program, and each entry point has its own behaviour for an empty slot. Two
 * internal calls go the other way, into the engine.
 */
#include "ScriptAPI/Input/NativeInputSystem.h"

#include "Modules/Input/Private/InputModuleInterfaceImpl.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngineInternal::Input
{
namespace
{
Tarvik::InternalCall<NativeInputSystem_set_hasDeviceDiscoveredCallback_Function> s_SetHasDeviceDiscoveredCallback(
    "ZorvaEngineInternal.Input.NativeInputSystem::set_hasDeviceDiscoveredCallback(System.Boolean)");
// The adjacent literals join into one signature string, so a space or comma added at the break
// would change the name being looked up.
Tarvik::InternalCall<NativeInputSystem_ShouldUpdateFallback_Function>
    s_ShouldUpdateFallback("ZorvaEngineInternal.Input.NativeInputSystem::ShouldUpdateFallback("
                           "ZorvaEngineInternal.Input.NativeInputUpdateType)");
} // namespace

NativeInputSystem::UpdateCallback* NativeInputSystem::updateCallback = nullptr;
NativeInputSystem::BeforeUpdateCallback* NativeInputSystem::beforeUpdateCallback = nullptr;
NativeInputSystem::ShouldRunUpdateCallback* NativeInputSystem::shouldRunUpdateCallback = nullptr;
NativeInputSystem::DeviceDiscoveredCallback* NativeInputSystem::deviceDiscoveredCallback = nullptr;

// Matches the empty deviceDiscoveredCallback slot. The slot is a plain field, so filling it does
// not change this flag; a script that wants announcements must also call the setter with true.
void NativeInputSystem::StaticConstructor()
{
    set_hasDeviceDiscoveredCallback(false);
}

// A handler's answer is final; the engine's fallback is asked just when the slot is empty.
bool NativeInputSystem::ShouldRunUpdate(NativeInputUpdateType updateType)
{
    ShouldRunUpdateCallback* callback = shouldRunUpdateCallback;
    return callback != nullptr ? callback->Invoke(updateType) : ShouldUpdateFallback(updateType);
}

void NativeInputSystem::NotifyBeforeUpdate(NativeInputUpdateType updateType)
{
    if (BeforeUpdateCallback* callback = beforeUpdateCallback)
        callback->Invoke(updateType);
}

void NativeInputSystem::NotifyDeviceDiscovered(int32_t deviceId, Tarvik::String* deviceDescriptor)
{
    if (DeviceDiscoveredCallback* callback = deviceDiscoveredCallback)
        callback->Invoke(deviceId, deviceDescriptor);
}

void NativeInputSystem::NotifyUpdate(NativeInputUpdateType updateType, void* eventBuffer)
{
    UpdateCallback* callback = updateCallback;
    NativeInputEventBuffer* buffer = static_cast<NativeInputEventBuffer*>(eventBuffer);
    // A handler gets the record as it came, possibly null, and is then the one to update its
    // counts.
    if (callback != nullptr)
        callback->Invoke(updateType, buffer);
    else if (buffer != nullptr)
    {
        // Zeroing both marks the events as consumed: a record with 3 events in 120 bytes becomes 0
        // and 0. The buffer address and the capacity stay, as they describe the storage and not
        // its contents.
        buffer->eventCount = 0;
        buffer->sizeInBytes = 0;
    }
}

void NativeInputSystem::set_hasDeviceDiscoveredCallback(bool value)
{
    s_SetHasDeviceDiscoveredCallback(value);
}

bool NativeInputSystem::ShouldUpdateFallback(NativeInputUpdateType updateType)
{
    // The internal call takes a plain integer, so Editor, the top bit, travels as a negative
    // number.
    return s_ShouldUpdateFallback(static_cast<int32_t>(updateType));
}
} // namespace ZorvaEngineInternal::Input

TARVIK_REGISTER_ENUM(ZorvaEngineInternal::Input::NativeInputUpdateType, ZorvaEngineInternal::Input::kInputModuleImage,
                     "ZorvaEngineInternal.Input", "NativeInputUpdateType");

TARVIK_REGISTER(ZorvaEngineInternal::Input::NativeInputSystem, ZorvaEngineInternal::Input::kInputModuleImage,
                "ZorvaEngineInternal.Input", "NativeInputSystem")
{
    using ZorvaEngineInternal::Input::NativeInputSystem;
    r.StaticField("updateCallback", &NativeInputSystem::updateCallback);
    r.StaticField("beforeUpdateCallback", &NativeInputSystem::beforeUpdateCallback);
    r.StaticField("shouldRunUpdateCallback", &NativeInputSystem::shouldRunUpdateCallback);
    r.StaticField("deviceDiscoveredCallback", &NativeInputSystem::deviceDiscoveredCallback);
    r.StaticConstructor(&NativeInputSystem::StaticConstructor);
    r.Method("ShouldRunUpdate", &NativeInputSystem::ShouldRunUpdate);
    r.Method("NotifyBeforeUpdate", &NativeInputSystem::NotifyBeforeUpdate);
    r.Method("NotifyDeviceDiscovered", &NativeInputSystem::NotifyDeviceDiscovered);
    r.Method("NotifyUpdate", &NativeInputSystem::NotifyUpdate);
    r.Method("set_hasDeviceDiscoveredCallback", &NativeInputSystem::set_hasDeviceDiscoveredCallback);
    r.Method("ShouldUpdateFallback", &NativeInputSystem::ShouldUpdateFallback);
}
