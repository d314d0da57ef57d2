#include "Modules/XR/IVRDeviceShim.h"

#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstring>

namespace
{
IVRDeviceShim* s_Shim = nullptr;
IVRDevice* s_PreviousDevice = nullptr;

void UpdateShimFromHub(const void* shim)
{
    static_cast<IVRDeviceShim*>(const_cast<void*>(shim))->Update();
}

void DestroyShimAtShutdown(void*)
{
    if (s_Shim == nullptr)
        return;
    IVRDeviceShim* shim = s_Shim;
    s_Shim = nullptr;
    ZORVA_DELETE(shim, kMemVR);
}

// After the subsystems, whose display kind resets its entries as it stops, and before the hub.
RuntimeInitCallbackRegistration s_ShimLifetime(nullptr, &DestroyShimAtShutdown, -50);

bool IsShimEntry(int32_t entry)
{
    if (entry >= 0 && entry < kVRDeviceShimEntryCount)
        return true;
    ErrorStringMsg("VR device shim entry %d is out of range", entry);
    return false;
}
} // namespace

IVRDeviceShim& GetIVRDeviceShim()
{
    if (s_Shim == nullptr)
        s_Shim = ZORVA_NEW(IVRDeviceShim, kMemVR)();
    return *s_Shim;
}

IVRDevice* GetPreviousVRDevice()
{
    return s_PreviousDevice;
}

void ForgetPreviousVRDevice(const IVRDevice* device)
{
    if (device != nullptr && s_PreviousDevice == device)
        s_PreviousDevice = nullptr;
}

IVRDevice* GetVRDeviceBelowShim()
{
    IVRDevice* current = GetIVRDevice();
    if (current != nullptr && s_Shim != nullptr && s_Shim->IsActive())
        return s_PreviousDevice;
    return current;
}

IVRDeviceShim::~IVRDeviceShim()
{
    // The previous device goes back, and the hub forgets the update, however the shim ends.
    Deactivate();
    if (m_Staging != nullptr)
    {
        if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
            hub->renderThreadSync.Unregister(&UpdateShimFromHub, this);
        ZORVA_DELETE(m_Staging, kMemVR);
        m_Staging = nullptr;
    }
}

void IVRDeviceShim::SetEntry(int32_t entry, const VRDeviceShimEntry& value)
{
    if (!IsShimEntry(entry))
        return;
    if (m_Active)
    {
        (*m_Pending)->entries[entry] = value;
        return;
    }
    if (m_Staging == nullptr)
    {
        XRModuleCallbacks::Get().renderThreadSync.Register(&UpdateShimFromHub, this);
        m_Staging = ZORVA_NEW(VRDeviceShimTable, kMemVR)(GetVRDeviceShimDefaultTable());
    }
    m_Staging->entries[entry] = value;
}

void IVRDeviceShim::ResetEntry(int32_t entry)
{
    if (!m_Active || !IsShimEntry(entry))
        return;
    (*m_Pending)->entries[entry] = GetVRDeviceShimDefaultTable().entries[entry];
}

void IVRDeviceShim::Update()
{
    // 1. The first Update after overrides were staged installs the shim's device.
    if (m_Staging != nullptr && !m_Active)
    {
        m_Tables = ZORVA_NEW(VRDeviceShimTables, kMemVR)();
        m_Tables->writeIndex = 1;
        m_Tables->readTable = &m_Tables->tables[0];
        m_Tables->writeTable = &m_Tables->tables[1];
        m_Pending = &m_Tables->writeTable;
        *m_Tables->writeTable = *m_Staging;
        *m_Staging = GetVRDeviceShimDefaultTable();
        m_Device = ZORVA_NEW(VRDeviceShim, kMemVR)(&m_Tables->readTable);
        s_PreviousDevice = GetIVRDevice();
        SetIVRDevice(m_Device);
        m_Active = true;
    }
    // 2. No entry left that differs from its default.
    if (m_Active && (m_Tables == nullptr || m_Staging == nullptr ||
                     std::memcmp(m_Tables->writeTable, m_Staging, sizeof(VRDeviceShimTable)) == 0))
    {
        Deactivate();
        return;
    }
    if (!m_Active)
        return;
    // 3. Publish what was written; the next writes start from what callers now see.
    const int32_t published = m_Tables->writeIndex;
    m_Tables->writeIndex = 1 - published;
    m_Tables->readTable = &m_Tables->tables[published];
    m_Tables->writeTable = &m_Tables->tables[1 - published];
    *m_Tables->writeTable = *m_Tables->readTable;
    // 4. Another module installed a device meanwhile: wrap that one.
    if (GetIVRDevice() != m_Device)
    {
        s_PreviousDevice = GetIVRDevice();
        SetIVRDevice(m_Device);
    }
}

void IVRDeviceShim::Deactivate()
{
    if (!m_Active)
        return;
    m_Active = false;
    // Only when the shim's device is still the installed one: a device installed since then stays.
    if (GetIVRDevice() == m_Device)
        SetIVRDevice(s_PreviousDevice);
    s_PreviousDevice = nullptr;
    ZORVA_DELETE(m_Device, kMemVR);
    m_Device = nullptr;
    m_Pending = nullptr;
    ZORVA_DELETE(m_Tables, kMemVR);
    m_Tables = nullptr;
    ZORVA_DELETE(m_Staging, kMemVR);
    m_Staging = nullptr;
    if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
        hub->renderThreadSync.Unregister(&UpdateShimFromHub, this);
}
