/*
 * Holds the single registry, ties its lifetime to start-up and shutdown, and hooks it into the XR
 * and engine callbacks. Sources report devices to it and it passes them on to the listeners; in
 * the other direction, a lookup or command finds its source through the slot in the device id. The
 * listeners' own joining and leaving is here too: joining adds the listener and then replays the
 * connected devices, and the base destructor takes it out again.
 */
#include "Modules/XR/XRInputSubsystemRegistry.h"

#include "Modules/XR/IXRInputSubsystem.h"
#include "Modules/XR/IXRInputSubsystemListener.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
XRInputSubsystemRegistry* s_InputRegistry = nullptr;

void CreateRegistryAtStartup(void*)
{
    XRInputSubsystemRegistry::Get();
}

void DestroyRegistryAtShutdown(void*)
{
    XRInputSubsystemRegistry* registry = s_InputRegistry;
    // Cleared before the deletion, so GetIfExists already answers null while the destructor runs.
    s_InputRegistry = nullptr;
    if (registry != nullptr)
        ZORVA_DELETE(registry, kMemVR);
}

// Before the listeners (order 0), so that they find it, and gone after them.
RuntimeInitCallbackRegistration s_RegistryLifetime(&CreateRegistryAtStartup, &DestroyRegistryAtShutdown, -1);

// The callback passes its data as const, but the pointer registered is the constructor's non-const
// this, so casting the const away is valid.
void RunFrameUpdate(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->Update(kXRInputUpdateFrame);
}

void RunFrameStartedUpdate(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->Update(kXRInputUpdateFrameStarted);
}

void ResetRegistryListeners(const void* registry)
{
    static_cast<XRInputSubsystemRegistry*>(const_cast<void*>(registry))->ResetListeners();
}

template <class List, class Function> void RegisterOnce(List& list, Function function, void* data)
{
    if (!list.IsRegistered(function, data))
        list.Register(function, data);
}

// Removes the first match only, which is enough because ids and listeners are checked for
// duplicates before they are added. A missing value is ignored.
template <class T> void EraseValue(dynamic_array<T>& array, const T& value)
{
    T* found = std::find(array.begin(), array.end(), value);
    if (found != array.end())
        array.erase(found);
}
} // namespace

XRInputSubsystemRegistry& XRInputSubsystemRegistry::Get()
{
    if (s_InputRegistry == nullptr)
        s_InputRegistry = ZORVA_NEW(XRInputSubsystemRegistry, kMemVR)(kMemVR);
    return *s_InputRegistry;
}

XRInputSubsystemRegistry* XRInputSubsystemRegistry::GetIfExists()
{
    return s_InputRegistry;
}

XRInputSubsystemRegistry::XRInputSubsystemRegistry(MemLabelId label)
    : m_Sources(label), m_DeviceIds(label), m_Listeners(label)
{
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    RegisterOnce(hub.xrUpdate, &RunFrameUpdate, this);
    RegisterOnce(hub.frameStarted, &RunFrameStartedUpdate, this);
    GlobalCallbacks& engine = GetModuleCallbackRecord();
    RegisterOnce(engine.exitPlayMode, &ResetRegistryListeners, this);
    RegisterOnce(engine.beforeDomainUnload, &ResetRegistryListeners, this);
}

XRInputSubsystemRegistry::~XRInputSubsystemRegistry()
{
    // Asked with GetIfExists because the hub may already be gone at shutdown.
    if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
    {
        hub->xrUpdate.Unregister(&RunFrameUpdate, this);
        hub->frameStarted.Unregister(&RunFrameStartedUpdate, this);
    }
    GlobalCallbacks& engine = GetModuleCallbackRecord();
    engine.exitPlayMode.Unregister(&ResetRegistryListeners, this);
    engine.beforeDomainUnload.Unregister(&ResetRegistryListeners, this);
}

int32_t XRInputSubsystemRegistry::AddInputSubsystem(IXRInputSubsystem* source)
{
    if (source == nullptr)
        return -1;
    // Freed slots are filled first: with slots 0 to 2 taken and 1 removed, the next source gets 1,
    // not 3.
    for (size_t i = 0; i < m_Sources.size(); ++i)
        if (m_Sources[i] == nullptr)
        {
            m_Sources[i] = source;
            return int32_t(i);
        }
    m_Sources.push_back(source);
    return int32_t(m_Sources.size() - 1);
}

void XRInputSubsystemRegistry::RemoveInputSubsystem(uint32_t index)
{
    // The slot is emptied, not erased, since erasing would shift later sources away from the slot
    // their device ids name. An index of -1 converts to the largest unsigned value and is ignored.
    if (index < m_Sources.size())
        m_Sources[index] = nullptr;
}

void XRInputSubsystemRegistry::OnDeviceConnected(const ZorvaXRInputDeviceDefinition& definition)
{
    if (std::find(m_DeviceIds.begin(), m_DeviceIds.end(), definition.deviceId) != m_DeviceIds.end())
        return;
    // Recorded before the listeners are told, so one that asks for the ids during the call already
    // finds this one.
    m_DeviceIds.push_back(definition.deviceId);
    // The loop runs over the live array, so a listener must not join or leave from inside a
    // notification.
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnDeviceConnected(definition);
}

void XRInputSubsystemRegistry::OnDeviceDisconnected(const ZorvaXRInputDeviceDefinition& definition)
{
    if (std::find(m_DeviceIds.begin(), m_DeviceIds.end(), definition.deviceId) == m_DeviceIds.end())
        return;
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnDeviceDisconnected(definition);
    EraseValue(m_DeviceIds, definition.deviceId);
}

void XRInputSubsystemRegistry::AddListener(IXRInputSubsystemListener* listener)
{
    if (listener != nullptr && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

void XRInputSubsystemRegistry::RemoveListener(IXRInputSubsystemListener* listener)
{
    EraseValue(m_Listeners, listener);
}

ZorvaXRInputDeviceDefinition* XRInputSubsystemRegistry::GetDevice(XRInputDeviceId id) const
{
    const uint32_t slot = GetDeviceSubsystemIndex(id);
    // An id can outlive its source: the slot is then empty, or reused by another source, whose
    // FindDevice decides. An id whose high half is 2 is looked up in slot 2.
    if (slot >= m_Sources.size() || m_Sources[slot] == nullptr)
        return nullptr;
    return m_Sources[slot]->FindDevice(id);
}

bool XRInputSubsystemRegistry::SendDeviceCommand(uint32_t command, XRInputDeviceId id, void* buffer,
                                                 uint32_t size) const
{
    const uint32_t slot = GetDeviceSubsystemIndex(id);
    // False covers a missing source as well as a command the source itself answers with false.
    if (slot >= m_Sources.size() || m_Sources[slot] == nullptr)
        return false;
    return m_Sources[slot]->SendDeviceCommand(command, id, buffer, size);
}

void XRInputSubsystemRegistry::Update(int32_t updateType)
{
    // Sources go first, so that a listener's OnUpdate reads what they have just updated.
    for (IXRInputSubsystem* source : m_Sources)
        if (source != nullptr)
            source->Update(updateType);
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->OnUpdate(updateType);
}

void XRInputSubsystemRegistry::ResetListeners()
{
    for (IXRInputSubsystemListener* listener : m_Listeners)
        listener->Reset();
}

IXRInputSubsystemListener::~IXRInputSubsystemListener()
{
    // A listener may be destroyed after the registry. Get would build a new registry here just to
    // leave it.
    if (XRInputSubsystemRegistry* registry = XRInputSubsystemRegistry::GetIfExists())
        registry->RemoveListener(this);
}

// Must be called from the body of the concrete class's constructor: during a base constructor the
// virtual OnDeviceConnected would not reach the derived override.
void IXRInputSubsystemListener::JoinRegistry()
{
    XRInputSubsystemRegistry& registry = XRInputSubsystemRegistry::Get();
    registry.AddListener(this);
    // A copy, so the loop stays valid if a callback changes the registry's list.
    const dynamic_array<XRInputDeviceId> ids(registry.GetDeviceIds());
    for (XRInputDeviceId id : ids)
        if (const ZorvaXRInputDeviceDefinition* definition = registry.GetDevice(id))
            OnDeviceConnected(*definition);
}
